/*
 * Writes and reads the structures of the item and its menu as D-Bus arguments. Each type has a <<
 * and a >> that take the same fields in the same order, since a D-Bus structure carries no field
 * names and the order alone tells them apart. RegisterWireTypes() makes the operators known to
 * Qt's meta-type system and has to run before a value of these types is sent or received.
 */
#include "wiretypes.h"

#include <QDBusMetaType>

namespace kel {

// The structures travel as their fields in order.
template <typename... Fields>
QDBusArgument& PutStructure(QDBusArgument& a, const Fields&... fields) {
  a.beginStructure();
  (a << ... << fields);
  a.endStructure();
  return a;
}
// Unfolds to ((a >> first) >> second) and so on, so the arguments are filled from left to right
// and must come in the order they were written.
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
  // The element type is named up front, so an entry with no children still sends an array of the
  // right type. A D-Bus signature cannot contain itself, which is why a variant stands between the
  // levels.
  a.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const DBusMenuLayout& child : item.children) a << QDBusVariant(QVariant::fromValue(child));
  a.endArray();
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuLayout& item) {
  a.beginStructure();
  a >> item.id >> item.properties;
  item.children.clear();
  a.beginArray();
  while (!a.atEnd()) {
    QDBusVariant v;
    a >> v;
    // The cast runs this operator again on the child; an entry with an empty array ends the
    // descent.
    item.children << qdbus_cast<DBusMenuLayout>(v.variant());
  }
  a.endArray();
  a.endStructure();
  return a;
}

void RegisterWireTypes() {
  // The initializer of a static local runs once, so the calls made by later items register nothing
  // again.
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

}  // namespace kel
