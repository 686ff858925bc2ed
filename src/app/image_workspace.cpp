#include "app/image_workspace.h"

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
  return {.main = {chip_.MainFlashStart, chip_.MainFlashEnd, chip_.MainFlashKB > 0},
          .data = {chip_.DataFlashStart, chip_.DataFlashEnd, chip_.DataFlashKB > 0},
          .ext = {chip_.ExtFlashStart, chip_.ExtFlashEnd, chip_.ExtFlashUnits > 0}};
}

image::LoadTarget ImageWorkspace::LoadTargetOf(Area area, std::optional<std::uint32_t> binOffset) const {
  switch (area) {
    case Area::Main:
      // Without an offset, where the offset dialog starts: the main area's first address.
      return {image::ImageKind::Main, chip_.MainImageBase,
              binOffset.value_or(chip_.MainFlashStart) & ~std::uint32_t{0xF}};
    case Area::Data:
      return {image::ImageKind::Data, chip_.DataFlashStart, 0};
    case Area::Ext:
      break;
  }
  return {image::ImageKind::Ext, chip_.ExtFlashStart, 0};
}

image::IndexRange ImageWorkspace::SumRangeOf(Area area) const {
  switch (area) {
    case Area::Main:
      return {chip_.MainFlashStart, chip_.MainFlashEnd};
    case Area::Data:
      return image::FirstBytes(DataAreaBytes());
    case Area::Ext:
      break;
  }
  return image::FirstBytes(ExtAreaBytes());
}

image::AreaSums ImageWorkspace::SumsOf(Area area, image::VerifySumKind kind) const {
  switch (area) {
    case Area::Main:
      return image::SumArea(images_.MainFlashImage, SumRangeOf(area), kind);
    case Area::Data:
      return image::SumArea(images_.DataFlashImage, SumRangeOf(area), kind);
    case Area::Ext:
      break;
  }
  return image::SumArea(images_.ExtFlashImage, SumRangeOf(area), kind);
}

std::size_t ImageWorkspace::DataAreaBytes() const {
  return std::size_t{chip_.DataFlashKB} * 1024;
}

std::size_t ImageWorkspace::ExtAreaBytes() const {
  return std::size_t{chip_.ExtFlashUnits} * 256;
}

}  // namespace tamselgp::app
