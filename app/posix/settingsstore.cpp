// The settings key kept in a file of the registry's export format.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "inouterror.h"
#include "safefile.h"
#include "settingsstore.h"

namespace kel {
namespace {

// Creates the missing parents first by calling itself on DirName until it meets something that
// exists; that must be a directory, or the result is false. New directories are open to their
// owner alone.
bool MakeDirs(const std::string& dir) {
  if (dir.empty() || dir == "." || dir == "/") return true;
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!MakeDirs(DirName(dir))) return false;
  // EEXIST counts as success because another process may create the directory between the stat and
  // the mkdir.
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// An absolute directory other than the root itself.
bool UsableHome(const char* dir) { return dir && dir[0] == '/' && std::string_view(dir).find_first_not_of('/') != std::string_view::npos; }

}  // namespace

// The first usable place wins, and an empty result means there is none. A relative configHome is
// passed over: "conf" with home "/home/u" gives "/home/u/.config/Quobble/Kelvorane.reg". A home of
// "/" falls through to the account's.
std::string SettingsFilePathFor(const char* configHome, const char* home, const char* accountHome) {
  constexpr const char* Tail = "/Quobble/Kelvorane.reg";
  if (configHome && configHome[0] == '/') return configHome + std::string(Tail);
  if (UsableHome(home)) return home + std::string("/.config") + Tail;
  if (UsableHome(accountHome)) return accountHome + std::string("/.config") + Tail;
  return {};
}

std::string SettingsFilePath() {
  // Null when the account has no entry, hence the check before pw_dir is read.
  const passwd* account = getpwuid(getuid());
  std::string path = SettingsFilePathFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"),
                                         account ? account->pw_dir : nullptr);
  if (path.empty()) throw ERegistryException("The settings cannot be kept: this account has no home folder");
  return path;
}

// The path is worked out at its first use, so constructing a TRegistry does not fail on an account
// without a home.
struct TRegistry::Store {
  const std::string& Path() {
    if (path.empty()) path = SettingsFilePath();
    return path;
  }
  // Null also for a key opened with canCreate that the file does not hold yet; its first Put
  // writes it. The pointer lasts until the file is next parsed.
  const Key* OpenedKey() const { return open.empty() ? nullptr : file.Find(open); }
  void Put(const std::string& name, const std::string& data);
  void Save(const std::string& valueName);

  std::string path;
  File file;
  std::string open;  // full path of the open key, empty when none
};

TRegistry::TRegistry(std::string place) : store_(std::make_unique<Store>()) {
  store_->path = place.empty() ? DefaultSettingsPlace() : std::move(place);
}
// Defined here because unique_ptr needs the complete Store to delete it. Nothing is saved at this
// point; each write has already saved itself.
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  // Closing first means that a throw or a false result below leaves no key open.
  CloseKey();
  File& file = store_->file;
  const std::string& path = store_->Path();
  std::vector<std::uint8_t> bytes;
  try {
    const FileHandle fd = OpenRegularFile(path);
    // One byte over the limit is asked for, so that a file too large shows as such below instead
    // of passing as a shortened one.
    bytes = ReadAll(fd, SettingsFileMax + 1);
  } catch (const EInOutError& e) {
    // A file that is not there (or cannot be, under a path that is no
    // directory) is a first run; anything else is reported.
    if (e.ErrorCode() != ioerr::FileNotFound && e.ErrorCode() != ioerr::InvalidFilename) {
      throw ERegistryException("Cannot read the settings file " + path + ": " + e.what());
    }
  }
  const auto notOurs = [&] {
    return ERegistryException("The settings file " + path + " is not a registry file; it was left as it is");
  };
  if (bytes.size() > SettingsFileMax) throw notOurs();
  // A missing file arrives here as no bytes, which count as a blank file and are understood.
  file = File(bytes);
  if (!file.Understood()) {
    file = File();
    throw notOurs();
  }
  const std::string full = std::string(Root) + "\\" + key;
  if (!file.Find(full) && !canCreate) return false;
  store_->open = full;
  return true;
}

void TRegistry::CloseKey() {
  store_->open.clear();
  store_->file = File();
}

// A missing value throws, unlike in ReadString, and so does a dword whose digits could not be
// read. The 32 bits are taken as signed: ffffffff reads as -1.
std::int32_t TRegistry::ReadInteger(const std::string& name) const {
  const Key* key = store_->OpenedKey();
  const Value* found = key ? FindValue(*key, name) : nullptr;
  if (found && found->type != Type::Dword) throw ERegistryException("Invalid data type for '" + name + "'");
  if (!found || !found->dword) throw ERegistryException("Failed to get data for '" + name + "'");
  return static_cast<std::int32_t>(*found->dword);
}

std::optional<std::string> TRegistry::ReadString(const std::string& name) const {
  const Key* key = store_->OpenedKey();
  const Value* found = key ? FindValue(*key, name) : nullptr;
  if (!found) return std::nullopt;
  if (found->type != Type::String) throw ERegistryException("Invalid data type for '" + name + "'");
  return found->text;
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) { store_->Put(name, DwordData(value)); }

void TRegistry::WriteString(const std::string& name, const std::string& value) { store_->Put(name, StringData(value)); }

// The change is made in memory and the whole file is then written. If that write fails, the change
// stays in memory and goes out with the next successful one.
void TRegistry::Store::Put(const std::string& name, const std::string& data) {
  if (open.empty()) throw ERegistryException("Failed to set data for '" + name + "'");
  file.Put(open, name, data);
  Save(name);
}

void TRegistry::Store::Save(const std::string& valueName) {
  try {
    // The empty message is never seen: the handler below replaces it with one that names the
    // value.
    if (!MakeDirs(DirName(Path()))) throw ERegistryException("");
    const std::vector<std::uint8_t> bytes = file.Bytes();
    ReplaceFileContents(Path(), bytes);
  } catch (const std::exception&) {
    throw ERegistryException("Failed to set data for '" + valueName + "'");
  }
}

}  // namespace kel
