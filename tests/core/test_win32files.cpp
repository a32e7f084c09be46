// The table file where Windows differs: files other programs hold, devices,
// attributes, the bytes on disk.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>

#include "inouterror.h"
#include "safefile.h"
#include "tablefile.h"
#include "testfiles.h"

namespace kel::test {
namespace {

std::string ErrorOf(const std::function<void()>& f) { return test::ErrorOf<EInOutError>(f); }

class Win32File : public testing::Test {
 protected:
  std::wstring Wide() const { return (dir.path() / TableFileName).wstring(); }
  HANDLE Open(DWORD access, DWORD share) const {
    const HANDLE h = CreateFileW(Wide().c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return h;
  }

  TempDir dir;
  std::string path = dir.file(TableFileName);
  std::vector<std::uint8_t> before = EncodeTable(DefaultTable());
  TCityTable edited = [] {
    TCityTable t = DefaultTable();
    t[1].Name = "Oslo";
    return t;
  }();
};

// Another program has the table open without sharing it, or has locked part
// of it: saving fails with "File access denied", the file stays as it was
// and no new file is left beside it. Loading fails too where the other
// program does not share reading. (Windows also refuses reads of a locked
// range; Wine does not, so the load is not checked under a lock.)
TEST_F(Win32File, TableHeldByAnotherProgram) {
  struct Case {
    const char* what;
    DWORD share;
    bool lock;
    const char* load;
  } cases[] = {
      {"open_unshared", 0, false, "File access denied"},
      {"open_for_reading_only", FILE_SHARE_READ, false, ""},
      {"locked", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true, nullptr},
  };
  for (const auto& c : cases) {
    WriteBytes(path, before);
    const HANDLE h = Open(GENERIC_READ | GENERIC_WRITE, c.share);
    OVERLAPPED at{};
    if (c.lock) {
      ASSERT_TRUE(LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 100, 0, &at)) << c.what;
    }
    TCityTable t{};
    int count = 0;
    if (c.load) {
      EXPECT_EQ(ErrorOf([&] { LoadTable(t, count, path); }), c.load) << c.what;
    }
    EXPECT_EQ(ErrorOf([&] { SaveTable(edited, path); }), "File access denied") << c.what;
    if (c.lock) UnlockFileEx(h, 0, 100, 0, &at);
    CloseHandle(h);
    EXPECT_EQ(ReadBytes(path), before) << c.what;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{TableFileName}) << c.what;
  }
  // Once it is let go, the save goes through.
  SaveTable(edited, path);
  EXPECT_EQ(RecordAt(path, 1).Name, "Oslo");
}

// A device name is neither read, nor created over, nor replaced.
TEST_F(Win32File, DevicesAreLeftAlone) {
  for (const char* device : {"NUL", "\\\\.\\NUL"}) {
    TCityTable t = DefaultTable();
    int count = -1;
    EXPECT_TRUE(NameTaken(device)) << device;
    EXPECT_FALSE(FileExists(device)) << device;
    EXPECT_EQ(ErrorOf([&] { CreateDefaultTable(t, device); }), "") << device;
    EXPECT_EQ(ErrorOf([&] { LoadTable(t, count, device); }), "File access denied") << device;
    EXPECT_EQ(ErrorOf([&] { SaveTable(t, device); }), "File access denied") << device;
    EXPECT_EQ(count, -1) << device;
  }
}

// Binary: 33 records of 60 bytes and not a carriage return more; a hidden
// table stays hidden after a save.
TEST_F(Win32File, BytesAndAttributes) {
  CreateDefaultTable(edited, path);
  EXPECT_EQ(std::filesystem::file_size(path), 1980u);
  ASSERT_TRUE(SetFileAttributesW(Wide().c_str(), FILE_ATTRIBUTE_HIDDEN));
  SaveTable(edited, path);
  EXPECT_EQ(ReadBytes(path), EncodeTable(edited));
  const DWORD attributes = GetFileAttributesW(Wide().c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);
}

TEST(Win32Names, DirName) {
  struct Case {
    const char *path, *dir;
  } cases[] = {
      {"Kelvorane.tab", "."},  {"a\\b.tab", "a"},     {"a/b/c.tab", "a/b"}, {"C:\\x.tab", "C:\\"},
      {"C:x.tab", "C:"},       {"\\x.tab", "\\"},     {"C:\\a\\x.tab", "C:\\a"},
  };
  for (const auto& c : cases) EXPECT_EQ(DirName(c.path), c.dir) << c.path;
}

}  // namespace
}  // namespace kel::test
