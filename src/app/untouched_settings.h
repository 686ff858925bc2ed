#pragma once

// The settings a station sends while no operator has touched its window's settings controls: the
// controls' start values, the interface and voltage the selected chip puts there, the data and ext boxes
// as the image loads left them and the CRC choice. A program without a window (tamselgp-cli project make)
// takes its settings from here; a test holds them against the window's own reading of its controls.

#include "chip/chip_descriptor.h"
#include "image/area_sums.h"
#include "model/program_settings.h"

namespace tamselgp::app {

/// The four boxes that program and erase the data and ext flash. A fresh window ticks all four; loading
/// an object file ticks or clears them by what the file held.
struct AreaBoxes {
  bool programData{true};  // "烧写Data Flash"
  bool eraseData{true};    // "擦除Data Flash"
  bool programExt{true};   // "烧写扩展Flash"
  bool eraseExt{true};     // "擦除扩展Flash"
};

/// The settings the window's controls give when nobody touched them since `chip` was selected, but for
/// the area boxes and the "Use CRC Sum" box (`verifySum`). `chipSettings` are the settings the chip's
/// apply step left: the bits the chip owns (of the interface flags, the area flags and the area summary)
/// are taken from them, everything else from the controls.
model::ProgramSettings UntouchedSettings(const model::ProgramSettings& chipSettings, const chip::ChipDescriptor& chip,
                                         const AreaBoxes& boxes, image::VerifySumKind verifySum);

}  // namespace tamselgp::app
