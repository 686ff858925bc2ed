#pragma once

// The project file (.PQX): the chip, the settings, the checksums, the main area and the start of the data
// area in one scrambled file closed by a 32-bit byte sum. Plain data in and out: the station decides what
// a read project changes (docs/projects.md describes the layout).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_sums.h"
#include "image/memory_images.h"
#include "platform/random.h"

namespace tamselgp::image {

/// The model code this program writes.
inline constexpr std::uint8_t kStationModelCode = 15;

/// The download configuration block a project carries (2,048 bytes, unscrambled).
inline constexpr std::size_t kProjectConfigSize = 2048;
using ProjectConfigBytes = std::array<std::uint8_t, kProjectConfigSize>;

// ReadProject's results. Every one but kProjectOk is a failure. 17 to 19 are ours: 17 a size, start index
// or window that would put bytes outside an image (found by the reader) or outside the chip; 18 a chip
// that is not in the chip table; 19 a stored checksum that does not describe the image the project
// restores. The reader here finds 5 to 17; the content check above it (link/project_check.h) 17 to 19.
inline constexpr int kProjectOk = 0;
inline constexpr int kProjectNotQuorix = 5;
inline constexpr int kProjectConfigTagWrong = 10;
inline constexpr int kProjectMainTagWrong = 13;
inline constexpr int kProjectDataTagWrong = 15;
inline constexpr int kProjectSumWrong = 16;
inline constexpr int kProjectAreaOutside = 17;
inline constexpr int kProjectChipUnknown = 18;
inline constexpr int kProjectSumsDiffer = 19;

/// The bit of ProjectHeader::ProjectFlags that asks for on-line serial numbering.
inline constexpr std::uint8_t kProjectOnlineSerial = 0x08;

/// Header fields: what the station stores outside the configuration block. Little-endian in the file.
struct ProjectHeader {
  std::uint8_t ModelCode{kStationModelCode};
  std::string ModelName;       // as read; the writer takes it from the model table
  std::string ChipName;        // SelectedChipName, at most 20 bytes
  std::string ObjectFileName;  // at most 48 bytes
  std::uint32_t QuantityLimit{0};
  std::uint16_t SerialStep{0};
  std::uint8_t FamilyCode{0};
  std::uint8_t SeriesCode{0};
  std::uint8_t ChipIndex{0};
  std::uint32_t MainBytes{0};  // main area size in bytes (MainFlashKB * 1024)
  std::uint16_t DataFlashKB{0};
  std::uint16_t ExtFlashUnits{0};  // units of 256 bytes
  std::uint32_t MainFlashStart{0};
  std::uint32_t DataFlashStart{0};
  std::uint32_t ExtFlashStart{0};
  std::uint8_t ProjectFlags{0};  // kProjectOnlineSerial
  ImageSums Sums;
  std::uint16_t ConfigBinarySum{0};
  std::uint16_t ConfigMakerSum{0};
};

/// A whole project as read: everything the station takes over when it opens one.
struct ProjectContent {
  ProjectHeader Header;
  ProjectConfigBytes Config{};
  std::uint32_t MainIndex{0};      // where Main starts in MainFlashImage, a multiple of 16
  std::vector<std::uint8_t> Main;  // Header.MainBytes bytes
  std::vector<std::uint8_t> Data;  // the first bytes of DataFlashImage (as many as the data section says)
};

/// What ReadProject found. `content` is there only for a sound project (result 0), so a damaged file
/// can never leave part of itself in the station.
struct ProjectRead {
  std::string openError;  // the system's message when the file could not be opened; nothing else is set
  int result{kProjectOk};
  std::string detail;  // why, for a failure
  std::optional<ProjectContent> content;
};

/// Longest file a project can be (the largest main area, the largest data section, the filler). Bytes
/// past this are never read; a project's own bytes all lie before it.
extern const std::size_t kMaxProjectFileBytes;

/// The file as bytes, scrambled with new random bytes (0 to 254) from `random`: the header, the pad, the
/// configuration block, MainBytes bytes of the main image from index 0, the first DataFlashKB bytes of the
/// data image, the sum and 256 random bytes. Nothing when the main area is larger than the main image.
std::optional<std::vector<std::uint8_t>> ProjectFileBytes(const ProjectHeader& header, const ProjectConfigBytes& config,
                                                          const MemoryImages& images, platform::Random& random);

/// Writes the project through a temporary file renamed into place; empty on success, else the reason
/// (the target then keeps its old content).
std::string WriteProject(const std::filesystem::path& path, const ProjectHeader& header,
                         const ProjectConfigBytes& config, const MemoryImages& images, platform::Random& random);

/// A project stores only the first DataFlashKB bytes of the data flash. When bytes of the chip's data flash
/// (`dataFlashKB` KiB of `dataImage`) after them are not blank, the warning that a project saved now leaves
/// them out; else empty.
std::string ProjectDataLeftOutText(std::span<const std::uint8_t> dataImage, std::uint16_t dataFlashKB);

/// Reads the bytes of a project file.
ProjectRead ParseProject(std::span<const std::uint8_t> file);

/// Reads a project from a regular file, at most kMaxProjectFileBytes of it.
ProjectRead ReadProject(const std::filesystem::path& path);

/// "Project File Open Success!", "Not Valid Quorix Project File!" or "Project File Data Has Been Corrupted!".
std::string_view ProjectResultMessage(int result);

/// The name a model code stands for (11 or 12 characters); codes without an entry share one fallback name.
std::string_view ProjectModelName(std::uint8_t modelCode);

}  // namespace tamselgp::image
