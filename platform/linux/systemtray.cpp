#include <QCursor>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>

#include "desktop.h"
#include "statusnotifieritem.h"
#include "trayservice.h"
#include "x11.h"

namespace kel {
namespace {

constexpr int TrayCheckMs = 1000;
constexpr int SayWaitingMs = 10'000;
constexpr int TellUserMs = 30'000;

// The icon on whichever notification area there is. A StatusNotifier host
// gets the program's own item (with the menu exported); an XEmbed tray gets
// Qt's icon. The kind in use is kept while its area runs; when it goes, the
// icon moves to the other kind if that runs, or waits for one: the X display
// and the session bus say when an area starts or goes, and while there is
// none the program also looks once a second, says on standard error after
// 10 s that it waits, and tells the user after 30 s.
class SystemTray final : public TrayService {
  Q_OBJECT

 public:
  explicit SystemTray(Desktop& desktop) : desktop_(desktop) {
    look_.setInterval(TrayCheckMs);
    QObject::connect(&look_, &QTimer::timeout, this, &SystemTray::Reconsider);

    // A host comes with a watcher (a new one when it restarts), which has to
    // be told about the item again.
    hosts_.setConnection(QDBusConnection::sessionBus());
    hosts_.addWatchedService(StatusNotifierItem::WatcherService);
    QObject::connect(&hosts_, &QDBusServiceWatcher::serviceRegistered, this, &SystemTray::NewWatcher);
    QObject::connect(&hosts_, &QDBusServiceWatcher::serviceUnregistered, this, &SystemTray::Reconsider);
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
      QDBusConnection::sessionBus().connect(StatusNotifierItem::WatcherService, "/StatusNotifierWatcher",
                                            StatusNotifierItem::WatcherService, signal, this, SLOT(Reconsider()));
    }
    xembedWatch_ = WatchXEmbedTray([this] { Reconsider(); });

    QObject::connect(&sni_, &StatusNotifierItem::Activated, this, [this](QPoint at) { Report(TrayButton::Left, at); });
    QObject::connect(&sni_, &StatusNotifierItem::MenuRequested, this, [this](QPoint at) { Report(TrayButton::Right, at); });
    QObject::connect(&sni_, &StatusNotifierItem::SecondaryActivated, this, [this](QPoint at) { Report(TrayButton::Middle, at); });
  }

  bool Add(const QIcon& icon, const QString& tip) override {
    picture_ = icon;
    tip_ = tip;
    wanted_ = true;
    if (kind_ == Kind::Sni) sni_.Show(picture_, tip_, menu_);
    if (kind_ == Kind::XEmbed) ShowXEmbed();
    Reconsider();
    if (kind_ != Kind::None) return true;
    QTimer::singleShot(SayWaitingMs, this, [this] {
      if (NeverShown()) std::fprintf(stderr, "kelvorane: no notification area yet; the icon appears when one starts\n");
    });
    QTimer::singleShot(TellUserMs, this, [this] {
      if (NeverShown()) {
        desktop_.ShowMessage(
            "No notification area (system tray) was found on this desktop. The Kelvorane icon appears as "
            "soon as one starts.\n\nSome desktops need an extension for it: GNOME Shell needs its "
            "AppIndicator/StatusNotifier extension.");
      }
    });
    return true;
  }

  bool Remove() override {
    wanted_ = false;
    HideCurrent();
    return true;
  }

  void SetMenu(QMenu* menu) override { menu_ = menu; }

 private slots:
  void Reconsider() {
    if (!wanted_) return;
    // The area in use is asked about first; the bus only when it matters.
    if (kind_ == Kind::XEmbed && XEmbedPresent()) return;
    const bool sniHost = StatusNotifierItem::HostRegistered();
    if (kind_ == Kind::Sni && sniHost) return;
    const bool xembed = XEmbedPresent() && MadeXEmbedIcon(sniHost);
    HideCurrent();
    if (sniHost && sni_.Show(picture_, tip_, menu_)) {
      kind_ = Kind::Sni;
    } else if (xembed) {
      ShowXEmbed();
      kind_ = Kind::XEmbed;
    }
    if (kind_ == Kind::None) {
      look_.start();
    } else {
      look_.stop();
      everShown_ = true;
    }
  }

 private:
  enum class Kind { None, XEmbed, Sni };

  // Qt decides once per process, when its first icon is made, whether its
  // icons are XEmbed icons or StatusNotifier items: items when a
  // StatusNotifier host is registered then. The icon is made the first time an
  // XEmbed tray is to get it, and only while no host is registered, so that
  // it stays an XEmbed icon.
  bool MadeXEmbedIcon(bool sniHost) {
    if (!xembed_ && !sniHost) {
      xembed_ = std::make_unique<QSystemTrayIcon>();
      QObject::connect(xembed_.get(), &QSystemTrayIcon::activated, this, &SystemTray::XEmbedActivated);
    }
    return xembed_ != nullptr;
  }

  bool XEmbedPresent() const { return xembedWatch_ && xembedWatch_->Present(); }

  bool NeverShown() const { return wanted_ && !everShown_; }

  void NewWatcher() {
    if (kind_ == Kind::Sni) sni_.Show(picture_, tip_, menu_);
    Reconsider();
  }

  void ShowXEmbed() {
    xembed_->setIcon(picture_);
    xembed_->setToolTip(tip_);
    xembed_->show();
  }

  void HideCurrent() {
    if (kind_ == Kind::Sni) sni_.Hide();
    if (kind_ == Kind::XEmbed) xembed_->hide();
    kind_ = Kind::None;
    look_.stop();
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
  // reporting the press.
  void Report(TrayButton button, QPoint at, TrayMouse what = TrayMouse::Press) {
    QMetaObject::invokeMethod(this, [this, button, what, at] { emit Mouse(button, what, at); }, Qt::QueuedConnection);
  }

  Desktop& desktop_;
  std::unique_ptr<QSystemTrayIcon> xembed_;
  StatusNotifierItem sni_;
  Kind kind_ = Kind::None;
  QIcon picture_;
  QString tip_;
  QMenu* menu_ = nullptr;
  bool wanted_ = false;
  bool everShown_ = false;
  QTimer look_;
  QDBusServiceWatcher hosts_;
  std::unique_ptr<XEmbedTrayWatch> xembedWatch_;
};

}  // namespace

std::unique_ptr<TrayService> MakeSystemTray(Desktop& desktop) { return std::make_unique<SystemTray>(desktop); }

}  // namespace kel

#include "systemtray.moc"
