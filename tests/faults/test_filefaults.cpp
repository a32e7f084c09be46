// The program on a real file system that fails it: each case checks what the
// user is told, that the program goes on working, and that the last accepted
// table is still on disk byte for byte.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "fakes.h"
#include "tablefile.h"
#include "ui_Main.h"

namespace kel::test {
namespace {

class FileFaults : public AppTest {
 protected:
  std::vector<std::uint8_t> Table() const { return ReadBytes(dir.file("Kelvorane.tab")); }
  void WriteTable(const std::vector<std::uint8_t>& bytes) { WriteBytes(dir.file("Kelvorane.tab"), bytes); }
  static std::vector<std::uint8_t> DefaultBytes() { return EncodeTable(DefaultTable()); }

  // An accepted edit of row 1, as the user makes it.
  void EditRow1(const char* name) {
    Ui::TForm1& ui = form->Form();
    ui.SpBtnEdit->click();
    ui.EditCityName->setText(name);
    ui.BtnEditOk->click();
  }

  // The program still answers: it shows, refreshes and hides.
  void ExpectStillWorking() {
    form->SlideIn();
    now += 60.0 / 86400;
    QMetaObject::invokeMethod(&form->Timer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(form->Cell(0, 0), "City");
    form->AppDeactivate();
    EXPECT_FALSE(form->isVisible());
  }
};

TEST_F(FileFaults, ReadOnlyDirectoryAtFirstStart) {
  std::filesystem::create_directory("run");
  chmod("run", 0555);
  std::filesystem::current_path("run");
  Start();
  EXPECT_EQ(desktop.errors, (QStringList{"File access denied.", "File not found."}));
  EXPECT_EQ(form->Cell(0, 1), "");
  EditRow1("Oslo");  // a save cannot succeed either, and says so
  EXPECT_EQ(desktop.errors.last(), "File access denied.");
  EXPECT_EQ(form->Cell(0, 1), "Oslo");
  ExpectStillWorking();
  EXPECT_TRUE(std::filesystem::is_empty("."));
  std::filesystem::current_path(dir.path());
  chmod("run", 0755);
}

TEST_F(FileFaults, ReadOnlyTableFile) {
  WriteTable(DefaultBytes());
  chmod("Kelvorane.tab", 0444);
  Start();
  EXPECT_TRUE(desktop.errors.isEmpty());
  EditRow1("Oslo");
  EXPECT_EQ(desktop.errors, QStringList{"File access denied."});
  ExpectStillWorking();
  EXPECT_EQ(Table(), DefaultBytes());
}

TEST_F(FileFaults, DirectoryNamedLikeTheTable) {
  std::filesystem::create_directory("Kelvorane.tab");
  Start();
  EditRow1("Oslo");
  EXPECT_EQ(desktop.errors, (QStringList{"File access denied.", "File access denied.", "File access denied."}));
  ExpectStillWorking();
  EXPECT_TRUE(std::filesystem::is_directory("Kelvorane.tab"));
}

TEST_F(FileFaults, DanglingLinkGetsItsTarget) {
  std::filesystem::create_directory("tables");
  std::filesystem::create_symlink("tables/mine.tab", "Kelvorane.tab");
  Start();
  EXPECT_TRUE(desktop.errors.isEmpty());
  EXPECT_TRUE(std::filesystem::is_symlink("Kelvorane.tab"));
  EXPECT_EQ(ReadBytes("tables/mine.tab"), DefaultBytes());
  EditRow1("Oslo");
  EXPECT_TRUE(std::filesystem::is_symlink("Kelvorane.tab"));
  EXPECT_EQ(RecordAt("tables/mine.tab", 1).Name, "Oslo");
}

TEST_F(FileFaults, DanglingLinkIntoNowhere) {
  std::filesystem::create_symlink("gone/mine.tab", "Kelvorane.tab");
  Start();
  EXPECT_EQ(desktop.errors, (QStringList{"File not found.", "File not found."}));
  ExpectStillWorking();
  EXPECT_TRUE(std::filesystem::is_symlink("Kelvorane.tab"));
}

// A file-size limit stands in for a full disk anywhere; as root the test also
// fills a real small file system.
TEST_F(FileFaults, DiskFillsDuringSave) {
  WriteTable(DefaultBytes());
  Start();
  WithFileSizeLimit(1024, [&] { EditRow1("Oslo"); });
  EXPECT_EQ(desktop.errors, QStringList{"Disk full."});
  EXPECT_EQ(Table(), DefaultBytes());
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Kelvorane.tab", "config"}));
  ExpectStillWorking();
}

TEST_F(FileFaults, SmallFileSystemFills) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  std::filesystem::create_directory("small");
  if (mount("kelvorane-test", "small", "tmpfs", 0, "size=4k") != 0) GTEST_SKIP() << "tmpfs mount refused";
  struct Unmount {
    ~Unmount() { umount("small"); }
  } unmount;
  WriteBytes("small/Kelvorane.tab", DefaultBytes());  // the one page it has
  std::filesystem::current_path("small");
  Start();
  EditRow1("Oslo");
  EXPECT_EQ(desktop.errors, QStringList{"Disk full."});
  EXPECT_EQ(ReadBytes("Kelvorane.tab"), DefaultBytes());
  ExpectStillWorking();
  std::filesystem::current_path(dir.path());
}

// A table that could not be read at start-up is never replaced: the edit
// stays in memory and in the grid, the file stays byte for byte, and the user
// is told which file and why.
TEST_F(FileFaults, UnreadTableIsNotSavedOver) {
  TCityTable full = DefaultTable();
  for (int s = 5; s < SlotCount; ++s) full[static_cast<std::size_t>(s)].Name = "City " + std::to_string(s);
  const auto bytes = EncodeTable(full);
  WriteTable(bytes);
  chmod("Kelvorane.tab", 0200);  // write-only: the load cannot open it
  Start();
  EXPECT_EQ(desktop.errors, QStringList{"File access denied."});
  EditRow1("Oslo");
  ASSERT_EQ(desktop.errors.size(), 2);
  const QString report = desktop.errors.last();
  EXPECT_TRUE(report.startsWith("The change was not saved: Kelvorane.tab in " + QString::fromStdString(dir.path().string())))
      << report.toStdString();
  EXPECT_TRUE(report.contains("could not be read at start-up (File access denied)")) << report.toStdString();
  EXPECT_EQ(form->Cell(0, 1), "Oslo");
  EXPECT_EQ(state.CityTable[1].Name, "Oslo");
  chmod("Kelvorane.tab", 0600);
  EXPECT_EQ(Table(), bytes);
  ExpectStillWorking();
}

// A short table was read: its edit is saved, with all 33 slots.
TEST_F(FileFaults, TableWithCutRecordIsStillSaved) {
  auto bytes = DefaultBytes();
  bytes.resize(150);
  WriteTable(bytes);
  Start();
  EditRow1("Oslo");
  EXPECT_EQ(desktop.errors, QStringList{"Read beyond end of file."});
  EXPECT_EQ(Table().size(), 1980u);
  EXPECT_EQ(RecordAt("Kelvorane.tab", 1).Name, "Oslo");
}

struct ContentCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  const char* error;
  int cityCount;
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.what; }

std::vector<std::uint8_t> Garbage(std::size_t n) {
  std::mt19937 rng(1980);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

class TableContent : public FileFaults, public testing::WithParamInterface<ContentCase> {};

TEST_P(TableContent, LoadsWhatItCanAndNeverRewritesAtStart) {
  const ContentCase& c = GetParam();
  WriteTable(c.bytes);
  Start();
  EXPECT_EQ(desktop.errors.join('|').toStdString(), c.error);
  EXPECT_EQ(state.CityCount, c.cityCount);
  ExpectStillWorking();
  Stop();
  EXPECT_EQ(Table(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TableContent,
    testing::Values(ContentCase{"garbage", Garbage(1980), "", 33},
                    ContentCase{"garbage_truncated", Garbage(1000), "Read beyond end of file.", 16},
                    ContentCase{"garbage_oversize", Garbage(100'000), "", 33},
                    ContentCase{"empty", {}, "", 0},
                    ContentCase{"all_ones", std::vector<std::uint8_t>(1980, 0xFF), "", 33}),
    [](const testing::TestParamInfo<ContentCase>& param) { return std::string(param.param.what); });

// Each starts with a table, so that no first start adds its zones to the
// settings.
class SettingsFaults : public AppTest {
 protected:
  SettingsFaults() {
    TCityTable defaults;
    FillDefaultTable(defaults);
    SaveTable(defaults);
  }
};

TEST_F(SettingsFaults, HugeLinesAndJunkAroundTheKey) {
  std::string text(3 << 20, 'x');  // one line of 3 MB
  text += "\n\x01\x02\xff\xfe\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quobble\\Kelvorane]\n\"Hour24\"=dword:00000000\n";
  WriteSettings(text);
  TForm1& f = Start();
  EXPECT_TRUE(desktop.errors.isEmpty());
  EXPECT_TRUE(f.Form().rb12hr->isChecked());
  Stop();
  EXPECT_EQ(SettingsText(), text) << "an unchanged choice leaves the file alone";
}

TEST_F(SettingsFaults, UnwritableSettingsAtExitAreReported) {
  WriteSettings(SettingsWith("\"Hour24\"=dword:00000001\n"));
  TForm1& f = Start();
  f.Form().rb12hr->click();
  chmod(SettingsFile().c_str(), 0444);
  Stop();
  EXPECT_EQ(desktop.errors, QStringList{"Failed to set data for 'Hour24'"});
  EXPECT_EQ(SettingsText(), SettingsWith("\"Hour24\"=dword:00000001\n"));
}

}  // namespace
}  // namespace kel::test
