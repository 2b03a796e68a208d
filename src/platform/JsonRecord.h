#pragma once
// Helpers for stored records: compact JSON text with keys in declaration order (nlohmann's
// ordered_json), missing keys leaving defaults, damaged text reported and never thrown.
// Heavy header: include it from .cpp files only.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace quarrow {

using Json = nlohmann::ordered_json;

// Parses text that must hold one JSON object. Returns nullopt and sets error (one line)
// for text that is not JSON or not an object.
[[nodiscard]] std::optional<Json> ParseJsonObject(std::string_view text, std::string& error);

// The largest stored record text that is read: a record written by the game is a few KiB,
// and a far larger one would cost memory out of all proportion when parsed.
inline constexpr std::size_t kMaxRecordTextBytes = std::size_t{1} << 20;

// ParseJsonObject for a stored record: a text above kMaxRecordTextBytes is refused unread.
[[nodiscard]] std::optional<Json> ParseRecordText(std::string_view text, std::string& error);

// The object as far as a damaged text still reads: the values completed before its first
// fault (a key whose value was cut off holds null, an array cut off holds its first
// entries). nullopt when text does not begin with an object or is over kMaxRecordTextBytes.
[[nodiscard]] std::optional<Json> ParseObjectPrefix(std::string_view text);

// A JSON integer that fits in 64 bits (signed), into out; false (out untouched) for any
// other value.
[[nodiscard]] bool AsInt64(const Json& v, std::int64_t& out);

// Compact text: no whitespace, keys in insertion order.
[[nodiscard]] std::string ToCompactText(const Json& j);

// Reads j[key] into field when present. A missing key leaves field as it is. A value of the
// wrong type (or out of range for field's type) leaves field as it is and appends a
// description to error. Works for bool, integers, floats and std::string.
template <class T>
void ReadField(const Json& j, const char* key, T& field, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) {
    return;
  }
  const Json& v = *it;
  if constexpr (std::is_same_v<T, bool>) {
    if (v.is_boolean()) {
      field = v.get<bool>();
      return;
    }
  } else if constexpr (std::is_integral_v<T>) {
    if (v.is_number_integer()) {
      if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
          field = static_cast<T>(u);
          return;
        }
      } else {
        const auto s = v.get<std::int64_t>();
        if (s >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
            s <= static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
          field = static_cast<T>(s);
          return;
        }
      }
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (v.is_number()) {
      // A double beyond the field's range has no value of T (the conversion is undefined).
      const auto d = v.get<double>();
      if (!(std::abs(d) > static_cast<double>(std::numeric_limits<T>::max()))) {
        field = v.get<T>();
        return;
      }
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (v.is_string()) {
      field = v.get<std::string>();
      return;
    }
  } else {
    static_assert(sizeof(T) == 0, "ReadField: unsupported field type");
  }
  if (!error.empty()) {
    error += "; ";
  }
  error += std::string("field \"") + key + "\" has the wrong type";
}

}  // namespace quarrow
