// The program on Windows when another program holds its table.
#include <gtest/gtest.h>
#include <windows.h>

#include <QPushButton>

#include "fakes.h"
#include "tablefile.h"
#include "ui_Main.h"

namespace kel::test {
namespace {

using HeldTable = AppTest;

// Held without sharing at start-up, the table cannot be read; once it is let
// go, an edit is still not saved over it: the edit stays in the grid, the
// file byte for byte, and the user is told why.
TEST_F(HeldTable, UnreadTableIsNotSavedOverOnceLetGo) {
  TCityTable full = DefaultTable();
  for (int s = 5; s < SlotCount; ++s) full[static_cast<std::size_t>(s)].Name = "City " + std::to_string(s);
  const auto bytes = EncodeTable(full);
  WriteBytes(dir.file(TableFileName), bytes);
  const HANDLE held = CreateFileW((dir.path() / TableFileName).wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Start();
  CloseHandle(held);
  EXPECT_EQ(desktop.errors, QStringList{"File access denied."});

  Ui::TForm1& ui = form->Form();
  form->SlideIn();
  ui.SpBtnEdit->click();
  ui.EditCityName->setText("Oslo");
  ui.BtnEditOk->click();
  ASSERT_EQ(desktop.errors.size(), 2);
  EXPECT_TRUE(desktop.errors.last().startsWith("The change was not saved: Kelvorane.tab in ")) << desktop.errors.last().toStdString();
  EXPECT_TRUE(desktop.errors.last().contains("could not be read at start-up (File access denied)"));
  EXPECT_EQ(form->Cell(0, 1), "Oslo");
  EXPECT_EQ(ReadBytes(dir.file(TableFileName)), bytes);
}

}  // namespace
}  // namespace kel::test
