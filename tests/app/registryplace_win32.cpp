// The tests' own registry key, in place of the program's; and the program's
// own key, for the tests of the settings store.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fakes.h"

namespace kel::test {
namespace {

std::wstring Wide(const std::string& s) { return {s.begin(), s.end()}; }  // ASCII here
// Keeps the low byte of each unit, which undoes Wide for ASCII. A character outside ASCII would
// come out wrong in the text Stored returns and in the failure messages.
std::string Narrow(const std::wstring& s) {
  std::string out;
  for (const wchar_t c : s) out += static_cast<char>(c);
  return out;
}

// One root in its three forms: the handle for the API, the name registry text uses for it, and the
// ending of its backup key. The ending keeps the two roots apart, since both backups lie under
// HKEY_CURRENT_USER.
struct Root {
  HKEY key;
  const char* name;
  const wchar_t* backup;
};
const Root Roots[] = {{HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", L"machine"}, {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", L"user"}};
const wchar_t* const Parent = L"SOFTWARE\\Quobble";
const wchar_t* const Program = L"SOFTWARE\\Quobble\\Kelvorane";

// Takes the parent key with all below it, not just the program's key, so the copy made before must
// start at the parent too. The result is ignored because the key may well be absent.
void DeleteQuobble(HKEY root) { RegDeleteTreeW(root, Parent); }

}  // namespace

std::string OwnRegistryPlace() {
  // The process id separates test processes running at once and the counter separates tests within
  // one: process 1234 gets app-1234-1, then app-1234-2. Only a name is made here, no key.
  static int n = 0;
  return "Software\\Kelvorane-tests\\app-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++n);
}

void DropRegistryPlace(const std::string& place) {
  if (place.empty()) return;  // the system's own roots are never dropped whole
  RegDeleteTreeW(HKEY_CURRENT_USER, Wide(place).c_str());
  // RegDeleteKeyW refuses a key that still has subkeys, so the shared parent stays while another
  // process has a place under it.
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Kelvorane-tests");  // when no other run uses it
}

// What was there is kept meanwhile in a key of its own, which no other test
// removes when it finds the tests' key empty.
ProgramRegistryKey::ProgramRegistryKey() {
  static int n = 0;
  saved_ = L"Software\\Kelvorane-tests-saved-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++n) + L"-";
  turn_ = CreateMutexW(nullptr, FALSE, L"Local\\Kelvorane-tests.ProgramRegistryKey");
  // The turn must be held before either root is read, or another process's test keys could be
  // saved as if they were the user's. A mutex belongs to the thread that waited for it, so the
  // object has to be destroyed on the same thread.
  if (turn_) WaitForSingleObject(turn_, INFINITE);
  for (const Root& r : Roots) {
    HKEY there = nullptr;
    // Without a parent key there is nothing to save. The destructor then finds no backup and only
    // deletes what the test wrote.
    if (RegOpenKeyExW(r.key, Parent, 0, KEY_READ, &there) != ERROR_SUCCESS) continue;
    HKEY backup = nullptr;
    bool kept = RegCreateKeyExW(HKEY_CURRENT_USER, (saved_ + r.backup).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &backup,
                                nullptr) == ERROR_SUCCESS;
    kept = kept && RegCopyTreeW(there, nullptr, backup) == ERROR_SUCCESS;
    if (backup) RegCloseKey(backup);
    RegCloseKey(there);
    // The original goes only after its copy succeeded. Otherwise the root is noted in leftAlone_,
    // which stops the destructor from deleting data that has no backup.
    if (kept) {
      DeleteQuobble(r.key);
    } else {
      ADD_FAILURE() << r.name << "\\SOFTWARE\\Quobble could not be kept aside; it is left as it is";
      leftAlone_.push_back(r.key);
    }
  }
}

ProgramRegistryKey::~ProgramRegistryKey() {
  for (const Root& r : Roots) {
    if (std::find(leftAlone_.begin(), leftAlone_.end(), r.key) != leftAlone_.end()) continue;
    // The test's keys go first, so that the restored ones are not mixed with them. It also removes
    // a volatile parent made by Block, which could not take the stored subkeys back.
    DeleteQuobble(r.key);
    HKEY backup = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (saved_ + r.backup).c_str(), 0, KEY_READ, &backup) != ERROR_SUCCESS) continue;
    HKEY parent = nullptr;
    const bool back = RegCreateKeyExW(r.key, Parent, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &parent, nullptr) == ERROR_SUCCESS &&
                      RegCopyTreeW(backup, nullptr, parent) == ERROR_SUCCESS;
    if (parent) RegCloseKey(parent);
    RegCloseKey(backup);
    if (back) {
      // The backup is dropped only once it has been copied back; after a failure it is the one
      // remaining copy.
      RegDeleteTreeW(HKEY_CURRENT_USER, (saved_ + r.backup).c_str());
    } else {
      ADD_FAILURE() << r.name << "\\SOFTWARE\\Quobble could not be put back; it is kept under HKEY_CURRENT_USER\\"
                    << Narrow(saved_ + r.backup);
    }
  }
  // Released last, so that the next test to get its turn finds both roots already restored.
  if (turn_) {
    ReleaseMutex(turn_);
    CloseHandle(turn_);
  }
}

