#pragma once

#include <QApplication>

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

}  // namespace tamselgp::testing
