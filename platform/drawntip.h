#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

namespace kel {

// A tip the program draws itself, outside Qt's windows (the tray icon's tip
// on an XEmbed tray), as screen readers are given it: an object with the
// tip's text and place while the tip shows. The program's accessibility
// (widgets/accessibility.cpp) lists the tips that show as the application's
// children, with a tip's role; a reader is told as each shows and goes.
class DrawnTip final : public QObject {
  Q_OBJECT

 public:
  DrawnTip() = default;
  ~DrawnTip() override;
  DrawnTip(const DrawnTip&) = delete;
  DrawnTip& operator=(const DrawnTip&) = delete;

  // The tip shows the text at the place (in the program's pixels): after
  // the tip itself is on the screen.
  void Show(const QString& text, const QRect& place);
  // The tip is gone.
  void Hide();

  bool Shown() const;
  const QString& Text() const { return text_; }
  const QRect& Place() const { return place_; }

  // The tips that show now, in the order they came.
  static QList<DrawnTip*> ShownTips();

 private:
  QString text_;
  QRect place_;
};

}  // namespace kel
