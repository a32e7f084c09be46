#pragma once

// The structures the StatusNotifierItem and DBusMenu interfaces send and
// receive, as Qt's D-Bus marshalling knows them.
#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kel {

// The item's pictures: width, height and the pixels as ARGB32 in network
// byte order.
struct SniPixmap {
  int width = 0;
  int height = 0;
  QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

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

// Makes the structures known to Qt's D-Bus marshalling; runs once.
void RegisterWireTypes();

QDBusArgument& operator<<(QDBusArgument& a, const SniPixmap& p);
const QDBusArgument& operator>>(const QDBusArgument& a, SniPixmap& p);
QDBusArgument& operator<<(QDBusArgument& a, const SniToolTip& t);
const QDBusArgument& operator>>(const QDBusArgument& a, SniToolTip& t);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuLayout& item);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuLayout& item);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItem& i);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItem& i);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuRemoved& r);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuRemoved& r);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuEvent& e);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuEvent& e);

}  // namespace kel

Q_DECLARE_METATYPE(kel::SniPixmap)
Q_DECLARE_METATYPE(kel::SniToolTip)
Q_DECLARE_METATYPE(kel::DBusMenuLayout)
Q_DECLARE_METATYPE(kel::DBusMenuItem)
Q_DECLARE_METATYPE(kel::DBusMenuRemoved)
Q_DECLARE_METATYPE(kel::DBusMenuEvent)

