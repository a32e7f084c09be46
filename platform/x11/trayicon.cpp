#include <xcb/xcb_icccm.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>

#include "clicks.h"
#include "icontip.h"
#include "x11.h"

namespace kel {
namespace {

// The XEmbed system tray protocol's numbers.
constexpr std::uint32_t RequestDock = 0;
constexpr std::uint32_t XEmbedMapped = 1;
// The size asked for until the tray gives its own, in logical pixels.
constexpr int WantedSide = 22;
// As long as Qt waits before it shows a widget's tip.
constexpr int TipDelayMs = 700;

// The icon as a window of the program's own on Qt's connection, docked with
// the tray's manager; its events are picked from what Qt reads and are left
// to Qt too (which knows nothing of the window), so that Qt's idea of the
// buttons stays right. One window for one tray: a new tray gets a new one.
class TrayIconWindow final : public XEmbedIcon, private QAbstractNativeEventFilter {
 public:
  TrayIconWindow(xcb_connection_t* c, Atoms& atoms, Pressed pressed)
      : c_(c), atoms_(atoms), root_(QtRoot()), pressed_(std::move(pressed)), tipWindow_(c, WmClass()) {
    tipTimer_.setSingleShot(true);
    tipTimer_.setInterval(TipDelayMs);
    QObject::connect(&tipTimer_, &QTimer::timeout, [this] {
      if (!tipRule_.DelayOver(ProgramWindowShown())) return;
      const QString lines = tipLines_ ? tipLines_() : QString();
      tipWindow_.Show(lines.isEmpty() ? tip_ : tip_ + '\n' + lines, QCursor::pos());
    });
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  ~TrayIconWindow() override {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    Hide();
  }

  void SetTipLines(std::function<QString()> lines) override { tipLines_ = std::move(lines); }

  bool Show(xcb_window_t tray, const QIcon& icon, const QString& tip) override {
    icon_ = icon;
    tip_ = tip;
    if (tray == XCB_NONE) {
      Hide();
      return false;
    }
    if (window_ != XCB_NONE && tray == tray_) return true;
    Hide();
    Create(tray);
    xcb_client_message_event_t dock{};
    dock.response_type = XCB_CLIENT_MESSAGE;
    dock.format = 32;
    dock.window = tray;
    dock.type = atoms_[Atoms::SystemTrayOpcode];
    dock.data.data32[0] = XCB_CURRENT_TIME;
    dock.data.data32[1] = RequestDock;
    dock.data.data32[2] = window_;
    // The tray may have gone since it was seen: then no tray takes the icon.
    if (!CarriedOut(c_, xcb_send_event_checked(c_, 0, tray, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&dock)),
                    "asking the XEmbed tray to dock the icon")) {
      Hide();
      return false;
    }
    qCDebug(lcTray, "XEmbed tray 0x%x asked to dock the icon's window 0x%x", tray, window_);
    return true;
  }

  void Hide() override {
    HideTip();
    if (window_ == XCB_NONE) return;
    // The tray drops its place for the icon when the window goes.
    xcb_destroy_window(c_, window_);
    Forget();
    xcb_flush(c_);
  }

