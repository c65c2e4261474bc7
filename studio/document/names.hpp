// The one rule for names of sources, scenes, groups and filters, the numbered name a
// copy takes, and the fresh "uuid" of everything the Studio creates or copies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"
#include "studio/document/stage_error.hpp"
#include "studio/scenes/name_rule.hpp"

namespace corvalith::studio {

[[nodiscard]] StageResult<void> check_name(std::string_view name);
// check_name, and no source in "sources" or a channel member has the name.
[[nodiscard]] StageResult<void> name_free_check(Stage& stage, std::string_view name);
[[nodiscard]] StageResult<void> name_free_in(const json::Value& document, std::string_view name);

// "Camera" and 2 give "Camera 2"; the base is cut so the whole stays within 100
// characters, white space left at the end of the cut base removed.
[[nodiscard]] std::string numbered_name(std::string_view base, std::uint64_t n);

// 32 lowercase hexadecimal digits: the wall clock in nanoseconds since 1970 with a
// process-wide counter (from 0) exclusive-ored into the upper 64 bits, so ids made
// in one clock tick still differ.
[[nodiscard]] std::string new_object_id();
[[nodiscard]] std::vector<std::string> new_object_ids(std::size_t n);
// Copies of the values, each with a new "uuid" (added or replacing the old one); a
// null becomes an object holding only that; other values that aren't objects are
// copied as they are.
[[nodiscard]] std::vector<json::Value> copy_with_new_uuid(const json::Value& values);
[[nodiscard]] json::Value with_new_uuid(const json::Value& value);
// (the value's text "uuid" or "", id i) for each position both lists have.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> uuid_renames(const std::vector<json::Value>& values,
                                                                            const std::vector<std::string>& ids);
// (text "name" or "", text "uuid" or "") of each value.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> names_and_uuids(const std::vector<json::Value>& values);

}  // namespace corvalith::studio
