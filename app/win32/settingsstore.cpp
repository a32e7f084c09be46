// The settings key in the Windows registry. An ordinary account may read
// HKEY_LOCAL_MACHINE but not write it (and a 64-bit program gets no
// virtualized copy), so the key is looked up per user first and written per
// user when the machine-wide key cannot be.
#include <windows.h>

#include "settingsstore.h"
#include "win32/utf16.h"

namespace kel {
namespace {

// A root: a predefined key and the path under it that stands for it.
struct RootKey {
  HKEY key;
  std::wstring prefix;  // empty, or ending in a backslash
};

constexpr REGSAM ReadWrite = KEY_QUERY_VALUE | KEY_SET_VALUE;

}  // namespace

struct TRegistry::Store {
  RootKey user, machine;
  std::wstring key;        // the open key's path under its root, empty when none
  HKEY open = nullptr;     // the key read from (and written to when writable)
  bool writable = false;
  bool fromUser = false;

  void Close() {
    if (open) RegCloseKey(open);
    open = nullptr;
    writable = fromUser = false;
  }
  // Opens the key under one root with the access asked for.
  LONG Open(const RootKey& root, REGSAM access, HKEY& out) const {
    return RegOpenKeyExW(root.key, (root.prefix + key).c_str(), 0, access, &out);
  }
  LONG Create(const RootKey& root, HKEY& out) const {
    return RegCreateKeyExW(root.key, (root.prefix + key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, ReadWrite,
                           nullptr, &out, nullptr);
  }
  // Where a write goes: the key that was opened when it is writable; else
  // the machine-wide key when the account may create or write it, and the
  // account's own otherwise. A key read from the user's root stays there.
  bool MakeWritable() {
    if (writable) return true;
    if (key.empty()) return false;
    HKEY h = nullptr;
    if (!fromUser && Create(machine, h) == ERROR_SUCCESS) {
      Use(h, true, false);
      return true;
    }
    if (Create(user, h) != ERROR_SUCCESS) return false;
    Use(h, true, true);
    return true;
  }
  void Use(HKEY h, bool canWrite, bool isUser) {
    if (open) RegCloseKey(open);
    open = h;
    writable = canWrite;
    fromUser = isUser;
  }
  void Set(const std::string& name, DWORD type, const void* data, DWORD size) {
    const std::optional<std::wstring> wide = Utf16(name);
    if (!wide || !MakeWritable() ||
        RegSetValueExW(open, wide->c_str(), 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS) {
      throw ERegistryException("Failed to set data for '" + name + "'");
    }
  }
};

TRegistry::TRegistry(std::string place) : store_(std::make_unique<Store>()) {
  if (place.empty()) place = DefaultSettingsPlace();
  if (place.empty()) {
    store_->user = {HKEY_CURRENT_USER, L""};
    store_->machine = {HKEY_LOCAL_MACHINE, L""};
  } else {
    const std::wstring base = Utf16(place).value() + L"\\";
    store_->user = {HKEY_CURRENT_USER, base + L"User\\"};
    store_->machine = {HKEY_CURRENT_USER, base + L"Machine\\"};
  }
}

TRegistry::~TRegistry() { store_->Close(); }

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  Store& s = *store_;
  s.key = Utf16(key).value_or(L"");
  if (s.key.empty()) return false;
  HKEY h = nullptr;
  // The user's own key first, then the machine's, writable where allowed.
  for (const bool user : {true, false}) {
    const RootKey& root = user ? s.user : s.machine;
    if (s.Open(root, ReadWrite, h) == ERROR_SUCCESS) {
      s.Use(h, true, user);
      return true;
    }
    if (s.Open(root, KEY_QUERY_VALUE, h) == ERROR_SUCCESS) {
      s.Use(h, false, user);
      return true;
    }
  }
  if (canCreate && s.MakeWritable()) return true;
  s.key.clear();
  return false;
}

void TRegistry::CloseKey() {
  store_->Close();
  store_->key.clear();
}

std::int32_t TRegistry::ReadInteger(const std::string& name) const {
  const Store& s = *store_;
  const std::optional<std::wstring> wide = Utf16(name);
  DWORD type = 0, size = 0;
  if (!s.open || !wide || RegQueryValueExW(s.open, wide->c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    throw ERegistryException("Failed to get data for '" + name + "'");
  }
  if (type != REG_DWORD || size != sizeof(DWORD)) throw ERegistryException("Invalid data type for '" + name + "'");
  DWORD value = 0;
  if (RegQueryValueExW(s.open, wide->c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    throw ERegistryException("Failed to get data for '" + name + "'");
  }
  return static_cast<std::int32_t>(value);
}

std::optional<std::string> TRegistry::ReadString(const std::string& name) const {
  const Store& s = *store_;
  const std::optional<std::wstring> wide = Utf16(name);
  DWORD type = 0, size = 0;
  if (!s.open || !wide) throw ERegistryException("Failed to get data for '" + name + "'");
  const LONG asked = RegQueryValueExW(s.open, wide->c_str(), nullptr, &type, nullptr, &size);
  if (asked == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (asked != ERROR_SUCCESS) throw ERegistryException("Failed to get data for '" + name + "'");
  if (type != REG_SZ || size % sizeof(wchar_t) != 0 || size > 65536) {
    throw ERegistryException("Invalid data type for '" + name + "'");
  }
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (RegQueryValueExW(s.open, wide->c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    throw ERegistryException("Failed to get data for '" + name + "'");
  }
  text.resize(size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  const std::optional<std::string> utf8 = Utf8(text);
  if (!utf8) throw ERegistryException("Failed to get data for '" + name + "'");
  return utf8;
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  const auto dword = static_cast<DWORD>(value);
  store_->Set(name, REG_DWORD, &dword, sizeof dword);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  const std::optional<std::wstring> wide = Utf16(value);
  if (!wide) throw ERegistryException("Failed to set data for '" + name + "'");
  store_->Set(name, REG_SZ, wide->c_str(), static_cast<DWORD>((wide->size() + 1) * sizeof(wchar_t)));
}

}  // namespace kel
