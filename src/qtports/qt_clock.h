#pragma once

#include <QString>
#include <string>

#include "platform/clock.h"

namespace tamselgp::qtports {

/// Date and time texts in the formats of QLocale::system().
class QtClock final : public platform::Clock {
 public:
  /// Today in the system's short date format.
  std::string ShortDate() override;
  /// Now in the system's long time format, without its time-zone part.
  std::string LongTime() override;
};

/// The time format `format` (QTime::toString syntax) with its time-zone tokens ("t" to "tttt") removed,
/// together with the blanks, comma or brackets that only set the zone apart. Quoted text is kept as it is.
/// Examples: "HH:mm:ss t" -> "HH:mm:ss", "t HH:mm:ss" -> "HH:mm:ss", "H:mm:ss (t)" -> "H:mm:ss".
QString TimeFormatWithoutZone(const QString& format);

}  // namespace tamselgp::qtports
