#pragma once

// Matching the identify reply of a programmer unit against the identity the station expects.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "link/protocol.h"

namespace tamselgp::link {

/// An identity text in a zero-padded field: at most 127 characters and a terminator.
using IdentityField = std::array<char, kIdentityFieldSize>;

/// A field holding `ExpectedIdentity`, "TamselGP8800".
IdentityField ExpectedIdentityField();

/// The text of a field, up to its first zero byte.
std::string FieldText(const IdentityField& field);

/// The identity text of a reply: bytes from `textOffset` on, n + 1 at most (n the payload length in bytes
/// 6-7), ended by the first byte below 0x20 or from 0x80 up, or by the end of the reply.
std::string IdentityText(std::span<const std::uint8_t> reply, std::size_t textOffset);

/// 0 when the reply's identity text begins with the field's text (case counts); the text, cut at 127
/// characters, then replaces the field's. 15 for a reply without the signature or with payload length 0;
/// otherwise the non-zero result of the comparison.
int MatchIdentity(std::span<const std::uint8_t> reply, IdentityField& field, std::size_t textOffset);

/// As MatchIdentity, except that a text mismatch gives 0 when bytes 8 and 9 are 'W', 'M' (a unit waiting
/// for firmware) and 31 otherwise.
int MatchIdentityOrBoot(std::span<const std::uint8_t> reply, IdentityField& field, std::size_t textOffset);

}  // namespace tamselgp::link
