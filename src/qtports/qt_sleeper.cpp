#include "qtports/qt_sleeper.h"

#include <QThread>

namespace tamselgp::qtports {

void QtSleeper::SleepMs(int milliseconds) {
  if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

}  // namespace tamselgp::qtports
