#include "Main.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QValidator>
#include <array>
#include <filesystem>

#include "about.h"
#include "accessibility.h"
#include "codepage.h"
#include "desktop.h"
#include "guard.h"
#include "readme.h"
#include "resources.h"
#include "rxclock.h"
#include "safefile.h"
#include "settingsstore.h"
#include "systemtime.h"
#include "tablefile.h"
#include "ui_Main.h"
#include "ui_MainMenu.h"

namespace kel {

TCityTable CityTable{};
int CityCount = 0;
int SelectedRow = 1;
int EditIndex = 1;
std::string TimeFormat;
float LocalOffset = 0;
bool Hour24 = false;

namespace {
// The table file as this run found it at start-up: the reason when it could
// not be read at all, so that no save replaces the entries nobody has seen.
std::string tableUnread;
}  // namespace

void ResetProcessState() {
  CityTable = TCityTable{};
  CityCount = 0;
  SelectedRow = EditIndex = 1;
  TimeFormat.clear();
  LocalOffset = 0;
  Hour24 = false;
  tableUnread.clear();
}

namespace {

constexpr int SlideStep = 24;
constexpr int ActivationHeardWithinMs = 500;
constexpr QSize FormSize(265, 361);  // fixed: the resting place comes from it
constexpr int GridColumns = 4;
constexpr int GridRows = SlotCount;  // with the title row
const char* const Titles[GridColumns] = {"City", "Day", "Time", "Dst"};
constexpr int ColumnWidths[GridColumns] = {106, 29, 49, 23};

QString NameText(const TCityEntry& slot) { return QString::fromStdString(Cp1252ToUtf8(slot.Name)); }

// The name box takes only characters the table can store, typed or pasted, so
// the user sees at once what will be saved.
class StorableNameValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    QString kept;
    int keptBeforeCursor = 0;
    for (qsizetype i = 0; i < input.size();) {
      const bool pair = input[i].isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate();
      const qsizetype len = pair ? 2 : 1;
      const char32_t cp = pair ? QChar::surrogateToUcs4(input[i], input[i + 1]) : input[i].unicode();
      if (!QChar::isSurrogate(cp) && Cp1252Holds(cp)) {
        kept += input.mid(i, len);
        if (i < pos) keptBeforeCursor += static_cast<int>(len);
      }
      i += len;
    }
    input = kept;
    pos = keptBeforeCursor;
    return Acceptable;
  }
};

}  // namespace

// What start-up writes into the grid and the 12/24 choice while the controls
// do not exist yet.
struct TForm1::Unbuilt {
  std::array<std::array<QString, GridColumns>, GridRows> cells;
  std::array<QVariant, GridRows> markReading;
  bool hour24 = true;  // "24hr" is checked at first
};

// Start-up makes only what the hidden window needs: the menu, which goes to
// the tray with the icon, and the timer. The controls follow at the first
// showing, so that the icon does not wait for them.
TForm1::TForm1(Platform platform, QWidget* parent)
    : TTrayIconForm(platform.tray, platform.desktop, Derived{}, parent),
      menu_(std::make_unique<Ui::TForm1Menu>()),
      PopupMenu1(new QMenu(this)),
      unbuilt_(std::make_unique<Unbuilt>()),
      platform_(std::move(platform)) {
  InitResources();
  menu_->setupUi(PopupMenu1);
  // The window manager does not place this window: it could keep it from
  // lying below the screen's edge, where each slide starts and ends.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  setFixedSize(FormSize);
  Timer1.setInterval(1000);  // started by each show
  Timer1.setTimerType(Qt::PreciseTimer);  // kept to the seconds, see Timer1Timer

  BindEvents();
  Guarded([this] { FormCreate(); });
}

