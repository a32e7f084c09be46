// A peer of bench/shown_figures.sh: the least a Qt window can do to show a
// second hand, as the floor under the program's own figures. A plain window
// of the main window's size wakes as each second begins and paints a few
// pixels that move each second, without MIT-SHM as the program paints.
#include <QApplication>
#include <QPainter>
#include <QTime>
#include <QTimer>
#include <QWidget>

namespace {

class Window final : public QWidget {
 public:
  int second = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(10 + second % 20, 10, 4, 4, Qt::red);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication app(argc, argv);
  Window window;
  window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  window.setGeometry(0, 0, 265, 361);
  QTimer ticks;
  ticks.setTimerType(Qt::PreciseTimer);
  ticks.setSingleShot(true);
  QObject::connect(&ticks, &QTimer::timeout, &window, [&] {
    const QTime now = QTime::currentTime();
    window.second = now.second();
    window.repaint(10 + (window.second + 19) % 20, 10, 8, 4);
    ticks.start(1000 - now.msec());
  });
  window.show();
  ticks.start(1000 - QTime::currentTime().msec());
  return app.exec();
}
