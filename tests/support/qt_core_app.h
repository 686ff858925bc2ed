#pragma once

#include <QCoreApplication>

namespace tamselgp::testing {

/// The one QCoreApplication of a test program that needs an event loop and no Widgets (ports, processes),
/// created on first use and never destroyed: tearing it down among the other statics at exit crashes inside Qt.
inline QCoreApplication& CoreApp() {
  static int argc = 1;
  static char name[] = "tamselgp-tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* application = new QCoreApplication(argc, argv);
  return *application;
}

}  // namespace tamselgp::testing
