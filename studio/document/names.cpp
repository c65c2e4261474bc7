/*
 * Decides whether a name may be used and makes the numbered names and fresh ids that copies need.
 * Name checks run from the rule itself to a search of the document, and the first failure is
 * returned. The copy helpers all draw ids from new_object_id, whose process-wide counter is the
 * only state kept here. The pair lists let a caller match old ids to new ones by position.
 */
#include "studio/document/names.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "studio/document/document_reading.hpp"

namespace corvalith::studio {

StageResult<void> check_name(std::string_view name) {
  if (!is_good_name(name)) return std::unexpected(failure::bad_name());
  return {};
}

StageResult<void> name_free_in(const Value& document, std::string_view name) {
  CORVALITH_CHECK_OR_RETURN(check_name(name));
  const auto taken = [&](const Value& s) { return text_member(s, "name") == std::optional<std::string_view>(name); };
  // The comparison is exact, so names differing only in case don't clash. Filters aren't searched.
  if (const Value* sources = sources_of(document)) {
    if (std::any_of(sources->begin(), sources->end(), taken)) return std::unexpected(failure::name_taken(name));
  }
  for (const auto slot : kChannelSlots) {
    if (const Value* s = member(document, slot); s != nullptr && taken(*s)) {
      return std::unexpected(failure::name_taken(name));
    }
  }
  return {};
}

StageResult<void> name_free_check(Stage& stage, std::string_view name) {
  // A bad name is refused before the document is borrowed; name_free_in repeats the check for
  // callers that come to it directly.
  CORVALITH_CHECK_OR_RETURN(check_name(name));
  CORVALITH_TRY(auto doc, stage.document.read());
  return name_free_in(*doc, name);
}

std::string numbered_name(std::string_view base, std::uint64_t n) {
  const std::string suffix = " " + std::to_string(n);
  // The suffix is ASCII, so its bytes equal its characters. For n = 12 it takes 3, leaving 97 of
  // 100 for the base. The test keeps the unsigned subtraction from wrapping.
  const std::size_t room = suffix.size() >= kLongestName ? 0 : kLongestName - suffix.size();
  const auto cut = base::trim_end(base::take_chars(base, room));
  return std::string(cut) + suffix;
}

std::string new_object_id() {
  static std::atomic<std::uint64_t> counter{0};
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  // A 128-bit time whose upper half stays 0 until the year 2554.
  const std::uint64_t low = ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
  // Each call, from any thread, gets its own counter value. The counter restarts at 0 with the
  // process, so the time half is what tells runs apart.
  const std::uint64_t high = counter.fetch_add(1);
  return fmt::format("{:016x}{:016x}", high, low);
}

std::vector<std::string> new_object_ids(std::size_t n) {
  std::vector<std::string> ids;
  ids.reserve(n);
  for (std::size_t k = 0; k < n; ++k) ids.push_back(new_object_id());
  return ids;
}

Value with_new_uuid(const Value& value) {
  Value copy = value.is_null() ? Value::object() : value;
  // Only the top-level "uuid" changes; objects nested inside, such as filters, keep theirs.
  if (copy.is_object()) copy["uuid"] = new_object_id();
  return copy;
}

std::vector<Value> copy_with_new_uuid(const Value& values) {
  std::vector<Value> out;
  if (!values.is_array()) return out;
  for (const auto& v : values) out.push_back(with_new_uuid(v));
  return out;
}

std::vector<std::pair<std::string, std::string>> uuid_renames(const std::vector<Value>& values,
                                                              const std::vector<std::string>& ids) {
  std::vector<std::pair<std::string, std::string>> out;
  // Stops at the shorter list: 3 values and 2 ids give 2 pairs.
  for (std::size_t k = 0; k < std::min(values.size(), ids.size()); ++k) {
    out.emplace_back(text_or_empty(values[k], "uuid"), ids[k]);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> names_and_uuids(const std::vector<Value>& values) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& v : values) out.emplace_back(text_or_empty(v, "name"), text_or_empty(v, "uuid"));
  return out;
}

}  // namespace corvalith::studio
