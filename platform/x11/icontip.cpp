#include "icontip.h"

#include <xcb/xcb_icccm.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "x11.h"

namespace kel {
namespace {

// As long as Qt keeps a short tip up.
constexpr int TipShownMs = 10000;

// The server keeps the screen's pixels as QImage's RGB32 does: 24 bits of
// depth in 32 bits, 8 each of red, green and blue, least significant byte
// first (every X server on a PC).
bool HoldsRgb32(xcb_connection_t* c, const xcb_screen_t& screen) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (screen.root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool bits32 = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
    if (f.data->depth == 24) bits32 = f.data->bits_per_pixel == 32;
  }
  for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem > 0; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
      if (v.data->visual_id == screen.root_visual) {
        return bits32 && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000 &&
               v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
      }
    }
  }
  return false;
}

}  // namespace

bool ProgramWindowShown() {
  const auto windows = QGuiApplication::topLevelWindows();
  return std::any_of(windows.begin(), windows.end(), [](const QWindow* w) { return w->isVisible() && w->type() != Qt::ToolTip; });
}

IconTipWindow::IconTipWindow(xcb_connection_t* c, QByteArray wmClass) : c_(c), wmClass_(std::move(wmClass)) {
  shownFor_.setSingleShot(true);
  QObject::connect(&shownFor_, &QTimer::timeout, [this] { Hide(); });
}

IconTipWindow::~IconTipWindow() { Hide(); }

void IconTipWindow::Show(const QString& text, QPoint pointer) {
  Hide();
  const xcb_screen_t* screen = QtXcbScreen();
  QScreen* on = QGuiApplication::screenAt(pointer);
  if (!on) on = QGuiApplication::primaryScreen();
  if (text.isEmpty() || !screen || !on || !HoldsRgb32(c_, *screen)) return;

  // Laid out as Qt lays out its tips, in the program's pixels.
  QStyle* style = QApplication::style();
  const int margin = 1 + style->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth);
  const QFont font = QToolTip::font();
  const QSize textSize = QFontMetrics(font).size(0, text);  // a line each city
  const QSize size(textSize.width() + 2 * margin + 2, textSize.height() + 2 * margin);
  const QRect area = on->geometry();
  QPoint at = pointer + QPoint(2, 16);
  if (at.x() + size.width() > area.x() + area.width()) at.rx() -= 4 + size.width();
  if (at.y() + size.height() > area.y() + area.height()) at.ry() -= 24 + size.height();
  at.setX(std::max(at.x(), area.x()));
  at.setY(std::max(at.y(), area.y()));

  // In the screen's pixels: Qt scales a screen's size from its origin.
  const qreal ratio = on->devicePixelRatio();
  const QPoint place = area.topLeft() + (at - area.topLeft()) * ratio;
  const QSize pixels(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)));
  QImage picture(pixels, QImage::Format_RGB32);
  picture.setDevicePixelRatio(ratio);
  const QPalette palette = QToolTip::palette();
  picture.fill(palette.color(QPalette::ToolTipBase));
  {
    QPainter painter(&picture);
    QStyleOptionFrame panel;
    panel.rect = QRect(QPoint(), size);
    panel.palette = palette;
    style->drawPrimitive(QStyle::PE_PanelTipLabel, &panel, &painter);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::ToolTipText));
    painter.drawText(panel.rect.adjusted(margin + 1, margin, -margin, -margin), Qt::AlignLeft | Qt::AlignTop, text);
  }

  // The picture as the window's background, the window only then mapped.
  const auto w = static_cast<std::uint16_t>(pixels.width()), h = static_cast<std::uint16_t>(pixels.height());
  const xcb_pixmap_t background = xcb_generate_id(c_);
  xcb_create_pixmap(c_, 24, background, screen->root, w, h);
  const xcb_gcontext_t gc = xcb_generate_id(c_);
  xcb_create_gc(c_, gc, background, 0, nullptr);
  xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, background, gc, w, h, 0, 0, 0, 24,
                static_cast<std::uint32_t>(picture.sizeInBytes()), picture.constBits());
  xcb_free_gc(c_, gc);
  window_ = xcb_generate_id(c_);
  // Background, override-redirect: in the order of their bits.
  const std::uint32_t values[] = {background, 1};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, static_cast<std::int16_t>(place.x()),
                    static_cast<std::int16_t>(place.y()), w, h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
  // The window keeps the picture for as long as it needs it.
  xcb_free_pixmap(c_, background);
  if (xcb_ewmh_connection_t* ewmh = QtEwmh()) {
    xcb_ewmh_set_wm_window_type(ewmh, window_, 1, &ewmh->_NET_WM_WINDOW_TYPE_TOOLTIP);
  }
  xcb_icccm_set_wm_class(c_, window_, static_cast<std::uint32_t>(wmClass_.size()), wmClass_.constData());
  // What it says, for whatever reads windows rather than their pictures:
  // in UTF-8, and in Latin-1 for the older readers of WM_NAME.
  const QByteArray name = text.toUtf8();
  if (xcb_ewmh_connection_t* ewmh = QtEwmh()) {
    xcb_ewmh_set_wm_name(ewmh, window_, static_cast<std::uint32_t>(name.size()), name.constData());
  }
  const QByteArray latin1 = text.toLatin1();
  xcb_icccm_set_wm_name(c_, window_, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(latin1.size()), latin1.constData());
  xcb_map_window(c_, window_);
  xcb_flush(c_);
  shownFor_.start(TipShownMs);
  accessible_.Show(text, QRect(at, size));
}

void IconTipWindow::Hide() {
  shownFor_.stop();
  accessible_.Hide();
  if (window_ == XCB_NONE) return;
  xcb_destroy_window(c_, window_);
  xcb_flush(c_);
  window_ = XCB_NONE;
}

}  // namespace kel
