#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace kel {

// The settings key. On Windows it is the registry itself (win32/); elsewhere
// a file in the registry's export format (posix/), so that the same key
// path, value names and types serve on every platform:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Quobble\Kelvorane]
//   "Hour24"=dword:00000001
//   "Version"="1.2"
//
// The file may be UTF-8 (with or without a byte-order mark) or UTF-16 with a
// byte-order mark, as the registry editor writes it. Writing a value changes
// the lines of that value and nothing else: the encoding, the line ends and
// every other line stay as they were. Every write replaces the file
// atomically. A file that is not in this format is reported and never written.
//
// In the registry the key is looked up under HKEY_CURRENT_USER first and then
// under HKEY_LOCAL_MACHINE, whose keys an ordinary account may read but not
// write. A key is created, and a value written, under HKEY_LOCAL_MACHINE
// where the account may, else under HKEY_CURRENT_USER; a key found under
// HKEY_CURRENT_USER is written there, so that what is written is what the
// next start reads.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings file (not on Windows):
// $XDG_CONFIG_HOME/Quobble/Kelvorane.reg; without it $HOME/.config/..., and
// without HOME the home directory of the user's account. Throws
// ERegistryException when there is no home directory at all: the settings are
// then not kept, and nothing is written anywhere else.
std::string SettingsFilePath();
// The same from the given sources (any may be null); empty when none serves.
std::string SettingsFilePathFor(const char* configHome, const char* home, const char* accountHome);

// Where a TRegistry made without a place keeps the key from now on (empty:
// where the system keeps it, as above); for tests, which keep their own.
void SetDefaultSettingsPlace(std::string place);
const std::string& DefaultSettingsPlace();

// A settings file of more than this many bytes is not read (nor written).
inline constexpr std::size_t SettingsFileMax = std::size_t{16} << 20;

class TRegistry {
 public:
  static constexpr const char* Root = "HKEY_LOCAL_MACHINE";

  // Where the key is kept. POSIX: the settings file, looked up on first use;
  // empty means SettingsFilePath(). Windows: empty means the registry's own
  // roots; otherwise a key path under HKEY_CURRENT_USER whose subkeys "User"
  // and "Machine" stand in for HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
  explicit TRegistry(std::string place = {});
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // Opens the key (Root\key in the file); without canCreate it returns false
  // when the key does not exist, with it false when it cannot be created.
  // Throws ERegistryException when the file cannot be read or is not a
  // registry file.
  bool OpenKey(const std::string& key, bool canCreate);
  void CloseKey();

  std::int32_t ReadInteger(const std::string& name) const;  // ERegistryException
  // A string value (UTF-8); nothing when the key has no such value. Throws
  // ERegistryException when it is of another type or cannot be read.
  std::optional<std::string> ReadString(const std::string& name) const;
  void WriteInteger(const std::string& name, std::int32_t value);
  void WriteString(const std::string& name, const std::string& value);

  // The parsed file, for tests and the fuzzer.
  enum class Type { Dword, String, Other };
  struct Value {
    std::string name;
    Type type = Type::Other;
    std::optional<std::uint32_t> dword;  // empty when the data is unreadable
    std::string text;                    // a string's text, unquoted
    std::string data;                    // the text after '=', as written
    std::size_t firstLine = 0, lineCount = 0;  // where it stands in the file
  };
  struct Key {
    std::string path;
    std::vector<Value> values;
    std::size_t insertAt = 0;  // the line a new value goes to
  };
  static std::vector<Key> Parse(const std::string& text);
  // The value of that name (in any case) under the key, or null.
  static const Value* FindValue(const Key& key, const std::string& name);
  // The text after '=' for a value of each type.
  static std::string DwordData(std::int32_t value);
  static std::string StringData(const std::string& text);
  // A new file holding these keys.
  static std::string Format(const std::vector<Key>& keys);

  // The settings file as the user has it, its lines kept as they are.
  class File {
   public:
    explicit File(std::span<const std::uint8_t> bytes = {});

    // A registry file: text in a known encoding that starts with the format's
    // header or holds a key, or holds nothing but blank lines.
    bool Understood() const { return understood_; }
    std::vector<std::uint8_t> Bytes() const;  // in the file's own encoding
    const std::vector<Key>& Keys() const { return keys_; }
    const Key* Find(const std::string& keyPath) const;
    // Sets name to data under the key, adding the key when it is missing.
    void Put(const std::string& keyPath, const std::string& name, const std::string& data);

   private:
    enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };
    void Reparse();
    void Insert(std::size_t at, std::string line);

    Encoding encoding_ = Encoding::Utf8;
    std::vector<std::string> lines_;  // UTF-8, each with its own line end
    std::string eol_ = "\n";          // for lines that are added
    std::vector<Key> keys_;
    std::unordered_map<std::string, std::size_t> index_;  // folded key path -> keys_
    bool sawHeader_ = false;
    bool understood_ = true;
  };

 private:
  struct Store;  // the file, or the registry
  std::unique_ptr<Store> store_;
};

}  // namespace kel
