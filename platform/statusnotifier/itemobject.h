/*
 * Serves one tray icon over D-Bus: a host reads the properties, which come from the pixmaps and
 * texts kept here, and calls the slots, which convert its screen coordinates and emit the owner's
 * signals. Set() and SetTipText() store the new values before they emit a change signal, and only
 * for what differs, so a host that reads again on the signal gets the new value.
 */
#pragma once

#include <QDBusObjectPath>
#include <QIcon>
#include <QObject>
#include <QString>

#include "wiretypes.h"

namespace kel {

class StatusNotifierItem;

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

  static const QString Path;

  void Set(const QIcon& icon, const QString& tip);
  // The tip's text below its title; NewToolTip when it changed.
  void SetTipText(const QString& text);

  QString Category() const { return "ApplicationStatus"; }
  QString Id() const { return "kelvorane"; }
  QString Title() const { return tip_; }
  QString Status() const { return "Active"; }
  int WindowId() const { return 0; }
  QString NoName() const { return {}; }
  SniPixmaps IconPixmap() const { return pixmaps_; }
  SniPixmaps NoPixmaps() const { return {}; }
  // The tip is the title and tipText_ the text below it, so a change of either emits NewToolTip.
  SniToolTip ToolTip() const { return {{}, {}, tip_, tipText_}; }
  bool ItemIsMenu() const { return false; }
  QDBusObjectPath Menu() const;

 public slots:
  void Activate(int x, int y);
  void SecondaryActivate(int x, int y);
  void ContextMenu(int x, int y);
  // Does nothing, but the slot has to exist: a call to a method that is not exported is answered
  // with an error.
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
  // Has to outlive this object, since the slots emit its signals.
  StatusNotifierItem& owner_;
  SniPixmaps pixmaps_;
  QString tip_;
  QString tipText_;
};

}  // namespace kel
