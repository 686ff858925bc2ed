#pragma once

#include <array>

namespace tamselgp::window {

/// Where the progress gauges stand: the first `shown` gauges are visible at the given tops (pixels
/// in the right column); the information pane keeps its top and takes `infoMemoHeight` pixels.
struct GaugeLayout {
  int shown{0};
  std::array<int, 10> tops{};
  int infoMemoHeight{0};
};

inline constexpr int kGaugeHeight = 18;

GaugeLayout LayoutGauges(int programmerCount);

}  // namespace tamselgp::window