void TForm1::BuildWindow() {
  if (ui) return;
  ui = std::make_unique<Ui::TForm1>();
  ui->setupUi(this);
  ui->RxClock1->SetTimeSource([this] { return TimeOfDay(platform_.now()); });
  ui->RxClock1->FollowTicks(Timer1);

  QTableWidget* grid = ui->StringGrid1;
  for (int c = 0; c < GridColumns; ++c) {
    grid->setColumnWidth(c, ColumnWidths[c]);
    grid->setHorizontalHeaderItem(c, new QTableWidgetItem(unbuilt_->cells[0][c]));
    for (int r = 1; r < GridRows; ++r) {
      auto* item = new QTableWidgetItem(unbuilt_->cells[r][c]);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (c == 3) item->setData(Qt::AccessibleTextRole, unbuilt_->markReading[r]);
      grid->setItem(r - 1, c, item);
      if (c == 0) SetNameReading(r);
    }
  }
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setFixedHeight(17);
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->setTextElideMode(Qt::ElideNone);
  grid->setCurrentCell(0, 0);
  (unbuilt_->hour24 ? ui->rb24hr : ui->rb12hr)->setChecked(true);
  ui->EditCityName->setValidator(new StorableNameValidator(ui->EditCityName));
  unbuilt_.reset();

  BindWindowEvents();
}

TForm1::~TForm1() {
  Guarded([this] { FormDestroy(); });
}

void TForm1::BindEvents() {
  Bind(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  Bind(menu_->Kelvorane1, &QAction::triggered, this, &TForm1::Kelvorane1Click);
  PopupMenu1->installEventFilter(this);
  Bind(menu_->Readmetxt1, &QAction::triggered, this, &TForm1::Readmetxt1Click);
  Bind(menu_->About1, &QAction::triggered, this, &TForm1::About1Click);
  Bind(menu_->Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
}

void TForm1::BindWindowEvents() {
  Bind(ui->BtnClose, &QPushButton::clicked, this, &TForm1::AppDeactivate);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  Bind(escape, &QShortcut::activated, this, &TForm1::AppDeactivate);
  Bind(ui->rb24hr, &QRadioButton::toggled, this, [](TForm1* f, bool on) { if (on) f->rb24hrClick(); });
  Bind(ui->rb12hr, &QRadioButton::toggled, this, [](TForm1* f, bool on) { if (on) f->rb12hrClick(); });

  Bind(ui->StringGrid1, &QTableWidget::currentCellChanged, this,
       [](TForm1* f, int row, int, int previousRow, int) {
         if (row >= 0 && row != previousRow) f->StringGrid1SelectCell(row + 1);
       });
  Bind(ui->StringGrid1, &QTableWidget::cellDoubleClicked, this, &TForm1::SpBtnEditClick);
  // Only the left button selects a row, and Enter on a row opens it as a
  // double-click does.
  ui->StringGrid1->viewport()->installEventFilter(this);
  ui->StringGrid1->installEventFilter(this);
  Bind(ui->SpBtnSetup, &QToolButton::clicked, this, &TForm1::SpBtnSetupClick);
  Bind(ui->SpBtnEdit, &QToolButton::clicked, this, &TForm1::SpBtnEditClick);
  // The speed buttons take no focus; their keys (in their tool tips) reach
  // them from the keyboard without a stop in the Tab order.
  auto* setupKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_L), this);
  Bind(setupKey, &QShortcut::activated, this, &TForm1::SpBtnSetupClick);
  auto* editKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_E), this);
  Bind(editKey, &QShortcut::activated, this, &TForm1::SpBtnEditClick);
  // Shift+F10 opens the menu as the Menu key does (Qt knows only that one),
  // beside the control that has the focus.
  auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
  Bind(menuKey, &QShortcut::activated, this, [](TForm1* f) {
    const QWidget* at = f->focusWidget() ? f->focusWidget() : f;
    f->PopupMenu1->exec(at->mapToGlobal(QPoint(0, at->height() / 2)));
  });
  Bind(ui->RadioGroupDst, &TRadioGroup::ItemIndexChanged, this, &TForm1::RadioGroupDstClick);
  Bind(ui->BtnEditOk, &QPushButton::clicked, this, &TForm1::BtnEditOkClick);
  Bind(ui->BtnEditCancel, &QPushButton::clicked, this, &TForm1::BtnEditCancelClick);
}

