// Routing of data records into the main, data and extended images by their first address.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "image/record_sink.h"
#include "record_images.h"

namespace tamselgp::image {
namespace {

using testing::MainArea;
using testing::RaAreas;
using testing::Rh850Areas;
using testing::SetBytes;
using testing::SinkImages;

// None means the first address lies in no enabled area and no image may receive a byte.
enum class Target { None, Main, Data, Ext };

struct RouteCase {
  const char* name;
  ImageAreas areas;
  // Subtracted from the address to give the main image index.
  std::uint32_t mainBase;
  std::size_t mainSize, dataSize, extSize;
  std::uint32_t address;
  std::size_t length;  // record length; its bytes are 1, 2, 3 ...
  Target target;
  // For the below-base case this is 0x10 - 0x8000 wrapped to 32 bits. It is never used there,
  // because nothing is stored.
  std::uint32_t index;  // where the record starts in its image
  // Bytes that fit between index and the end of the chosen image; the remaining length - stored
  // are counted as dropped.
  std::size_t stored;   // bytes that fit; the rest is dropped
};

// Only the first address of a record picks the image; a record that runs past its area's end still
// goes whole to that image. Example: 16 bytes at 0xFF20FFF8 with a 0x10000-byte data image land at
// index 0xFFF8, 8 fit and 8 are dropped.
TEST(RecordRouting, FirstAddressChoosesTheImage) {
  constexpr std::uint32_t kData = 0xFF200000;
  constexpr std::uint32_t kExt = 0x01000000;
  constexpr std::uint32_t kRaData = 0x40100000;
  // Value-initialized areas: the case expects the record to go nowhere.
  const ImageAreas none{};
  // A disabled main area at the very top of the address space, so even address 0xFFFFFFF0 matches
  // nothing.
  const ImageAreas startUp{.main = {0xFFFFFFFF, 0xFFFFFFFF, false}, .data = {}, .ext = {}};
  // Artificial overlapping areas show the lookup order: data, then ext, then main.
  const ImageAreas overlapping{
      .main = {0, 0xFFFF, true}, .data = {0x8000, 0x8FFF, true}, .ext = {0x4000, 0x8FFF, true}};
  // Example: "RH850 data start + 16" is 0xFF200010 less the data start 0xFF200000, index 16 in the
  // data image.
  const RouteCase cases[] = {
      {"RH850 main", Rh850Areas(), 0, 0x100000, 0x10000, 0x8000, 0x1230, 16, Target::Main, 0x1230, 16},
      {"RH850 ext start + 16", Rh850Areas(), 0, 0x100000, 0x10000, 0x8000, kExt + 16, 16, Target::Ext, 16, 16},
      {"RH850 data start + 16", Rh850Areas(), 0, 0x100000, 0x10000, 0x8000, kData + 16, 16, Target::Data, 16, 16},
      {"RH850 last data address", Rh850Areas(), 0, 0x100000, 0x20000, 0x8000, 0xFF20FFFF, 1, Target::Data, 0xFFFF, 1},
      {"RH850 address between the areas", Rh850Areas(), 0, 0x100000, 0x10000, 0x8000, 0x02000000, 16, Target::None, 0,
       0},
      {"RH850 address past the main area", Rh850Areas(), 0, 0x200000, 0x10000, 0x8000, 0x100000, 16, Target::None, 0,
       0},
      {"RA address 0 is main, not ext", RaAreas(), 0, 0x80000, 0x2000, 0x100, 0, 16, Target::Main, 0, 16},
      {"RA data start + 0x100", RaAreas(), 0, 0x80000, 0x2000, 0x100, kRaData + 0x100, 16, Target::Data, 0x100, 16},
      {"a record running past the data area end still goes to the data image", Rh850Areas(), 0, 0x100000, 0x20000,
       0x8000, 0xFF20FFF8, 16, Target::Data, 0xFFF8, 16},
      {"a record running past the ext area end still goes to the ext image", Rh850Areas(), 0, 0x100000, 0x10000,
       0x10000, 0x01007FF8, 16, Target::Ext, 0x7FF8, 16},
      {"a record running past the data image keeps what fits", Rh850Areas(), 0, 0x100000, 0x10000, 0x8000, 0xFF20FFF8,
       16, Target::Data, 0xFFF8, 8},
      {"a record running past the ext image keeps what fits", Rh850Areas(), 0, 0x100000, 0x10000, 0x8000, 0x01007FFC,
       16, Target::Ext, 0x7FFC, 4},
      {"a record running past the main image keeps what fits", MainArea(0, 0xFFFFF), 0, 0x100000, 0, 0, 0xFFFF8, 16,
       Target::Main, 0xFFFF8, 8},
      {"a main area larger than the main image", MainArea(0, 0x7FFFFF), 0, 0x1000, 0, 0, 0x2000, 16, Target::Main,
       0x2000, 0},
      {"main index counts from the main base", MainArea(0, 0xFFFFF), 0x8000, 0x10000, 0, 0, 0x8010, 16, Target::Main,
       0x10, 16},
      {"a main address below the main base is dropped", MainArea(0, 0xFFFFF), 0x8000, 0x10000, 0, 0, 0x10, 16,
       Target::Main, 0xFFFF8010, 0},
      {"no chip selected", none, 0, 0x1000, 0x1000, 0x1000, 0, 16, Target::None, 0, 0},
      {"start-up areas", startUp, 0, 0x1000, 0x1000, 0x1000, 0xFFFFFFF0, 16, Target::None, 0, 0},
      {"data area first", overlapping, 0, 0x10000, 0x1000, 0x8000, 0x8010, 16, Target::Data, 0x10, 16},
      {"ext area before main", overlapping, 0, 0x10000, 0x1000, 0x8000, 0x4010, 16, Target::Ext, 0x10, 16},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Images are sized per case, so some cases hold smaller images than the chip areas to show
    // truncation.
    SinkImages images(c.mainSize, c.dataSize, c.extSize);
    RecordSink sink = images.Sink(c.areas, c.mainBase);
    std::vector<std::uint8_t> bytes(c.length);
    // Bytes 1, 2, 3 ... never equal the blank 0xFF for these lengths, so SetBytes counts exactly
    // what was stored.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});

    sink.Store(c.address, bytes);

    // The span is empty for None, and is only read when stored is above 0.
    const std::span<const std::uint8_t> chosen = c.target == Target::Main   ? std::span<const std::uint8_t>(images.main)
                                                 : c.target == Target::Data ? std::span<const std::uint8_t>(images.data)
                                                 : c.target == Target::Ext  ? std::span<const std::uint8_t>(images.ext)
                                                                            : std::span<const std::uint8_t>();
    if (c.stored > 0) {
      // Keeps std::equal inside the chosen image.
      ASSERT_LE(c.index + c.stored, chosen.size());
      EXPECT_TRUE(
          std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.stored), chosen.begin() + c.index));
    }
    // Summing all three images also proves nothing went to an image other than the chosen one.
    EXPECT_EQ(SetBytes(images.main) + SetBytes(images.data) + SetBytes(images.ext), c.stored);
    // Bytes of a record that matches no area are not counted as dropped; only bytes cut off at the
    // end of a chosen image are.
    EXPECT_EQ(sink.dropped, c.target == Target::None ? 0 : c.length - c.stored);
    // The flags follow which image the record was routed to.
    EXPECT_EQ(sink.dataMet, c.target == Target::Data);
    EXPECT_EQ(sink.extMet, c.target == Target::Ext);
    // Every byte of the record is summed, stored or not: 16 bytes 1..16 give 16 × 17 / 2 = 136.
    EXPECT_EQ(sink.sum, static_cast<std::uint32_t>(c.length * (c.length + 1) / 2));
    // Start and end follow the record's addresses even when it matches no area.
    EXPECT_EQ(sink.start, c.address);
    EXPECT_EQ(sink.end, c.address + c.length - 1);
  }
}

