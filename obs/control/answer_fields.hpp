// Reading the members of an obs-websocket answer: each failure is the
// client's "could not be deserialized" failure with the member's name.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "base/json/value.hpp"
#include "obs/client/obs_error.hpp"

namespace corvalith::obs {

template <class T>
using Field = std::expected<T, ClientFailure>;

[[nodiscard]] Field<const json::Value*> member(const json::Value& data, const char* name);
[[nodiscard]] Field<std::string> text_field(const json::Value& data, const char* name);
[[nodiscard]] Field<bool> bool_field(const json::Value& data, const char* name);
[[nodiscard]] Field<std::int64_t> int_field(const json::Value& data, const char* name);
[[nodiscard]] Field<std::uint64_t> unsigned_field(const json::Value& data, const char* name, std::uint64_t max);
[[nodiscard]] Field<double> number_field(const json::Value& data, const char* name);
[[nodiscard]] Field<const json::Value*> array_field(const json::Value& data, const char* name);

// A request's data from key, value pairs: request_data("sceneName", name, "sceneItemId", id).
inline json::Value request_data() { return json::Value::object(); }
template <class V, class... Rest>
json::Value request_data(const char* key, V&& value, Rest&&... rest) {
  json::Value data = request_data(std::forward<Rest>(rest)...);
  data[key] = std::forward<V>(value);
  return data;
}

}  // namespace corvalith::obs
