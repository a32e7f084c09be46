#include "Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>

#include "about.h"
#include "accessibility.h"
#include "desktop.h"
#include "formparts.h"
#include "guard.h"
#include "logging.h"
#include "readme.h"
#include "resources.h"
#include "rxclock.h"
#include "settingsstore.h"
#include "storablename.h"
#include "systemtime.h"
#include "tablefile.h"
#include "ui_Main.h"
#include "ui_MainMenu.h"

namespace kel {

// Start-up makes only what the hidden window needs: the menu, which goes to
// the tray with the icon, and the timer. The controls follow at the first
// showing, so that the icon does not wait for them.
TForm1::TForm1(Platform platform, TMainState& state, QWidget* parent)
    : TTrayIconForm(platform.tray, platform.desktop, Derived{}, parent),
      menu_(std::make_unique<Ui::TForm1Menu>()),
      PopupMenu1(new QMenu(this)),
      unbuilt_(std::make_unique<Unbuilt>()),
      platform_(std::move(platform)),
      state_(state),
      zones_(&platform_.zones) {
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
  ui->RxClock1->SetTimeSource([this] { return TimeOfDay(platform_.now().Local); });
  ui->RxClock1->FollowTicks(Timer1);

  BuildGrid();
  (unbuilt_->hour24 ? ui->rb24hr : ui->rb12hr)->setChecked(true);
  BuildEditor();
  BuildZoneField();
  BuildRowMenu();
  unbuilt_.reset();

  BindWindowEvents();
}

TForm1::~TForm1() {
  Guarded([this] { FormDestroy(); });
  // The controls go after this part of the window, and some still say
  // something as they go (a month list its choice, a day box its value set
  // right as it loses the focus): no handler hears them then.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

void TForm1::BindEvents() {
  Bind(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  tipMinute_.setSingleShot(true);
  tipMinute_.setTimerType(Qt::PreciseTimer);
  Bind(&tipMinute_, &QTimer::timeout, this, &TForm1::TipMinute);
  Bind(menu_->Kelvorane1, &QAction::triggered, this, &TForm1::Kelvorane1Click);
  PopupMenu1->installEventFilter(this);
  Bind(menu_->Readmetxt1, &QAction::triggered, this, &TForm1::Readmetxt1Click);
  Bind(menu_->About1, &QAction::triggered, this, &TForm1::About1Click);
  Bind(menu_->Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
}

void TForm1::BindWindowEvents() {
  Bind(ui->BtnClose, &QPushButton::clicked, this, &TForm1::AppDeactivate);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  Bind(escape, &QShortcut::activated, this, &TForm1::EscapeKey);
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
  // beside the control that has the focus; on the grid, the current row's.
  auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
  Bind(menuKey, &QShortcut::activated, this, [](TForm1* f) {
    if (f->focusWidget() == f->ui->StringGrid1) {
      f->PopupGridMenu(f->ui->StringGrid1->currentRow() + 1, f->CurrentRowPlace());
      return;
    }
    const QWidget* at = f->focusWidget() ? f->focusWidget() : f;
    f->PopupMenu1->exec(at->mapToGlobal(QPoint(0, at->height() / 2)));
  });
  Bind(menu_->MoveUp1, &QAction::triggered, this, &TForm1::MoveUp1Click);
  Bind(menu_->MoveDown1, &QAction::triggered, this, &TForm1::MoveDown1Click);
  Bind(nameValidator_, &StorableNameValidator::DroppedChanged, this, &TForm1::EditCityNameDropped);
  Bind(ui->RadioGroupDst, &TRadioGroup::ItemIndexChanged, this, &TForm1::RadioGroupDstClick);
  // The zone field; any change of the offset or daylight saving by hand.
  Bind(ui->EditZone, &QLineEdit::textEdited, this, &TForm1::EditZoneEdited);
  Bind(zoneCompleter_, QOverload<const QModelIndex&>::of(&QCompleter::activated), this, &TForm1::ZoneChosen);
  Bind(zoneCompleter_, QOverload<const QModelIndex&>::of(&QCompleter::highlighted), this, &TForm1::ZoneHighlighted);
  for (TSpinEdit* spin : {ui->SpinEditCityHour, ui->SpinEditCityMinute, ui->SpinEditDstAutoStartDay, ui->SpinEditDstAutoEndDay}) {
    Bind(spin, &QSpinBox::valueChanged, this, &TForm1::RuleEdited);
  }
  Bind(ui->RadioGroupDst, &TRadioGroup::ItemIndexChanged, this, &TForm1::RuleEdited);
  Bind(ui->cbDstAutoStartMonth, &QComboBox::currentIndexChanged, this, &TForm1::RuleEdited);
  Bind(ui->cbDstAutoEndMonth, &QComboBox::currentIndexChanged, this, &TForm1::RuleEdited);
  Bind(ui->BtnFollowMachine, &QPushButton::clicked, this, &TForm1::BtnFollowMachineClick);
  Bind(ui->BtnEditOk, &QPushButton::clicked, this, &TForm1::BtnEditOkClick);
  Bind(ui->BtnEditCancel, &QPushButton::clicked, this, &TForm1::BtnEditCancelClick);
}

QMenu* TForm1::ContextMenu() const { return PopupMenu1; }

// Each step reports its own error and start-up goes on with the next, so one
// bad file neither leaves the grid without titles nor loses the 12/24 choice.
void TForm1::FormCreate() {
  Guarded([this] {
    Bind(qApp, &QGuiApplication::applicationStateChanged, this, [](TForm1* f, Qt::ApplicationState s) {
      if (s == Qt::ApplicationInactive) f->Apply(f->presence_.Deactivated());
    });
    WatchBoxes();
    WatchScreens();
  });
  Guarded([this] {
    platform_.tray.SetTipLines([this] { return TipLines(); });
    InstallTrayIcon(IconIdentifier, MainIcon(), ApplicationTitle);
  });
  Guarded([this] {
    Logged(lcStore, "creating the table file", [this] { tableCreated_ = CreateDefaultTable(state_.CityTable); });
  });
  Guarded([this] {
    try {
      Logged(lcStore, "reading the table file", [this] { LoadTable(state_.CityTable, state_.CityCount); });
    } catch (const EInOutError& e) {
      if (LeftUnread(e)) state_.TableUnread = e.what();
      throw;
    }
  });
  Guarded([this] { InitGrid(); });
  state_.SelectedRow = state_.EditIndex = 1;
  state_.Hour24 = true;
  Guarded([this] { LoadSettings(); });
  Guarded([this] { LoadZoneLinks(); });
  Guarded([this] { TipMinute(); });
}

void TForm1::LoadSettings() {
  Logged(lcStore, "reading the settings", [this] {
    TRegistry reg;
    if (reg.OpenKey(SettingsKey, false)) {
      state_.Hour24 = reg.ReadInteger("Hour24") != 0;
    } else {
      qCDebug(lcStore) << "no settings yet: the defaults are written";
      reg.OpenKey(SettingsKey, true);
      reg.WriteString("Version", SettingsVersion);
      reg.WriteInteger("Hour24", state_.Hour24 ? 1 : 0);
    }
    reg.CloseKey();
  });
  Choose(state_.Hour24);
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
  Logged(lcStore, "writing the settings", [this] {
    TRegistry reg;
    reg.OpenKey(SettingsKey, true);
    reg.WriteInteger("Hour24", state_.Hour24 ? 1 : 0);
    reg.CloseKey();
  });
}

void TForm1::FormDestroy() {
  if (choiceSettled_) return;
  choiceSettled_ = true;
  if (Shows24() != state_.Hour24) {
    state_.Hour24 = Shows24();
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
    sessionLock_.reset();
    frames_.reset();
  }
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->exec(event->globalPos()); }

void TForm1::changeEvent(QEvent* event) {
  TTrayIconForm::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) Guarded([this] { Apply(presence_.Activated()); });
    if (isVisible()) TellActivation(this);
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == PopupMenu1 || watched == PopupMenu2) && event->type() == QEvent::Show) {
    // A menu opens with its first item chosen, so that it is heard.
    QMetaObject::invokeMethod(watched, [menu = static_cast<QMenu*>(watched)] {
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
      case QEvent::ContextMenu: {
        // The menu for the row under the pointer, which the press did not select.
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        Guarded([&] { PopupGridMenu(grid->rowAt(menu->pos().y()) + 1, menu->globalPos()); });
        return true;
      }
      default: break;
    }
  } else if (watched == zoneCompleter_->popup() && event->type() == QEvent::Hide) {
    // The list closed without a choice: the field holds what was typed again.
    if (ui->EditZone->text() != typedZone_ && !ui->EditZone->isModified()) ui->EditZone->setText(typedZone_);
  } else if (watched == ui->PanelEdit && event->type() == QEvent::Hide) {
    zoneCompleter_->popup()->hide();  // the zone list goes with the editor
    zoneModel_->setStringList({});
    listedZones_.clear();
    platform_.zones.LetGo();
  } else if (watched == ui->EditZone && event->type() == QEvent::FocusIn) {
    // What the field shows is replaced by what is typed, however it got the
    // focus (after a click's own placing of the cursor).
    QMetaObject::invokeMethod(ui->EditZone, &QLineEdit::selectAll, Qt::QueuedConnection);
  } else if (watched == ui->EditZone && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down && !zoneCompleter_->popup()->isVisible()) {
      Guarded([this] { ShowZoneList(); });
      return true;
    }
  } else if (watched == grid && event->type() == QEvent::FocusIn) {
    // After the grid's own news of the focus, which says only its size.
    QMetaObject::invokeMethod(grid, [grid] { FocusCurrentItem(grid); }, Qt::QueuedConnection);
  } else if (watched == grid && event->type() == QEvent::ContextMenu &&
             static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    Guarded([&] { PopupGridMenu(grid->currentRow() + 1, CurrentRowPlace()); });
    return true;
  } else if (watched == grid && event->type() == QEvent::KeyPress) {
    const auto* press = static_cast<QKeyEvent*>(event);
    const int key = press->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && grid->currentRow() >= 0) {
      Guarded([this] { SpBtnEditClick(); });
      return true;
    }
    // Alt+Up and Alt+Down move the current row's city.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && (press->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
      const int row = grid->currentRow() + 1;
      if (row > 0) Guarded([&] { MoveRow(row, key == Qt::Key_Up ? Move::Up : Move::Down); });
      return true;
    }
  }
  return TTrayIconForm::eventFilter(watched, event);
}

void TForm1::FormShow() {
  const Moment now = platform_.now();
  Timer1.start(MsToNextSecond(TimeOfDay(now.Local)));
  RefreshTimes(now);
}

void TForm1::Kelvorane1Click() { SlideIn(); }
void TForm1::Readmetxt1Click() { ShowReadme(platform_.desktop); }

void TForm1::About1Click() {
  auto* box = new TAboutBox(platform_.windows);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->exec();
}

void TForm1::Exit1Click() {
  const QString question = QString("Exit '") + ApplicationTitle + "' and remove icon from system tray?";
  if (platform_.desktop.Confirm(question)) close();
}

}  // namespace kel
