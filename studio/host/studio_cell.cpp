/*
 * Keeps one Studio state for each thread, hands it over whole at exit and measures how late a task
 * began. The borrow count guards the handover: while it isn't zero, the state stays in its cell.
 */
#include "studio/host/studio_cell.hpp"

#include "base/log.hpp"

namespace corvalith::studio {

namespace {
constexpr base::LogTarget kTarget{"corvalith::studio"};
}

namespace detail {

StudioCell& studio_cell() {
  thread_local StudioCell cell;
  return cell;
}

void log_nested_borrow() {
  base::log_error(kTarget, "a Studio task reached the Studio state while another task held it");
}

}  // namespace detail

std::optional<StudioState> take_studio_state_at_exit() {
  auto& cell = detail::studio_cell();
  if (cell.borrows != 0) {
    base::log_warn(kTarget, "Studio state is still borrowed on close");
    return std::nullopt;
  }
  return std::exchange(cell.state, StudioState{});
}

std::optional<std::uint64_t> late_start_ms(std::chrono::steady_clock::time_point posted_at,
                                           std::chrono::steady_clock::time_point now) {
  if (now <= posted_at) return std::nullopt;
  const auto delay = now - posted_at;
  // Exactly 2 s still gives none, while 2,500 ms gives 2500.
  if (delay <= std::chrono::seconds(2)) return std::nullopt;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count());
}

}  // namespace corvalith::studio
