#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/async/blocking.hpp"

namespace corvalith::desktop {

// No subject finder is built in: every frame answers "nothing found", so the
// follow analysis keeps the blurred layout. Off the window's thread all the same.
studio::HostTask<std::vector<std::optional<float>>> DesktopStudio::clip_reframe_assist(
    std::vector<std::vector<std::uint8_t>> frames, std::uint32_t /*width*/, std::uint32_t /*height*/) {
  auto job = [frames = std::move(frames)]() mutable {
    std::vector<std::optional<float>> none(frames.size());
    frames = {};
    return none;
  };
  auto answering = async::spawn_blocking(std::move(job));
  auto answered = co_await std::move(answering);
  if (!answered) co_return std::unexpected(std::move(answered.error().message));
  co_return std::move(*answered);
}

}  // namespace corvalith::desktop
