/*
 * Lets the style draw just the button's frame and state, then paints caption and picture over it
 * from one inner rectangle.
 */
#include "speedbutton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace kel {

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setIconSize(QSize(16, 16));
}

void TSpeedButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionToolButton opt;
  initStyleOption(&opt);
  // With text and icon emptied, the style draws no label of its own under the one painted below.
  opt.text.clear();
  opt.icon = QIcon();
  p.drawComplexControl(QStyle::CC_ToolButton, opt);

  const QRect inner = rect().adjusted(2, 3, -2, -3);
  const int shift = isDown() ? 1 : 0;
  const QRect textRect(inner.left() + shift, inner.top() + shift, inner.width(), fontMetrics().height());
  p.drawItemText(textRect, Qt::AlignHCenter | Qt::AlignTop, palette(), isEnabled(), text(),
                 QPalette::ButtonText);
  const QPixmap pic = icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
  // QRect::bottom() is the last row inside: unpressed with a font height of 13, the text ends at
  // row 15 and the picture starts at 18.
  const QPoint at(inner.left() + (inner.width() - iconSize().width()) / 2 + shift,
                  textRect.bottom() + 3 + shift);
  p.drawPixmap(at, pic);
}

}  // namespace kel
