#include "sim/simulated_unit.h"

#include <algorithm>

#include "link/frame_codec.h"
#include "link/protocol.h"

namespace tamselgp::sim {
namespace {

/// More unframed input than this is line noise or a runaway sender; it is dropped.
constexpr std::size_t kInputLimit = 64 * 1024;
constexpr std::size_t kMaxNoiseBytes = 16;
constexpr std::size_t kMaxChunkBytes = 32;

bool IsIdentifyRequest(const Bytes& decoded) {
  return decoded.size() == link::kReplySignature.size() &&
         std::equal(decoded.begin(), decoded.end(), link::kReplySignature.begin());
}

}  // namespace

SimulatedUnit::SimulatedUnit(UnitBehaviour behaviour, std::uint32_t seed)
    : behaviour_(behaviour), random_(seed), operations_(behaviour) {}

void SimulatedUnit::SetBehaviour(const UnitBehaviour& behaviour) {
  behaviour_ = behaviour;
  operations_.SetBehaviour(behaviour);
  framesBeforeFaults_ = counters_.framesReceived;
}

void SimulatedUnit::Replug() {
  dropped_ = false;
  input_.clear();
  framesBeforeFaults_ = counters_.framesReceived;
}

std::vector<Bytes> SimulatedUnit::Receive(std::span<const std::uint8_t> bytes) {
  std::vector<Bytes> writes;
  if (dropped_) return writes;
  input_.insert(input_.end(), bytes.begin(), bytes.end());
  if (input_.size() > kInputLimit) input_.clear();
  for (;;) {
    // Bytes before an opening delimiter (the trailer of the last request, noise) are never part of a frame.
    input_.erase(input_.begin(), std::find(input_.begin(), input_.end(), link::kFrameDelimiter));
    std::size_t inLength = input_.size();
    Bytes decoded(input_.size());
    std::size_t decodedLength = 0;
    const std::uint8_t status = link::DecodeFrame(input_, inLength, decoded, decodedLength);
    if (inLength == input_.size()) break;  // no complete frame yet
    input_.resize(inLength);
    decoded.resize(decodedLength);
    ++counters_.framesReceived;
    for (Bytes& message : Answer(decoded, status)) {
      for (Bytes& write : Send(std::move(message))) writes.push_back(std::move(write));
    }
    if (behaviour_.hangUpAfterFrames > 0 &&
        counters_.framesReceived - framesBeforeFaults_ >= behaviour_.hangUpAfterFrames) {
      dropped_ = true;
      input_.clear();
      break;
    }
  }
  return writes;
}

std::vector<Bytes> SimulatedUnit::Answer(const Bytes& message, std::uint8_t decodeStatus) {
  if (IsIdentifyRequest(message)) {
    ++counters_.identifyRequests;
    identified_ = true;
    return {IdentifyReply()};
  }
  if (decodeStatus != link::kStatusOk) {
    ++counters_.malformedFrames;
    return {StatusReply(link::kStatusPocketError)};
  }
  if (!RequestCheckWordMatches(message)) {
    ++counters_.badCheckWords;
    return {StatusReply(link::kStatusPacketCheckSumError)};
  }
  std::vector<Bytes> messages = operations_.Answer(message);
  for (const Bytes& m : messages)
    counters_.chipsCompleted +=
        IsNotice(m) && m[1] == static_cast<std::uint8_t>(link::NoticeStage::ChipCompleted) ? 1 : 0;
  return messages;
}

Bytes SimulatedUnit::IdentifyReply() const {
  const bool boot = operations_.BootMode();
  const std::string_view text = boot                       ? kBootIdentity
                                : behaviour_.wrongIdentity ? kWrongIdentity
                                : operations_.Upgraded()   ? kUpgradedIdentity
                                                           : kUnitIdentity;
  Bytes payload(link::kIdentityTextOffset - link::kPayloadOffset, 0);
  if (boot) std::copy(link::kBootMarker.begin(), link::kBootMarker.end(), payload.begin());
  payload.insert(payload.end(), text.begin(), text.end());
  payload.push_back(0);
  return DataReply(payload);
}

std::vector<Bytes> SimulatedUnit::ChipCompleted() {
  if (dropped_ || behaviour_.silent) return {};
  ++counters_.chipsCompleted;
  return Send(operations_.CompletionNotice());
}

void SimulatedUnit::AppendNoise(Bytes& wire) {
  // Every byte value, delimiters often. A stray delimiter followed by eight or more bytes would look like
  // a damaged message that swallows the reply's opening delimiter, which no receiver can tell from a
  // real one, so delimiters stand only where what they open is too short to be a message.
  std::uniform_int_distribution<std::size_t> count(1, kMaxNoiseBytes);
  std::uniform_int_distribution<int> byte(0, 0xFF);
  std::bernoulli_distribution delimiter(1.0 / 8);
  const std::size_t length = count(random_);
  for (std::size_t i = 0; i < length; ++i) {
    const bool shortTail = length - i - 1 < link::kMinimumMessageLength;
    wire.push_back(shortTail && delimiter(random_) ? link::kFrameDelimiter : static_cast<std::uint8_t>(byte(random_)));
    if (!shortTail && wire.back() == link::kFrameDelimiter) wire.back() = link::kTrailerByte;
  }
}

void SimulatedUnit::AppendGarbageFrame(Bytes& wire) {
  // Alternately too short to be a message and cut by a bad escape, each with its trailer.
  static const Bytes kTooShort = {link::kFrameDelimiter, 0xA3, 0xA5, 0x35, link::kFrameDelimiter};
  static const Bytes kBadEscape = {
      link::kFrameDelimiter, 0xA3, 0xA5, 0x35, 0, 0, 0, 1, 0, link::kFrameEscape, 0x41, 0x00, link::kFrameDelimiter};
  const Bytes& garbage = counters_.garbageFrames++ % 2 == 0 ? kTooShort : kBadEscape;
  wire.insert(wire.end(), garbage.begin(), garbage.end());
  wire.insert(wire.end(), link::kTrailerLength, link::kTrailerByte);
}

std::vector<Bytes> SimulatedUnit::Send(Bytes message) {
  if (behaviour_.silent) return {};
  // Only replies carry a check word; a notice's last byte is its balance byte, which this fault leaves be.
  if (behaviour_.badCheckWord && !IsNotice(message)) {
    message.back() ^= 0x5A;
    ++counters_.spoiltCheckWords;
  }
  Bytes wire;
  if (behaviour_.noise) AppendNoise(wire);
  if (behaviour_.garbageFrame) AppendGarbageFrame(wire);
  Bytes frame(link::MaxFrameLength(message.size()));
  frame.resize(link::EncodeFrame(message, frame));
  wire.insert(wire.end(), frame.begin(), frame.end());
  if (behaviour_.duplicateReplies && !IsNotice(message)) {
    // The same reply again, back to back: it arrives before the station could have sent anything else.
    wire.insert(wire.end(), frame.begin(), frame.end());
    ++counters_.duplicatedReplies;
  }
  if (!behaviour_.chunked) return {wire};
  std::vector<Bytes> chunks;
  std::uniform_int_distribution<std::size_t> size(1, kMaxChunkBytes);
  for (std::size_t at = 0; at < wire.size();) {
    const std::size_t take = std::min(size(random_), wire.size() - at);
    chunks.emplace_back(wire.begin() + static_cast<std::ptrdiff_t>(at),
                        wire.begin() + static_cast<std::ptrdiff_t>(at + take));
    at += take;
  }
  return chunks;
}

}  // namespace tamselgp::sim
