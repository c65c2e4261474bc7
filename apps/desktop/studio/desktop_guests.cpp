// The desktop Studio's guests: the list and a hang-up. Offers are admitted once
// the guest service answers them.
#include <string>
#include <utility>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "apps/desktop/studio/window_call.hpp"
#include "studio/host/guests/guest_tasks.hpp"

namespace corvalith::desktop {

using studio::HostResult;
using studio::StudioState;

studio::HostTask<json::Value> DesktopStudio::guests() {
  auto body = [](StudioState& s) { return studio::guests_task(s); };
  co_return co_await window_call(*loop_, std::move(body));
}

studio::HostTask<json::Value> DesktopStudio::remove_guest(std::string guest) {
  auto body = [guest = std::move(guest)](StudioState& s) -> HostResult<json::Value> {
    if (auto removed = studio::remove_guest(s, guest); !removed) return std::unexpected(std::move(removed.error()));
    return json::Value();
  };
  co_return co_await window_call(*loop_, std::move(body));
}

}  // namespace corvalith::desktop
