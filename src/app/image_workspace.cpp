/*
 * Builds the workspace over references to objects owned elsewhere and forwards the area queries to
 * the chip helpers with the current chip descriptor and images. No copies are held, so the
 * referenced objects must outlive the workspace, and each query follows the chip selected at call
 * time.
 */
#include "app/image_workspace.h"

#include "chip/chip_image_areas.h"

namespace tamselgp::app {

ImageWorkspace::ImageWorkspace(SharedState& state, model::ProgramSettings& settings, chip::ChipDescriptor& chip,
                               image::MemoryImages& images, image::ImageSums& sums, OperatorLog& log,
                               ImageDisplay& display, platform::Prompter& prompter)
    : state_(state),
      settings_(settings),
      chip_(chip),
      images_(images),
      sums_(sums),
      log_(log),
      display_(display),
      prompter_(prompter) {}

image::ImageAreas ImageWorkspace::Areas() const {
  return chip::ImageAreasOf(chip_);
}

image::LoadTarget ImageWorkspace::LoadTargetOf(Area area, std::optional<std::uint32_t> binOffset) const {
  return chip::LoadTargetOf(chip_, area, binOffset);
}

image::AreaSums ImageWorkspace::SumsOf(Area area, image::VerifySumKind kind) const {
  return chip::SumsOf(chip_, images_, area, kind);
}

}  // namespace tamselgp::app
