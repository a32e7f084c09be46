// The settings key in the Windows registry, under a test key of its own in
// HKEY_CURRENT_USER whose "User" and "Machine" subkeys stand in for the two
// roots; "Machine" is made read-only, as HKEY_LOCAL_MACHINE is for an
// ordinary account, by its security descriptor.
#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include <functional>
#include <optional>
#include <string>

#include "settingsstore.h"
#include "testfiles.h"

namespace kel {
namespace {

const std::string Key = "SOFTWARE\\Quobble\\Kelvorane";

class Registry : public testing::Test {
 protected:
  Registry() {
    static int n = 0;
    place = "Software\\Kelvorane-tests\\" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++n);
  }
  ~Registry() override {
    for (const char* root : {"User", "Machine"}) Protect(root, false);
    RegDeleteTreeW(HKEY_CURRENT_USER, Wide(place).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Kelvorane-tests");  // when no other run uses it
  }

  static std::wstring Wide(const std::string& s) { return {s.begin(), s.end()}; }  // ASCII here
  std::wstring Path(const std::string& root, const std::string& sub = Key) const {
    return Wide(place + "\\" + root + (sub.empty() ? "" : "\\" + sub));
  }

  void Put(const std::string& root, DWORD type, const void* data, DWORD size) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Path(root).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), 0);
    if (data) {
      EXPECT_EQ(RegSetValueExW(h, L"Hour24", 0, type, static_cast<const BYTE*>(data), size), 0);
    }
    RegCloseKey(h);
  }
  void PutHour24(const std::string& root, DWORD value) { Put(root, REG_DWORD, &value, sizeof value); }

  // The value as the registry holds it under one root; empty when missing.
  std::optional<DWORD> Hour24At(const std::string& root) const {
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, Path(root).c_str(), L"Hour24", RRF_RT_ANY, &type, &value, &size) != 0) {
      return std::nullopt;
    }
    return type == REG_DWORD ? std::optional<DWORD>(value) : std::nullopt;
  }
  std::wstring VersionAt(const std::string& root) const {
    wchar_t text[16] = {};
    DWORD size = sizeof text;
    RegGetValueW(HKEY_CURRENT_USER, Path(root).c_str(), L"Version", RRF_RT_REG_SZ, nullptr, text, &size);
    return text;
  }

  // Every key of the root's path readable by all but, when locked, writable
  // by none: the root itself included, so that nothing can be made under it.
  void Protect(const std::string& root, bool locked) {
    const wchar_t* sddl = locked ? L"D:P(A;OICI;KR;;;WD)" : L"D:P(A;OICI;KA;;;WD)";
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr));
    for (const std::string sub : {"", "SOFTWARE", "SOFTWARE\\Quobble", Key.c_str()}) {
      HKEY h = nullptr;
      if (locked && sub.empty()) {
        RegCreateKeyExW(HKEY_CURRENT_USER, Path(root, sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
        if (h) RegCloseKey(h);
      }
      if (RegOpenKeyExW(HKEY_CURRENT_USER, Path(root, sub).c_str(), 0, WRITE_DAC, &h) == 0) {
        RegSetKeySecurity(h, DACL_SECURITY_INFORMATION, sd);
        RegCloseKey(h);
      }
    }
    LocalFree(sd);
  }

  static std::string ErrorOf(const std::function<void()>& f) { return test::ErrorOf<ERegistryException>(f); }

  std::string place;
};

// The first start's steps: no key anywhere, so it is created, with "Version"
// and "Hour24", under the machine-wide root where the account may write it
// and under the user's own where it may not; either way the next start
// finds it.
TEST_F(Registry, FirstRunCreatesTheKeyWhereItMay) {
  for (const bool machineLocked : {false, true}) {
    SCOPED_TRACE(machineLocked ? "machine read-only" : "machine writable");
    if (machineLocked) Protect("Machine", true);
    TRegistry reg(place);
    EXPECT_FALSE(reg.OpenKey(Key, false));
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteString("Version", "1.2");
    reg.WriteInteger("Hour24", 1);
    reg.CloseKey();
    const std::string there = machineLocked ? "User" : "Machine";
    EXPECT_EQ(VersionAt(there), L"1.2");
    EXPECT_EQ(Hour24At(there), 1u);
    EXPECT_EQ(Hour24At(machineLocked ? "Machine" : "User"), std::nullopt);

    TRegistry next(place);
    ASSERT_TRUE(next.OpenKey(Key, false));
    EXPECT_EQ(next.ReadInteger("Hour24"), 1);
    Protect("Machine", false);
    RegDeleteTreeW(HKEY_CURRENT_USER, Wide(place).c_str());
  }
}

