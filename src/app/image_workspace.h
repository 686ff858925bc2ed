#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/image_operations.h"
#include "app/operator_log.h"
#include "app/shared_state.h"
#include "app/station_observer.h"
#include "chip/chip_descriptor.h"
#include "image/area_sums.h"
#include "image/image_areas.h"
#include "image/image_sums.h"
#include "image/memory_images.h"
#include "image/object_load.h"
#include "link/image_blocks.h"
#include "model/program_settings.h"
#include "platform/prompter.h"

namespace tamselgp::app {

/// Where the workspace shows what it did besides the log: the station passes it on to its observers.
class ImageDisplay {
 public:
  virtual void ShowHexView(HexViewId id, const image::HexViewWindow& window) = 0;
  virtual void RedrawHexViewRows(HexViewId id, std::size_t first, std::size_t last) = 0;
  virtual void ShowStatusText(StatusField field, const std::string& text) = 0;
  /// An object file was loaded from `path` (its name is the state's ObjectFileName).
  virtual void ShowObjectFile(const std::string& path) = 0;
  virtual void TickAreas(const AreaTicks& ticks) = 0;
  virtual void ShowVerifySum(bool crc) = 0;

 protected:
  ~ImageDisplay() = default;
};

/// What the station does with its three images: loading object files into them, saving them, and their
/// checksums and hex views, redrawn each time an image changes. It never asks for a file or opens a dialog
/// (the front-ends do); it shows the boxes of bad lines, unreadable files and failed writes, and reports in
/// the operator log.
class ImageWorkspace {
 public:
  ImageWorkspace(SharedState& state, model::ProgramSettings& settings, chip::ChipDescriptor& chip,
                 image::MemoryImages& images, image::ImageSums& sums, OperatorLog& log, ImageDisplay& display,
                 platform::Prompter& prompter);

  // Loading (image_loads.cpp).
  /// Reads one main object file, its reader chosen by the extension in any case, reports it in the
  /// pane and refreshes the checksums and views. A first load blanks the images before and ticks the
  /// data and ext program boxes after by what the file held. `binOffset` is where a binary file lands
  /// in the main image (rounded down to 16); nothing puts it at the main area's first address.
  void LoadMainFile(const std::string& path, LoadMode mode, std::optional<std::uint32_t> binOffset = std::nullopt);
  /// The two halves of a first load, for a command that asks for the file in between: blank images and
  /// cleared data and ext program flags; then the program boxes ticked by what was loaded.
  void BeginFirstLoad();
  void EndFirstLoad();
  /// Reads one main object file into the images as they are and refreshes the checksums and views
  /// (LoadMainFile with LoadMode::More).
  void ReadMainFile(const std::string& path, std::optional<std::uint32_t> binOffset);
  /// Reads one object file into the data or ext area (a binary file from the area's first byte), reports
  /// it and refreshes that area's checksums and view. Area::Main loads as LoadMainFile's LoadMode::More.
  void LoadAreaFile(Area area, const std::string& path);

  // Saving (image_saves.cpp).
  /// Writes every byte of the area to `path` in that format; false, after the error box, when the file
  /// could not be written completely (it then keeps its old content).
  bool SaveArea(Area area, const std::string& path, SaveFormat format);

  // Checksums and hex views (image_refresh.cpp).
  void ShowMainChecksums(std::uint32_t start, std::uint32_t end);
  void ShowDataChecksums();
  void ShowExtChecksums();
  void RefreshImageViews();
  void RefreshDataArea();
  void RefreshExtArea();
  /// A read from a chip has filled the area's image: its sums and view are redrawn, and a main flash
  /// read counts as a loaded object.
  void OnAreaRead(link::TransferArea area);
  void ShowMainView(std::uint32_t start, std::uint32_t end);
  /// Redraws the main-view rows holding the addresses first..last.
  void UpdateMainViewRows(std::uint32_t first, std::uint32_t last);
  void ShowDataView();
  void ShowExtView();
  /// Whether the main verify sum is the CRC-32: the verify sum chosen as the main sums were last computed.
  bool MainSumIsCrc() const { return mainSumIsCrc_; }
  /// The verify sum chosen now ("Use CRC Sum"): the sums computed from now on follow it.
  image::VerifySumKind VerifySumKind() const { return verifySum_; }
  /// Chooses the verify sum as the operator does with the "Use CRC Sum" box, and shows the choice.
  void ChooseVerifySum(image::VerifySumKind kind);

  // The selected chip's areas in the images (chip/chip_image_areas.h, image_workspace.cpp).
  /// The areas, as the readers route records.
  image::ImageAreas Areas() const;
  /// Where a file loaded into the area goes (chip::LoadTargetOf).
  image::LoadTarget LoadTargetOf(Area area, std::optional<std::uint32_t> binOffset = std::nullopt) const;
  /// The area's sums, its verify sum of the kind asked (chip::SumsOf).
  image::AreaSums SumsOf(Area area, image::VerifySumKind kind) const;

 private:
  /// Loads the file into the area, with the error boxes of its bad lines and of a file that cannot be read,
  /// and ticks the data and ext program flags by the areas its records met.
  image::ObjectLoadReport ReadObject(const std::string& path, const image::LoadTarget& target);
  void LoadObjectFile(const std::string& path, std::optional<std::uint32_t> binOffset);
  /// Where one area's three sums go.
  struct AreaSumFields {
    std::uint32_t& verify;
    std::uint16_t& binary;
    std::uint16_t& maker;
  };
  void ShowAreaChecksums(Area area, std::string_view name, AreaSumFields fields);
  /// Shows the area's rows in the view; true when some byte of the area is not blank.
  bool ShowAreaView(HexViewId view, Area area, std::uint32_t areaStart);
  void AppendInfo(std::string_view text) { log_.AppendInfo(text); }

  SharedState& state_;
  model::ProgramSettings& settings_;
  chip::ChipDescriptor& chip_;
  image::MemoryImages& images_;
  image::ImageSums& sums_;
  OperatorLog& log_;
  ImageDisplay& display_;
  platform::Prompter& prompter_;
  image::VerifySumKind verifySum_{image::VerifySumKind::Crc32};  // "Use CRC Sum" starts ticked
  bool mainSumIsCrc_{true};                                      // the verify sum as the main sums were last computed
};

}  // namespace tamselgp::app
