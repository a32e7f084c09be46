// Feeds arbitrary bytes to the settings file parser: it never crashes, a file
// it wrote itself reads back to the same keys and values, and writing one value
// into any file it understands changes that value and no other.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settingsstore.h"

namespace {

bool Same(const std::vector<kel::TRegistry::Key>& a, const std::vector<kel::TRegistry::Key>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].path != b[i].path || a[i].values.size() != b[i].values.size()) return false;
    for (std::size_t k = 0; k < a[i].values.size(); ++k) {
      const auto &x = a[i].values[k], &y = b[i].values[k];
      if (x.name != y.name || x.type != y.type || x.dword != y.dword || x.data != y.data) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto keys = kel::TRegistry::Parse(text);
  const auto again = kel::TRegistry::Parse(kel::TRegistry::Format(keys));
  // Text holding line breaks or brackets, or ending in the continuation
  // backslash, cannot survive a rewrite; everything else must.
  auto plainText = [](const std::string& s, const char* bad) {
    return s.find_first_of(bad) == std::string::npos && (s.empty() || s.back() != '\\');
  };
  bool plain = true;
  for (const auto& k : keys) {
    plain = plain && plainText(k.path, "\r\n[]");
    for (const auto& v : k.values) plain = plain && plainText(v.name, "\r\n") && plainText(v.data, "\r\n");
  }
  if (plain && !Same(keys, again)) std::abort();

  kel::TRegistry::File file({data, size});
  if (!file.Understood()) return 0;
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quobble\\Kelvorane";
  const std::uint32_t value = size % 2;
  file.Put(key, "Hour24", value ? "dword:00000001" : "dword:00000000");
  const auto bytes = file.Bytes();
  const kel::TRegistry::File written(bytes);
  if (!written.Understood()) std::abort();
  const kel::TRegistry::Key* ours = written.Find(key);
  if (!ours) std::abort();
  bool found = false;
  for (const auto& v : ours->values) found = found || (v.name == "Hour24" && v.dword == value);
  if (!found) std::abort();
  // Every other key reads as before.
  const kel::TRegistry::File original({data, size});
  for (const auto& k : original.Keys()) {
    if (written.Find(k.path) == ours) continue;
    const kel::TRegistry::Key* w = written.Find(k.path);
    if (!w || !Same({k}, {*w})) std::abort();
  }
  return 0;
}
