/*
 * Shows the program's icon in the desktop's tray over the session D-Bus. Show fills two objects,
 * one for the icon with its tip and one for its menu, exports both under one bus name and then
 * announces that name to the watcher; Hide takes them off the bus again. A host reads their
 * properties and calls their slots: clicks on the icon become the owner's signals, clicks in the
 * menu trigger its actions. The structures above those objects are the wire format, and their
 * types must be registered with Qt before anything is exported.
 */
#include "statusnotifier.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QtEndian>
#include <unistd.h>

namespace kel {

// The item's pictures: width, height and the pixels as ARGB32 in network
// byte order.
struct SniPixmap {
  int width = 0;
  int height = 0;
  // Rows from top to bottom without padding, so it holds width * height * 4 bytes.
  QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

// The order of the fields is the order on the wire, signature (sa(iiay)ss).
struct SniToolTip {
  QString iconName;
  SniPixmaps pixmaps;
  QString title;
  QString text;
};

// One menu entry as GetLayout sends it, with the entries below it.
struct DBusMenuLayout {
  int id = 0;
  QVariantMap properties;
  QList<DBusMenuLayout> children;
};

struct DBusMenuItem {
  int id = 0;
  QVariantMap properties;
};
using DBusMenuItems = QList<DBusMenuItem>;

struct DBusMenuRemoved {
  int id = 0;
  QStringList names;
};
using DBusMenuRemovedList = QList<DBusMenuRemoved>;

struct DBusMenuEvent {
  int id = 0;
  QString eventId;
  QDBusVariant data;
  uint timestamp = 0;
};
using DBusMenuEvents = QList<DBusMenuEvent>;

}  // namespace kel

// The macro specialises a template of the global namespace, so it has to stand outside kel.
Q_DECLARE_METATYPE(kel::SniPixmap)
Q_DECLARE_METATYPE(kel::SniToolTip)
Q_DECLARE_METATYPE(kel::DBusMenuLayout)
Q_DECLARE_METATYPE(kel::DBusMenuItem)
Q_DECLARE_METATYPE(kel::DBusMenuRemoved)
Q_DECLARE_METATYPE(kel::DBusMenuEvent)

namespace kel {

// The structures travel as their fields in order.
template <typename... Fields>
QDBusArgument& PutStructure(QDBusArgument& a, const Fields&... fields) {
  // The fold runs from left to right, so the arguments' order is the wire order: for a SniPixmap
  // it becomes a << width << height << argb, signature (iiay). The matching read must name the
  // same fields in the same order.
  a.beginStructure();
  (a << ... << fields);
  a.endStructure();
  return a;
}
template <typename... Fields>
const QDBusArgument& GetStructure(const QDBusArgument& a, Fields&... fields) {
  a.beginStructure();
  (a >> ... >> fields);
  a.endStructure();
  return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const SniPixmap& p) { return PutStructure(a, p.width, p.height, p.argb); }
const QDBusArgument& operator>>(const QDBusArgument& a, SniPixmap& p) { return GetStructure(a, p.width, p.height, p.argb); }
QDBusArgument& operator<<(QDBusArgument& a, const SniToolTip& t) { return PutStructure(a, t.iconName, t.pixmaps, t.title, t.text); }
const QDBusArgument& operator>>(const QDBusArgument& a, SniToolTip& t) { return GetStructure(a, t.iconName, t.pixmaps, t.title, t.text); }
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItem& i) { return PutStructure(a, i.id, i.properties); }
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItem& i) { return GetStructure(a, i.id, i.properties); }
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuRemoved& r) { return PutStructure(a, r.id, r.names); }
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuRemoved& r) { return GetStructure(a, r.id, r.names); }
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuEvent& e) { return PutStructure(a, e.id, e.eventId, e.data, e.timestamp); }
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuEvent& e) { return GetStructure(a, e.id, e.eventId, e.data, e.timestamp); }

// The entries below an entry go as variants, each holding an entry.
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuLayout& item) {
  a.beginStructure();
  a << item.id << item.properties;
  // A D-Bus signature cannot contain itself, so the children travel as variants and the whole is
  // (ia{sv}av) at any depth. Naming the element type gives an array without children its signature
  // too.
  a.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const DBusMenuLayout& child : item.children) a << QDBusVariant(QVariant::fromValue(child));
  a.endArray();
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuLayout& item) {
  a.beginStructure();
  a >> item.id >> item.properties;
  // Entries left from an earlier use of the item would otherwise stay in front of those read.
  item.children.clear();
  a.beginArray();
  while (!a.atEnd()) {
    QDBusVariant v;
    a >> v;
    // The variant still holds the child in wire form; the cast runs this operator again for it,
    // and so for each deeper level.
    item.children << qdbus_cast<DBusMenuLayout>(v.variant());
  }
  a.endArray();
  a.endStructure();
  return a;
}

