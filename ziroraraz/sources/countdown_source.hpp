// The countdown source: the time left until a moment or for a length of time,
// redrawn only when its text changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ziroraraz/graph/source_spec.hpp"
#include "ziroraraz/source/picture_feed.hpp"
#include "ziroraraz/sources/text_picture.hpp"

namespace corvalith::ziroraraz {

// The time left (seconds, nanoseconds) at wall-clock `now_ms`, or nothing once ended;
// a length of time counts from `started_ns` on the engine clock.
[[nodiscard]] std::optional<std::pair<std::uint64_t, std::uint32_t>> countdown_left(const spec::Countdown& spec,
                                                                                   std::uint64_t now_ms,
                                                                                   std::uint64_t started_ns,
                                                                                   std::uint64_t now_ns);

void run_countdown(const spec::Countdown& spec, std::shared_ptr<TextRenderer> renderer,
                   PictureSlot& slot, const std::atomic<bool>& stop);
[[nodiscard]] std::shared_ptr<PictureFeed> countdown_feed(const spec::Countdown& spec,
                                                          std::shared_ptr<TextRenderer> renderer);

}  // namespace corvalith::ziroraraz
