// The StatusNotifier item announces only what changed when it is set again,
// as it is each time it is registered again.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "itemobject.h"
#include "statusnotifieritem.h"

namespace kel {
namespace {

// Each call paints a new picture, so two icons of one colour are equal only in their pixels. The
// row that sets the same again therefore needs the pictures compared, not the icon objects.
QIcon Filled(QColor colour) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(colour);
  return QIcon(QPixmap::fromImage(image));
}

TEST(SniItem, SetAgainAnnouncesOnlyTheIconOrTipThatChanged) {
  StatusNotifierItem owner;
  SniItemObject item(owner);
  int icons = 0, tips = 0, titles = 0;
  QObject::connect(&item, &SniItemObject::NewIcon, [&] { ++icons; });
  QObject::connect(&item, &SniItemObject::NewToolTip, [&] { ++tips; });
  QObject::connect(&item, &SniItemObject::NewTitle, [&] { ++titles; });
  struct Case {
    const char* what;
    QColor colour;
    QString tip;
    int icons, tips;
  };
  // The rows build on each other: each is set on the same item, and its counts are what differs
  // from the row before.
  const Case cases[] = {
      {"the first time", Qt::blue, "Kelvorane", 1, 1},
      {"again the same", Qt::blue, "Kelvorane", 0, 0},
      {"another tip", Qt::blue, "Other", 0, 1},
      {"another picture", Qt::red, "Other", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    icons = tips = titles = 0;
    item.Set(Filled(c.colour), c.tip);
    EXPECT_EQ(icons, c.icons);
    EXPECT_EQ(tips, c.tips);
    // The title goes with the tip, so it shares the expected count.
    EXPECT_EQ(titles, c.tips);
    EXPECT_EQ(item.Title(), c.tip);
  }
}

}  // namespace
}  // namespace kel
