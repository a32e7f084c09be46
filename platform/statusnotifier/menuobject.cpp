/*
 * Answers a host's DBusMenu calls from the live QMenu. An id is a position in the menu's action
 * list, looked up by Action() at each call, and Properties() builds the entry's values from the
 * action at that moment, so no copy of the menu is kept. A click comes in through Event() or
 * EventGroup() and ends in the action's trigger(), run from the event loop.
 */
#include "menuobject.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>

#include "chosen.h"

namespace kel {
// "&Save_as && more" becomes "_Save__as & more". An '&' at the very end has no character to mark
// and is copied as it is.
QString MenuLabel(QString text) {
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


const QString SniMenuObject::Path = "/MenuBar";

void SniMenuObject::Set(QMenu* menu) {
  menu_ = menu;
  emit LayoutUpdated(++revision_, 0);
}

QString SniMenuObject::TextDirection() const { return QGuiApplication::isRightToLeft() ? "rtl" : "ltr"; }

uint SniMenuObject::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, DBusMenuLayout& layout) {
  if (!Known(parentId)) RefuseUnknown(parentId);
  layout = {parentId, Properties(parentId, propertyNames), {}};
  // Entries have no entries of their own, so a depth of 1 and a depth of -1 (no limit) give the
  // same; 0 asks for the parent alone.
  if (parentId == 0 && recursionDepth != 0 && menu_) {
    for (int id = 1; id <= menu_->actions().size(); ++id) layout.children << DBusMenuLayout{id, Properties(id, propertyNames), {}};
  }
  return revision_;
}

DBusMenuItems SniMenuObject::GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
  DBusMenuItems out;
  for (int id : ids) {
    if (Known(id)) out << DBusMenuItem{id, Properties(id, propertyNames)};
  }
  return out;
}

QDBusVariant SniMenuObject::GetProperty(int id, const QString& name) {
  const QVariantMap found = Properties(id, {name});
  if (!Known(id) || !found.contains(name)) {
    RefuseUnknown(id, name);
    return QDBusVariant(QVariant(0));
  }
  return QDBusVariant(found.value(name));
}

// Chosen from the event loop, once: the call is answered at once, the window
// the entry opens runs its own loop, and what comes while it is open is
// dropped (RunChosen).
void SniMenuObject::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
  if (!Known(id)) {
    RefuseUnknown(id);
    return;
  }
  if (eventId != "clicked") return;
  // Id 0 is known but has no action, so a click on the menu itself does nothing. The QPointer
  // covers an action deleted before the event loop gets to it.
  if (QAction* action = Action(id)) RunChosen(this, [action = QPointer<QAction>(action)] {
      if (action) action->trigger();
    });
}

QList<int> SniMenuObject::EventGroup(const DBusMenuEvents& events) {
  QList<int> unknown;
  for (const DBusMenuEvent& e : events) {
    // Unknown ids are listed rather than passed to Event(), which would answer the whole call with
    // an error.
    if (!Known(e.id)) {
      unknown << e.id;
    } else if (e.eventId == "clicked") {
      Event(e.id, e.eventId, e.data, e.timestamp);
    }
  }
  return unknown;
}

QList<int> SniMenuObject::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
  for (int id : ids) {
    if (!Known(id)) idErrors << id;
  }
  return {};
}

void SniMenuObject::RefuseUnknown(int id, const QString& what) {
  if (!calledFromDBus()) return;
  // Keeps Qt from sending the slot's return value too: GetLayout() runs on after refusing, and the
  // error must stay the only reply.
  setDelayedReply(true);
  const QString text = what.isEmpty() ? QString("No menu entry %1").arg(id) : QString("No property '%1' of menu entry %2").arg(what).arg(id);
  connection().send(message().createErrorReply(QDBusError::InvalidArgs, text));
}

QAction* SniMenuObject::Action(int id) const {
  // With three actions the ids 1 to 3 give actions 0 to 2; 0, 4 and negative ids give null, as
  // does a deleted menu.
  return menu_ && id > 0 && id <= menu_->actions().size() ? menu_->actions()[id - 1] : nullptr;
}

QVariantMap SniMenuObject::Properties(int id, const QStringList& wanted) const {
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
  if (wanted.isEmpty()) return all;
  QVariantMap out;
  for (const QString& name : wanted) {
    if (all.contains(name)) out[name] = all[name];
  }
  return out;
}

}  // namespace kel
