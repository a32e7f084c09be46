#pragma once

#include <QRect>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cityentry.h"
#include "cityorder.h"
#include "platform.h"
#include "presence.h"
#include "trayicfm.h"
#include "planning.h"
#include "zones.h"
#include "zonetime.h"

namespace Ui {
class TForm1;
class TForm1Menu;
}
class QTableWidgetItem;
class QCompleter;
class QModelIndex;
class QStringListModel;

namespace kel {

class StorableNameValidator;

// What the main window works on for the whole run: one per process, made
// with the window (a test makes its own).
struct TMainState {
  TCityTable CityTable{};
  int CityCount = 0;
  int SelectedRow = 1;  // grid row last selected, 1..32
  int EditIndex = 1;    // slot that the editor's OK writes
  std::string TimeFormat;
  float LocalOffset = 0;
  bool Hour24 = false;
  // The table file as this run found it at start-up: the reason when it
  // could not be read at all, so that no save replaces the entries nobody
  // has seen.
  std::string TableUnread;
};

inline constexpr int IconIdentifier = 990;
inline constexpr const char* SettingsKey = "SOFTWARE\\Quobble\\Kelvorane";
inline constexpr const char* SettingsVersion = "1.2";

// The pop-up main window: header, clock, 12/24-hour choice, the world time
// grid and the entry editor. Owns the notification-area icon. Its parts are
// in Main.cpp (start-up, shutdown, events, menu), sliding.cpp (showing and
// dismissal), grid.cpp (the grid and its refresh), reorder.cpp (the user's
// order of the cities) and editor.cpp.
class TForm1 : public TTrayIconForm {
 public:
  TForm1(Platform platform, TMainState& state, QWidget* parent = nullptr);
  TMainState& State() { return state_; }
  ~TForm1() override;

  // The window's controls. The hidden window has none until it first shows
  // (start-up writes into them before they exist); BuildWindow makes them
  // now, with what was written.
  Ui::TForm1& Form() {
    BuildWindow();
    return *ui;
  }
  void BuildWindow();
  bool WindowBuilt() const { return ui != nullptr; }
  // The context menu's items, made with the window object.
  Ui::TForm1Menu& Menu() { return *menu_; }
  QTimer& Timer() { return Timer1; }
  QTimer& TipTimer() { return tipMinute_; }
  QMenu* ContextMenu() const override;
  void setVisible(bool visible) override;

  // Start-up and shutdown.
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void LoadSettings();
  void SaveSettings();

  // Sliding in and out.
  // Each goes through the decisions of Presence (presence.h).
  void SlideIn() override;  // also when showing, as the menu's "Kelvorane"
  void IconLeftPress() override;
  void AppDeactivate();  // Close, Esc
  void EscapeKey();
  // A press on another program's window is a deactivation, whether or not
  // the window manager moves the focus for it; one while a box or menu of the
  // program's own is open is not. Once the window is gone, the window pressed
  // on is activated, as the press would have done had the window manager
  // known where the focus was.
  void PressedElsewhere(unsigned long window);
  // Asked for from the keyboard (`kelvorane --show`): as a left click on the
  // icon, the window comes to the foreground and slides in when hidden.
  void ShowRequested();

  // The grid.
  void InitGrid();
  // The grid's days, times and marks at NOW.
  void RefreshTimes(const Moment& now);
  void Timer1Timer();
  void rb24hrClick();
  void rb12hrClick();

  // The menu.
  void Kelvorane1Click();
  void Readmetxt1Click();
  void About1Click();
  void Exit1Click();

  // The entry editor.
  void StringGrid1SelectCell(int row);
  void SpBtnSetupClick();
  void SpBtnEditClick();
  void OpenEditor(int slot);
  void EditCityNameDropped();
  void RadioGroupDstClick();
  void BtnEditOkClick();
  void BtnEditCancelClick();
  void SaveEditedTable();

  // The user's order of the cities (reorder.cpp): a city moves one row up
  // or down, from the grid's keys or its rows' menu, and the table is saved.
  void MoveRow(int row, Move move);
  void MoveUp1Click();
  void MoveDown1Click();

