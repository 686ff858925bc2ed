#include "link/identity.h"

#include <algorithm>
#include <cstring>

namespace tamselgp::link {
namespace {

bool HasHeader(std::span<const std::uint8_t> reply) {
  if (reply.size() < kHeaderLength) return false;
  if (!std::equal(kReplySignature.begin(), kReplySignature.end(), reply.begin())) return false;
  return (reply[kPayloadLengthOffset] | reply[kPayloadLengthOffset + 1]) != 0;
}

/// strncmp over the field's length: 0 when the text begins with the field's text.
int CompareWithField(const std::string& text, const IdentityField& field) {
  const std::size_t length = std::strlen(field.data());
  return std::strncmp(text.c_str(), field.data(), length);
}

void StoreText(const std::string& text, IdentityField& field) {
  field.fill('\0');
  std::memcpy(field.data(), text.data(), std::min(text.size(), field.size() - 1));
}

bool IsBootReply(std::span<const std::uint8_t> reply) {
  return reply.size() >= kBootMarkerOffset + kBootMarker.size() &&
         std::equal(kBootMarker.begin(), kBootMarker.end(), reply.begin() + kBootMarkerOffset);
}

}  // namespace

IdentityField ExpectedIdentityField() {
  IdentityField field{};
  std::memcpy(field.data(), kExpectedIdentity.data(), kExpectedIdentity.size());
  return field;
}

std::string FieldText(const IdentityField& field) {
  return std::string(field.data(), strnlen(field.data(), field.size()));
}

std::string IdentityText(std::span<const std::uint8_t> reply, std::size_t textOffset) {
  if (reply.size() < kHeaderLength) return {};
  const std::size_t n = reply[kPayloadLengthOffset] | (reply[kPayloadLengthOffset + 1] << 8);
  std::string text;
  for (std::size_t i = textOffset; i <= textOffset + n && i < reply.size(); ++i) {
    const std::uint8_t b = reply[i];
    if (b < 0x20 || b >= 0x80) break;
    text.push_back(static_cast<char>(b));
  }
  return text;
}

int MatchIdentity(std::span<const std::uint8_t> reply, IdentityField& field, std::size_t textOffset) {
  if (!HasHeader(reply)) return kMatchNoHeader;
  const std::string text = IdentityText(reply, textOffset);
  const int comparison = CompareWithField(text, field);
  if (comparison != 0) return comparison;
  StoreText(text, field);
  return 0;
}

int MatchIdentityOrBoot(std::span<const std::uint8_t> reply, IdentityField& field, std::size_t textOffset) {
  if (!HasHeader(reply)) return kMatchNoHeader;
  const std::string text = IdentityText(reply, textOffset);
  if (CompareWithField(text, field) != 0) return IsBootReply(reply) ? 0 : kMatchNotBoot;
  StoreText(text, field);
  return 0;
}

}  // namespace tamselgp::link
