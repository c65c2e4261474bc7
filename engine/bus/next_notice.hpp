// Tests only: the notices a task publishes, read off the live bus.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/async/broadcast.hpp"
#include "base/async/first_of.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/bus/live_bus.hpp"

namespace corvalith::engine::testing {

namespace detail {
inline async::Task<void> next_frame(LiveReceiver& rx, std::chrono::seconds limit, std::optional<std::string>& out) {
  auto waiting = async::with_timeout(rx.recv(), limit);
  auto got = co_await std::move(waiting);
  if (got && *got) out = ***got;
}
}  // namespace detail

// The data of the next "notice" frame; none when no frame comes within `limit`.
inline std::optional<json::Value> next_notice(const async::Executor& executor, LiveReceiver& rx,
                                              std::chrono::seconds limit = std::chrono::seconds(20)) {
  for (;;) {
    std::optional<std::string> text;
    if (async::block_on(executor, detail::next_frame(rx, limit, text)) || !text) return std::nullopt;
    auto frame = json::parse_value(*text);
    if (frame && frame->is_object() && frame->contains("type") && (*frame)["type"] == "notice") {
      return (*frame)["data"];
    }
  }
}

}  // namespace corvalith::engine::testing
