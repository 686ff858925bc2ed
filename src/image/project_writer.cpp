// Writing a project: every byte goes through one sink that keeps the running byte sum the file ends with.
#include <algorithm>
#include <array>

#include "fileio/atomic_file.h"
#include "image/project_file.h"
#include "image/project_layout.h"
#include "text/utf8_text.h"

namespace tamselgp::image {
namespace {

namespace layout = project_layout;
using Pad = std::array<std::uint8_t, layout::kPadSize>;

// Used for the pad, every key and the filler; bounded by kRandomByteBound.
std::uint8_t RandomByte(platform::Random& random) {
  return static_cast<std::uint8_t>(random.Below(layout::kRandomByteBound));
}

class ProjectSink {
 public:
  // Reserving the largest file up front keeps pushes from reallocating.
  explicit ProjectSink(std::size_t expectedSize) { bytes_.reserve(expectedSize); }

  // Every byte written through the sink is summed modulo 2^32; the sum and filler are appended
  // outside it, so they are not.
  void Byte(std::uint8_t value) {
    bytes_.push_back(value);
    sum_ += value;
  }
  void U16(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value));
    Byte(static_cast<std::uint8_t>(value >> 8));
  }
  void U32(std::uint32_t value) {
    U16(static_cast<std::uint16_t>(value));
    U16(static_cast<std::uint16_t>(value >> 16));
  }
  void Zeros(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Byte(0);
  }
  /// The text up to its first NUL, cut to `width` bytes between two characters, masked; then zeros.
  void MaskedText(std::string_view text, std::size_t width, std::uint8_t mask) {
    // A NUL ends the text early; the cut falls between characters, so the kept bytes never exceed
    // `width`.
    const std::string_view kept = text::Utf8PrefixOfBytes(text.substr(0, text.find('\0')), width);
    for (char c : kept) Byte(static_cast<std::uint8_t>(c) ^ mask);
    // The rest of the field is zeros; the reader's MaskedText stops at the first one.
    Zeros(width - kept.size());
  }
  void Tag(const layout::SectionTag& tag) { MaskedText(tag.letters, tag.letters.size(), tag.mask); }
  /// Data byte j as data ^ pad[j mod 1024] ^ key, with a new key before each KiB and after the last full one.
  void ScrambledRun(std::span<const std::uint8_t> data, const Pad& pad, platform::Random& random) {
    // The key comes before the data; 1024 bytes are written as key, 1024 bytes, key, 1026 in all,
    // as ScrambledRunSize(1024) gives.
    std::uint8_t key = RandomByte(random);
    Byte(key);
    for (std::size_t j = 0; j < data.size(); ++j) {
      Byte(data[j] ^ pad[j % layout::kKeyPeriod] ^ key);
      if ((j + 1) % layout::kKeyPeriod == 0) {
        key = RandomByte(random);
        Byte(key);
      }
    }
  }
  /// One key for the whole block: byte j as data ^ pad[j] ^ key.
  void ConfigRun(const ProjectConfigBytes& config, const Pad& pad, platform::Random& random) {
    const std::uint8_t key = RandomByte(random);
    Byte(key);
    for (std::size_t j = 0; j < config.size(); ++j) Byte(config[j] ^ pad[j] ^ key);
  }

  std::uint32_t Sum() const { return sum_; }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t sum_{0};
};

void WriteIdentity(ProjectSink& out, const ProjectHeader& header) {
  for (char c : layout::kMagic) out.Byte(static_cast<std::uint8_t>(c));
  // Format byte; the reader skips it.
  out.Byte(1);
  out.Byte(header.ModelCode);
  // The name comes from the model code table, not from header.ModelName.
  out.MaskedText(ProjectModelName(header.ModelCode), layout::kModelNameWidth, layout::kNameMask);
  out.MaskedText(header.ChipName, layout::kChipNameWidth, layout::kNameMask);
  out.MaskedText(header.ObjectFileName, layout::kFileNameWidth, layout::kNameMask);
  out.Zeros(64);
  out.U32(header.QuantityLimit);
  out.U16(header.SerialStep);
  out.Byte(header.FamilyCode);
  out.Byte(header.SeriesCode);
  out.Byte(header.ChipIndex);
  out.Zeros(91);
}

