#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tamselgp::image {

/// The bytes buffer[start..end] (inclusive indexes), clamped to the buffer; empty when nothing is left.
/// Every service function that takes Start and End goes through this, so none reads outside its buffer.
template <typename Byte>
std::span<Byte> ClampedRange(std::span<Byte> buffer, std::uint32_t start, std::uint32_t end) {
  if (buffer.empty()) return {};
  const std::size_t last = std::min<std::size_t>(end, buffer.size() - 1);
  if (start > last) return {};
  return buffer.subspan(start, last - start + 1);
}

/// An inclusive index range as the service functions take it; end < start means no bytes.
struct IndexRange {
  std::uint32_t start;
  std::uint32_t end;
};

/// The first `count` bytes of a buffer, offset by `from`: from .. from + count - 1, or an empty range.
constexpr IndexRange FirstBytes(std::size_t count, std::uint32_t from = 0) {
  if (count == 0) return {1, 0};
  return {from, static_cast<std::uint32_t>(from + count - 1)};
}

}  // namespace tamselgp::image
