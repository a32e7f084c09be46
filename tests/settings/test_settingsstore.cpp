// The settings file as users and other tools leave it: its encodings, lines
// that are not ours, files that are not registry files, and where it lives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "settingsstore.h"
#include "testfiles.h"

namespace kel::test {
namespace {

const std::string KeyPath = "SOFTWARE\\Quobble\\Kelvorane";

// Any name but the three tested for gives little-endian UTF-16. Both UTF-16 forms begin with a
// byte order mark; utf8 has none.
std::string Encoded(const std::string& text, const std::string& how) {
  if (how == "utf8") return text;
  if (how == "utf8_bom") return "\xEF\xBB\xBF" + text;
  const bool big = how == "utf16be";
  std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
  // Each character becomes two bytes, the zero one first in big-endian: 'A' gives 00 41 there and
  // 41 00 in little-endian.
  for (unsigned char c : text) {  // the texts here are ASCII
    out += big ? '\0' : static_cast<char>(c);
    out += big ? static_cast<char>(c) : '\0';
  }
  return out;
}

class Store : public testing::Test {
 protected:
  void Write(const std::string& bytes) { WriteBytes(path, {bytes.begin(), bytes.end()}); }
  std::string Read() const {
    const auto b = ReadBytes(path);
    return {b.begin(), b.end()};
  }
  // The message the call fails with, or "" when it succeeds.
  static std::string ErrorOf(const std::function<void()>& f) { return test::ErrorOf<ERegistryException>(f); }

  TempDir dir;
  // Declared after dir, which must exist before it can name a file in it.
  std::string path = dir.file("Kelvorane.reg");
};

// Text from the registry editor: other keys, a comment, a value of ours. A
// write changes that value's line and nothing else, in the file's encoding.
TEST_F(Store, KeepsEncodingAndEverythingElse) {
  const std::string before =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"Colour\"=\"blue\"\r\n\r\n"
      "; kept by hand\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quobble\\Kelvorane]\r\n\"Version\"=\"1.2\"\r\n\"Hour24\"=dword:00000000\r\n"
      "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Later]\r\n@=\"x\"\r\n";
  std::string after = before;
  after.replace(after.find("dword:00000000"), 14, "dword:00000001");
  for (const char* how : {"utf8", "utf8_bom", "utf16le", "utf16be"}) {
    Write(Encoded(before, how));
    TRegistry reg(path);
    ASSERT_TRUE(reg.OpenKey(KeyPath, false)) << how;
    EXPECT_EQ(reg.ReadInteger("Hour24"), 0) << how;
    reg.WriteInteger("Hour24", 1);
    // Compared while reg still has the key open: the change must be in the file when WriteInteger
    // returns, not at CloseKey.
    EXPECT_EQ(Read(), Encoded(after, how)) << how;
  }
}

struct EditCase {
  const char* what;
  std::string before, after;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }

class Edits : public Store, public testing::WithParamInterface<EditCase> {};

TEST_P(Edits, WriteHour24) {
  Write(GetParam().before);
  TRegistry reg(path);
  // True lets the key be made, as new_file, blank_file and key_added_at_end have none.
  reg.OpenKey(KeyPath, true);
  reg.WriteInteger("Hour24", 0);
  EXPECT_EQ(Read(), GetParam().after);
  // A second object reads the file afresh. Where Hour24 stands twice, 0 comes back only if the
  // last line counts: last_duplicate_replaced still has dword:1 above it.
  TRegistry again(path);
  ASSERT_TRUE(again.OpenKey(KeyPath, false));
  EXPECT_EQ(again.ReadInteger("Hour24"), 0);
}

const std::string H = "Windows Registry Editor Version 5.00\n\n";
const std::string K = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quobble\\Kelvorane]\n";

// Forty values, with Hour24 twice among them.
std::string ManyValues(const std::string& lastHour24) {
  std::string text;
  for (int v = 0; v < 40; ++v) {
    // The Hour24 lines take the places of V3 and V35, so 38 other values surround them. lastHour24
    // must bring its own line end.
    text += v == 3 ? "\"Hour24\"=dword:00000001\n" : v == 35 ? lastHour24 : "\"V" + std::to_string(v) + "\"=\"x\"\n";
  }
  return text;
}

// A new value goes after the last one of its key, before the blank line that follows, or straight
// after the header if the key has none. An existing one is replaced in the last line that sets it;
// a deletion is no such line. After a final backslash an empty line comes first, or the added
// value would be read as more of the hex data. The names become test names, so they must differ
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, Edits,
    testing::Values(
        EditCase{"new_file", "", H + K + "\"Hour24\"=dword:00000000\n"},
        EditCase{"blank_file", "\n\n", H + K + "\"Hour24\"=dword:00000000\n"},
        EditCase{"value_added_inside_its_key", H + K + "\"Version\"=\"1.2\"\n\n[HKEY_X]\n\"A\"=\"b\"\n",
                 H + K + "\"Version\"=\"1.2\"\n\"Hour24\"=dword:00000000\n\n[HKEY_X]\n\"A\"=\"b\"\n"},
        EditCase{"key_added_at_end", H + "[HKEY_X]\n\"A\"=\"b\"", H + "[HKEY_X]\n\"A\"=\"b\"\n\n" + K + "\"Hour24\"=dword:00000000\n"},
        EditCase{"no_final_line_end", H + K + "\"Version\"=\"1.2\"", H + K + "\"Version\"=\"1.2\"\n\"Hour24\"=dword:00000000\n"},
        EditCase{"continued_value_replaced_whole", H + K + "\"hour24\"=hex:01,\\\n  00,00\n\"Z\"=\"z\"\n",
                 H + K + "\"Hour24\"=dword:00000000\n\"Z\"=\"z\"\n"},
        EditCase{"dangling_continuation", H + K + "\"Q\"=hex:01,\\", H + K + "\"Q\"=hex:01,\\\n\n\"Hour24\"=dword:00000000\n"},
        EditCase{"last_line_ends_in_a_carriage_return", H + K + "\"A\"=hex:01,\\\r",
                 H + K + "\"A\"=hex:01,\\\r\r\n\"Hour24\"=dword:00000000\n"},
        EditCase{"last_duplicate_replaced", H + K + "\"Hour24\"=dword:1\n\"Hour24\"=dword:2\n",
                 H + K + "\"Hour24\"=dword:1\n\"Hour24\"=dword:00000000\n"},
        EditCase{"after_a_deletion", H + K + "\"Hour24\"=-\n", H + K + "\"Hour24\"=-\n\"Hour24\"=dword:00000000\n"},
        EditCase{"last_duplicate_among_many", H + K + ManyValues("\"HOUR24\"=dword:00000005\n"),
                 H + K + ManyValues("\"Hour24\"=dword:00000000\n")},
        EditCase{"junk_lines_kept", H + "\x01\xff junk\n" + K + "not a value\n",
                 H + "\x01\xff junk\n" + K + "\"Hour24\"=dword:00000000\nnot a value\n"}),
    [](const testing::TestParamInfo<EditCase>& param) { return std::string(param.param.what); });