// Which key is read, where a changed choice is written, and that the next
// start reads what was written. A user's key that cannot be written is not
// written around: a value under the machine-wide key would never be read.
TEST_F(Registry, ReadsTheUsersKeyFirstAndWritesWhereItIsRead) {
  struct Case {
    const char* what;
    std::optional<DWORD> user, machine;
    bool userLocked, machineLocked;
    std::int32_t read;
    const char* writtenTo;  // null: the write fails
  } cases[] = {
      {"machine_only", std::nullopt, 1, false, false, 1, "Machine"},
      {"machine_only_read_only", std::nullopt, 1, false, true, 1, "User"},
      {"both", 0, 1, false, false, 0, "User"},
      {"user_only", 1, std::nullopt, false, true, 1, "User"},
      {"user_read_only", 1, std::nullopt, true, false, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.user) PutHour24("User", *c.user);
    if (c.machine) PutHour24("Machine", *c.machine);
    if (c.userLocked) Protect("User", true);
    if (c.machineLocked) Protect("Machine", true);
    {
      TRegistry reg(place);
      ASSERT_TRUE(reg.OpenKey(Key, false));
      EXPECT_EQ(reg.ReadInteger("Hour24"), c.read);
      reg.CloseKey();
      // The choice changed: the save at exit.
      EXPECT_TRUE(reg.OpenKey(Key, true));
      EXPECT_EQ(ErrorOf([&] { reg.WriteInteger("Hour24", 1 - c.read); }),
                c.writtenTo ? "" : "Failed to set data for 'Hour24'");
      reg.CloseKey();
    }
    const std::int32_t now = c.writtenTo ? 1 - c.read : c.read;
    if (c.writtenTo) {
      EXPECT_EQ(Hour24At(c.writtenTo), static_cast<DWORD>(now));
    }
    EXPECT_EQ(Hour24At("Machine"), c.writtenTo && std::string(c.writtenTo) == "Machine" ? std::optional<DWORD>(now) : c.machine);
    TRegistry next(place);
    ASSERT_TRUE(next.OpenKey(Key, false));
    EXPECT_EQ(next.ReadInteger("Hour24"), now);
    Protect("User", false);
    Protect("Machine", false);
    RegDeleteTreeW(HKEY_CURRENT_USER, Wide(place).c_str());
  }
}

TEST_F(Registry, Errors) {
  // A key without the value, and values of other types.
  Put("User", REG_NONE, nullptr, 0);
  TRegistry reg(place);
  ASSERT_TRUE(reg.OpenKey(Key, false));
  EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("Hour24"); }), "Failed to get data for 'Hour24'");
  const wchar_t text[] = L"1";
  const std::uint64_t wide = 1;
  for (const auto& [type, data, size] : {std::tuple<DWORD, const void*, DWORD>{REG_SZ, text, sizeof text},
                                         {REG_QWORD, &wide, sizeof wide},
                                         {REG_BINARY, &wide, 2}}) {
    Put("User", type, data, size);
    EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("Hour24"); }), "Invalid data type for 'Hour24'") << type;
  }
  reg.CloseKey();
  EXPECT_EQ(ErrorOf([&] { reg.WriteInteger("Hour24", 1); }), "Failed to set data for 'Hour24'");

  // Neither root may be written: nothing can be created or set.
  RegDeleteTreeW(HKEY_CURRENT_USER, Wide(place).c_str());
  Protect("User", true);
  Protect("Machine", true);
  TRegistry locked(place);
  EXPECT_FALSE(locked.OpenKey(Key, true));
  EXPECT_EQ(ErrorOf([&] { locked.WriteString("Version", "1.2"); }), "Failed to set data for 'Version'");
  EXPECT_EQ(ErrorOf([&] { locked.WriteInteger("Hour24", 0); }), "Failed to set data for 'Hour24'");
  EXPECT_EQ(Hour24At("User"), std::nullopt);
}

}  // namespace
}  // namespace kel