namespace {

const QString ItemPath = "/StatusNotifierItem";
const QString MenuPath = "/MenuBar";

void RegisterTypes() {
  // The initialiser of a local static runs once, however many items are made.
  static const bool done = [] {
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<SniToolTip>();
    qDBusRegisterMetaType<DBusMenuLayout>();
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<DBusMenuItems>();
    qDBusRegisterMetaType<DBusMenuRemoved>();
    qDBusRegisterMetaType<DBusMenuRemovedList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEvents>();
    // The names the exported methods and properties spell them with.
    qRegisterMetaType<SniPixmaps>("kel::SniPixmaps");
    qRegisterMetaType<DBusMenuItems>("kel::DBusMenuItems");
    qRegisterMetaType<DBusMenuRemovedList>("kel::DBusMenuRemovedList");
    qRegisterMetaType<DBusMenuEvents>("kel::DBusMenuEvents");
    return true;
  }();
  (void)done;
}

SniPixmaps Pixmaps(const QIcon& icon) {
  SniPixmaps out;
  for (int side : {16, 22, 24, 32, 48}) {
    // The icon may give a picture of another size than asked, so the width and height sent below
    // are the image's own. An empty icon gives null images and thus an empty list.
    const QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) continue;
    SniPixmap p{image.width(), image.height(), {}};
    // A picture of 22 by 22 pixels takes 22 * 22 * 4 = 1936 bytes.
    p.argb.resize(qsizetype(image.width()) * image.height() * 4);
    auto* to = reinterpret_cast<uchar*>(p.argb.data());
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
      // A pixel is the number 0xAARRGGBB; its highest byte goes first whatever the machine's byte
      // order, so 0x80FF0000 is sent as 80 FF 00 00.
      for (int x = 0; x < image.width(); ++x, to += 4) qToBigEndian(line[x], to);
    }
    out << p;
  }
  return out;
}

// Where a host's screen coordinates are in the program's own (they differ
// when the program is drawn scaled).
QPoint FromScreenPixels(int x, int y) {
  // At a ratio of 2 the host's (300, 40) becomes (150, 20); without a screen the coordinates stay
  // as they are.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  return QPoint(qRound(x / ratio), qRound(y / ratio));
}

