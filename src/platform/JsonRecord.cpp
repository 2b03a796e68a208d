#include "platform/JsonRecord.h"

namespace quarrow {

namespace {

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
