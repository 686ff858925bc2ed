#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace tamselgp::testing {

/// The one QApplication of a Qt test program, created on first use (offscreen under ctest). It is
/// never destroyed: tearing it down among the other statics at exit crashes inside Qt.
inline QApplication& QtTestApp() {
  static int argc = 1;
  static char name[] = "tamselgp-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

/// Runs the event loop until `done` holds; false when the deadline passes first. Unlike QTest::qWaitFor,
/// which sleeps 10 ms between its looks, the loop keeps serving the ports, so each of the thousands of
/// request and reply exchanges goes on at once.
inline bool RunEventsUntil(const std::function<bool()>& done, int deadlineMs) {
  const QDeadlineTimer deadline(deadlineMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace tamselgp::testing
