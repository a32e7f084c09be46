#pragma once

#include <QAction>
#include <QDBusContext>
#include <QDBusVariant>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include "wiretypes.h"

namespace kel {

// A menu label in DBusMenu's terms: '_' marks the access key, where Qt uses
// '&' ("&&" is a plain '&'); a '_' of the text is doubled.
QString MenuLabel(QString text);

// com.canonical.dbusmenu at /MenuBar: the entries of the icon's menu, one
// level deep; entry n is the menu's nth action, 0 the menu itself.
class SniMenuObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ Version)
  Q_PROPERTY(QString TextDirection READ TextDirection)
  Q_PROPERTY(QString Status READ Status)
  Q_PROPERTY(QStringList IconThemePath READ IconThemePath)

 public:
  static const QString Path;

  void Set(QMenu* menu);

  uint Version() const { return 3; }
  QString TextDirection() const;
  QString Status() const { return "normal"; }
  QStringList IconThemePath() const { return {}; }

 public slots:
  uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, kel::DBusMenuLayout& layout);
  kel::DBusMenuItems GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
  QDBusVariant GetProperty(int id, const QString& name);
  void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
  QList<int> EventGroup(const kel::DBusMenuEvents& events);
  bool AboutToShow(int) { return false; }
  QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

 signals:
  void ItemsPropertiesUpdated(const kel::DBusMenuItems& updated, const kel::DBusMenuRemovedList& removed);
  void LayoutUpdated(uint revision, int parent);
  void ItemActivationRequested(int id, uint timestamp);

 private:
  QAction* Action(int id) const;
  bool Known(int id) const { return id == 0 || Action(id); }
  QVariantMap Properties(int id, const QStringList& wanted) const;
  // Answers the call being handled with an error about an unknown entry.
  void RefuseUnknown(int id, const QString& what = {});

  QPointer<QMenu> menu_;
  uint revision_ = 1;
};

}  // namespace kel