// A menu label in DBusMenu's terms: '_' marks the access key, where Qt uses '&'.
QString MenuLabel(QString text) {
  // "&Show a_b && c" becomes "_Show a__b & c": the mark is translated, a literal underscore is
  // doubled so that it marks nothing, and a doubled '&' becomes a single one. An '&' at the very
  // end has nothing to mark and is kept.
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&' && i + 1 < text.size()) {
      out += text[++i] == '&' ? QString("&") : QString('_') + text[i];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// org.kde.StatusNotifierItem at /StatusNotifierItem.
class SniItemObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ Category)
  Q_PROPERTY(QString Id READ Id)
  Q_PROPERTY(QString Title READ Title)
  Q_PROPERTY(QString Status READ Status)
  Q_PROPERTY(int WindowId READ WindowId)
  Q_PROPERTY(QString IconThemePath READ NoName)
  Q_PROPERTY(QString IconName READ NoName)
  Q_PROPERTY(kel::SniPixmaps IconPixmap READ IconPixmap)
  Q_PROPERTY(QString OverlayIconName READ NoName)
  Q_PROPERTY(kel::SniPixmaps OverlayIconPixmap READ NoPixmaps)
  Q_PROPERTY(QString AttentionIconName READ NoName)
  Q_PROPERTY(kel::SniPixmaps AttentionIconPixmap READ NoPixmaps)
  Q_PROPERTY(QString AttentionMovieName READ NoName)
  Q_PROPERTY(kel::SniToolTip ToolTip READ ToolTip)
  Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
  Q_PROPERTY(QDBusObjectPath Menu READ Menu)

 public:
  explicit SniItemObject(StatusNotifierItem& owner) : owner_(owner) {}

  void Set(const QIcon& icon, const QString& tip) {
    // The values are stored before the signals go out, because a host answers a signal by reading
    // the properties again. The pictures are drawn here once, not at each read.
    pixmaps_ = Pixmaps(icon);
    tip_ = tip;
    emit NewIcon();
    emit NewToolTip();
    emit NewTitle();
  }

  QString Category() const { return "ApplicationStatus"; }
  QString Id() const { return "kelvorane"; }
  QString Title() const { return tip_; }
  QString Status() const { return "Active"; }
  int WindowId() const { return 0; }
  // Serves the name properties this item leaves unfilled; its icon is sent as pixels instead.
  QString NoName() const { return {}; }
  SniPixmaps IconPixmap() const { return pixmaps_; }
  SniPixmaps NoPixmaps() const { return {}; }
  SniToolTip ToolTip() const { return {{}, {}, tip_, {}}; }
  bool ItemIsMenu() const { return false; }
  QDBusObjectPath Menu() const { return QDBusObjectPath(MenuPath); }

 public slots:
  void Activate(int x, int y) { emit owner_.Activated(FromScreenPixels(x, y)); }
  void SecondaryActivate(int x, int y) { emit owner_.SecondaryActivated(FromScreenPixels(x, y)); }
  void ContextMenu(int x, int y) { emit owner_.MenuRequested(FromScreenPixels(x, y)); }
  // Accepted and ignored, so that a host gets a reply instead of an unknown method error.
  void Scroll(int, const QString&) {}
  void ProvideXdgActivationToken(const QString&) {}

 signals:
  void NewTitle();
  void NewIcon();
  void NewAttentionIcon();
  void NewOverlayIcon();
  void NewToolTip();
  void NewStatus(const QString& status);

 private:
  StatusNotifierItem& owner_;
  SniPixmaps pixmaps_;
  QString tip_;
};

// com.canonical.dbusmenu at /MenuBar: the entries of the icon's menu, one
// level deep; entry n is the menu's nth action, 0 the menu itself.
class SniMenuObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ Version)
  Q_PROPERTY(QString TextDirection READ TextDirection)
  Q_PROPERTY(QString Status READ Status)
  Q_PROPERTY(QStringList IconThemePath READ IconThemePath)

 public:
  void Set(QMenu* menu) {
    menu_ = menu;
    // Parent 0 announces the whole menu as changed. The entries are read from the menu at each
    // request, but only this signal tells a host to ask again, so Set must be called after actions
    // are added or removed.
    emit LayoutUpdated(++revision_, 0);
  }

  uint Version() const { return 3; }
  QString TextDirection() const { return QGuiApplication::isRightToLeft() ? "rtl" : "ltr"; }
  QString Status() const { return "normal"; }
  QStringList IconThemePath() const { return {}; }

 public slots:
  // Qt D-Bus sends the return value first and then each non-const reference parameter, so the
  // reply is the revision followed by the layout.
  uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, kel::DBusMenuLayout& layout) {
    layout = {parentId, Properties(parentId, propertyNames), {}};
    // Depth 0 asks for the entry alone; any other depth gives the one level there is. Without a
    // menu the root is sent with no children.
    if (parentId == 0 && recursionDepth != 0 && menu_) {
      for (int id = 1; id <= menu_->actions().size(); ++id) layout.children << DBusMenuLayout{id, Properties(id, propertyNames), {}};
    }
    return revision_;
  }
  kel::DBusMenuItems GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
    DBusMenuItems out;
    for (int id : ids) {
      if (Known(id)) out << DBusMenuItem{id, Properties(id, propertyNames)};
    }
    return out;
  }
  QDBusVariant GetProperty(int id, const QString& name) { return QDBusVariant(Properties(id, {name}).value(name)); }
  void Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    // Other events, such as hovering, need no action here.
    if (eventId != "clicked") return;
    // Chosen from the event loop: the call is answered at once, and the
    // window the entry opens runs its own loop.
    if (QAction* action = Action(id)) QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
  }
  QList<int> EventGroup(const kel::DBusMenuEvents& events) {
    QList<int> unknown;
    for (const DBusMenuEvent& e : events) {
      // The menu itself, id 0, counts as known although a click on it triggers nothing.
      if (Known(e.id)) {
        Event(e.id, e.eventId, e.data, e.timestamp);
      } else {
        unknown << e.id;
      }
    }
    return unknown;
  }
  bool AboutToShow(int) { return false; }
  QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    // The returned list names the entries whose layout must be fetched again, which is none;
    // unknown ids go out in the second list.
    for (int id : ids) {
      if (!Known(id)) idErrors << id;
    }
    return {};
  }

 signals:
  void ItemsPropertiesUpdated(const kel::DBusMenuItems& updated, const kel::DBusMenuRemovedList& removed);
  void LayoutUpdated(uint revision, int parent);
  void ItemActivationRequested(int id, uint timestamp);

 private:
  // Ids are positions: with three actions 1 to 3 are valid, while 0, 4 and negative ids give null.
  // Inserting an action therefore shifts the ids of those after it.
  QAction* Action(int id) const { return menu_ && id > 0 && id <= menu_->actions().size() ? menu_->actions()[id - 1] : nullptr; }
  bool Known(int id) const { return id == 0 || Action(id); }

  QVariantMap Properties(int id, const QStringList& wanted) const {
    QVariantMap all;
    if (id == 0) {
      all["children-display"] = "submenu";
    } else if (const QAction* a = Action(id)) {
      if (a->isSeparator()) {
        all["type"] = "separator";
      } else {
        all["label"] = MenuLabel(a->text());
      }
      all["enabled"] = a->isEnabled();
      all["visible"] = a->isVisible();
    }
    // No names means all properties. A wanted name the entry does not have, such as the label of a
    // separator, is left out.
    if (wanted.isEmpty()) return all;
    QVariantMap out;
    for (const QString& name : wanted) {
      if (all.contains(name)) out[name] = all[name];
    }
    return out;
  }

  // Not owned; it turns null when the menu is deleted, and then only id 0 is still known.
  QPointer<QMenu> menu_;
  uint revision_ = 1;
};

