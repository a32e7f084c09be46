#include "settingsstore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "safefile.h"

namespace kel {
namespace {

constexpr const char* Header = "Windows Registry Editor Version 5.00";
constexpr std::size_t MaxFileBytes = 16 << 20;  // a settings file is tiny; ignore any excess

bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Reads a quoted string starting at s[i] == '"'; returns false when unterminated.
bool Unquote(const std::string& s, std::size_t& i, std::string& out) {
  out.clear();
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      out += s[++i];
    } else if (s[i] == '"') {
      ++i;
      return true;
    } else {
      out += s[i];
    }
  }
  return false;
}

TRegistry::Value ParseValue(std::string name, const std::string& data) {
  TRegistry::Value v;
  v.name = std::move(name);
  v.data = data;
  if (data.rfind("dword:", 0) == 0) {
    v.type = TRegistry::Type::Dword;
    const std::string hex = data.substr(6);
    if (!hex.empty() && hex.size() <= 8 &&
        hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
      v.dword = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
    }
  } else if (!data.empty() && data.front() == '"') {
    std::size_t i = 0;
    std::string text;
    if (Unquote(data, i, text) && i == data.size()) v.type = TRegistry::Type::String;
  }
  return v;
}

void EraseValue(std::vector<TRegistry::Value>& values, const std::string& name) {
  std::erase_if(values, [&](const TRegistry::Value& v) { return SameName(v.name, name); });
}

bool MakeDirs(const std::string& dir) {
  if (dir.empty() || dir == "." || dir == "/") return true;
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!MakeDirs(DirName(dir))) return false;
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string SettingsFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.config";
  }
  return base + "/Quobble/Kelvorane.reg";
}

std::vector<TRegistry::Key> TRegistry::Parse(const std::string& text) {
  std::vector<Key> keys;
  Key* current = nullptr;
  std::istringstream in(text);
  std::string line, logical;
  auto handle = [&](std::string l) {
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == '\t')) l.pop_back();
    const auto start = l.find_first_not_of(" \t");
    if (start == std::string::npos) return;
    l.erase(0, start);
    if (l.front() == '[') {
      current = nullptr;
      if (l.back() != ']' || l.size() < 3 || l[1] == '-') return;  // deletions are not applied
      const std::string path = l.substr(1, l.size() - 2);
      auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return SameName(k.path, path); });
      current = it != keys.end() ? &*it : &keys.emplace_back(Key{path, {}});
      return;
    }
    if (!current) return;
    std::string name;
    std::size_t i = 0;
    if (l.front() == '@') {
      i = 1;
    } else if (l.front() != '"' || !Unquote(l, i, name)) {
      return;
    }
    if (i >= l.size() || l[i] != '=') return;
    const std::string data = l.substr(i + 1);
    auto& values = current->values;
    EraseValue(values, name);
    if (data != "-") values.push_back(ParseValue(name, data));  // the last of duplicates wins
  };
  bool first = true;
  while (std::getline(in, line)) {
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    first = false;
    // hex data may continue over lines ending in a backslash
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.back() == '\\') {
      logical += line.substr(0, line.size() - 1);
      continue;
    }
    handle(logical + line);
    logical.clear();
  }
  if (!logical.empty()) handle(logical);
  return keys;
}

std::string TRegistry::Format(const std::vector<Key>& keys) {
  std::string out = std::string(Header) + "\n";
  for (const Key& k : keys) {
    out += "\n[" + k.path + "]\n";
    for (const Value& v : k.values) out += (v.name.empty() ? "@" : Quote(v.name)) + "=" + v.data + "\n";
  }
  return out;
}

TRegistry::TRegistry(std::string filePath) : file_(std::move(filePath)) {}

const TRegistry::Key* TRegistry::Find(const std::string& path) const {
  auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return SameName(k.path, path); });
  return it == keys_.end() ? nullptr : &*it;
}

TRegistry::Key* TRegistry::Find(const std::string& path) {
  return const_cast<Key*>(std::as_const(*this).Find(path));
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  std::ifstream in(file_, std::ios::binary);
  std::string text;
  if (in) {
    text.resize(MaxFileBytes);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  keys_ = Parse(text);
  const std::string path = std::string(Root) + "\\" + key;
  if (!Find(path)) {
    if (!canCreate) return false;
    keys_.push_back(Key{path, {}});
  }
  open_ = path;
  return true;
}

void TRegistry::CloseKey() {
  open_.clear();
  keys_.clear();
}

std::int32_t TRegistry::ReadInteger(const std::string& name) const {
  const Key* key = Find(open_);
  const Value* found = nullptr;
  if (key) {
    for (const Value& v : key->values) {
      if (SameName(v.name, name)) found = &v;
    }
  }
  if (found && found->type != Type::Dword) throw ERegistryException("Invalid data type for '" + name + "'");
  if (!found || !found->dword) throw ERegistryException("Failed to get data for '" + name + "'");
  return static_cast<std::int32_t>(*found->dword);
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<std::uint32_t>(value));
  Put(name, std::string("dword:") + hex);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) { Put(name, Quote(value)); }

void TRegistry::Put(const std::string& name, const std::string& data) {
  Key* key = Find(open_);
  if (!key) throw ERegistryException("Failed to set data for '" + name + "'");
  auto& values = key->values;
  EraseValue(values, name);
  values.push_back(ParseValue(name, data));
  Save(name);
}

void TRegistry::Save(const std::string& valueName) {
  try {
    if (!MakeDirs(DirName(file_))) throw ERegistryException("");
    const std::string text = Format(keys_);
    ReplaceFile(file_, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  } catch (const std::exception&) {
    throw ERegistryException("Failed to set data for '" + valueName + "'");
  }
}

}  // namespace kel