// Three records in three areas. Start is the lowest first address (0x200), end the highest last
// address (0xFF200100 + 2), and the sum is 3 × (0x10 + 0x20 + 0x30).
TEST(RecordRouting, ResultsCollectOverRecords) {
  SinkImages images(0x100000, 0x10000, 0x8000);
  RecordSink sink = images.Sink(Rh850Areas());
  const std::vector<std::uint8_t> bytes{0x10, 0x20, 0x30};
  sink.Store(0xFF200100, bytes);
  sink.Store(0x00000200, bytes);
  sink.Store(0x01000300, bytes);
  // Address 0x100 is below 0x200, yet start stays 0x200, so a record with no data does not move
  // the range.
  sink.Store(0x00000100, {});  // a record without data changes nothing
  EXPECT_EQ(sink.start, 0x200U);
  EXPECT_EQ(sink.end, 0xFF200102U);
  EXPECT_EQ(sink.sum, 3U * 0x60);
  EXPECT_TRUE(sink.dataMet);
  EXPECT_TRUE(sink.extMet);
  EXPECT_EQ(SetBytes(images.main), 3U);
  EXPECT_EQ(SetBytes(images.data), 3U);
  EXPECT_EQ(SetBytes(images.ext), 3U);
}

// 0xFFFFFFF8 + 16 - 1 would wrap to 7, but end stops at 0xFFFFFFFF. The address is outside main
// area 0..0xF, so nothing is stored.
TEST(RecordRouting, EndIsTheHighestAddressThereIs) {
  SinkImages images(0x10);
  RecordSink sink = images.Sink(MainArea(0, 0xF));
  const std::vector<std::uint8_t> bytes(16, 0x5A);
  sink.Store(0xFFFFFFF8, bytes);  // its last address would be past 0xFFFFFFFF
  EXPECT_EQ(sink.start, 0xFFFFFFF8U);
  EXPECT_EQ(sink.end, 0xFFFFFFFFU);
  EXPECT_EQ(SetBytes(images.main), 0U);
}

}  // namespace
}  // namespace tamselgp::image
