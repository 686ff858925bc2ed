/*
 * Turns exec()'s return code into the core's result: Accepted means Ok, kCancelled means Cancel,
 * and any other code means Closed.
 */
#include "ui/station_dialog.h"

namespace tamselgp::ui {

platform::DialogResult StationDialog::RunModal() {
  switch (exec()) {
    case QDialog::Accepted:
      return platform::DialogResult::Ok;
    case kCancelled:
      return platform::DialogResult::Cancel;
    default:
      return platform::DialogResult::Closed;  // close box or Escape
  }
}

}  // namespace tamselgp::ui
