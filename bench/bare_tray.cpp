// The peer of the measuring scripts: a bare Qt tray program. Its icon (Qt's
// own) shows, on a left click, a plain window of the main window's size at
// the main window's resting place, and Esc hides it again; nothing slides.
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

class Window final : public QWidget {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) hide();
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  Window window;
  window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  window.setFixedSize(265, 361);
  QPixmap picture(32, 32);
  picture.fill(Qt::darkCyan);
  QSystemTrayIcon icon(QIcon(picture), &app);
  QObject::connect(&icon, &QSystemTrayIcon::activated, &window, [&window](QSystemTrayIcon::ActivationReason why) {
    if (why != QSystemTrayIcon::Trigger) return;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.move(screen.right() + 1 - 265 - 8, screen.bottom() + 1 - 361 - 16);
    window.show();
    window.activateWindow();
  });
  icon.show();
  return QApplication::exec();
}