void ProgramRegistryKey::Put(const std::string& text) {
  for (const TRegistry::Key& key : TRegistry::Parse(text)) {
    // The first backslash ends the root's name: HKEY_CURRENT_USER\SOFTWARE\Quobble splits into
    // HKEY_CURRENT_USER and SOFTWARE\Quobble.
    const std::size_t slash = key.path.find('\\');
    const auto root = std::find_if(std::begin(Roots), std::end(Roots), [&](const Root& r) { return key.path.substr(0, slash) == r.name; });
    ASSERT_NE(root, std::end(Roots)) << key.path;
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root->key, Wide(key.path.substr(slash + 1)).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), 0);
    for (const TRegistry::Value& v : key.values) {
      std::vector<BYTE> bytes;
      DWORD type = REG_BINARY;
      if (v.type == TRegistry::Type::Dword) {
        ASSERT_TRUE(v.dword) << v.data;
        type = REG_DWORD;
        const DWORD d = *v.dword;
        bytes.assign(reinterpret_cast<const BYTE*>(&d), reinterpret_cast<const BYTE*>(&d) + sizeof d);
      } else if (v.type == TRegistry::Type::String) {
        type = REG_SZ;
        // The data still has its quotes, which substr cuts off: "abc" with quotes is 5 characters,
        // of which 3 from index 1 are taken. The added null is counted in the bytes, as REG_SZ
        // data includes its terminator.
        const std::wstring s = Wide(v.data.substr(1, v.data.size() - 2)) + L'\0';  // no escapes in the tests' strings
        bytes.assign(reinterpret_cast<const BYTE*>(s.data()), reinterpret_cast<const BYTE*>(s.data() + s.size()));
      } else {
        // hex:.. is binary, hex(N):.. of type N.
        if (v.data.rfind("hex(", 0) == 0) type = std::stoul(v.data.substr(4), nullptr, 16);
        const std::string hex = v.data.substr(v.data.find(':') + 1);
        // Two digits and a comma make a step of three: 01,02 is read at 0 and 3, and 6 is past the
        // end. Empty data gives no bytes.
        for (std::size_t at = 0; at + 2 <= hex.size(); at += 3) {
          bytes.push_back(static_cast<BYTE>(std::stoul(hex.substr(at, 2), nullptr, 16)));
        }
      }
      ASSERT_EQ(RegSetValueExW(h, Wide(v.name).c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size())), 0);
    }
    RegCloseKey(h);
  }
}

std::string ProgramRegistryKey::Stored() const {
  std::string out;
  for (const Root& r : Roots) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(r.key, Program, 0, KEY_READ, &h) != ERROR_SUCCESS) continue;
    out += std::string("[") + r.name + "\\" + Narrow(Program) + "]\n";
    std::vector<std::string> lines;  // by name: the order the registry lists them in is its own
    wchar_t name[256];
    BYTE data[1024];
    for (DWORD i = 0;; ++i) {
      // RegEnumValueW overwrites both sizes with the lengths it found, so they are set to the full
      // buffers again for each value.
      DWORD nameSize = 256, dataSize = sizeof data, type = 0;
      if (RegEnumValueW(h, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
      std::string text;
      if (type == REG_DWORD && dataSize == 4) {
        DWORD d = 0;
        std::memcpy(&d, data, 4);
        text = TRegistry::DwordData(static_cast<std::int32_t>(d));
      } else if (type == REG_SZ) {
        text = TRegistry::StringData(Narrow(reinterpret_cast<const wchar_t*>(data)));
      } else {
        // Other types show only their number, in decimal, and their length: four bytes of type 3
        // give hex(3):4 bytes.
        text = "hex(" + std::to_string(type) + "):" + std::to_string(dataSize) + " bytes";
      }
      lines.push_back("\"" + Narrow(std::wstring(name, nameSize)) + "\"=" + text + "\n");
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) out += line;
    RegCloseKey(h);
  }
  return out;
}

// Call it while the parent key is absent, as the constructor leaves it. RegCreateKeyExW opens an
// existing key as it is and ignores the volatile option, so after a Put under the same root
// nothing would be blocked.
void ProgramRegistryKey::Block(bool machine, bool user) {
  // A key that is not kept takes no subkey that is: creating the program's
  // key fails there.
  for (const Root& r : Roots) {
    if (!(r.key == HKEY_LOCAL_MACHINE ? machine : user)) continue;
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(r.key, Parent, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &h, nullptr), 0);
    RegCloseKey(h);
  }
}

}  // namespace kel::test
