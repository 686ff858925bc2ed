#include "log/flat_json_object.h"

#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>

namespace tamselgp::log {
namespace {

using Json = nlohmann::json;

/// Walks the text for the parser and notes how many bytes it has taken, so that what the library accepts
/// and a flat object does not (a nested value, a name twice) is named with its byte.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, const char* begin, std::size_t* taken) : at_(at), begin_(begin), taken_(taken) {}
  reference operator*() const {
    *taken_ = static_cast<std::size_t>(at_ - begin_) + 1;
    return *at_;
  }
  CountingIterator& operator++() {
    ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++at_;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char* begin_;
  std::size_t* taken_;
};

/// The library's words for what is not JSON, without its prefix ("[json.exception.parse_error.101] parse
/// error at line 1, column 8: syntax error while parsing value - ") and without the text it had read last,
/// which can be most of the line.
std::string LibraryReason(const nlohmann::detail::exception& error, const std::string& lastRead) {
  std::string reason = error.what();
  if (const std::size_t dash = reason.find(" - "); dash != std::string::npos) {
    reason.erase(0, dash + 3);
  } else if (const std::size_t bracket = reason.find("] "); bracket != std::string::npos) {
    reason.erase(0, bracket + 2);
  }
  const std::string read = "; last read: '" + lastRead + "'";
  if (const std::size_t at = reason.find(read); at != std::string::npos) reason.erase(at, read.size());
  return reason;
}

/// Receives the parser's events for one flat object; refuses (returns false) at the first that is not one.
class FlatObjectHandler final : public nlohmann::json_sax<Json> {
 public:
  FlatObjectHandler(std::string_view text, const std::size_t& taken) : text_(text), taken_(taken) {}

  JsonObject& Object() { return object_; }
  const std::string& Reason() const { return reason_; }

  bool null() override { return Value(JsonValue::Type::Null, "null"); }
  bool boolean(bool value) override {
    return value ? Value(JsonValue::Type::True, "true") : Value(JsonValue::Type::False, "false");
  }
  // The library hands whole numbers over as values: JSON writes them without a sign of plus or leading
  // zeros, so their decimal form is the text they were written with, but for "-0", the one text that gives
  // a signed zero (a number without a minus comes as unsigned).
  bool number_integer(number_integer_t value) override {
    return Value(JsonValue::Type::Number, value == 0 ? "-0" : std::to_string(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    return Value(JsonValue::Type::Number, std::to_string(value));
  }
  bool number_float(number_float_t, const string_t& text) override { return Value(JsonValue::Type::Number, text); }
  bool string(string_t& value) override { return Value(JsonValue::Type::String, std::move(value)); }
  bool binary(binary_t&) override { return Refuse("a value that is not JSON", taken_); }

  bool start_object(std::size_t) override {
    if (state_ != State::BeforeObject) return Refuse("a nested value", taken_);
    state_ = State::InObject;
    return true;
  }
  bool key(string_t& name) override {
    if (object_.contains(name)) return Refuse("a member name twice", taken_);
    name_ = std::move(name);
    return true;
  }
  bool end_object() override {
    state_ = State::AfterObject;
    return true;
  }
  bool start_array(std::size_t) override {
    return state_ == State::BeforeObject ? NoObject() : Refuse("a nested value", taken_);
  }
  bool end_array() override { return true; }  // never reached: an array is refused where it starts

  bool parse_error(std::size_t position, const std::string& lastRead,
                   const nlohmann::detail::exception& error) override {
    if (state_ == State::BeforeObject) return NoObject();
    return Refuse(state_ == State::AfterObject ? "text after the object" : LibraryReason(error, lastRead), position);
  }

 private:
  enum class State { BeforeObject, InObject, AfterObject };

  bool Value(JsonValue::Type type, std::string text) {
    if (state_ == State::BeforeObject) return NoObject();
    object_.emplace(std::move(name_), JsonValue{type, std::move(text)});
    return true;
  }
  /// The object should begin at the first byte that is not blank.
  bool NoObject() {
    const std::size_t start = text_.find_first_not_of(" \t\r\n");
    return Refuse("no object", (start == std::string_view::npos ? text_.size() : start) + 1);
  }
  bool Refuse(std::string reason, std::size_t byte) {
    reason_ = std::move(reason) + " at byte " + std::to_string(byte);
    return false;
  }

  std::string_view text_;
  const std::size_t& taken_;
  State state_{State::BeforeObject};
  JsonObject object_;
  std::string name_;
  std::string reason_;
};

}  // namespace

std::optional<JsonObject> ParseFlatJsonObject(std::string_view text, std::string* error) {
  std::size_t taken = 0;
  FlatObjectHandler handler(text, taken);
  bool parsed = false;
  try {
    parsed = Json::sax_parse(CountingIterator(text.data(), text.data(), &taken),
                             CountingIterator(text.data() + text.size(), text.data(), &taken), &handler);
  } catch (const Json::exception& thrown) {
    // The parser reports its findings to the handler; anything it throws besides is not JSON all the same.
    if (error != nullptr) *error = thrown.what();
    return std::nullopt;
  }
  // The library takes a zero byte for the end of the text; anywhere else than after the object it has
  // refused the text already (no end, or a control character in a string).
  if (const std::size_t zero = text.find('\0'); parsed && zero != std::string_view::npos) {
    if (error != nullptr) *error = "text after the object at byte " + std::to_string(zero + 1);
    return std::nullopt;
  }
  if (parsed) return std::move(handler.Object());
  if (error != nullptr) *error = handler.Reason().empty() ? "not JSON" : handler.Reason();
  return std::nullopt;
}

}  // namespace tamselgp::log
