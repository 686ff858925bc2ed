/*
 * Chooses how many gauges to show, their tops and the info pane height from the programmer count:
 * up to 4, up to 8, otherwise 10.
 */
#include "window/gauge_layout.h"

namespace tamselgp::window {

GaugeLayout LayoutGauges(int programmerCount) {
  if (programmerCount <= 4) return {4, {406, 426, 446, 466}, 369};
  if (programmerCount <= 8) return {8, {326, 346, 366, 386, 406, 426, 446, 466}, 289};
  return {10, {301, 320, 339, 359, 378, 397, 417, 436, 455, 475}, 262};
}

}  // namespace tamselgp::window
