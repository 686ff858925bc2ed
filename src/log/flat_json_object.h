#pragma once

// One flat JSON object (strings, numbers, true, false, null; no nesting), read through the JSON library the
// way the record summary needs it: a member name twice and a nested value are refused, and a number keeps
// the text it was written with.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tamselgp::log {

/// One value of a flat JSON object: a string (unescaped), or the literal text of a number, true, false or
/// null.
struct JsonValue {
  enum class Type { String, Number, True, False, Null };
  Type type{Type::Null};
  std::string text;
};

using JsonObject = std::map<std::string, JsonValue, std::less<>>;

/// Parses text that holds exactly one JSON object whose members are strings, numbers, true, false or null.
/// Nothing, and the reason in `error` when given ("REASON at byte N"), for anything else: no object ("no
/// object"), a nested value ("a nested value"), a name twice ("a member name twice"), text after the object
/// ("text after the object"), and what the library finds not JSON in its own words ("invalid string:
/// missing closing quote", "unexpected end of input; expected '}'", text that is not UTF-8: "invalid string:
/// ill-formed UTF-8 byte"). Memory and time grow with the text only.
std::optional<JsonObject> ParseFlatJsonObject(std::string_view text, std::string* error = nullptr);

}  // namespace tamselgp::log