 private:
  // The tray's own visual when it names one with an alpha channel (the icon is
  // then drawn over a clear background); otherwise the screen's, with the
  // tray's background shown through.
  void Create(xcb_window_t tray) {
    const xcb_screen_t* screen = QtXcbScreen();
    depth_ = screen->root_depth;
    visual_ = screen->root_visual;
    // The tray's window, which may be gone by now.
    auto named = Answered(xcb_get_property_reply, c_, xcb_get_property(c_, 0, tray, atoms_[Atoms::SystemTrayVisual], XCB_ATOM_VISUALID, 0, 1),
                          "asking for the XEmbed tray's visual");
    if (named && named->format == 32 && xcb_get_property_value_length(named.get()) == 4) {
      const auto id = *static_cast<const xcb_visualid_t*>(xcb_get_property_value(named.get()));
      if (const xcb_visualtype_t* v = Visual(screen, id, 32); v && IsStandardTrueColour(*v)) {
        depth_ = 32;
        visual_ = id;
      }
    }
    visualType_ = Visual(screen, visual_, depth_);
    const auto side = static_cast<std::uint16_t>(WantedSide * qGuiApp->devicePixelRatio());
    width_ = height_ = side;
    const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    window_ = xcb_generate_id(c_);
    if (depth_ == 32) {
      colormap_ = xcb_generate_id(c_);
      xcb_create_colormap(c_, XCB_COLORMAP_ALLOC_NONE, colormap_, screen->root, visual_);
      // Background, border, override-redirect, events, colormap: in the order of their bits.
      const std::uint32_t values[] = {0, 0, 1, events, colormap_};
      xcb_create_window(c_, 32, window_, screen->root, 0, 0, side, side, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_,
                        XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                        values);
    } else {
      const std::uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1, events};
      xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, side, side, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                        visual_, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    }
    gc_ = xcb_generate_id(c_);
    xcb_create_gc(c_, gc_, window_, 0, nullptr);
    // The tray maps the window once it has a place for it.
    const std::uint32_t info[] = {0, XEmbedMapped};
    const xcb_atom_t infoAtom = atoms_[Atoms::XEmbedInfo];
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, infoAtom, infoAtom, 32, 2, info);
    // Trays size their place for the icon from its hints: the size, at least.
    xcb_size_hints_t hints{};
    xcb_icccm_size_hints_set_size(&hints, 0, side, side);
    xcb_icccm_size_hints_set_min_size(&hints, side, side);
    xcb_icccm_size_hints_set_base_size(&hints, side, side);
    xcb_icccm_set_wm_normal_hints(c_, window_, &hints);
    const QByteArray wmClass = WmClass();
    xcb_icccm_set_wm_class(c_, window_, static_cast<std::uint32_t>(wmClass.size()), wmClass.constData());
    tray_ = tray;
  }