QMenu* TForm1::ContextMenu() const { return PopupMenu1; }

// Each step reports its own error and start-up goes on with the next, so one
// bad file neither leaves the grid without titles nor loses the 12/24 choice.
void TForm1::FormCreate() {
  Guarded([this] {
    Bind(qApp, &QGuiApplication::applicationStateChanged, this, [](TForm1* f, Qt::ApplicationState s) {
      if (s == Qt::ApplicationInactive && f->isVisible() && f->activatedSinceShown_) f->AppDeactivate();
    });
  });
  Guarded([this] { InstallTrayIcon(IconIdentifier, MainIcon(), ApplicationTitle); });
  Guarded([] { CreateDefaultTable(CityTable); });
  Guarded([] {
    try {
      LoadTable(CityTable, CityCount);
    } catch (const EInOutError& e) {
      if (LeftUnread(e)) tableUnread = e.what();
      throw;
    }
  });
  Guarded([this] { InitGrid(); });
  SelectedRow = EditIndex = 1;
  Hour24 = true;
  Guarded([this] { LoadSettings(); });
}

void TForm1::LoadSettings() {
  TRegistry reg;
  if (reg.OpenKey(SettingsKey, false)) {
    Hour24 = reg.ReadInteger("Hour24") != 0;
  } else {
    reg.OpenKey(SettingsKey, true);
    reg.WriteString("Version", SettingsVersion);
    reg.WriteInteger("Hour24", Hour24 ? 1 : 0);
  }
  reg.CloseKey();
  Choose(Hour24);
}

bool TForm1::Shows24() const { return ui ? ui->rb24hr->isChecked() : unbuilt_->hour24; }
bool TForm1::Shows12() const { return ui ? ui->rb12hr->isChecked() : !unbuilt_->hour24; }

// Checks the radio button; one that turns checked runs its click handler.
void TForm1::Choose(bool hour24) {
  if (ui) {
    (hour24 ? ui->rb24hr : ui->rb12hr)->setChecked(true);
  } else if (unbuilt_->hour24 != hour24) {
    unbuilt_->hour24 = hour24;
    hour24 ? rb24hrClick() : rb12hrClick();
  }
}

void TForm1::SaveSettings() {
  TRegistry reg;
  reg.OpenKey(SettingsKey, true);
  reg.WriteInteger("Hour24", Hour24 ? 1 : 0);
  reg.CloseKey();
}

void TForm1::FormDestroy() {
  if (choiceSettled_) return;
  choiceSettled_ = true;
  if (Shows24() != Hour24) {
    Hour24 = Shows24();
    SaveSettings();
  }
}

void TForm1::showEvent(QShowEvent* event) {
  TTrayIconForm::showEvent(event);
  if (!event->spontaneous()) Guarded([this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  TTrayIconForm::closeEvent(event);
  // Closing the main window ends the program; the 12/24 choice is saved now,
  // before the event loop stops.
  Guarded([this] { FormDestroy(); });
  QCoreApplication::quit();
}

// What a showing needs of the window system is open only while the window
// shows.
void TForm1::setVisible(bool visible) {
  if (visible) BuildWindow();
  TTrayIconForm::setVisible(visible);
  if (!visible) {
    pressesElsewhere_.reset();
    frames_.reset();
  }
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->exec(event->globalPos()); }

void TForm1::changeEvent(QEvent* event) {
  TTrayIconForm::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isVisible()) {
    if (isActiveWindow()) activatedSinceShown_ = true;
    TellActivation(this);
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PopupMenu1 && event->type() == QEvent::Show) {
    // A menu opens with its first item chosen, so that it is heard.
    QMetaObject::invokeMethod(PopupMenu1, [menu = PopupMenu1] {
      if (menu->isVisible() && !menu->activeAction()) menu->setActiveAction(menu->actions().value(0));
    }, Qt::QueuedConnection);
  }
  if (!ui) return TTrayIconForm::eventFilter(watched, event);
  QTableWidget* grid = ui->StringGrid1;
  if (watched == grid->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return true;
        break;
      case QEvent::MouseMove:
        if (!(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) return true;
        break;
      default: break;
    }
  } else if (watched == grid && event->type() == QEvent::FocusIn) {
    // After the grid's own news of the focus, which says only its size.
    QMetaObject::invokeMethod(grid, [grid] { FocusCurrentItem(grid); }, Qt::QueuedConnection);
  } else if (watched == grid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && grid->currentRow() >= 0) {
      Guarded([this] { SpBtnEditClick(); });
      return true;
    }
  }
  return TTrayIconForm::eventFilter(watched, event);
}

