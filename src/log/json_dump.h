#pragma once

// The station's JSON files as text: the production record's lines and the run report.

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tamselgp::log {

/// The value as JSON text, on one line (`indent` -1) or indented by `indent` spaces, without a line end.
/// Members keep the order they were added in (ordered_json). Texts stay UTF-8 as they are; the quote, the
/// backslash and every control character are escaped (DEL too, as "\u007f"); a byte that is not part of a
/// well-formed UTF-8 character becomes U+FFFD (one for each maximal ill-formed part, as Python's
/// `decode(errors="replace")` does), so the text is always valid UTF-8 and valid JSON.
std::string DumpJson(const nlohmann::ordered_json& value, int indent = -1);

}  // namespace tamselgp::log