  static const xcb_visualtype_t* Visual(const xcb_screen_t* screen, xcb_visualid_t id, std::uint8_t depth) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0; xcb_depth_next(&d)) {
      if (d.data->depth != depth) continue;
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
        if (v.data->visual_id == id) return v.data;
      }
    }
    return nullptr;
  }

  // Pixels as QImage keeps them in 32 bits: 8 bits each of red, green, blue.
  static bool IsStandardTrueColour(const xcb_visualtype_t& v) {
    return v._class == XCB_VISUAL_CLASS_TRUE_COLOR && v.red_mask == 0xff0000 && v.green_mask == 0xff00 && v.blue_mask == 0xff;
  }

  // The same class as Qt gives the program's windows: the command's name
  // (or RESOURCE_NAME) and the application's name.
  static QByteArray WmClass() {
    QByteArray name = qgetenv("RESOURCE_NAME");
    if (name.isEmpty()) name = QFileInfo(QCoreApplication::arguments().value(0)).fileName().toLocal8Bit();
    QByteArray wmClass = name + '\0' + QCoreApplication::applicationName().toLocal8Bit() + '\0';
    return wmClass;
  }

  // The icon fitted into the window, over the tray's background. Only when
  // the server keeps pixels as QImage does (32 bits, least significant byte
  // first), which every X server on a PC does; otherwise the window shows
  // the tray's background alone.
  void Paint() {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    if (!visualType_ || !IsStandardTrueColour(*visualType_) || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        width_ == 0 || height_ == 0) {
      return;
    }
    QImage canvas;
    if (depth_ == 32) {
      canvas = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
      canvas.fill(Qt::transparent);
    } else {
      // What the tray shows behind the window, fetched after it is cleared,
      // by way of a pixmap: read straight from the window, a part of it
      // outside the screen or a window not yet viewable would be an error.
      xcb_clear_area(c_, 0, window_, 0, 0, 0, 0);
      const xcb_pixmap_t behind = xcb_generate_id(c_);
      xcb_create_pixmap(c_, depth_, behind, window_, width_, height_);
      xcb_copy_area(c_, window_, behind, gc_, 0, 0, 0, 0, width_, height_);
      auto got = Answered(xcb_get_image_reply, c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, behind, 0, 0, width_, height_, ~0u),
                          "reading the tray's background");
      xcb_free_pixmap(c_, behind);
      if (!got || xcb_get_image_data_length(got.get()) != width_ * height_ * 4) return;
      canvas = QImage(xcb_get_image_data(got.get()), width_, height_, width_ * 4, QImage::Format_RGB32).copy();
    }
    QPainter painter(&canvas);
    icon_.paint(&painter, QRect(0, 0, width_, height_));
    painter.end();
    if (depth_ != 32) canvas = std::move(canvas).convertToFormat(QImage::Format_RGB32);
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, width_, height_, 0, 0, 0, depth_,
                  static_cast<std::uint32_t>(canvas.sizeInBytes()), canvas.constBits());
    xcb_flush(c_);
  }

  // Presses are reported as Qt reports them: each one, and a second press of
  // the left button soon after the first also as a double-click.
  void Press(const xcb_button_press_event_t& e) {
    tipRule_.Pressed();
    HideTip();
    const auto button = e.detail == 1 ? Qt::LeftButton : e.detail == 2 ? Qt::MiddleButton : e.detail == 3 ? Qt::RightButton : Qt::NoButton;
    if (button == Qt::NoButton) return;
    const bool twice = button == Qt::LeftButton &&
                       leftPresses_.Press(e.time, static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
    pressed_(button, false);
    if (twice) pressed_(button, true);
  }

  // What belongs to the window, which is gone or going.
  void Forget() {
    if (colormap_ != XCB_NONE) xcb_free_colormap(c_, colormap_);
    if (gc_ != XCB_NONE) xcb_free_gc(c_, gc_);
    window_ = tray_ = colormap_ = gc_ = XCB_NONE;
  }

  void HideTip() {
    tipTimer_.stop();
    tipWindow_.Hide();
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (window_ == XCB_NONE || type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    switch (e->response_type & 0x7f) {
      case XCB_EXPOSE: {
        const auto* x = reinterpret_cast<const xcb_expose_event_t*>(e);
        if (x->window == window_ && x->count == 0) Paint();
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto* x = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
        if (x->window == window_) {
          width_ = x->width;
          height_ = x->height;
        }
        break;
      }
      case XCB_REPARENT_NOTIFY: {
        // Back on the root window: the tray went, and the window is not to
        // stand on the desktop until the tray's leaving is heard of.
        const auto* x = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
        if (x->window == window_ && x->parent == root_) {
          xcb_unmap_window(c_, window_);
          xcb_flush(c_);
        }
        break;
      }
      case XCB_BUTTON_PRESS: {
        const auto* x = reinterpret_cast<const xcb_button_press_event_t*>(e);
        if (x->event == window_) Press(*x);
        break;
      }
      case XCB_ENTER_NOTIFY: {
        const auto* x = reinterpret_cast<const xcb_enter_notify_event_t*>(e);
        if (x->event == window_ && x->mode == XCB_NOTIFY_MODE_NORMAL && tipRule_.Entered()) tipTimer_.start();
        break;
      }
      case XCB_LEAVE_NOTIFY: {
        const auto* x = reinterpret_cast<const xcb_leave_notify_event_t*>(e);
        if (x->event == window_) {
          tipRule_.Left();
          HideTip();
        }
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        const auto* x = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
        if (x->window == window_) {
          HideTip();
          Forget();
        }
        break;
      }
      default: break;
    }
    return false;
  }

  xcb_connection_t* c_;
  Atoms& atoms_;
  xcb_window_t root_;
  Pressed pressed_;
  QIcon icon_;
  QString tip_;
  std::function<QString()> tipLines_;
  QTimer tipTimer_;
  IconTipRule tipRule_;
  IconTipWindow tipWindow_;
  xcb_window_t window_ = XCB_NONE;
  xcb_window_t tray_ = XCB_NONE;
  xcb_colormap_t colormap_ = XCB_NONE;
  xcb_gcontext_t gc_ = XCB_NONE;
  std::uint8_t depth_ = 0;
  xcb_visualid_t visual_ = 0;
  const xcb_visualtype_t* visualType_ = nullptr;
  std::uint16_t width_ = 0, height_ = 0;
  LeftPresses leftPresses_;
};

}  // namespace

std::unique_ptr<XEmbedIcon> MakeXEmbedIcon(XEmbedIcon::Pressed pressed) {
  xcb_connection_t* c = QtConnection();
  if (!c) return nullptr;
  return std::make_unique<TrayIconWindow>(c, *QtAtoms(), std::move(pressed));
}

}  // namespace kel
