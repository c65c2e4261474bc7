// A new counter as a request asks for it: its name made from what the user
// typed ("Boss Deaths" is boss_deaths), the members it leaves out from the
// default counter, and the value it starts at.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/json/value_fwd.hpp"
#include "core/labels/counters.hpp"

namespace corvalith::core {

// Lower-case ASCII letters and digits, one "_" for each run of spaces, "-"
// and "_" between them, everything else dropped; at most 30 characters. May
// be empty.
[[nodiscard]] std::string name_to_slug(std::string_view text);

struct CounterDraft {
  CounterDef def;
  std::int64_t value = 0;
};

// The draft, or the message naming the member that doesn't read. The
// definition is not checked yet: `validate_counter_def` does that.
[[nodiscard]] std::expected<CounterDraft, std::string> parse_counter_body(const json::Value& body);

}  // namespace corvalith::core
