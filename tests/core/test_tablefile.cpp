/*
 * Checks how the city table is stored, from single characters up to the whole file. The first
 * tests pin the 60-byte record, the Windows-1252 names and the error texts. The TableFile tests
 * then create, load and save a table in a temporary directory and compare the bytes on disk, often
 * with ones built record by record through EncodeRecord. Many also list the directory or look at
 * the file's mode, because a save writes a new file beside the old one and must leave neither
 * leftovers nor a changed kind of file.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <filesystem>

#include "cityentry.h"
#include "codepage.h"
#include "inouterror.h"
#include "safefile.h"
#include "tablefile.h"
#include "testfiles.h"

namespace kel {
namespace {

using test::DefaultTable;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// What a test of POSIX files says when it runs on Windows.
#define SKIP_ON_WINDOWS(reason) \
  do {                          \
  } while (0)
#ifdef _WIN32
#undef SKIP_ON_WINDOWS
// GTEST_SKIP returns from the function it stands in, so this belongs directly in the test body.
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << reason
#endif

// Encodes the first count records without going through SaveTable. Past the last slot it starts
// again at slot 0, so 40 records are all 33 slots and then slots 0 to 6.
std::vector<std::uint8_t> Records(const TCityTable& table, int count) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    const Record r = EncodeRecord(table[static_cast<std::size_t>(i % SlotCount)]);
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  return bytes;
}

// Gives the message of the EInOutError that f raises; the tests expect an empty string where it
// raises none.
template <typename F>
std::string ErrorOf(F&& f) {
  return test::ErrorOf<EInOutError>(f);
}

TEST(Record, LayoutIsLittleEndianWithZeroPadding) {
  TCityEntry e;
  e.Name = "Rome";
  e.OffsetHours = -5;
  e.OffsetMinutes = 30;
  e.DstMode = 2;
  e.DstStartMonth = 3;
  e.DstStartDay = 0x01020304;
  e.DstEndMonth = 10;
  e.DstEndDay = 27;
  const Record r = EncodeRecord(e);
  Record expected{};
  const std::uint8_t head[] = {4, 'R', 'o', 'm', 'e'};
  std::copy(std::begin(head), std::end(head), expected.begin());
  // Seven 32-bit values, lowest byte first: -5 is FB FF FF FF in two's complement, and 0x01020304
  // becomes 4, 3, 2, 1. The bytes not copied into expected stay zero, so stray bytes after the
  // name would fail the comparison.
  const std::uint8_t ints[] = {0xFB, 0xFF, 0xFF, 0xFF, 30, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,
                               4,    3,    2,    1,    10, 0, 0, 0, 27, 0, 0, 0};
  std::copy(std::begin(ints), std::end(ints), expected.begin() + record::OffsetHours);
  EXPECT_EQ(r, expected);
  EXPECT_EQ(DecodeRecord(r), e);
}

TEST(Record, DecodeClampsLengthAndIgnoresAlignment) {
  Record r{};
  // A length byte of 255 claims more than the name field holds, and decoding must cut it to 30.
  // Byte 30 holds 'e' and byte 31 holds 'f', so a cut one too far shows in the last character.
  r[record::NameLength] = 255;
  for (std::size_t i = 1; i <= 31; ++i) r[i] = static_cast<std::uint8_t>('a' + i % 26);
  EXPECT_EQ(DecodeRecord(r).Name.size(), NameMax);
  EXPECT_EQ(DecodeRecord(r).Name.back(), static_cast<char>('a' + 30 % 26));

  TCityEntry longName;
  longName.Name = std::string(40, 'x');
  EXPECT_EQ(DecodeRecord(EncodeRecord(longName)).Name, std::string(30, 'x'));
}

TEST(CodePage, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // This includes bytes such as 0x81 that Windows-1252 leaves undefined; they have to survive as
  // well.
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(CodePage, Conversions) {
  struct Case {
    const char *utf8, *cp1252;
  } cases[] = {
      {"Zürich", "Z\xFCrich"},    {"\u20AC", "\x80"},    {"S\u00E3o Paulo", "S\xE3o Paulo"},
      {"\u0152", "\x8C"},         {"\u6771\u4EAC", "??"}, {"\xFF" "a", "?a"},
      {"\xE2\x82", "??"},         {"\U0001F600!", "?!"},
  };
  // A character that cannot be stored becomes one question mark however long its UTF-8 is, so the
  // four bytes of U+1F600 give one. Malformed input gives one for each bad byte: the first two
  // bytes of a cut-off euro sign give two.
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
  EXPECT_EQ(Cp1252ToUtf8("Z\xFCrich \x80"), "Zürich \u20AC");
}

TEST(CodePage, HoldsExactlyWhatItCanStore) {
  // The question mark counts as held although it also stands for lost characters, and U+0081 is
  // held as the byte 0x81.
  for (char32_t held : {U'a', U'?', U'\u00FC', U'\u00A0', U'\u20AC', U'\u0152', U'\u0081'}) {
    EXPECT_TRUE(Cp1252Holds(held)) << static_cast<unsigned>(held);
  }
  for (char32_t lost : {U'\u0100', U'\u6771', U'\U0001F600', U'\u2028', U'\uFFFD'}) {
    EXPECT_FALSE(Cp1252Holds(lost)) << static_cast<unsigned>(lost);
  }
}

TEST(CodePage, NameCutAppliesToStoredCharacters) {
  TCityEntry e;
  SetName(e, std::string(29, 'a') + "\u00E9\u00E9\u00E9");  // 35 bytes of UTF-8, 32 stored
  // The name is converted first and cut to 30 characters afterwards: 29 letters and one accented
  // letter. A cut at 30 bytes of UTF-8 would have split that letter in half.
  EXPECT_EQ(e.Name, std::string(29, 'a') + "\xE9");
  SetName(e, "\u6771\u4EAC Tokyo");
  EXPECT_EQ(e.Name, "?? Tokyo");
}

// The system's own codes: errno values on POSIX, Windows error codes there.
TEST(Errors, Texts) {
  struct Case {
    int err;
    const char* text;
  } cases[] = {
#ifdef _WIN32
      {2, "File not found"},       {3, "Invalid filename"},     {4, "Too many open files"},
      {5, "File access denied"},   {32, "File access denied"},  {33, "File access denied"},
      {112, "Disk full"},          {39, "Disk full"},           {123, "Invalid filename"},
      {206, "Invalid filename"},   {17, "I/O error 17"},        {1117, "I/O error 1117"},
#else
      {ENOENT, "File not found"},      {ENOTDIR, "Invalid filename"},   {ENAMETOOLONG, "Invalid filename"},
      {EMFILE, "Too many open files"}, {EACCES, "File access denied"},  {EROFS, "File access denied"},
      {EISDIR, "File access denied"},  {EPERM, "File access denied"},   {ENOSPC, "Disk full"},
      {EDQUOT, "Disk full"},           {EIO, "I/O error 5"},            {EXDEV, "I/O error 18"},
#endif
  };
  // A code without a text of its own is shown by its number. The texts are C strings, so
  // EXPECT_STREQ is needed to compare their contents and not their addresses.
  for (const auto& c : cases) EXPECT_STREQ(SystemError(c.err).what(), c.text) << c.err;
  EXPECT_STREQ(EInOutError(ioerr::ReadBeyondEnd).what(), "Read beyond end of file");
  EXPECT_STREQ(EInOutError(ioerr::InvalidNumericInput).what(), "Invalid numeric input");
}

class TableFile : public testing::Test {
 protected:
  // Members are initialised in the order they are declared, so dir has to come before path, which
  // is built from it.
  TempDir dir;
  std::string path = dir.file(TableFileName);
  TCityTable table{};
  int count = -1;
};

TEST_F(TableFile, FreshTableBytes) {
  CreateDefaultTable(table, path);
  const auto bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 1980u);
  Record r0;
  std::copy_n(bytes.begin(), record::Size, r0.begin());
  Record expected{};
  expected[0] = 14;
  const std::string name = "Brisbane Local";
  std::copy(name.begin(), name.end(), expected.begin() + 1);
  // In order: offset 10 hours and 0 minutes, DST mode 0, start 1 January, end 1 January.
  const std::uint8_t ints[] = {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  std::copy(std::begin(ints), std::end(ints), expected.begin() + record::OffsetHours);
  EXPECT_EQ(r0, expected);

  LoadTable(table, count, path);
  EXPECT_EQ(count, 33);
  EXPECT_EQ(table[4].Name, "New York");
  EXPECT_EQ(table[4].OffsetHours, -5);
  for (std::size_t s = 5; s < SlotCount; ++s) {
    EXPECT_TRUE(table[s].Name.empty());
    // The sum of 4 stands for a 1 in each of the four date fields: unnamed slots of a fresh table
    // are not all zero.
    EXPECT_EQ(table[s].DstStartMonth + table[s].DstStartDay + table[s].DstEndMonth + table[s].DstEndDay, 4);
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{TableFileName});
}

TEST_F(TableFile, ExistingFileIsNeverOverwritten) {
  const auto shortFile = Records(DefaultTable(), 2);
  WriteBytes(path, shortFile);
  CreateDefaultTable(table, path);
  EXPECT_EQ(ReadBytes(path), shortFile);
  // The table in memory is left alone too; the caller has to load the existing file to fill it.
  EXPECT_TRUE(table[0].Name.empty());
}

TEST_F(TableFile, LoadCountsRecords) {
  // With 60 bytes a record, 300 bytes are 5 records. Of 40 records the first 33 are loaded and the
  // rest ignored without an error. 150 bytes are 2 records and half of a third: the load raises an
  // error, but the count and the two whole records are already in place.
  struct Case {
    std::size_t bytes;
    int count;
    const char* error;
  } cases[] = {
      {0, 0, ""},
      {300, 5, ""},
      {40 * 60, 33, ""},
      {150, 2, "Read beyond end of file"},
      {59, 0, "Read beyond end of file"},
  };
  TCityTable source = DefaultTable();
  // Every slot gets a name, so a loaded slot cannot be mistaken for a blank one.
  for (auto& slot : source) slot.Name = slot.Name.empty() ? "Filler" : slot.Name;
  for (const auto& c : cases) {
    auto bytes = Records(source, 40);
    bytes.resize(c.bytes);
    WriteBytes(path, bytes);
    TCityTable loaded{};
    int n = -1;
    EXPECT_EQ(ErrorOf([&] { LoadTable(loaded, n, path); }), c.error) << c.bytes;
    EXPECT_EQ(n, c.count) << c.bytes;
    for (int s = 0; s < SlotCount; ++s) {
      const auto& want = s < c.count ? source[static_cast<std::size_t>(s)] : TCityEntry{};
      EXPECT_EQ(loaded[static_cast<std::size_t>(s)], want) << c.bytes << " slot " << s;
    }
  }
}

TEST_F(TableFile, ShortTableSavesAllSlots) {
  WriteBytes(path, Records(DefaultTable(), 5));
  LoadTable(table, count, path);
  SaveTable(table, path);
  const auto bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 1980u);
  // The file held 5 records, 300 bytes. The other 28 slots were blank in memory and are written as
  // zeros, not as the defaults of a fresh table.
  EXPECT_TRUE(std::all_of(bytes.begin() + 300, bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(TableFile, OpenErrors) {
  EXPECT_EQ(ErrorOf([&] { LoadTable(table, count, path); }), "File not found");
#ifdef _WIN32
  const char* noFolder = "Invalid filename";  // ERROR_PATH_NOT_FOUND
#else
  const char* noFolder = "File not found";
#endif
  EXPECT_EQ(ErrorOf([&] { LoadTable(table, count, dir.file("no/such/dir")); }), noFolder);
  std::filesystem::create_directory(path);
  EXPECT_EQ(ErrorOf([&] { LoadTable(table, count, path); }), "File access denied");
  EXPECT_EQ(ErrorOf([&] { CreateDefaultTable(table, path); }), "File access denied");
  // A name of 300 characters is longer than the 255 that usual file systems allow.
  EXPECT_EQ(ErrorOf([&] { SaveTable(table, dir.file(std::string(300, 'n'))); }), "Invalid filename");
  // A plain file used as a folder in the path is a wrong name, not a missing file.
  WriteBytes(dir.file("plain"), {});
  EXPECT_EQ(ErrorOf([&] { SaveTable(table, dir.file("plain/x")); }), "Invalid filename");
}

TEST_F(TableFile, ReadOnlyFileStaysProtected) {
  const auto before = Records(DefaultTable(), 33);
  WriteBytes(path, before);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  // On POSIX, putting a new file in place of an old one needs rights to the folder only, so the
  // file's own read-only mode has to be respected separately. The table saved here is blank, so a
  // save that got through would change the bytes.
  EXPECT_EQ(ErrorOf([&] { SaveTable(TCityTable{}, path); }), "File access denied");
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{TableFileName});
}

TEST_F(TableFile, SaveKeepsPermissionsAndLinks) {
  SKIP_ON_WINDOWS("permission bits and symbolic links are POSIX's");
#ifndef _WIN32
  const TempDir elsewhere;
  const std::string target = elsewhere.file("real.tab");
  WriteBytes(target, Records(DefaultTable(), 3));
  chmod(target.c_str(), 0640);
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
  SaveTable(DefaultTable(), path);
  struct stat st {};
  // lstat looks at the link itself and stat at its target. A save that replaced the name in the
  // folder would turn the link into a plain file and leave the target with its 3 records.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(target), Records(DefaultTable(), 33));
#endif
}

// What is under the name but not a regular file is never opened for reading
// (a FIFO would block the load forever), never created over and never
// replaced: the save refuses it and it stays what it was.
TEST_F(TableFile, NonRegularFilesAreLeftAlone) {
  SKIP_ON_WINDOWS("FIFOs and device nodes in a folder are POSIX's");
#ifndef _WIN32
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> make;  // false: cannot be made here
  } cases[] = {
      {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }},
      {"read_only_fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0444) == 0; }},
      {"link_to_fifo", [&](const std::string& p) {
         return mkfifo(dir.file("pipe").c_str(), 0644) == 0 && symlink("pipe", p.c_str()) == 0;
       }},
      // A copy of /dev/null's node in the test's own directory.
      {"link_to_device", [&](const std::string& p) {
         return mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                symlink("null", p.c_str()) == 0;
       }},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty directory, as the names it makes must be free.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    // Making a device node usually needs special rights, so a case that cannot be set up is
    // reported and passed over, not failed.
    if (!c.make(path)) {
      std::cout << "skipped " << c.what << ": " << std::strerror(errno) << "\n";
      continue;
    }
    struct stat before {};
    // stat follows links, so the inode compared below is that of the FIFO or device. The same
    // inode afterwards means it was not replaced by a new file.
    ASSERT_EQ(stat(path.c_str(), &before), 0) << c.what;
    TCityTable t = DefaultTable();
    EXPECT_EQ(ErrorOf([&] { CreateDefaultTable(t, path); }), "") << c.what;
    EXPECT_EQ(ErrorOf([&] { LoadTable(t, count, path); }), "File access denied") << c.what;
    EXPECT_EQ(ErrorOf([&] { SaveTable(t, path); }), "File access denied") << c.what;
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
  }
#endif
}

TEST_F(TableFile, NewFileGetsTheUsualMode) {
  SKIP_ON_WINDOWS("file modes and the umask are POSIX's");
#ifndef _WIN32
  // With this umask the usual mode 0666 becomes 0640. The umask belongs to the whole process, so
  // the old one is put back before anything is checked.
  const mode_t old = umask(027);
  SaveTable(DefaultTable(), path);
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
#endif
}

TEST(LoadFailure, WhichLeaveTheFileUnread) {
  struct Case {
    int code;
    bool unread;
  } cases[] = {{ioerr::ReadBeyondEnd, false}, {ioerr::FileNotFound, false}, {ioerr::AccessDenied, true},
               {ioerr::TooManyOpenFiles, true}, {EIO, true}, {ioerr::InvalidFilename, true}};
  // A file that ends early does not count as unread, since its whole records were loaded, and a
  // missing file has nothing to read. The other codes here mean that the file may hold a table
  // nobody has seen.
  for (const auto& c : cases) EXPECT_EQ(LeftUnread(EInOutError(c.code)), c.unread) << c.code;
}

// A disk that fills part-way: the file-size limit stops the new file at 1,000
// bytes. The old table stays byte for byte, no new file is left behind.
TEST_F(TableFile, FailurePartWayKeepsOldFile) {
  SKIP_ON_WINDOWS("Windows has no per-process file size limit to stand in for a full disk");
#ifndef _WIN32
  // The old file is 7 records, 420 bytes, and fits under the limit; the new one needs 1,980 and
  // must cross it.
  const auto before = Records(DefaultTable(), 7);
  WriteBytes(path, before);
  std::string error;
  test::WithFileSizeLimit(1000, [&] { error = ErrorOf([&] { SaveTable(DefaultTable(), path); }); });
  EXPECT_EQ(error, "Disk full");
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{TableFileName});
#endif
}

// Folder names outside ASCII reach the system as they are (UTF-8 paths).
TEST_F(TableFile, NonAsciiFolder) {
  const std::filesystem::path folder = dir.path() / std::filesystem::path(u8"Z\u00FCrich \u6771\u4EAC");
  std::filesystem::create_directory(folder);
  const std::string inside = test::Utf8(folder / TableFileName);
  CreateDefaultTable(table, inside);
  EXPECT_EQ(ReadBytes(folder / TableFileName).size(), 1980u);
  TCityTable loaded{};
  LoadTable(loaded, count, inside);
  EXPECT_EQ(loaded, DefaultTable());
  EXPECT_TRUE(FileExists(inside));
}

// A new file left by a save whose process is gone is removed by the next
// save; one of a process still running (maybe another copy saving) stays.
TEST_F(TableFile, LeftoversOfDeadSavesGo) {
  // The process id stands in the name after ".new-". This one is far above the ids that Linux
  // gives out, while the next name carries the test's own id, which is surely running.
  const std::string dead = path + ".new-2147483644-0";
  const std::string living = path + ".new-" + std::to_string(test::OwnProcessId()) + "-99";
  WriteBytes(dead, {1, 2, 3});
  WriteBytes(living, {1, 2, 3});
  SaveTable(DefaultTable(), path);
  // Entries sorts the names, and the table's name comes first because the leftover's name begins
  // with it.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{TableFileName, std::filesystem::path(living).filename().string()}));
}

}  // namespace
}  // namespace kel
