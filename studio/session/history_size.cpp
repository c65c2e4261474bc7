/*
 * Adds up fixed charges by walking a JSON value recursively, so equal content gives an equal size
 * whatever the containers have really allocated.
 */
#include "studio/session/history_size.hpp"

#include "base/json/value.hpp"

namespace corvalith::studio {

std::uint64_t json_value_size(const json::Value& v) noexcept {
  switch (v.type()) {
    case json::Value::value_t::null:
    case json::Value::value_t::boolean:
    case json::Value::value_t::discarded: return 8;
    case json::Value::value_t::number_integer:
    case json::Value::value_t::number_unsigned:
    case json::Value::value_t::number_float: return 16;
    case json::Value::value_t::string: return 24 + v.get_ref<const std::string&>().size();
    case json::Value::value_t::binary: return 24 + v.get_binary().size();
    case json::Value::value_t::array: {
      std::uint64_t n = 24;
      for (const auto& e : v) n += json_value_size(e);
      return n;
    }
    case json::Value::value_t::object: {
      std::uint64_t n = 48;
      // Each member costs 24 besides its key and value: {"a":"abc"} gives 48 + 24 + 1 + (24 + 3) =
      // 100.
      for (auto it = v.begin(); it != v.end(); ++it) n += 24 + it.key().size() + json_value_size(it.value());
      return n;
    }
  }
  return 8;
}

}  // namespace corvalith::studio
