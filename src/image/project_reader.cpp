// Reading a project into a staging record: nothing of it reaches the caller unless the whole file is sound.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "fileio/regular_file.h"
#include "image/project_file.h"
#include "image/project_layout.h"

namespace tamselgp::image {
namespace {

namespace layout = project_layout;
using Pad = std::array<std::uint8_t, layout::kPadSize>;

// The stored sum is four little-endian bytes after the data section; they are taken with Unsummed,
// so they do not count toward the sum they are checked against.
constexpr std::size_t kSumSize = 4;

/// The file's bytes in order, summed as they are taken. Past the end the previous byte stands in, and
/// the reading is marked short: such a file never passes.
class ProjectSource {
 public:
  // The source only views `file`, so the span's bytes must outlive it; reading starts at offset 0
  // with a zero sum.
  explicit ProjectSource(std::span<const std::uint8_t> file) : file_(file) {}

  // Header, pad, tags and runs all pass through here, so the running sum covers every byte before
  // the stored sum; it wraps modulo 2^32.
  std::uint8_t Byte() {
    const std::uint8_t value = Unsummed();
    sum_ += value;
    return value;
  }
  std::uint16_t U16() {
    // The low byte is taken in its own statement, so the two reads happen in file order: bytes
    // 0x34 0x12 give 0x1234.
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }
  std::uint32_t U32() {
    const std::uint32_t low = U16();
    return low | std::uint32_t{U16()} << 16;
  }
  void Skip(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Byte();
  }
  /// `width` bytes; zero stays zero, others are unmasked; the text ends at the first zero.
  std::string MaskedText(std::size_t width, std::uint8_t mask) {
    // All `width` bytes are consumed and summed even after the zero, so the next field starts at a
    // fixed offset: a 5-letter model name in its 16-byte field leaves 11 bytes read and dropped.
    std::string text;
    bool ended = false;
    for (std::size_t i = 0; i < width; ++i) {
      const std::uint8_t b = Byte();
      ended = ended || b == 0;
      if (!ended) text.push_back(static_cast<char>(b ^ mask));
    }
    return text;
  }
  // The tag's bytes are consumed whether or not they match, so a wrong tag still moves the reading
  // on by three.
  bool Tag(const layout::SectionTag& tag) { return MaskedText(tag.letters.size(), tag.mask) == tag.letters; }
  // Undoes the writer's run: 2048 data bytes come as key, 1024 bytes, key, 1024 bytes, key, 2051
  // bytes as ScrambledRunSize gives; the key after the last full KiB is consumed though no byte
  // uses it.
  void ScrambledRun(std::span<std::uint8_t> into, const Pad& pad) {
    std::uint8_t key = Byte();
    for (std::size_t j = 0; j < into.size(); ++j) {
      into[j] = Byte() ^ pad[j % layout::kKeyPeriod] ^ key;
      if ((j + 1) % layout::kKeyPeriod == 0) key = Byte();
    }
  }
  // One key for the whole block and pad[j] with no wrap, as the writer's ConfigRun puts them.
  void ConfigRun(ProjectConfigBytes& into, const Pad& pad) {
    const std::uint8_t key = Byte();
    for (std::size_t j = 0; j < into.size(); ++j) into[j] = Byte() ^ pad[j] ^ key;
  }
  std::uint32_t StoredSum() {
    std::uint32_t stored = 0;
    for (std::size_t i = 0; i < kSumSize; ++i) stored |= std::uint32_t{Unsummed()} << (8 * i);
    return stored;
  }

  std::uint32_t Sum() const { return sum_; }
  bool Short() const { return short_; }
  std::size_t Size() const { return file_.size(); }

 private:
  // Past the end the last byte read is returned again (0 if none was read) and short_ is set;
  // ParseProject then refuses the file with the sum code.
  std::uint8_t Unsummed() {
    if (next_ < file_.size()) {
      previous_ = file_[next_++];
    } else {
      short_ = true;
    }
    return previous_;
  }