void TForm1::FormShow() {
  Timer1.start(MsToNextSecond(TimeOfDay(platform_.now())));
  RefreshTimes();
}

QRect TForm1::ScreenRect() const { return platform_.screen(); }

// One step of a slide: the window moves, what comes into view is drawn from
// what was painted before (nothing is painted again), and the display has
// shown it before the next step, without a trip through the event loop; the
// speed is that of the window system, one step a frame. Both coordinates are
// given at each step: the left the window manager last reported may be one it
// chose itself while placing the window.
void TForm1::MoveTo(int left, int top) {
  move(left, top);
  if (!isVisible()) return;
  // Until the window system has exposed the window nothing is painted, and
  // there is nothing to show (Windows' backing store has no image to show).
  if (!backingStore()->size().isEmpty()) backingStore()->flush(QRegion(rect()), windowHandle());
  if (frames_) frames_->Wait();
}

// The corner of the primary screen (its origin counts) where the window rests,
// from the window's fixed size: another program may have resized it.
QPoint TForm1::RestingPlace(const QRect& screen) const {
  return {screen.x() + screen.width() - FormSize.width() - 8, screen.y() + screen.height() - FormSize.height() - 16};
}

void TForm1::SlideIn() {
  // Only a deactivation that follows this showing dismisses the window: the
  // loss of focus from when it was last hidden may still be on its way.
  activatedSinceShown_ = isVisible() && isActiveWindow();
  BuildWindow();
  const QRect screen = ScreenRect();
  const QPoint rest = RestingPlace(screen);
  int y = screen.y() + screen.height();
  resize(FormSize);
  MoveTo(rest.x(), y);
  if (!isVisible()) platform_.windows.KeepOffTaskbar(this);
  show();
  repaint();  // once; each step shows what this painted
  if (!frames_) frames_ = platform_.windows.FollowFrames(this);
  BringToForeground();
  platform_.windows.TakeFocus(this);
  ui->StringGrid1->setFocus(Qt::ActiveWindowFocusReason);  // first in the Tab order
  if (!pressesElsewhere_) {
    pressesElsewhere_ = platform_.windows.WatchPressesElsewhere([this](unsigned long w) { Guarded([this, w] { PressedElsewhere(w); }); });
  }
  while (y > rest.y()) {
    y -= SlideStep;
    MoveTo(rest.x(), y);
  }
  MoveTo(rest.x(), rest.y());
  // The window took the keyboard when it was shown, and Qt hears of it a
  // moment later. When it does not (a screen reader's key handling in
  // between can make it miss the news after the window was last hidden), the
  // program, and the screen reader with it, would not know that the window
  // is active, and the reader would ignore the focus inside it.
  QTimer::singleShot(ActivationHeardWithinMs, this, [this] {
    if (isVisible() && !isActiveWindow() && QGuiApplication::focusWindow()) QApplication::setActiveWindow(this);
  });
  if (isActiveWindow()) TellActivation(this);  // now that it is in its place
}

void TForm1::ShowRequested() {
  if (isVisible() && isActiveWindow()) return;  // already there: no focus churn
  BringToForeground();
  if (!isVisible()) SlideIn();
}

