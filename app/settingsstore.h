#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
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
// Every write replaces the file atomically. Other keys and values in the file
// are kept; lines that are not understood are dropped when it is rewritten.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// $XDG_CONFIG_HOME/Quobble/Kelvorane.reg, ~/.config when unset.
std::string SettingsFilePath();

class TRegistry {
 public:
  static constexpr const char* Root = "HKEY_LOCAL_MACHINE";

  explicit TRegistry(std::string filePath = SettingsFilePath());

  // Opens Root\key; without canCreate it fails when the key does not exist.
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
  };
  struct Key {
    std::string path;
    std::vector<Value> values;
  };
  static std::vector<Key> Parse(const std::string& text);
  static std::string Format(const std::vector<Key>& keys);

 private:
  const Key* Find(const std::string& path) const;
  Key* Find(const std::string& path);
  void Put(const std::string& name, const std::string& data);
  void Save(const std::string& valueName);

  std::string file_;
  std::vector<Key> keys_;
  std::string open_;  // full path of the open key, empty when none
};

}  // namespace kel
