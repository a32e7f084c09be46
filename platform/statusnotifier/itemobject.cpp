#include "itemobject.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QtEndian>
#include <algorithm>

#include "chosen.h"
#include "menuobject.h"
#include "statusnotifieritem.h"

namespace kel {
namespace {

SniPixmaps Pixmaps(const QIcon& icon) {
  SniPixmaps out;
  for (int side : {16, 22, 24, 32, 48}) {
    const QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) continue;
    SniPixmap p{image.width(), image.height(), {}};
    p.argb.resize(qsizetype(image.width()) * image.height() * 4);
    auto* to = reinterpret_cast<uchar*>(p.argb.data());
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x, to += 4) qToBigEndian(line[x], to);
    }
    out << p;
  }
  return out;
}

bool SamePixmaps(const SniPixmaps& a, const SniPixmaps& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SniPixmap& p, const SniPixmap& q) {
    return p.width == q.width && p.height == q.height && p.argb == q.argb;
  });
}

// Where a host's screen coordinates are in the program's own (they differ
// when the program is drawn scaled), on a screen whatever the host said.
QPoint FromScreenPixels(int x, int y) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  return OntoScreens(QPoint(qRound(x / ratio), qRound(y / ratio)));
}

}  // namespace

const QString SniItemObject::Path = "/StatusNotifierItem";

// Only what changed is announced: the item is set again each time it is
// registered again, and GNOME Shell's AppIndicator extension drops an item
// whose change signals reach it while it is still reading the item's
// properties after the registration before.
void SniItemObject::SetTipText(const QString& text) {
  if (text == tipText_) return;
  tipText_ = text;
  emit NewToolTip();
}

void SniItemObject::Set(const QIcon& icon, const QString& tip) {
  SniPixmaps pixmaps = Pixmaps(icon);
  const bool newIcon = !SamePixmaps(pixmaps, pixmaps_);
  const bool newTip = tip != tip_;
  pixmaps_ = std::move(pixmaps);
  tip_ = tip;
  if (newIcon) emit NewIcon();
  if (newTip) {
    emit NewToolTip();
    emit NewTitle();
  }
}

QDBusObjectPath SniItemObject::Menu() const { return QDBusObjectPath(SniMenuObject::Path); }

void SniItemObject::Activate(int x, int y) { emit owner_.Activated(FromScreenPixels(x, y)); }
void SniItemObject::SecondaryActivate(int x, int y) { emit owner_.SecondaryActivated(FromScreenPixels(x, y)); }
void SniItemObject::ContextMenu(int x, int y) { emit owner_.MenuRequested(FromScreenPixels(x, y)); }

}  // namespace kel
