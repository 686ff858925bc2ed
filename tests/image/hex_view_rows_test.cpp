// Hex view rows: the window over an area and the text of each cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/hex_view_rows.h"
#include "image/memory_images.h"
#include "record_images.h"

namespace tamselgp::image {
namespace {

// The address cell is "0x" and eight upper-case hex digits, padded with zeros, so the lowest and
// highest row addresses of the 32-bit range take the same width.
TEST(HexViewCells, AddressCell) {
  EXPECT_EQ(HexViewAddressCell(0x0003FFF0), "0x0003FFF0");
  EXPECT_EQ(HexViewAddressCell(0), "0x00000000");
  EXPECT_EQ(HexViewAddressCell(0xFF20ABC0), "0xFF20ABC0");
  EXPECT_EQ(HexViewAddressCell(0xFFFFFFF0), "0xFFFFFFF0");
}

// A byte cell is a space and two upper-case hex digits; a value below 0x10 keeps its leading zero,
// as 0x0A gives " 0A".
TEST(HexViewCells, ByteCell) {
  EXPECT_EQ(HexViewByteCell(0x7F), " 7F");
  EXPECT_EQ(HexViewByteCell(0x00), " 00");
  EXPECT_EQ(HexViewByteCell(0x0A), " 0A");
  EXPECT_EQ(HexViewByteCell(0xAB), " AB");
  EXPECT_EQ(HexViewByteCell(0xFF), " FF");
}

// Traced byte by byte, 0x20 through 0x7F stand as themselves (0x7F included), while 0x1F, 0x80,
// 0xFF and 0x00 each become a dot; no bytes give no text.
TEST(HexViewCells, TextCell) {
  const std::vector<std::uint8_t> bytes{0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80, 0xFF, 0x00, 0x7A, 0x2E};
  EXPECT_EQ(HexViewTextCell(bytes), std::string(". A~\x7F...z."));
  EXPECT_EQ(HexViewTextCell({}), "");
}

// Rows are the range's length over 16, rounded up, and never more than the image holds from the
// first index: seventeen bytes need two rows, and a 0x1000-byte image gives 256 rows from index 0
// but 128 from 0x800. The full 32-bit range still caps at 256 rather than coming to zero.
TEST(HexViewWindow, Rows) {
  struct Case {
    const char* name;
    std::size_t imageSize;
    std::size_t firstIndex;
    std::uint32_t start;
    std::uint32_t end;
    std::size_t rows;
  };
  const Case cases[] = {
      {"256 KiB main area", kMainImageSize, 0, 0, 0x3FFFF, 16384},
      {"RH850 ext area", kExtImageSize, 0, 0x01000000, 0x01007FFF, 2048},
      {"RH850 64 KiB data area", kDataImageSize, 0, 0xFF200000, 0xFF20FFFF, 4096},
      {"one byte", 0x1000, 0, 0x100, 0x100, 1},
      {"seventeen bytes take two rows", 0x1000, 0, 0, 0x10, 2},
      {"end before start", 0x1000, 0, 0x10, 0xF, 0},
      {"capped to the image", 0x1000, 0, 0, 0xFFFFF, 256},
      {"capped to the image from the first index", 0x1000, 0x800, 0, 0xFFFFF, 128},
      {"whole address space", 0x1000, 0, 0, 0xFFFFFFFF, 256},
      {"first index past the image", 0x1000, 0x1000, 0, 0xFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start goes in twice, and the window hands it back as its first address while the first
    // index passes through as given.
    const HexViewWindow window = MakeHexViewWindow(c.imageSize, c.firstIndex, c.start, c.start, c.end);
    EXPECT_EQ(window.rows, c.rows);
    EXPECT_EQ(window.firstIndex, c.firstIndex);
    EXPECT_EQ(window.firstAddress, c.start);
  }
}

// "Hello, world!" then 0x7F, 0x80 and 0x1F.
const std::vector<std::uint8_t> kRowBytes{'H', 'e', 'l', 'l', 'o', ',',  ' ',  'w',
                                          'o', 'r', 'l', 'd', '!', 0x7F, 0x80, 0x1F};
// The cells expected for kRowBytes, one for each of its sixteen bytes in order.
const char* const kRowByteCells[] = {" 48", " 65", " 6C", " 6C", " 6F", " 2C", " 20", " 77",
                                     " 6F", " 72", " 6C", " 64", " 21", " 7F", " 80", " 1F"};
// 0x7F stays in the text as itself, while 0x80 and 0x1F each show as a dot.
const std::string kRowText = "Hello, world!\x7F..";

// Checks a row that was formatted over a copy of kRowBytes: its address cell, every one of its
// kHexRowBytes byte cells and its text.
void ExpectRow(const HexViewRow& row, const std::string& address) {
  EXPECT_EQ(row.address, address);
  for (std::size_t i = 0; i < kHexRowBytes; ++i) EXPECT_EQ(row.bytes[i], kRowByteCells[i]) << "byte " << i;
  EXPECT_EQ(row.text, kRowText);
}

// The last of the 16384 rows is row 16383, which starts 16 bytes before the area's end at 0x3FFF0;
// the first row shows the blank fill the image starts with, " FF" cells and sixteen dots.
TEST(HexViewRows, LastRowOfA256KiBMainArea) {
  std::vector<std::uint8_t> image(kMainImageSize, kBlank);
  std::copy(kRowBytes.begin(), kRowBytes.end(), image.begin() + 0x3FFF0);
  const HexViewWindow window = MakeHexViewWindow(image.size(), 0, 0, 0, 0x3FFFF);
  ASSERT_EQ(window.rows, 16384U);
  ExpectRow(FormatHexViewRow(image, window, window.rows - 1), "0x0003FFF0");
  const HexViewRow first = FormatHexViewRow(image, window, 0);
  EXPECT_EQ(first.address, "0x00000000");
  EXPECT_EQ(first.bytes[0], " FF");
  EXPECT_EQ(first.text, std::string(16, '.'));
}

// Row addresses count on from the window's first address, not from the image index, so image
// offset 0x7FF0 is shown as 0x01007FF0 in row 2047.
TEST(HexViewRows, Rh850ExtArea) {
  std::vector<std::uint8_t> image(kExtImageSize, kBlank);
  std::copy(kRowBytes.begin(), kRowBytes.end(), image.begin() + 0x7FF0);
  const HexViewWindow window = MakeHexViewWindow(image.size(), 0, 0x01000000, 0x01000000, 0x01007FFF);
  ASSERT_EQ(window.rows, 2048U);
  EXPECT_EQ(FormatHexViewRow(image, window, 0).address, "0x01000000");
  EXPECT_EQ(FormatHexViewRow(image, window, 1).address, "0x01000010");
  ExpectRow(FormatHexViewRow(image, window, 2047), "0x01007FF0");
}

// The window reads from image index 0x100 and names it 0x8100; 0x8100 through 0x81FF is 256 bytes,
// 16 rows, and row 2 reads image bytes 0x120 to 0x12F under address 0x8120.
TEST(HexViewRows, RowsFromAFirstIndex) {
  std::vector<std::uint8_t> image(0x1000, kBlank);
  std::copy(kRowBytes.begin(), kRowBytes.end(), image.begin() + 0x120);
  const HexViewWindow window = MakeHexViewWindow(image.size(), 0x100, 0x8100, 0x8100, 0x81FF);
  ASSERT_EQ(window.rows, 16U);
  ExpectRow(FormatHexViewRow(image, window, 2), "0x00008120");
}

// A 0x100-byte image caps the 0x10000-byte range at 16 rows, so row 15 is the last full row and
// row 16 gives no bytes, empty cells and empty text.
TEST(HexViewRows, NoBytesPastTheWindowOrTheImage) {
  const std::vector<std::uint8_t> image(0x100, 0x41);
  const HexViewWindow window = MakeHexViewWindow(image.size(), 0, 0, 0, 0xFFFF);
  ASSERT_EQ(window.rows, 16U);
  EXPECT_EQ(HexViewRowBytes(image, window, 15).size(), 16U);
  EXPECT_TRUE(HexViewRowBytes(image, window, 16).empty());
  const HexViewRow past = FormatHexViewRow(image, window, 16);
  EXPECT_EQ(past.bytes[0], "");
  EXPECT_EQ(past.text, "");
  // A window that claims more rows than the image holds still reads nothing outside it.
  const HexViewWindow tooLong{0xF8, 0, 4};
  // Reading from index 0xF8, only 8 bytes are left before the image ends, so row 0 is cut to those
  // 8 and row 1 has none.
  EXPECT_EQ(HexViewRowBytes(image, tooLong, 0).size(), 8U);
  EXPECT_TRUE(HexViewRowBytes(image, tooLong, 1).empty());
}

}  // namespace
}  // namespace tamselgp::image