void WriteAreas(ProjectSink& out, const ProjectHeader& header) {
  out.Byte(1);
  out.Byte(0);
  out.U32(header.MainBytes);
  out.U16(header.DataFlashKB);
  out.U16(header.ExtFlashUnits);
  out.Zeros(14);
  out.U32(header.MainFlashStart);
  out.U32(header.DataFlashStart);
  out.U32(header.ExtFlashStart);
  out.Zeros(12);
  out.Byte(header.ProjectFlags);
  out.Byte(0);
}

void WriteSums(ProjectSink& out, const ProjectHeader& header) {
  const ImageSums& sums = header.Sums;
  for (std::uint16_t sum : {sums.MainBinarySum, sums.MainMakerSum, sums.DataBinarySum, sums.DataMakerSum,
                            header.ConfigBinarySum, header.ConfigMakerSum, sums.ExtBinarySum, sums.ExtMakerSum}) {
    out.U32(sum);
  }
  out.U32(sums.MainVerifySum);
  out.U32(sums.DataVerifySum);
  out.U32(sums.ExtVerifySum);
  out.Zeros(4);
}

}  // namespace

// Nothing is returned only when the main area exceeds the main image; otherwise the whole file's
// bytes.
std::optional<std::vector<std::uint8_t>> ProjectFileBytes(const ProjectHeader& header, const ProjectConfigBytes& config,
                                                          const MemoryImages& images, platform::Random& random) {
  if (header.MainBytes > images.MainFlashImage.size()) return std::nullopt;
  const std::uint16_t dataBytes = header.DataFlashKB;  // bytes, not KiB: the section keeps the first n bytes
  static_assert(kDataImageSize > 0xFFFF, "every data section fits the data image");
  const std::span<const std::uint8_t> main(images.MainFlashImage.data(), header.MainBytes);
  const std::span<const std::uint8_t> data(images.DataFlashImage.data(), dataBytes);

  Pad pad;
  // The pad is drawn first but written after the 354 header bytes; the same pad scrambles config,
  // main and data.
  std::generate(pad.begin(), pad.end(), [&] { return RandomByte(random); });
  ProjectSink out(kMaxProjectFileBytes);
  WriteIdentity(out, header);
  WriteAreas(out, header);
  WriteSums(out, header);
  for (std::uint8_t b : pad) out.Byte(b);
  out.Tag(layout::kConfigTag);
  out.ConfigRun(config, pad, random);
  out.Tag(layout::kMainTag);
  out.U32(0);  // the main data start at index 0
  out.ScrambledRun(main, pad, random);
  out.Tag(layout::kDataTag);
  out.U16(dataBytes);
  // An empty data section gets no key, as the reader expects.
  if (dataBytes > 0) out.ScrambledRun(data, pad, random);

  // Moving the bytes out leaves sum_ untouched, so Sum is still read after.
  std::vector<std::uint8_t> file = std::move(out.Bytes());
  const std::uint32_t sum = out.Sum();
  // Little-endian, outside the sum.
  for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<std::uint8_t>(sum >> shift));
  // Filler after the sum; the reader never parses it.
  for (std::size_t i = 0; i < layout::kFillerSize; ++i) file.push_back(RandomByte(random));
  return file;
}

std::string WriteProject(const std::filesystem::path& path, const ProjectHeader& header,
                         const ProjectConfigBytes& config, const MemoryImages& images, platform::Random& random) {
  const std::optional<std::vector<std::uint8_t>> bytes = ProjectFileBytes(header, config, images, random);
  if (!bytes) return "the main area is larger than the main image";
  fileio::AtomicFile file(path);
  // An empty string means the file was written and committed; otherwise the file's error text.
  if (file.IsOpen() && file.Write(bytes->data(), bytes->size()) && file.Commit()) return {};
  return file.Error();
}

}  // namespace tamselgp::image