// What cannot be read back as it was is reported and never written.
TEST_F(Store, FilesThatAreNotRegistryFiles) {
  // Well formed but for its size: the filler is one long comment line, which alone is as long as
  // the limit.
  const std::string big = H + K + "\"Hour24\"=dword:00000000\n" + std::string(SettingsFileMax, ';');
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0", 9)},
      {"text_without_key", "just some notes\n"},
      {"utf16_odd_length", Encoded(H + K, "utf16le") + "x"},
      {"utf16_lone_surrogate", Encoded(H + K, "utf16le") + std::string("\x00\xD8", 2)},
      {"over_the_limit", big},
  };
  for (const auto& c : cases) {
    Write(c.bytes);
    TRegistry reg(path);
    EXPECT_EQ(ErrorOf([&] { reg.OpenKey(KeyPath, true); }),
              "The settings file " + path + " is not a registry file; it was left as it is")
        << c.what;
    // After the failed OpenKey the same object must refuse to write too, or the file would be
    // replaced after all.
    EXPECT_EQ(ErrorOf([&] { reg.WriteInteger("Hour24", 1); }), "Failed to set data for 'Hour24'") << c.what;
    EXPECT_TRUE(Read() == c.bytes) << c.what;
  }
}

TEST_F(Store, LargestFileIsRead) {
  std::string text = H;
  // The filler stops within 200 bytes of the limit. A section takes 56 characters and the digits
  // of k, and our key with its value takes 72, so the last section and ours still fit.
  for (int k = 0; text.size() < SettingsFileMax - 200; ++k) {
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Filler" + std::to_string(k) + "]\n\"A\"=dword:00000001\n";
  }
  text += K + "\"Hour24\"=dword:00000000\n";
  ASSERT_LE(text.size(), SettingsFileMax);
  Write(text);
  TRegistry reg(path);
  ASSERT_TRUE(reg.OpenKey(KeyPath, false));
  EXPECT_EQ(reg.ReadInteger("Hour24"), 0);
}

TEST_F(Store, FifoIsReportedNotWaitedOn) {
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  TRegistry reg(path);
  // Opening a FIFO for reading in the usual way blocks until a writer comes, and none does here,
  // so such an open would hang the test.
  EXPECT_EQ(ErrorOf([&] { reg.OpenKey(KeyPath, true); }), "Cannot read the settings file " + path + ": File access denied");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The path must still be the FIFO: a save that renamed a new file over it would leave a regular
  // one.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(SettingsPath, WhereTheFileLives) {
  struct Case {
    const char *config, *home, *account, *path;
  } cases[] = {
      {"/c", "/h", "/a", "/c/Quobble/Kelvorane.reg"},
      {"relative", "/h", "/a", "/h/.config/Quobble/Kelvorane.reg"},
      {nullptr, nullptr, "/a", "/a/.config/Quobble/Kelvorane.reg"},
      {"", "", "/a", "/a/.config/Quobble/Kelvorane.reg"},
      {nullptr, "/", "/a", "/a/.config/Quobble/Kelvorane.reg"},
      {nullptr, nullptr, "/", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  // The config directory counts only when absolute. A home that is missing, empty or just / gives
  // way to the account's; when that is missing or / as well, the path is empty.
  for (const auto& c : cases) {
    EXPECT_EQ(SettingsFilePathFor(c.config, c.home, c.account), c.path)
        << (c.config ? c.config : "-") << " " << (c.home ? c.home : "-") << " " << (c.account ? c.account : "-");
  }
}

}  // namespace
}  // namespace kel::test
