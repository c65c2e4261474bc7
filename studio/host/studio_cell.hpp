// The Studio state's home: one record per window's thread, made with no Studio open
// by the first task that runs there, and lent whole to one task at a time. Tasks
// never nest; a body that tried to reach the state again while it holds it is
// refused instead of getting a second reference.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "studio/lifecycle/output_flags.hpp"
#include "studio/lifecycle/studio_state.hpp"
#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio {

namespace detail {
struct StudioCell {
  StudioState state;
  std::uint32_t borrows = 0;
};
StudioCell& studio_cell();
void log_nested_borrow();
}  // namespace detail

// Runs `body` with the window's thread's Studio state and refreshes the output flags
// after it, also when it failed. Call it on the window's thread only.
template <class F>
auto with_studio_state(F&& body) -> std::expected<std::invoke_result_t<F&, StudioState&>, std::string> {
  auto& cell = detail::studio_cell();
  if (cell.borrows != 0) {
    detail::log_nested_borrow();
    return std::unexpected(std::string(texts::kNestedStudioTask));
  }
  struct Borrow {
    detail::StudioCell& cell;
    explicit Borrow(detail::StudioCell& c) : cell(c) { ++cell.borrows; }
    ~Borrow() { --cell.borrows; }
  } borrow(cell);
  if constexpr (std::is_void_v<std::invoke_result_t<F&, StudioState&>>) {
    body(cell.state);
    refresh_output_flags(cell.state);
    return {};
  } else {
    auto answer = body(cell.state);
    refresh_output_flags(cell.state);
    return answer;
  }
}

// Takes the whole record out for the quit path, leaving a fresh one behind; none,
// and nothing taken, while a task still holds it.
[[nodiscard]] std::optional<StudioState> take_studio_state_at_exit();

// How late a task started after it was posted, when that is worth a warning: more
// than 2 s. A clock that reads earlier than the posting counts as no delay.
[[nodiscard]] std::optional<std::uint64_t> late_start_ms(std::chrono::steady_clock::time_point posted_at,
                                                         std::chrono::steady_clock::time_point now);

}  // namespace corvalith::studio
