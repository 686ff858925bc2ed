/*
 * Resets a descriptor to its member initialisers, the start-up values.
 */
#include "chip/chip_descriptor.h"

namespace tamselgp::chip {

void SetChipStartValues(ChipDescriptor& descriptor) {
  descriptor = ChipDescriptor{};
}

}  // namespace tamselgp::chip
