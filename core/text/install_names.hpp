// Names of what the program installs from elsewhere (store items, plug-ins): a
// name is taken when another record has it in any case, and a plug-in's module
// or panel must be a bare file name with its one extension, never a path.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "base/text/unicode.hpp"

namespace corvalith::core {

// Full Unicode lower-case mapping on both sides; records carry `name`.
template <class Records>
[[nodiscard]] bool name_taken_ignoring_case(const Records& records, std::string_view name) {
  const std::string wanted = base::to_lower(name);
  return std::ranges::any_of(records, [&](const auto& record) { return base::to_lower(record.name) == wanted; });
}

// "main.wasm" for "wasm": a non-empty stem, the extension exactly (case counts),
// and no "/" or "\" anywhere.
[[nodiscard]] bool is_bare_file_with_extension(std::string_view text, std::string_view extension) noexcept;

}  // namespace corvalith::core
