/*
 * Clears the Studio overrides that held keys made and retries the refusals that may pass.
 * put_back_held_items empties the table, tries what was already waiting, then sends each hold
 * through put_back_hold. try_put_back sorts the answer: done and gone entries are dropped, while
 * the rest return to `pending`, where a spawned task or the next call to retry_pending_restores
 * picks them up. The table's lock is released before each Studio command.
 */
#include "engine/studio_host/held_put_back.hpp"

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/text/unicode.hpp"
#include "engine/engine.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/studio_host/studio_commands.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::studio_host"};
// A busy Studio is usually free again within a couple of seconds.
constexpr int kRestoreAttempts = 8;
// Eight pauses of 250 ms give a busy Studio about two seconds, plus the time the commands take.
constexpr auto kRestorePause = std::chrono::milliseconds(250);

enum class PutBack : std::uint8_t { Done, Gone, Later };

// `quiet` is set for retries, so a hold that stays refused is logged on its first try and not on
// each later one.
async::Task<PutBack> try_put_back(const Engine& engine, const HeldEntry& entry, bool quiet) {
  auto clearing = run_studio_command(engine, hold_command(entry, std::nullopt));
  auto cleared = co_await std::move(clearing);
  if (cleared) co_return PutBack::Done;
  const auto text = to_text(cleared.error());
  if (error_means_missing(text)) {
    if (!quiet) base::log_debug(kLog, "a held item or filter is gone: nothing to put back error={}", text);
    co_return PutBack::Gone;
  }
  if (!quiet) base::log_warn(kLog, "a held item or filter couldn't be put back yet; trying again error={}", text);
  co_return PutBack::Later;
}

// An entry for the same kind and target replaces the one waiting, whatever its epoch, so the list
// can't grow by repeated refusals and the newest stamp is the one sent.
void wait_again(HeldTable& table, HeldEntry entry) {
  const std::lock_guard guard(table.lock);
  std::erase_if(table.pending, [&](const HeldEntry& e) {
    return e.kind == entry.kind && e.first == entry.first && e.second == entry.second && e.item == entry.item;
  });
  table.pending.push_back(std::move(entry));
}

// A put-back made for an older Studio costs one trip: the Studio answers a
// stale stamp without acting, its overrides went with the stage they were on.
async::Task<void> retry_each(const Engine& engine, std::vector<HeldEntry> waiting) {
  for (auto& entry : waiting) {
    auto trying = try_put_back(engine, entry, true);
    if (co_await std::move(trying) == PutBack::Later) wait_again(engine.held_items(), std::move(entry));
  }
}

// The shared pointer keeps the engine alive across the sleeps. Entries still refused after the
// last attempt stay in `pending`.
async::Task<void> held_restore_retry(std::shared_ptr<const Engine> engine) {
  for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
    co_await async::sleep_for(kRestorePause);
    {
      // The guard's block ends before the retry, which takes the same non-recursive mutex and
      // would otherwise deadlock.
      HeldTable& table = engine->held_items();
      const std::lock_guard guard(table.lock);
      if (table.pending.empty()) co_return;
    }
    auto retrying = retry_pending_restores(*engine);
    co_await std::move(retrying);
  }
}

// The put-back waits in the table, and a retry starts; it ends with the engine.
void put_back_later(const Engine& engine, HeldEntry entry) {
  // Queued before the task is spawned, since the task ends as soon as it finds nothing pending.
  wait_again(engine.held_items(), std::move(entry));
  engine.tasks().keep(
      async::spawn_abortable(engine.executor(), "held restore retry", held_restore_retry(engine.shared_from_this())));
}

}  // namespace

bool error_means_missing(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kSigns{"no such",   "has no",        "no scene",
                                                          "no source", "doesn't exist", "not found"};
  // The signs are lower case, so the text is lowered first: "Scene NOT FOUND" matches "not found".
  const auto lower = base::to_lower(text);
  for (const auto sign : kSigns) {
    if (lower.find(sign) != std::string::npos) return true;
  }
  return false;
}

studio::StudioCommand hold_command(const HeldEntry& entry, std::optional<bool> state) {
  if (is_item_hold(entry.kind)) return studio::command::HoldItem{entry.first, entry.item, state, entry.epoch};
  return studio::command::HoldFilter{entry.first, entry.second, state, entry.epoch};
}

async::Task<void> retry_pending_restores(const Engine& engine) {
  std::vector<HeldEntry> waiting;
  {
    HeldTable& table = engine.held_items();
    const std::lock_guard guard(table.lock);
    // Swapping the list out lets the commands run without the lock, and keeps two overlapping
    // retries from sending the same entry.
    waiting = std::exchange(table.pending, {});
  }
  auto retrying = retry_each(engine, std::move(waiting));
  co_await std::move(retrying);
}

async::Task<void> put_back_hold(const Engine& engine, HeldEntry entry) {
  auto putting = try_put_back(engine, entry, false);
  // try_put_back holds a reference to `entry`, so it is moved only once that task has finished.
  if (co_await std::move(putting) == PutBack::Later) put_back_later(engine, std::move(entry));
}

async::Task<void> put_back_held_items(const Engine& engine) {
  // Taking the entries also raises the reset counter, so a press that read it earlier can't record
  // its hold afterwards.
  auto taken = take_held_items(engine.held_items());
  auto retrying = retry_each(engine, std::move(taken.pending));
  co_await std::move(retrying);
  for (auto& entry : taken.held) {
    auto putting = put_back_hold(engine, std::move(entry));
    co_await std::move(putting);
  }
}

}  // namespace corvalith::engine