  std::span<const std::uint8_t> file_;
  std::size_t next_{0};
  std::uint8_t previous_{0};
  std::uint32_t sum_{0};
  bool short_{false};
};

struct Failure {
  int result;
  std::string detail;
};

// Only the result and detail are set; the content is not, so nothing partly read reaches the
// caller.
ProjectRead Failed(Failure failure) {
  ProjectRead read;
  read.result = failure.result;
  read.detail = std::move(failure.detail);
  return read;
}

std::string Decimal(std::uint64_t value) {
  return std::to_string(value);
}

std::string Hex32(std::uint32_t value) {
  // Sixteen bytes hold "0x", eight digits and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// Field order must match WriteIdentity and WriteAreas: with the magic, the three reading steps
// take 258, 22 and 74 bytes, 354 in all, which is kHeaderSize.
void ReadIdentity(ProjectSource& in, ProjectHeader& header) {
  in.Byte();  // the format byte
  header.ModelCode = in.Byte();
  header.ModelName = in.MaskedText(layout::kModelNameWidth, layout::kNameMask);
  header.ChipName = in.MaskedText(layout::kChipNameWidth, layout::kNameMask);
  header.ObjectFileName = in.MaskedText(layout::kFileNameWidth, layout::kNameMask);
  in.Skip(64);
  header.QuantityLimit = in.U32();
  header.SerialStep = in.U16();
  header.FamilyCode = in.Byte();
  header.SeriesCode = in.Byte();
  header.ChipIndex = in.Byte();
  in.Skip(91);
  // The two bytes WriteAreas writes ahead of the sizes.
  in.Skip(2);
}

/// The area sizes; a size larger than its image is refused before anything is stored.
std::optional<Failure> ReadSizes(ProjectSource& in, ProjectHeader& header) {
  header.MainBytes = in.U32();
  header.DataFlashKB = in.U16();
  header.ExtFlashUnits = in.U16();
  in.Skip(14);
  const auto outside = [](std::string_view area, std::uint64_t bytes, std::size_t image) {
    return Failure{kProjectAreaOutside, "the " + std::string(area) + " area of " + Decimal(bytes) +
                                            " bytes is larger than the " + Decimal(image) + "-byte image"};
  };
  // These checks run before any section is read, so the later resize of Main never goes past
  // kMainImageSize.
  if (header.MainBytes > kMainImageSize) return outside("main", header.MainBytes, kMainImageSize);
  // Widened before multiplying; a DataFlashKB of 64 is checked as 65,536 bytes.
  if (std::uint64_t{header.DataFlashKB} * 1024 > kDataImageSize) {
    return outside("data", std::uint64_t{header.DataFlashKB} * 1024, kDataImageSize);
  }
  if (std::uint64_t{header.ExtFlashUnits} * 256 > kExtImageSize) {
    return outside("extended", std::uint64_t{header.ExtFlashUnits} * 256, kExtImageSize);
  }
  return std::nullopt;
}

void ReadAddressesAndSums(ProjectSource& in, ProjectHeader& header) {
  header.MainFlashStart = in.U32();
  header.DataFlashStart = in.U32();
  header.ExtFlashStart = in.U32();
  in.Skip(12);
  header.ProjectFlags = in.Byte();
  in.Byte();
  ImageSums& sums = header.Sums;
  // Eight 16-bit sums kept in 32-bit fields, in WriteSums' order; the upper half is read and
  // summed, then dropped by the cast.
  for (std::uint16_t* sum : {&sums.MainBinarySum, &sums.MainMakerSum, &sums.DataBinarySum, &sums.DataMakerSum,
                             &header.ConfigBinarySum, &header.ConfigMakerSum, &sums.ExtBinarySum, &sums.ExtMakerSum}) {
    *sum = static_cast<std::uint16_t>(in.U32());
  }
  sums.MainVerifySum = in.U32();
  sums.DataVerifySum = in.U32();
  sums.ExtVerifySum = in.U32();
  in.Skip(4);
}

/// The "MFM" section: the start index is read whatever the tag; the data only under the right tag, and
/// only when they fit the main image from that index.
std::optional<Failure> ReadMainSection(ProjectSource& in, ProjectContent& content, const Pad& pad, int& result) {
  // The tag and the four index bytes are read even under a wrong tag, so the data tag is looked
  // for right after them.
  const bool tagged = in.Tag(layout::kMainTag);
  const std::uint32_t startIndex = in.U32();
  if (!tagged) {
    // This overwrites an earlier config-tag code, so the last wrong tag is the one reported.
    result = kProjectMainTagWrong;
    return std::nullopt;
  }
  // Rounded down to a multiple of 16: 0x1237 becomes 0x1230.
  content.MainIndex = startIndex & ~std::uint32_t{layout::kMainIndexAlignment - 1};
  // ReadSizes has already kept MainBytes within kMainImageSize, so the subtraction cannot wrap;
  // index plus MainBytes must stay within the image.
  if (content.MainIndex > kMainImageSize - content.Header.MainBytes) {
    return Failure{kProjectAreaOutside, "the main area of " + Decimal(content.Header.MainBytes) + " bytes from index " +
                                            Hex32(content.MainIndex) + " runs past the " + Decimal(kMainImageSize) +
                                            "-byte main image"};
  }
  content.Main.resize(content.Header.MainBytes);
  in.ScrambledRun(content.Main, pad);
  return std::nullopt;
}

void ReadDataSection(ProjectSource& in, ProjectContent& content, const Pad& pad, int& result) {
  if (!in.Tag(layout::kDataTag)) {
    result = kProjectDataTagWrong;
    return;
  }
  const std::uint16_t count = in.U16();  // bytes; always within the data image
  // A count of 0 leaves Data empty and reads no key, as the writer writes none.
  content.Data.resize(count);
  if (count > 0) in.ScrambledRun(content.Data, pad);
}

std::string WrongTagDetail(int result) {
  // Any code other than the config or main one maps to the data tag.
  const layout::SectionTag& tag = result == kProjectConfigTagWrong ? layout::kConfigTag
                                  : result == kProjectMainTagWrong ? layout::kMainTag
                                                                   : layout::kDataTag;
  return "the \"" + std::string(tag.letters) + "\" section tag is wrong";
}

std::string SumDetail(const ProjectSource& in, std::uint32_t stored) {
  // A short reading is reported as such even when the sums would match.
  if (in.Short()) return "the file ends after " + Decimal(in.Size()) + " bytes, before its sum";
  return "the stored sum " + Hex32(stored) + " differs from the sum of the bytes, " + Hex32(in.Sum());
}

}  // namespace

// The largest file the format holds: header, pad, three tags, the config key and block, the main
// index, a full main run, a 0xFFFF-byte data run, the sum and the filler; ReadProject reads no
// more than this.
const std::size_t kMaxProjectFileBytes = layout::kHeaderSize + layout::kPadSize + 3 + 1 + kProjectConfigSize + 3 + 4 +
                                         layout::ScrambledRunSize(kMainImageSize) + 3 + 2 +
                                         layout::ScrambledRunSize(0xFFFF) + kSumSize + layout::kFillerSize;

ProjectRead ParseProject(std::span<const std::uint8_t> file) {
  ProjectSource in(file);
  // With mask 0 the magic is compared as plain bytes.
  if (in.MaskedText(layout::kMagic.size(), layout::kMagicMask) != layout::kMagic) {
    return Failed({kProjectNotQuorix, "the file does not begin with \"Quorix\""});
  }
  ProjectContent content;
  ReadIdentity(in, content.Header);
  if (auto failure = ReadSizes(in, content.Header)) return Failed(std::move(*failure));
  ReadAddressesAndSums(in, content.Header);
  Pad pad;
  // The pad is read plain and counts toward the sum.
  for (std::uint8_t& b : pad) b = in.Byte();

  int result = kProjectOk;
  if (in.Tag(layout::kConfigTag)) {
    in.ConfigRun(content.Config, pad);
  } else {
    result = kProjectConfigTagWrong;  // the section is not consumed
  }
  if (auto failure = ReadMainSection(in, content, pad, result)) return Failed(std::move(*failure));
  ReadDataSection(in, content, pad, result);
  // Taken from wherever the reading has got to, even after a wrong tag.
  const std::uint32_t stored = in.StoredSum();
  // A tag failure is reported before a sum failure.
  if (result != kProjectOk) return Failed({result, WrongTagDetail(result)});
  // Short is checked with the sum, since the repeated bytes of a truncated file could otherwise
  // happen to match.
  if (in.Short() || stored != in.Sum()) return Failed({kProjectSumWrong, SumDetail(in, stored)});

  ProjectRead read;
  read.content = std::move(content);
  return read;
}

ProjectRead ReadProject(const std::filesystem::path& path) {
  const fileio::RegularFile opened = fileio::OpenRegularFile(path);
  if (!opened.file) {
    ProjectRead read;
    read.openError = opened.error;
    return read;
  }
  // At most kMaxProjectFileBytes are read; anything further is ignored, and so is the filler,
  // since parsing stops at the sum.
  std::vector<std::uint8_t> bytes(std::min<std::uintmax_t>(opened.size, kMaxProjectFileBytes));
  // fread may deliver fewer bytes than the size promised; the vector shrinks to what arrived, and
  // a shortfall then shows as a short reading.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), opened.file.get()));
  if (std::ferror(opened.file.get()) != 0) {
    ProjectRead read;
    read.openError = std::strerror(errno);
    return read;
  }
  return ParseProject(bytes);
}

std::string_view ProjectResultMessage(int result) {
  // Every code but OK and not-Quorix gives the same text; the detail carries the specifics.
  switch (result) {
    case kProjectOk:
      return "Project File Open Success!";
    case kProjectNotQuorix:
      return "Not Valid Quorix Project File!";
    default:
      return "Project File Data Has Been Corrupted!";
  }
}

}  // namespace tamselgp::image
