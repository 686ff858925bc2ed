#include "log/json_text.h"

#include <cstdint>

namespace tamselgp::log {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

/// Bytes of the well-formed UTF-8 character at the start of `text` (RFC 3629: no overlong forms, no
/// surrogates, nothing above U+10FFFF); 0 when it starts with none.
std::size_t WellFormedCharacter(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // Reads byte 0 unchecked, so the caller passes non-empty text.
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;  // the allowed range of the second byte
  // The lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF fall to the else branch and give 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The narrowed second-byte ranges rule out what the lead alone cannot. After 0xE0, a second
    // byte below 0xA0 would be overlong. After 0xED, one above 0x9F would encode a surrogate.
    // After 0xF0, one below 0x90 would be overlong. After 0xF4, one above 0x8F would go past
    // U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A cut-off sequence such as E2 82 at the end of the text gives 0, because the length check
  // comes before any byte beyond the first is read.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

void AppendEscaped(std::string& out, char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  const auto code = static_cast<std::uint8_t>(c);
  if (code < 0x20 || code == 0x7F) {
    out += "\\u00";
    out += kHex[code >> 4];
    out += kHex[code & 0x0F];
    return;
  }
  out += c;
}

// Expects a scalar value of at most 0x10FFFF. For example, 0x1F600 becomes F0 9F 98 80.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

/// A reader of one flat object; each step returns false with the reason set.
class FlatObjectReader {
 public:
  explicit FlatObjectReader(std::string_view text) : text_(text) {}

  std::optional<JsonObject> Read(std::string* error) {
    JsonObject object;
    // After the object only blanks may follow; the comma expression skips them before the end
    // test.
    if (ReadObject(object) && (SkipBlanks(), at_ == text_.size() || Fail("text after the object"))) return object;
    // at_ is zero-based, so a failure at the first byte reports byte 1.
    if (error != nullptr) *error = reason_ + " at byte " + std::to_string(at_ + 1);
    return std::nullopt;
  }

 private:
  bool Fail(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
      ++at_;
  }
  bool Take(char c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool ReadObject(JsonObject& object) {
    if (!Take('{')) return Fail("no object");
    if (Take('}')) return true;
    do {
      std::string name;
      JsonValue value;
      // A failed Take leaves reason_ empty and gets the general reason. A failed ReadStringBody
      // has already set its own reason, which is kept.
      if (!Take('"') || !ReadStringBody(name)) return reason_.empty() ? Fail("no member name") : false;
      if (!Take(':')) return Fail("no ':' after a member name");
      if (!ReadValue(value)) return false;
      if (!object.emplace(std::move(name), std::move(value)).second) return Fail("a member name twice");
    } while (Take(','));
    // For "{\"a\":012}", the number ends at "0" and "12" is left over, so the text fails here.
    return Take('}') || Fail("no '}' or ',' after a member");
  }

  bool ReadValue(JsonValue& value) {
    SkipBlanks();
    if (at_ >= text_.size()) return Fail("no value");
    const char c = text_[at_];
    if (c == '"') {
      ++at_;
      value.type = JsonValue::Type::String;
      return ReadStringBody(value.text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber(value);
    // The literal is matched by prefix only; "nullx" takes "null" and then fails at the x in the
    // caller.
    for (const auto& [word, type] : {std::pair{std::string_view("true"), JsonValue::Type::True},
                                     std::pair{std::string_view("false"), JsonValue::Type::False},
                                     std::pair{std::string_view("null"), JsonValue::Type::Null}}) {
      if (text_.substr(at_, word.size()) == word) {
        at_ += word.size();
        value.type = type;
        value.text = word;
        return true;
      }
    }
    // An object or array is refused as a nested value; any other byte is not JSON.
    return Fail(c == '{' || c == '[' ? "a nested value" : "a value that is not JSON");
  }

  bool ReadNumber(JsonValue& value) {
    const std::size_t start = at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (text_[at_] == '-') ++at_;
    // A leading zero ends the integer part, so "0" is read whole and "01" is not one number.
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return Fail("a bad number");
    }
    // A dot must be followed by a digit: "1." fails, "1.5" passes.
    if (at_ < text_.size() && text_[at_] == '.' && (++at_, !digits())) return Fail("a bad number");
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return Fail("a bad number");
    }
    value.type = JsonValue::Type::Number;
    // The text is kept exactly as written, so "1.50e+3" stays "1.50e+3".
    value.text = text_.substr(start, at_ - start);
    return true;
  }

  /// The rest of a string after its opening quote, up to and with the closing quote.
  bool ReadStringBody(std::string& out) {
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // A raw byte below 0x20 is refused. Bytes from 0x80 up are copied unchanged.
      if (static_cast<std::uint8_t>(c) < 0x20) return Fail("a control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (!ReadEscape(out)) return false;
    }
    return Fail("a string without its end");
  }

  bool ReadEscape(std::string& out) {
    if (at_ >= text_.size()) return Fail("a string without its end");
    const char c = text_[at_++];
    static constexpr std::string_view kFrom = "\"\\/bfnrt";
    static constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
    if (const std::size_t i = kFrom.find(c); i != std::string_view::npos) {
      out += kTo[i];
      return true;
    }
    if (c != 'u') return Fail("a bad escape");
    std::uint32_t code = 0;
    if (!ReadHex4(code)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      if (text_.substr(at_, 2) != "\\u") return Fail("a lone surrogate");
      at_ += 2;
      // When ReadHex4 has failed, its "a bad escape" is kept; only a well-formed escape outside
      // DC00–DFFF counts as a lone surrogate.
      if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return reason_.empty() ? Fail("a lone surrogate") : false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return Fail("a lone surrogate");
    }
    AppendUtf8(out, code);
    return true;
  }

  bool ReadHex4(std::uint32_t& code) {
    // at_ never passes the text's end here, so the subtraction cannot wrap.
    if (text_.size() - at_ < 4) return Fail("a bad escape");
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      const int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
      if (digit < 0) return Fail("a bad escape");
      code = (code << 4) | static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_{0};
  std::string reason_;
};

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = WellFormedCharacter(text.substr(at));
    // Each byte that starts no well-formed character gets its own U+FFFD, and reading moves on by
    // one byte: the cut-off E2 82 gives two replacement characters.
    if (length == 0) {
      out += kReplacement;
      ++at;
    } else if (length == 1) {
      AppendEscaped(out, text[at++]);
    } else {
      out += text.substr(at, length);
      at += length;
    }
  }
  out += '"';
  return out;
}

std::optional<JsonObject> ParseFlatJsonObject(std::string_view text, std::string* error) {
  return FlatObjectReader(text).Read(error);
}

}  // namespace tamselgp::log
