#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace kel {

// A settings key, kept in the Windows registry export format so that the
// same key path, value names and types serve on every platform:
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
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// $XDG_CONFIG_HOME/Quobble/Kelvorane.reg; without it $HOME/.config/..., and
// without HOME the home directory of the user's account. Throws
// ERegistryException when there is no home directory at all: the settings are
// then not kept, and nothing is written anywhere else.
std::string SettingsFilePath();
// The same from the given sources (any may be null); empty when none serves.
std::string SettingsFilePathFor(const char* configHome, const char* home, const char* accountHome);

// A settings file of more than this many bytes is not read (nor written).
inline constexpr std::size_t SettingsFileMax = std::size_t{16} << 20;

class TRegistry {
 public:
  static constexpr const char* Root = "HKEY_LOCAL_MACHINE";

  // The file is looked up on first use; an empty path means SettingsFilePath().
  explicit TRegistry(std::string filePath = {});

  // Opens Root\key; without canCreate it returns false when the key does not
  // exist. Throws ERegistryException when the file cannot be read or is not
  // a registry file.
  bool OpenKey(const std::string& key, bool canCreate);
  void CloseKey();

  std::int32_t ReadInteger(const std::string& name) const;  // ERegistryException
  void WriteInteger(const std::string& name, std::int32_t value);
  void WriteString(const std::string& name, const std::string& value);

  // The parsed file, for tests and the fuzzer.
  enum class Type { Dword, String, Other };
  struct Value {
    std::string name;
    Type type = Type::Other;
    std::optional<std::uint32_t> dword;  // empty when the data is unreadable
    std::string data;                    // the text after '=', as written
    std::size_t firstLine = 0, lineCount = 0;  // where it stands in the file
  };
  struct Key {
    std::string path;
    std::vector<Value> values;
    std::size_t insertAt = 0;  // the line a new value goes to
  };
  static std::vector<Key> Parse(const std::string& text);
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
  const std::string& Path() const;
  const Key* OpenedKey() const;
  void Put(const std::string& name, const std::string& data);
  void Save(const std::string& valueName);

  mutable std::string path_;
  File file_;
  std::string open_;  // full path of the open key, empty when none
};

}  // namespace kel
