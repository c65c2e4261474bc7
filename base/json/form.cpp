#include "base/json/form.hpp"

#include <fmt/format.h>

#include "base/json/value.hpp"

namespace corvalith::json::detail {

std::string with_elements(std::string_view expecting, std::size_t n) {
  return fmt::format("{} with {} element{}", expecting, n, n == 1 ? "" : "s");
}

std::string struct_expecting(std::string_view name) { return fmt::format("struct {}", name); }

std::string union_expecting(std::string_view name) { return fmt::format("internally tagged enum {}", name); }

std::string variant_expecting(std::string_view union_name, std::string_view record_name) {
  return fmt::format("struct variant {}::{}", union_name, record_name);
}

Status read_rest_member(MapAccess& map, std::string_view key, std::map<std::string, Value>& rest) {
  // The key is the reader's until the value is asked for.
  std::string name(key);
  auto d = map.value();
  if (!d) return std::unexpected(d.error());
  Value v;
  if (auto s = Codec<Value>::read(**d, v); !s) return s;
  rest.insert_or_assign(std::move(name), std::move(v));
  return {};
}

void write_rest(Serializer& s, const std::map<std::string, Value>& rest) {
  for (const auto& [k, e] : rest) {
    s.key(k);
    s.write_value(e);
  }
}

}  // namespace corvalith::json::detail
