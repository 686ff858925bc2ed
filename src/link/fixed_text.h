#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tamselgp::link {

/// A fixed text field of destination.size() bytes: the text up to its first NUL, cut to the field's width,
/// then zero bytes; an empty text is sent as "?" so that a unit never shows a blank name. A cut never
/// splits a UTF-8 character: its leading bytes are dropped with it.
void PutFixedText(std::span<std::uint8_t> destination, std::string_view text);

}  // namespace tamselgp::link
