#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QDir>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef _WIN32
  // Qt's offscreen platform on Windows reads its fonts from one folder: the
  // system's, or under Wine (whose own fonts are no files there) the build
  // machine's.
  if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
    QString fonts = qEnvironmentVariable("WINDIR") + "\\Fonts";
#ifdef KEL_TEST_FONT_DIR
    if (QDir(fonts).entryList({"*.ttf"}, QDir::Files).isEmpty()) fonts = KEL_TEST_FONT_DIR;
#endif
    qputenv("QT_QPA_FONTDIR", fonts.toLocal8Bit());
  }
#endif
  // Without a runtime folder Qt makes one in TMPDIR and leaves it there: the
  // tests keep theirs in a folder of their own that goes with them.
  QTemporaryDir runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
