#pragma once

// The messages a unit sends: replies (signature, payload length, payload, check word) and progress notices.

#include <cstdint>
#include <span>
#include <vector>

#include "link/protocol.h"

namespace tamselgp::sim {

using Bytes = std::vector<std::uint8_t>;

/// A status reply: signature, payload length 1, the status byte, check word.
Bytes StatusReply(std::uint8_t status);
/// A reply carrying `payload` (a data reply when it holds 3 bytes or more).
Bytes DataReply(std::span<const std::uint8_t> payload);
/// A progress notice closed by its balance byte.
Bytes Notice(link::NoticeStage stage, std::uint8_t result, std::uint16_t value, std::uint16_t total);
/// True for a progress notice (it has a balance byte, not a check word).
bool IsNotice(const Bytes& message);

}  // namespace tamselgp::sim