const QString StatusNotifierItem::WatcherService = "org.kde.StatusNotifierWatcher";

// Process 4321 takes the name org.kde.StatusNotifierItem-4321-1. Name and paths are the same for
// each item of a process, so only one can be shown at a time.
StatusNotifierItem::StatusNotifierItem()
    : service_(QString("org.kde.StatusNotifierItem-%1-1").arg(getpid())),
      item_(std::make_unique<SniItemObject>(*this)),
      menu_(std::make_unique<SniMenuObject>()) {
  RegisterTypes();
}

StatusNotifierItem::~StatusNotifierItem() { Hide(); }

// May be called again while shown: it then updates icon, tip and menu and announces the item anew.
// True means that the item is on the bus, not that a host displays it.
bool StatusNotifierItem::Show(const QIcon& icon, const QString& tip, QMenu* menu) {
  item_->Set(icon, tip);
  menu_->Set(menu);
  if (!shown_) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    constexpr auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    if (!bus.isConnected() || !bus.registerObject(ItemPath, item_.get(), exported)) return false;
    // The name is claimed last, so whoever sees it finds both objects in place.
    if (!bus.registerObject(MenuPath, menu_.get(), exported) || !bus.registerService(service_)) {
      // Both paths are freed whichever call failed; a path still taken would make the next Show
      // fail.
      bus.unregisterObject(MenuPath);
      bus.unregisterObject(ItemPath);
      return false;
    }
    shown_ = true;
  }
  RegisterWithWatcher();
  return true;
}

void StatusNotifierItem::Hide() {
  if (!shown_) return;
  shown_ = false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The name goes before the objects, the reverse of Show.
  bus.unregisterService(service_);
  bus.unregisterObject(MenuPath);
  bus.unregisterObject(ItemPath);
}

void StatusNotifierItem::RegisterWithWatcher() {
  QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, "/StatusNotifierWatcher", WatcherService, "RegisterStatusNotifierItem");
  call << service_;
  // Does not wait for the answer, so a missing watcher neither delays Show nor makes it fail.
  QDBusConnection::sessionBus().asyncCall(call);
}

// Asked with a short timeout: a watcher that does not answer is no host.
bool StatusNotifierItem::HostRegistered() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The connection is checked first because interface() is null without one.
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(WatcherService)) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(WatcherService, "/StatusNotifierWatcher",
                                                    "org.freedesktop.DBus.Properties", "Get");
  get << WatcherService << QString("IsStatusNotifierHostRegistered");
  const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
  // Get wraps the value in a variant, hence the two steps to the bool. A timeout arrives as an
  // error message and counts as no host.
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
}

}  // namespace kel

#include "statusnotifier.moc"
