#include "platform/JsonRecord.h"

#include <charconv>
#include <system_error>
#include <utility>
#include <vector>

namespace quarrow {

namespace {

// Reads the plain JSON that assets and the game's own records are written in: strings of
// printable ASCII without escapes, integers of up to 18 digits, decimals, true, false and
// null, within a modest depth. Anything else gives up (nullopt), and the library's parser
// reads the text instead: every text then reads to the same tree as the library would
// build, and every fault is described by the library. The library's reader costs several
// times more per byte, and start-up reads all the assets.
class PlainJsonReader {
 public:
  explicit PlainJsonReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // The object the whole text holds.
  std::optional<Json> ReadObject() {
    SkipSpace();
    if (p_ == end_ || *p_ != '{') {
      return std::nullopt;
    }
    Json root;
    if (!Value(root, 0)) {
      return std::nullopt;
    }
    SkipSpace();
    if (p_ != end_) {
      return std::nullopt;
    }
    return root;
  }

 private:
  static constexpr int kMaxDepth = 64;

  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
      ++p_;
    }
  }

  bool Take(char c) {
    SkipSpace();
    if (p_ != end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }

  bool Word(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  // A string at p_ (the opening quote), into out.
  bool String(std::string& out) {
    const char* start = ++p_;
    while (p_ != end_ && *p_ != '"') {
      const auto c = static_cast<unsigned char>(*p_);
      if (c < 0x20 || c > 0x7E || c == '\\') {
        return false;
      }
      ++p_;
    }
    if (p_ == end_) {
      return false;
    }
    out.assign(start, p_);
    ++p_;
    return true;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  bool Number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) {
      ++p_;
    }
    const char* digits = p_;
    if (p_ == end_ || !IsDigit(*p_)) {
      return false;
    }
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && IsDigit(*p_)) {
        ++p_;
      }
    }
    const char* intEnd = p_;
    bool decimal = false;
    if (p_ != end_ && *p_ == '.') {
      decimal = true;
      ++p_;
      if (p_ == end_ || !IsDigit(*p_)) {
        return false;
      }
      while (p_ != end_ && IsDigit(*p_)) {
        ++p_;
      }
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      decimal = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
        ++p_;
      }
      if (p_ == end_ || !IsDigit(*p_)) {
        return false;
      }
      while (p_ != end_ && IsDigit(*p_)) {
        ++p_;
      }
    }
    if (decimal) {
      double value = 0;
      const auto [ptr, ec] = std::from_chars(start, p_, value);
      if (ec != std::errc() || ptr != p_) {
        return false;  // out of range: the library's reading of it stands
      }
      out = value;
      return true;
    }
    if (intEnd - digits > 18) {
      return false;
    }
    std::uint64_t magnitude = 0;
    for (const char* d = digits; d != intEnd; ++d) {
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(*d - '0');
    }
    // As the library keeps them: a negative integer signed, any other unsigned.
    if (negative) {
      out = -static_cast<std::int64_t>(magnitude);
    } else {
      out = magnitude;
    }
    return true;
  }

  bool Value(Json& out, int depth) {
    SkipSpace();
    if (p_ == end_) {
      return false;
    }
    switch (*p_) {
      case '{':
        return depth < kMaxDepth && Object(out, depth + 1);
      case '[':
        return depth < kMaxDepth && Array(out, depth + 1);
      case '"': {
        std::string text;
        if (!String(text)) {
          return false;
        }
        out = std::move(text);
        return true;
      }
      case 't':
        out = true;
        return Word("true");
      case 'f':
        out = false;
        return Word("false");
      case 'n':
        out = nullptr;
        return Word("null");
      default:
        return Number(out);
    }
  }

  bool Object(Json& out, int depth) {
    ++p_;
    out = Json::object();
    if (Take('}')) {
      return true;
    }
    // Gathered first: the object's own vector, growing, would copy whole subtrees (its
    // entries' keys are const, so they cannot be moved).
    std::vector<std::pair<std::string, Json>> members;
    do {
      SkipSpace();
      std::pair<std::string, Json>& member = members.emplace_back();
      if (p_ == end_ || *p_ != '"' || !String(member.first) || !Take(':') || !Value(member.second, depth)) {
        return false;
      }
    } while (Take(','));
    if (!Take('}')) {
      return false;
    }
    auto& object = out.get_ref<Json::object_t&>();
    object.reserve(members.size());
    for (auto& [key, value] : members) {
      // A repeated key keeps its first place and its last value, as the library has it.
      if (const auto [it, added] = object.emplace(std::move(key), std::move(value)); !added) {
        it->second = std::move(value);
      }
    }
    return true;
  }

  bool Array(Json& out, int depth) {
    ++p_;
    out = Json::array();
    if (Take(']')) {
      return true;
    }
    do {
      if (!Value(out.emplace_back(), depth)) {
        return false;
      }
    } while (Take(','));
    return Take(']');
  }

  const char* p_;
  const char* end_;
};

