/*
 * Works out the time left, turns it into text and publishes a picture whenever that text differs
 * from the last. The loop runs until `stop` is set, and the feed hands it to a `SlotFeed` as its
 * body. Counting to a moment follows the wall clock, while a length of time follows the engine
 * clock and so ignores changes to the system time.
 */
#include "ziroraraz/sources/countdown_source.hpp"

#include <chrono>
#include <thread>

#include "base/text/whitespace.hpp"
#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {

std::optional<std::pair<std::uint64_t, std::uint32_t>> countdown_left(const spec::Countdown& spec,
                                                                     std::uint64_t now_ms, std::uint64_t started_ns,
                                                                     std::uint64_t now_ns) {
  if (spec.to_time) {
    // A negative target would become a huge unsigned number, so it counts as 0.
    const auto end = static_cast<std::uint64_t>(std::max<std::int64_t>(spec.target, 0));
    // At the exact end there is still a result of 0 left; only later is it over.
    if (now_ms > end) return std::nullopt;
    const std::uint64_t left_ms = end - now_ms;
    // 3,599,200 ms left give 3599 s and 200,000,000 ns.
    return std::pair{left_ms / 1000, static_cast<std::uint32_t>(left_ms % 1000 * 1'000'000)};
  }
  const std::uint64_t length = static_cast<std::uint64_t>(std::max<std::int64_t>(spec.target, 0)) * kNanosPerSecond;
  const std::uint64_t passed = now_ns > started_ns ? now_ns - started_ns : 0;
  if (passed > length) return std::nullopt;
  const std::uint64_t left = length - passed;
  return std::pair{left / kNanosPerSecond, static_cast<std::uint32_t>(left % kNanosPerSecond)};
}

void run_countdown(const spec::Countdown& spec, std::shared_ptr<TextRenderer> renderer,
                   PictureSlot& slot, const std::atomic<bool>& stop) {
  const std::uint64_t started = monotonic_now_ns();
  std::optional<std::string> last_text;
  while (!stop.load()) {
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    const auto left = countdown_left(spec, wall < 0 ? 0 : static_cast<std::uint64_t>(wall), started, monotonic_now_ns());
    const auto text = format_countdown_text(spec.before, spec.end, left);
    // `last_text` starts unset, not empty, so the first round publishes even an empty text.
    if (!last_text || *last_text != text) {
      // One clear pixel stands for an empty text and replaces the picture shown before.
      Picture p{{0, 0, 0, 0}, 1, 1, false};
      if (!text.empty()) p = render_text_picture(*renderer, text, spec.style);
      slot.publish(RgbaPicture{std::make_shared<const std::vector<std::uint8_t>>(std::move(p.bytes)), p.width, p.height});
      last_text = text;
    }
    // Waits about 100 ms in short sleeps, so a stop is noticed after some 20 ms.
    for (int i = 0; i < 5 && !stop.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}


std::shared_ptr<PictureFeed> countdown_feed(const spec::Countdown& spec, std::shared_ptr<TextRenderer> renderer) {
  // The feed outlives this call, so the function it runs keeps its own copy of the spec.
  return std::make_shared<SlotFeed>("corvalith-countdown",
                                    [spec, renderer = std::move(renderer)](PictureSlot& slot, const std::atomic<bool>& stop) {
                                      run_countdown(spec, renderer, slot, stop);
                                    });
}

}  // namespace corvalith::ziroraraz
