#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <utility>

#include "chosen.h"
#include "desktop.h"
#include "statusnotifieritem.h"
#include "traychoice.h"
#include "trayservice.h"
#include "x11.h"

namespace kel {
namespace {

constexpr int SayWaitingMs = 10'000;
constexpr int TellUserMs = 30'000;

// The icon on whichever notification area there is (TrayChoice decides which):
// a StatusNotifier host gets the program's own item (with the menu
// exported); an XEmbed tray gets Qt's icon. The X display and the session bus
// say when an area starts or goes. While there is none the program says on
// standard error after 10 s that it waits, and tells the user after 30 s.
class SystemTray final : public TrayService, private NotificationAreas {
  Q_OBJECT

 public:
  explicit SystemTray(Desktop& desktop) : desktop_(desktop), choice_(*this) {
    // A host comes with a watcher (a new one when it restarts), which has to
    // be told about the item again.
    watchers_.setConnection(QDBusConnection::sessionBus());
    watchers_.addWatchedService(StatusNotifierItem::WatcherService);
    QObject::connect(&watchers_, &QDBusServiceWatcher::serviceOwnerChanged, this, &SystemTray::Reconsider);
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
      QDBusConnection::sessionBus().connect(StatusNotifierItem::WatcherService, "/StatusNotifierWatcher",
                                            StatusNotifierItem::WatcherService, signal, this, SLOT(Reconsider()));
    }
    xembedWatch_ = WatchXEmbedTray([this] { Reconsider(); });
    // Whether a watcher runs at all, asked of the bus itself (which answers
    // at once) while the rest of start-up goes on: without one there is no
    // host to ask, and the icon goes to an XEmbed tray without waiting.
    if (QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface()) {
      watcherRuns_ = bus->asyncCall("NameHasOwner", StatusNotifierItem::WatcherService);
    }

    QObject::connect(&sni_, &StatusNotifierItem::Activated, this, [this](QPoint at) { Report(TrayButton::Left, at); });
    QObject::connect(&sni_, &StatusNotifierItem::MenuRequested, this, [this](QPoint at) { Report(TrayButton::Right, at); });
    QObject::connect(&sni_, &StatusNotifierItem::SecondaryActivated, this, [this](QPoint at) { Report(TrayButton::Middle, at); });
  }

  bool Add(const QIcon& icon, const QString& tip) override {
    picture_ = icon;
    tip_ = tip;
    choice_.Show();
    QTimer::singleShot(SayWaitingMs, this, [this] {
      if (!removed_ && !choice_.EverShown()) std::fprintf(stderr, "kelvorane: no notification area yet; the icon appears when one starts\n");
    });
    QTimer::singleShot(TellUserMs, this, [this] {
      if (!removed_ && !choice_.EverShown()) {
        desktop_.ShowMessage(
            "No notification area (system tray) was found on this desktop. The Kelvorane icon appears as "
            "soon as one starts.\n\nSome desktops need an extension for it: GNOME Shell needs its "
            "AppIndicator/StatusNotifier extension.");
      }
    });
    return true;
  }

  bool Remove() override {
    choice_.Hide();
    removed_ = true;
    return true;
  }

  void SetMenu(QMenu* menu) override { menu_ = menu; }

 private slots:
  void Reconsider() { choice_.Reconsider(); }

 private:
  bool XEmbedTrayPresent() override { return xembedWatch_ && xembedWatch_->Present(); }
  void AskHostRegistered(std::function<void(Host)> answer) override {
    if (watcherRuns_) {
      QDBusPendingReply<bool> runs = *std::exchange(watcherRuns_, std::nullopt);
      runs.waitForFinished();
      if (runs.isValid() && !runs.value()) {
        answer(Host::Absent);
        return;
      }
    }
    StatusNotifierItem::AskHostRegistered(this, [answer = std::move(answer)](std::optional<bool> registered) {
      answer(!registered ? Host::Silent : *registered ? Host::Registered : Host::Absent);
    });
  }
  void RegisterItem(std::function<void(Registration)> answer) override { sni_.Show(picture_, tip_, menu_, std::move(answer)); }
  void RemoveItem() override { sni_.Hide(); }

  // Made the first time an XEmbed tray is to get it, and only while no host
  // is registered, so that it stays an XEmbed icon (see NotificationAreas).
  bool ShowXEmbedIcon(Host host) override {
    if (!xembed_ && host == Host::Absent) {
      xembed_ = std::make_unique<QSystemTrayIcon>();
      QObject::connect(xembed_.get(), &QSystemTrayIcon::activated, this, &SystemTray::XEmbedActivated);
    }
    if (!xembed_) return false;
    xembed_->setIcon(picture_);
    xembed_->setToolTip(tip_);
    xembed_->show();
    // The dock request leaves now, not when start-up is done.
    if (xcb_connection_t* c = QtConnection()) xcb_flush(c);
    return true;
  }
  void HideXEmbedIcon() override {
    if (xembed_) xembed_->hide();
  }

  // Trigger is the left button, Context the right one; DoubleClick follows a
  // second press.
  void XEmbedActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
      case QSystemTrayIcon::Trigger: Report(TrayButton::Left, QCursor::pos()); break;
      case QSystemTrayIcon::Context: Report(TrayButton::Right, QCursor::pos()); break;
      case QSystemTrayIcon::DoubleClick: Report(TrayButton::Left, QCursor::pos(), TrayMouse::DoubleClick); break;
      case QSystemTrayIcon::MiddleClick: Report(TrayButton::Middle, QCursor::pos()); break;
      default: break;
    }
  }

  // From the event loop: a receiver may remove the icon, and with it what is
  // reporting the press. Not while a box or menu of the program's is open:
  // the menu the press opens could start a second box.
  void Report(TrayButton button, QPoint at, TrayMouse what = TrayMouse::Press) {
    RunChosen(this, [this, button, what, at] { emit Mouse(button, what, at); });
  }

  Desktop& desktop_;
  std::unique_ptr<QSystemTrayIcon> xembed_;
  StatusNotifierItem sni_;
  QIcon picture_;
  QString tip_;
  QMenu* menu_ = nullptr;
  bool removed_ = false;
  QDBusServiceWatcher watchers_;
  std::unique_ptr<XEmbedTrayWatch> xembedWatch_;
  std::optional<QDBusPendingCall> watcherRuns_;  // the first look only
  TrayChoice choice_;
};

}  // namespace

std::unique_ptr<TrayService> MakeSystemTray(Desktop& desktop) { return std::make_unique<SystemTray>(desktop); }

}  // namespace kel

#include "systemtray.moc"
