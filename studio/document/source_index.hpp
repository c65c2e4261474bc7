// The document's sources by name, for the reads that look up the source of
// every item of a long list. Built on the first look-up after a write to the
// document and kept until the next; never used while the document is being
// written or for a copy of it.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "base/json/value.hpp"

namespace corvalith::studio {

struct Stage;

struct SourceIndex {
  std::uint64_t writes = std::numeric_limits<std::uint64_t>::max();
  std::unordered_map<std::string_view, const json::Value*> by_name;  // the first source of each name
};

// As `find_source_in(document, name)`, faster when `document` is the Stage's own.
[[nodiscard]] const json::Value* source_named(Stage& stage, const json::Value& document, std::string_view name);

}  // namespace corvalith::studio
