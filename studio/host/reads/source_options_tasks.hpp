// A source's option schemas for its settings form, in three steps: the window's
// thread names the source's kind, the kinds catalogue lists that kind's options
// off the window (a capture kind looks at the displays, windows and devices), and
// the window's thread fills in the choices that come from the open collection.
// The source is looked up again in the last step: it may have gone meanwhile.
//
//   auto kind = source_kind_task(state, "Mic");                // window's thread
//   auto schemas = source_option_schemas(*kind, "Mic");        // blocking pool
//   auto filled = source_option_choices_task(state, "Mic", std::move(*schemas));
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// "versioned_id", else "id", else empty.
[[nodiscard]] std::expected<std::string, std::string> source_kind_task(StudioState& state, std::string_view source);

// The kind's option schemas from the catalogue, or "Corvalith's own engine can't
// show …" naming the source when it has none. Off the window's thread.
[[nodiscard]] std::expected<json::Value, std::string> source_option_schemas(std::string_view kind,
                                                                            std::string_view source);

[[nodiscard]] std::expected<json::Value, std::string> source_option_choices_task(StudioState& state,
                                                                                 std::string_view source,
                                                                                 json::Value schemas);

}  // namespace corvalith::studio