// Accepts everything and keeps the parser's message of the first error: the non-throwing
// parse only says that the text was bad, this tells where.
struct ErrorFinder : nlohmann::json_sax<Json> {
  std::string message;

  bool null() override { return true; }
  bool boolean(bool /*val*/) override { return true; }
  bool number_integer(number_integer_t /*val*/) override { return true; }
  bool number_unsigned(number_unsigned_t /*val*/) override { return true; }
  bool number_float(number_float_t /*val*/, const string_t& /*s*/) override { return true; }
  bool string(string_t& /*val*/) override { return true; }
  bool binary(binary_t& /*val*/) override { return true; }
  bool start_object(std::size_t /*elements*/) override { return true; }
  bool key(string_t& /*val*/) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t /*elements*/) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& ex) override {
    message = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (const auto end = message.find("] "); message.starts_with("[json.exception") && end != std::string::npos) {
      message.erase(0, end + 2);
    }
    return false;
  }
};

std::string DescribeParseError(std::string_view text) {
  ErrorFinder finder;
  (void)Json::sax_parse(text.begin(), text.end(), &finder, Json::input_format_t::json, false);
  return finder.message.empty() ? std::string("not valid JSON") : finder.message;
}

}  // namespace

std::optional<Json> ParseJsonObject(std::string_view text, std::string& error) {
  if (std::optional<Json> plain = PlainJsonReader(text).ReadObject()) {
    return plain;
  }
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) {
    error = "damaged JSON text: " + DescribeParseError(text);
    return std::nullopt;
  }
  if (!parsed.is_object()) {
    error = std::string("JSON text holds ") + parsed.type_name() + ", not an object";
    return std::nullopt;
  }
  return parsed;
}

std::optional<Json> ParseRecordText(std::string_view text, std::string& error) {
  if (text.size() > kMaxRecordTextBytes) {
    error = "a text of " + std::to_string(text.size()) + " bytes, over the limit of " +
            std::to_string(kMaxRecordTextBytes) + " bytes";
    return std::nullopt;
  }
  return ParseJsonObject(text, error);
}

std::optional<Json> ParseObjectPrefix(std::string_view text) {
  if (text.size() > kMaxRecordTextBytes) {
    return std::nullopt;
  }
  // A number or word at the end of a cut text may itself be cut ("31" read as "3"): it is
  // left out. Strings cannot be: an unterminated one never reads.
  if (!Json::accept(text.begin(), text.end())) {
    const auto last = text.find_last_not_of("0123456789+-.eEtrufalsn \t\r\n");
    text = text.substr(0, last == std::string_view::npos ? 0 : last + 1);
  }
  // The library's own tree builder fills `partial` as it reads; without exceptions it stops
  // at the first fault and leaves what it had built.
  Json partial;
  nlohmann::detail::json_sax_dom_parser<Json> builder(partial, false);
  (void)Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, false);
  if (!partial.is_object()) {
    return std::nullopt;
  }
  return partial;
}

bool AsInt64(const Json& v, std::int64_t& out) {
  if (!v.is_number_integer()) {
    return false;
  }
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return false;
    }
    out = static_cast<std::int64_t>(u);
    return true;
  }
  out = v.get<std::int64_t>();
  return true;
}

std::string ToCompactText(const Json& j) {
  // Never throws: bytes that are not UTF-8 become U+FFFD.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace quarrow
