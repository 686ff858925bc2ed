#pragma once

// The little JSON the production record needs: strings written with every character escaped that must be,
// and one flat object (strings, numbers, true, false, null; no nesting) read back.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tamselgp::log {

/// The text as a JSON string, quotes included. UTF-8 characters are kept as they are; the quote, the
/// backslash and every control character (below 0x20, and 0x7F) are escaped; a byte that is not part of a
/// well-formed UTF-8 character becomes U+FFFD, so the result is always valid UTF-8 and valid JSON.
std::string JsonString(std::string_view text);

/// One value of a flat JSON object: a string (unescaped), or the literal text of a number, true, false or
/// null.
struct JsonValue {
  enum class Type { String, Number, True, False, Null };
  Type type{Type::Null};
  std::string text;
};

using JsonObject = std::map<std::string, JsonValue, std::less<>>;

/// Parses text that holds exactly one JSON object whose members are strings, numbers, true, false or null.
/// Nothing, and the reason in `error` when given, for anything else: nested values, bad escapes, control
/// characters inside strings, duplicate names, text after the object.
std::optional<JsonObject> ParseFlatJsonObject(std::string_view text, std::string* error = nullptr);

}  // namespace tamselgp::log