  // Cities that follow a zone of the machine's zone data (zonelinks.cpp).
  const SlotZones& Zones() const { return zones_; }
  void LoadZoneLinks();
  void ReadZoneLinks();
  void SaveZoneLink(int slot);
  void BtnFollowMachineClick();
  // The editor's zone field (zonefield.cpp): typing lists the zones that
  // match, choosing one fills the slot's fields and makes it follow the zone;
  // a change of the offset or daylight saving by hand ends the following.
  void EditZoneEdited(const QString& text);
  void ShowZoneList();
  void ZoneChosen(const QModelIndex& index);
  void ZoneHighlighted(const QModelIndex& index);
  void RuleEdited();

  // Text of a grid cell; row 0 is the title row.
  QString Cell(int column, int row) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Unbuilt;

  void BindEvents();
  void BuildGrid();
  void BuildEditor();
  void BuildZoneField();
  void BuildRowMenu();
  void PopupGridMenu(int row, const QPoint& at);
  QPoint CurrentRowPlace();
  void OpenZoneField(int slot);
  void ShowEditorZone();
  void ListZones(const QString& query);
  void FillRule(const FixedRule& rule);
  void ShowLocalZoneCheck(const Moment& now);
  FixedRule RuleOf(const std::string& zone, const Moment& now) const;
  void BindWindowEvents();
  bool Shows24() const;
  bool Shows12() const;
  std::string ChosenFormat() const;
  void Choose(bool hour24);
  void SetCell(int column, int row, const QString& text);
  void SetMarkReading(int row, std::optional<bool> daylightSaving, const QString& planning = {});
  void SetPlanning(int row, std::optional<Planning> plan);
  QString TipLines();
  void TipMinute();
  void SetNameReading(int row);
  void Apply(Presence::Acts acts, unsigned long pressed = 0);
  void AskToShow(Presence::Asked how);
  void SlideInNow();
  void SlideOutNow();
  void FocusBack();
  void WatchBoxes();
  void WatchScreens();
  void MoveTo(int left, int top);
  QPoint RestingPlace(const QRect& screen) const;
  QRect ScreenRect() const;

  std::unique_ptr<Ui::TForm1> ui;
  std::unique_ptr<Ui::TForm1Menu> menu_;
  QMenu* PopupMenu1;
  QMenu* PopupMenu2 = nullptr;  // the grid's: PopupMenu1's items and the row's moves, made with the window
  int menuRow_ = 0;             // the row PopupMenu2 was opened for
  std::unique_ptr<Unbuilt> unbuilt_;  // what the controls get when they are made
  StorableNameValidator* nameValidator_ = nullptr;  // the name box's, made with it
  Platform platform_;
  TMainState& state_;
  QTimer Timer1;
  QTimer tipMinute_;  // the icon's tip told its new minute, at rest too
  RefreshResult refresh_;
  // The minute the grid's times were last worked out for.
  std::int64_t refreshedMinute_ = -1;
  bool recheck_ = false;  // the last working out was a minute's first
  SlotZones zones_;
  bool tableCreated_ = false;  // this start wrote the default table
  // The open editor: the zone its slot follows once OK is clicked (empty:
  // none), the city its name was filled with, and the zones listed.
  std::string editorZone_;
  std::string filledName_;
  bool fillingEditor_ = false;
  std::vector<std::string> listedZones_;
  QString typedZone_;  // what the field held before a line of the list was gone to
  QCompleter* zoneCompleter_ = nullptr;
  QStringListModel* zoneModel_ = nullptr;
  bool choiceSettled_ = false;  // the 12/24 choice was compared (and saved) at shutdown
  Presence presence_;
  std::unique_ptr<QObject> boxes_;  // follows the boxes and menus that open
  std::unique_ptr<QObject> pressesElsewhere_;  // watched while the window shows
  std::unique_ptr<QObject> sessionLock_;        // followed while it shows
  std::unique_ptr<WindowSystem::FrameWait> frames_;  // followed while it shows
};

}  // namespace kel
