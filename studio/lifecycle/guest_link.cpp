/*
 * Tells from time stamps whether a guest's media still arrives, and ends calls on a detached
 * thread, since dropping a link waits for the guest's receiving thread.
 */
#include "studio/lifecycle/guest_link.hpp"

#include <system_error>
#include <thread>
#include <utility>

#include "base/async/thread_name.hpp"

namespace corvalith::studio {

bool guest_link_active(const GuestLink& link, std::chrono::steady_clock::time_point now) {
  if (!link.flags) return false;
  const std::uint64_t seen = link.flags->last_seen_ms.load();
  if (seen == 0) return false;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - link.joined_at).count();
  const std::uint64_t since = elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 0;
  // Both times count from the join; a stamp ahead of `now` gives 0 instead of wrapping the
  // unsigned subtraction.
  const std::uint64_t silent = since > seen ? since - seen : 0;
  return silent < 1500;
}

void end_guest_calls_apart(std::vector<GuestLink> links) {
  if (links.empty()) return;
  auto shared = std::make_shared<std::vector<GuestLink>>(std::move(links));
  try {
    std::thread([shared]() mutable {
      async::name_current_thread("corvalith-guest-drain");
      // Cleared explicitly, because the last holder of the vector could otherwise be the calling
      // thread.
      shared->clear();
    }).detach();
  } catch (const std::system_error&) {
  }
  // Without the thread the last holder is this one, and the calls end here.
}

}  // namespace corvalith::studio
