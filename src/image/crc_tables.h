#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tamselgp::image {

// Table-driven CRCs processed most significant bit first, without reflection. Table 0 is the classic
// byte table: crc' = (crc << 8) ^ table0[(crc >> (W - 8)) ^ byte]. Tables 1..7 hold the same step
// pushed through 1..7 further zero bytes, so eight bytes are folded with eight independent look-ups
// instead of a chain of eight dependent ones; the result is the same CRC, byte for byte.
template <typename Word, Word kPolynomial>
struct MsbFirstCrc {
  static constexpr int kBits = static_cast<int>(sizeof(Word) * 8);
  using Tables = std::array<std::array<Word, 256>, 8>;

  static constexpr Tables MakeTables() {
    Tables tables{};
    for (std::size_t i = 0; i < 256; ++i) {
      auto crc = static_cast<Word>(static_cast<Word>(i) << (kBits - 8));
      for (int bit = 0; bit < 8; ++bit) {
        const bool top = ((crc >> (kBits - 1)) & 1) != 0;
        crc = static_cast<Word>(top ? static_cast<Word>(crc << 1) ^ kPolynomial : static_cast<Word>(crc << 1));
      }
      tables[0][i] = crc;
    }
    for (std::size_t k = 1; k < 8; ++k) {
      for (std::size_t i = 0; i < 256; ++i) {
        const Word previous = tables[k - 1][i];
        tables[k][i] = static_cast<Word>(static_cast<Word>(previous << 8) ^ tables[0][previous >> (kBits - 8)]);
      }
    }
    return tables;
  }

  static constexpr Tables kTables = MakeTables();

  static Word Step(Word crc, std::uint8_t byte) {
    return static_cast<Word>(static_cast<Word>(crc << 8) ^ kTables[0][((crc >> (kBits - 8)) ^ byte) & 0xFF]);
  }

  static Word Update(Word crc, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; left -= 8, p += 8) {
      // The CRC register meets the first bytes of the block; the rest go straight to their tables.
      Word folded = 0;
      for (int i = 0; i < static_cast<int>(sizeof(Word)); ++i) {
        const auto head = static_cast<std::uint8_t>((crc >> (kBits - 8 - 8 * i)) ^ p[i]);
        folded = static_cast<Word>(folded ^ kTables[7 - i][head]);
      }
      for (int i = static_cast<int>(sizeof(Word)); i < 8; ++i)
        folded = static_cast<Word>(folded ^ kTables[7 - i][p[i]]);
      crc = folded;
    }
    for (; left > 0; --left, ++p) crc = Step(crc, *p);
    return crc;
  }
};

}  // namespace tamselgp::image
