/*
 * Lets several destinations share one question to a connector about where a picture's stream goes.
 * `join_ingest_task` looks in `ingest_tasks` under the platform and picture and hands out a
 * receiver of the registration it finds, or registers a new channel and spawns the task that fills
 * it. `connector_ingest_task` asks the connector, removes its own registration and then sends the
 * outcome, which `wait_ingest_answer` picks up from a receiver. The map is changed under its lock,
 * while spawning and releasing old registrations wait until the lock is gone.
 */
#include "engine/golive_tasks/loop/connector_ingest.hpp"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/golive_tasks/reach/push_target.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

std::string_view canvas_name(golive::DestinationCanvas canvas) {
  return canvas == golive::DestinationCanvas::Vertical ? "vertical" : "main";
}

// A registration is shared while it was made for this very connector and is recent.
bool usable(const IngestRegistration& r, const connector::ConnectorHandle& connector,
            std::chrono::steady_clock::time_point at) {
  // The limit itself is excluded: with the header's 120 s, a registration 119 s old is shared and
  // one exactly 120 s old isn't. `at` is read before the lock, so a registration made in between
  // gives a negative age, which still counts as recent.
  return r.connector == connector && at - r.made < kIngestTaskReuse;
}

}  // namespace

async::Task<void> connector_ingest_task(connector::ConnectorHandle connector, core::Platform platform,
                                        golive::DestinationCanvas canvas, EngineRef engine, IngestChannel channel) {
  // Not kept alive by a connector that is slow to answer.
  std::weak_ptr<Engine> weak = engine;
  engine.reset();
  const std::string platform_name(core::platform_label(platform));
  // Both handlers leave this value alone, so a throw or a cancel is sent as lost.
  IngestOutcome outcome = ingest_outcome::Lost{};
  // Nothing may be awaited inside a handler: each one only works out the outcome.
  try {
    auto asking = canvas == golive::DestinationCanvas::Vertical ? connector->vertical_ingest()
                                                                : connector->prepare_ingest();
    auto answer = co_await std::move(asking);
    if (answer) {
      outcome = ingest_outcome::Ready{std::move(*answer)};
    } else {
      outcome = ingest_outcome::Failed{std::move(answer.error())};
    }
  } catch (const boost::system::system_error& e) {
    if (e.code() == boost::asio::error::operation_aborted) {
      base::log_warn(kLog, "Go live: connector ingest task cancelled platform={} canvas={} error={}", platform_name,
                     canvas_name(canvas), e.what());
    } else {
      base::log_error(kLog, "Go live: connector ingest task panicked platform={} canvas={}", platform_name,
                      canvas_name(canvas));
    }
  } catch (...) {
    base::log_error(kLog, "Go live: connector ingest task panicked platform={} canvas={}", platform_name,
                    canvas_name(canvas));
  }

  // A newer registration of the same pair stays. The engine may have gone meanwhile.
  if (auto alive = weak.lock()) {
    // The registration is moved out and destroyed by `mine.reset()`, so its connector and channel
    // aren't released under the lock.
    auto mine = alive->golive().ingest_tasks.update([&](auto& tasks) {
      std::optional<IngestRegistration> out;
      auto it = tasks.find(IngestTaskKey{platform, canvas});
      // The channel decides, since platform and picture are the same for an older and a newer
      // task.
      if (it != tasks.end() && it->second.channel == channel) {
        out = std::move(it->second);
        tasks.erase(it);
      }
      return out;
    });
    mine.reset();
  }
  // Sent only after the registration is gone, so a destination that joins after seeing this answer
  // doesn't get it again. The task's own `channel` keeps the sender alive although the map has let
  // go of it.
  channel->send(std::move(outcome));
}

void spawn_ingest_task(EngineRef engine, core::Platform platform, golive::DestinationCanvas canvas,
                       connector::ConnectorHandle connector, IngestChannel channel) {
  // Fetched first because `engine` is moved into the task in the next statement.
  auto executor = engine->executor();
  async::spawn(executor, "golive connector ingest",
               connector_ingest_task(std::move(connector), platform, canvas, std::move(engine), std::move(channel)));
}

std::optional<async::WatchReceiver<IngestOutcome>> find_ingest_task(GoLiveState& state, core::Platform platform,
                                                                    golive::DestinationCanvas canvas,
                                                                    const connector::ConnectorHandle& connector) {
  const auto now = std::chrono::steady_clock::now();
  std::optional<IngestRegistration> stale;
  auto receiver = state.ingest_tasks.update([&](auto& tasks) -> std::optional<async::WatchReceiver<IngestOutcome>> {
    auto it = tasks.find(IngestTaskKey{platform, canvas});
    if (it == tasks.end()) return std::nullopt;
    if (usable(it->second, connector, now)) return it->second.channel->subscribe();
    stale = std::move(it->second);  // released after the lock
    tasks.erase(it);
    return std::nullopt;
  });
  stale.reset();
  return receiver;
}

async::WatchReceiver<IngestOutcome> join_ingest_task(EngineRef engine, core::Platform platform,
                                                     golive::DestinationCanvas canvas,
                                                     const connector::ConnectorHandle& connector) {
  GoLiveState& state = engine->golive();
  const IngestTaskKey key{platform, canvas};
  const auto now = std::chrono::steady_clock::now();
  std::optional<IngestRegistration> stale;
  // Set only when a new registration was made, which makes it the sign that a task has to be
  // spawned.
  IngestChannel made;
  // Looking up and inserting happen in one update, so two callers with the same connector can't
  // both register and ask twice.
  auto receiver = state.ingest_tasks.update([&](auto& tasks) {
    auto it = tasks.find(key);
    if (it != tasks.end() && usable(it->second, connector, now)) return it->second.channel->subscribe();
    if (it != tasks.end()) {
      stale = std::move(it->second);  // released after the lock
      tasks.erase(it);
    }
    made = std::make_shared<async::WatchSender<IngestOutcome>>(async::watch(IngestOutcome{}).first);
    tasks.insert_or_assign(key, IngestRegistration{connector, made, now});
    return made->subscribe();
  });
  stale.reset();
  if (made) spawn_ingest_task(std::move(engine), platform, canvas, connector, std::move(made));
  return receiver;
}

async::Task<std::expected<IngestOutcome, async::Closed>> wait_ingest_answer(async::WatchReceiver<IngestOutcome> rx) {
  for (;;) {
    IngestOutcome now = rx.get();
    if (!std::holds_alternative<ingest_outcome::Pending>(now)) co_return now;
    auto change = co_await rx.changed();
    if (!change) {
      // The value is read once more since the sender may have answered and gone before this wait
      // saw the change; only a channel still pending counts as closed.
      now = rx.get();
      if (!std::holds_alternative<ingest_outcome::Pending>(now)) co_return now;
      co_return std::unexpected(async::Closed{});
    }
  }
}

}  // namespace corvalith::engine
