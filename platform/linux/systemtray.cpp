#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <utility>

#include "chosen.h"
#include "desktop.h"
#include "logging.h"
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
// exported); an XEmbed tray gets the program's own icon window. The X
// display and the session bus say when an area starts or goes. While there is
// none the program says on standard error after 10 s that it waits, and tells
// the user after 30 s. A watcher at fault (silent, or dropping the item) is
// asked again after the pause TrayChoice says, on a timer that runs only then.
//
// Not Qt's QSystemTrayIcon, as on Windows: Qt decides once per process, when
// its first icon is made, whether its icons are XEmbed icons or StatusNotifier
// items, and decides it by asking the StatusNotifier watcher on the session
// bus and waiting on the main thread for the answer, up to 25 s from a
// watcher that does not answer. Its icon could not move to the other kind
// when the area it is on goes, and a silent watcher would hold the program
// that long at start.
class SystemTray final : public TrayService, private NotificationAreas {
  Q_OBJECT

 public:
  explicit SystemTray(Desktop& desktop) : desktop_(desktop), choice_(*this) {
    sayWaiting_.setSingleShot(true);
    tellUser_.setSingleShot(true);
    askAgain_.setSingleShot(true);
    askAgain_.callOnTimeout(this, [this] { choice_.AskAgain(); });
    sayWaiting_.callOnTimeout(this, [this] {
      if (Waiting()) std::fprintf(stderr, "kelvorane: no notification area yet; the icon appears when one starts\n");
    });
    tellUser_.callOnTimeout(this, [this] {
      if (Waiting()) {
        desktop_.ShowMessage(
            "No notification area (system tray) was found on this desktop. The Kelvorane icon appears as "
            "soon as one starts.\n\nSome desktops need an extension for it: GNOME Shell needs its "
            "AppIndicator/StatusNotifier extension.");
      }
    });
    // A host comes with a watcher (a new one when it restarts), which has to
    // be told about the item again.
    watchers_.setConnection(QDBusConnection::sessionBus());
    watchers_.addWatchedService(StatusNotifierItem::WatcherService);
    QObject::connect(&watchers_, &QDBusServiceWatcher::serviceOwnerChanged, this, [this](const QString&, const QString& was, const QString& now) {
      qCDebug(lcSni) << "StatusNotifier watcher" << (now.isEmpty() ? "gone" : "now") << now << "(was" << was << ")";
      Reconsider();
    });
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
      QDBusConnection::sessionBus().connect(StatusNotifierItem::WatcherService, "/StatusNotifierWatcher",
                                            StatusNotifierItem::WatcherService, signal, this, SLOT(Reconsider()));
    }
    QDBusConnection::sessionBus().connect(StatusNotifierItem::WatcherService, "/StatusNotifierWatcher",
                                          StatusNotifierItem::WatcherService, "StatusNotifierItemUnregistered", this,
                                          SLOT(ItemDropped(QString)));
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
    if (choice_.EverShown()) return true;
    sayWaiting_.start(SayWaitingMs);
    tellUser_.start(TellUserMs);
    return true;
  }

  bool Remove() override {
    choice_.Hide();
    removed_ = true;
    return true;
  }

  void SetMenu(QMenu* menu) override { menu_ = menu; }
  // An XEmbed tray's tip asks for its lines as it shows; a StatusNotifier
  // host reads the item's, kept current here.
  void TipChanged() override { sni_.SetTipText(TipLines()); }

 private slots:
  void Reconsider() { choice_.Reconsider(); }
  // The watcher says an item went: the icon's, unless the program took it
  // off the bus itself (TrayChoice knows).
  void ItemDropped(const QString& item) {
    if (!removed_ && sni_.NamedBy(item)) choice_.Dropped();
  }

 private:
  // Still without a notification area: not when a watcher says it has a host,
  // which is then being asked to list the item.
  bool Waiting() const { return !removed_ && !choice_.EverShown() && !choice_.HostAnswering(); }
  // Nothing is left to wake the program for nothing once the icon is on.
  void FirstShown() override {
    sayWaiting_.stop();
    tellUser_.stop();
  }
  // One single-shot timer, running only while the watcher is at fault.
  void AskAgainIn(std::optional<std::chrono::milliseconds> pause) override {
    if (pause) {
      askAgain_.start(*pause);
    } else {
      askAgain_.stop();
    }
  }
  bool XEmbedTrayPresent() override { return xembedWatch_ && xembedWatch_->Present(); }
  // The first question goes on from the bus's word on the watcher: at once
  // when it has come by then, otherwise from the event loop like every
  // answer (TrayChoice drops it if a change came first). Nothing waits.
  void AskHostRegistered(std::function<void(Host)> answer) override {
    if (!watcherRuns_) {
      AskWatcher(std::move(answer));
      return;
    }
    const QDBusPendingCall look = *std::exchange(watcherRuns_, std::nullopt);
    if (look.isFinished()) {
      Looked(look, std::move(answer));
      return;
    }
    auto* watcher = new QDBusPendingCallWatcher(look, this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, answer = std::move(answer)](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      Looked(*w, answer);
    });
  }
  void Looked(const QDBusPendingCall& look, std::function<void(Host)> answer) {
    const QDBusPendingReply<bool> runs = look;
    if (runs.isError()) {
      qCDebug(lcSni) << "the bus did not say whether a StatusNotifier watcher runs:" << runs.error().name() << runs.error().message();
    } else if (!runs.value()) {
      qCDebug(lcSni) << "no StatusNotifier watcher runs";
      answer(Host::Absent);
      return;
    }
    AskWatcher(std::move(answer));
  }
  void AskWatcher(std::function<void(Host)> answer) {
    StatusNotifierItem::AskHostRegistered(this, [answer = std::move(answer)](std::optional<bool> registered) {
      answer(!registered ? Host::Silent : *registered ? Host::Registered : Host::Absent);
    });
  }
  void RegisterItem(std::function<void(Registration)> answer) override {
    sni_.SetTipText(TipLines());
    sni_.Show(picture_, tip_, menu_, std::move(answer));
  }
  void RemoveItem() override { sni_.Hide(); }

  bool ShowXEmbedIcon() override {
    if (!xembed_) {
      xembed_ = MakeXEmbedIcon([this](Qt::MouseButton button, bool doubleClick) {
        const TrayButton which = button == Qt::LeftButton ? TrayButton::Left : button == Qt::RightButton ? TrayButton::Right : TrayButton::Middle;
        Report(which, QCursor::pos(), doubleClick ? TrayMouse::DoubleClick : TrayMouse::Press);
      });
      if (xembed_) xembed_->SetTipLines([this] { return TipLines(); });
    }
    return xembed_ && xembedWatch_ && xembed_->Show(xembedWatch_->Owner(), picture_, tip_);
  }
  void HideXEmbedIcon() override {
    if (xembed_) xembed_->Hide();
  }

  // From the event loop: a receiver may remove the icon, and with it what is
  // reporting the press. Not while a box or menu of the program's is open:
  // the menu the press opens could start a second box.
  void Report(TrayButton button, QPoint at, TrayMouse what = TrayMouse::Press) {
    RunChosen(this, [this, button, what, at] { emit Mouse(button, what, at); });
  }

  Desktop& desktop_;
  std::unique_ptr<XEmbedIcon> xembed_;
  StatusNotifierItem sni_;
  QIcon picture_;
  QString tip_;
  QMenu* menu_ = nullptr;
  bool removed_ = false;
  QDBusServiceWatcher watchers_;
  std::unique_ptr<XEmbedTrayWatch> xembedWatch_;
  std::optional<QDBusPendingCall> watcherRuns_;  // the first look only
  QTimer sayWaiting_, tellUser_, askAgain_;
  TrayChoice choice_;
};

}  // namespace

std::unique_ptr<TrayService> MakeSystemTray(Desktop& desktop) { return std::make_unique<SystemTray>(desktop); }

}  // namespace kel

#include "systemtray.moc"