void TForm1::AppDeactivate() {
  pressesElsewhere_.reset();
  if (ui) ui->PanelEdit->hide();
  Timer1.stop();
  const QRect screen = ScreenRect();
  const int left = RestingPlace(screen).x();
  const int bottom = screen.y() + screen.height();
  for (int y = frameGeometry().top(); y < bottom;) {
    y += SlideStep;
    MoveTo(left, y);
  }
  hide();
}

// A press on another program's window is a deactivation, whether or not the
// window manager moves the focus for it; one while a box or menu of the
// program's own is open is not. Once the window is gone, the window pressed on
// is activated, as the press would have done had the window manager known
// where the focus was.
void TForm1::PressedElsewhere(unsigned long window) {
  if (!isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  AppDeactivate();
  platform_.windows.AskToActivate(window);
}

QString TForm1::Cell(int column, int row) const {
  if (!ui) return unbuilt_->cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  if (row == 0) return ui->StringGrid1->horizontalHeaderItem(column)->text();
  return ui->StringGrid1->item(row - 1, column)->text();
}

void TForm1::SetCell(int column, int row, const QString& text) {
  if (!ui) {
    unbuilt_->cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
  } else if (row == 0) {
    ui->StringGrid1->horizontalHeaderItem(column)->setText(text);
  } else {
    // A cell is written only when its text changes (the times once a
    // minute), so that nothing else in the grid is drawn again.
    QTableWidgetItem* item = ui->StringGrid1->item(row - 1, column);
    if (item->text() == text) return;
    item->setText(text);
    if (column == 0) SetNameReading(row);
  }
}

// What a screen reader says for a row without a name, which would otherwise
// be silent, as if the key had done nothing.
void TForm1::SetNameReading(int row) {
  QTableWidgetItem* item = ui->StringGrid1->item(row - 1, 0);
  item->setData(Qt::AccessibleTextRole,
                item->text().isEmpty() ? QVariant(QString("Entry %1, empty").arg(row)) : QVariant());
}

// What a screen reader says for a mark cell: words instead of "*" or " " (an
// empty text would make it fall back to the drawn one). A row without a time
// has nothing to say.
void TForm1::SetMarkReading(int row, std::optional<bool> daylightSaving) {
  const QVariant reading = daylightSaving ? QVariant(*daylightSaving ? "daylight saving" : "standard time") : QVariant();
  if (!ui) {
    unbuilt_->markReading[static_cast<std::size_t>(row)] = reading;
  } else {
    QTableWidgetItem* item = ui->StringGrid1->item(row - 1, 3);
    if (item->data(Qt::AccessibleTextRole) != reading) item->setData(Qt::AccessibleTextRole, reading);
  }
}

void TForm1::InitGrid() {
  for (int c = 0; c < GridColumns; ++c) SetCell(c, 0, Titles[c]);
  for (int s = 1; s <= LastListedSlot(CityCount); ++s) SetCell(0, s, NameText(CityTable[static_cast<std::size_t>(s)]));
}

void TForm1::RefreshTimes() {
  if (Shows12()) TimeFormat = Format12;
  if (Shows24()) TimeFormat = Format24;
  ComputeRefresh(CityTable, CityCount, platform_.now(), TimeFormat, platform_.locale, refresh_);
  LocalOffset = refresh_.LocalOffset;
  for (int i = 0; i < refresh_.RowCount; ++i) {
    const CityTime& row = refresh_.Rows[static_cast<std::size_t>(i)];
    SetCell(1, row.Slot, QString::fromStdString(row.Day));
    SetCell(2, row.Slot, QString::fromStdString(row.TimeText));
    SetCell(3, row.Slot, QString::fromStdString(row.Mark));
    SetMarkReading(row.Slot, row.Mark == "*");
  }
}

// Each tick comes as a second of the clock begins: a new minute shows at once,
// the clock's second hand (which follows the same ticks) moves with it, and
// one wake-up a second serves both.
void TForm1::Timer1Timer() {
  RefreshTimes();
  if (Timer1.isActive()) Timer1.start(MsToNextSecond(TimeOfDay(platform_.now())));
}
void TForm1::rb24hrClick() { RefreshTimes(); }
void TForm1::rb12hrClick() { RefreshTimes(); }

void TForm1::Kelvorane1Click() { SlideIn(); }
void TForm1::Readmetxt1Click() { ShowReadme(platform_.desktop); }

void TForm1::About1Click() {
  auto* box = new TAboutBox(nullptr);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->exec();
}

void TForm1::Exit1Click() {
  const QString question = QString("Exit '") + ApplicationTitle + "' and remove icon from system tray?";
  if (platform_.desktop.Confirm(question)) close();
}

void TForm1::StringGrid1SelectCell(int row) { SelectedRow = EditIndex = row; }

void TForm1::SpBtnSetupClick() {
  ui->PanelEditTitle->setText("Setup Local Timezone");
  EditIndex = 0;
  OpenEditor(0);
}

void TForm1::SpBtnEditClick() {
  EditIndex = SelectedRow;
  if (SelectedRow > 0) {
    ui->PanelEditTitle->setText("Edit Table Entry #" + QString::number(SelectedRow));
    OpenEditor(EditIndex);
  }
}

void TForm1::OpenEditor(int slot) {
  const TCityEntry& e = CityTable[static_cast<std::size_t>(slot)];
  auto month = [](int m) { return m >= 1 && m <= 12 ? m - 1 : -1; };
  ui->PanelAutoDST->hide();
  ui->PanelEdit->show();
  ui->PanelEdit->raise();
  ui->EditCityName->setText(NameText(e));
  ui->SpinEditCityHour->SetValue(e.OffsetHours);
  ui->SpinEditCityMinute->SetValue(e.OffsetMinutes);
  ui->RadioGroupDst->SetItemIndex(e.DstMode);
  ui->cbDstAutoStartMonth->setCurrentIndex(month(e.DstStartMonth));
  ui->SpinEditDstAutoStartDay->SetValue(e.DstStartDay);
  ui->cbDstAutoEndMonth->setCurrentIndex(month(e.DstEndMonth));
  ui->SpinEditDstAutoEndDay->SetValue(e.DstEndDay);
  if (ui->RadioGroupDst->ItemIndex() == 2) ui->PanelAutoDST->show();
  Announce(ui->PanelEditTitle);
}

void TForm1::RadioGroupDstClick() {
  const int index = ui->RadioGroupDst->ItemIndex();
  if (index >= 0 && index <= 2) ui->PanelAutoDST->setVisible(index == 2);
}

void TForm1::BtnEditOkClick() {
  ui->PanelEdit->hide();
  TCityEntry& e = CityTable[static_cast<std::size_t>(EditIndex)];
  SetName(e, ui->EditCityName->text().toStdString());
  e.OffsetHours = ui->SpinEditCityHour->Value();
  e.OffsetMinutes = ui->SpinEditCityMinute->Value();
  e.DstMode = ui->RadioGroupDst->ItemIndex();
  e.DstStartMonth = ui->cbDstAutoStartMonth->currentIndex() + 1;
  e.DstStartDay = ui->SpinEditDstAutoStartDay->Value();
  e.DstEndMonth = ui->cbDstAutoEndMonth->currentIndex() + 1;
  e.DstEndDay = ui->SpinEditDstAutoEndDay->Value();
  if (EditIndex > 0) {
    SetCell(0, EditIndex, NameText(e));
    for (int c = 1; c < GridColumns; ++c) SetCell(c, EditIndex, QString());
    SetMarkReading(EditIndex, std::nullopt);
  }
  FormShow();
  SaveEditedTable();
}

// The edit stays in memory and in the grid either way; only the file is spared.
void TForm1::SaveEditedTable() {
  if (!tableUnread.empty() && FileExists(TableFileName)) {
    throw std::runtime_error(std::string("The change was not saved: ") + TableFileName + " in " +
                             std::filesystem::current_path().string() + " could not be read at start-up (" +
                             tableUnread + "), so it was left as it is");
  }
  SaveTable(CityTable);
}

void TForm1::BtnEditCancelClick() { ui->PanelEdit->hide(); }

}  // namespace kel
