#include "apps/desktop/system/studio_keys.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "show/sequence/show_keys.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLog{"corvalith"};

// The show keys pick their step from where the show stands.
constexpr std::array<std::string_view, 2> kBuiltActions{"end_stream", "go_live"};

}  // namespace

void StudioKeyQueue::push(StudioKeyPress press) {
  {
    const std::lock_guard lock(mutex_);
    if (closed_) return;
    items_.push_back(std::move(press));
  }
  wake_.raise();
}

void StudioKeyQueue::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  wake_.raise();
}

async::Task<std::optional<StudioKeyPress>> StudioKeyQueue::next() {
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (!items_.empty()) {
        auto press = std::move(items_.front());
        items_.pop_front();
        co_return press;
      }
      if (closed_) co_return std::nullopt;
    }
    co_await wake_.wait();
  }
}

bool studio_key_action_built(std::string_view action) {
  return std::find(kBuiltActions.begin(), kBuiltActions.end(), action) != kBuiltActions.end();
}

StudioKeyTable studio_key_table(const std::map<std::string, std::string>& hotkeys) {
  StudioKeyTable table;
  for (const auto& [action, keys] : hotkeys) {
    if (!studio_key_action_built(action)) continue;
    std::string_view rest = keys;
    while (!rest.empty()) {
      const auto bar = rest.find('|');
      const auto text = rest.substr(0, bar);
      rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
      const auto chord = parse_accelerator(text);
      if (!chord) continue;
      auto& actions = table[*chord];
      if (std::find(actions.begin(), actions.end(), action) == actions.end()) actions.push_back(action);
    }
  }
  return table;
}

async::Task<engine::EngineResult<void>> run_studio_key_action(
    engine::EngineRef engine, StudioKeyPress press, std::shared_ptr<const std::atomic<std::uint64_t>> published_epoch) {
  // Only the push keys act on releases, and none of them is built.
  if (!press.pressed || press.epoch != published_epoch->load(std::memory_order_acquire)) {
    co_return engine::EngineResult<void>{};
  }
  if (press.action == "go_live") co_return co_await show::go_live_key_action(std::move(engine));
  if (press.action == "end_stream") co_return co_await show::end_key_action(std::move(engine));
  co_return engine::EngineResult<void>{};
}

async::Task<void> run_studio_key_queue(std::shared_ptr<StudioKeyQueue> queue,
                                       std::shared_ptr<const std::atomic<std::uint64_t>> published_epoch,
                                       engine::EngineRef engine) {
  while (auto press = co_await queue->next()) {
    // Sent for a Studio that has been rebuilt since.
    if (press->epoch != published_epoch->load(std::memory_order_acquire)) continue;
    const std::string action = press->action;
    auto done = co_await run_studio_key_action(engine, std::move(*press), published_epoch);
    if (!done) base::log_warn(kLog, "a Studio shortcut didn't work action={} error={}", action, engine::to_text(done.error()));
  }
}

async::Task<void> run_studio_key_sync(engine::EngineRef engine,
                                      std::function<void(std::map<std::string, std::string>)> apply) {
  std::optional<std::map<std::string, std::string>> applied;
  for (;;) {
    if (auto host = engine::studio_host_if_present(*engine)) {
      // Settings that can't be read now keep the keys as they are.
      auto settings = co_await host->settings();
      if (settings && settings->hotkeys != applied) {
        applied = settings->hotkeys;
        apply(*applied);
      }
    }
    co_await async::sleep_for(std::chrono::seconds(2));
  }
}

}  // namespace corvalith::desktop
