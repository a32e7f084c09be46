#include "logging.h"

namespace kel {

// Debug lines only, and those off unless a rule turns them on.
Q_LOGGING_CATEGORY(lcTray, "kelvorane.tray", QtInfoMsg)
Q_LOGGING_CATEGORY(lcX11, "kelvorane.x11", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSni, "kelvorane.sni", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "kelvorane.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWindows, "kelvorane.windows", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShow, "kelvorane.show", QtInfoMsg)
Q_LOGGING_CATEGORY(lcZones, "kelvorane.zones", QtInfoMsg)

}  // namespace kel
