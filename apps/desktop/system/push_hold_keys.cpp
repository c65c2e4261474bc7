#include "apps/desktop/system/push_hold_keys.hpp"

#include <array>
#include <chrono>
#include <utility>

#include "apps/desktop/system/scene_item_lookup.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/text/unicode.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLog{"corvalith::studio_keys"};
// A busy Studio is usually free again within a couple of seconds.
constexpr int kRestoreAttempts = 8;
constexpr auto kRestorePause = std::chrono::milliseconds(250);

struct Prefix {
  std::string_view text;
  PushHoldKind kind;
};
constexpr std::array<Prefix, 4> kPrefixes{{{"push_show:", PushHoldKind::Show},
                                           {"push_hide:", PushHoldKind::Hide},
                                           {"push_filter_on:", PushHoldKind::FilterOn},
                                           {"push_filter_off:", PushHoldKind::FilterOff}}};

bool is_item(PushHoldKind kind) { return kind == PushHoldKind::Show || kind == PushHoldKind::Hide; }

// The state the key holds while it is down.
bool held_state(PushHoldKind kind) { return kind == PushHoldKind::Show || kind == PushHoldKind::FilterOn; }

bool current(std::uint64_t epoch, const PublishedEpoch& published) {
  return epoch == published->load(std::memory_order_acquire);
}

// None: the hold cleared, so the collection's own state shows again.
studio::StudioCommand hold_command(const HeldEntry& e, std::optional<bool> state) {
  if (is_item(e.kind)) return studio::command::HoldItem{e.first, e.item, state, e.epoch};
  return studio::command::HoldFilter{e.first, e.second, state, e.epoch};
}

const json::Value* named_entry(const json::Value& list, std::string_view name) {
  if (!list.is_array()) return nullptr;
  for (const auto& entry : list) {
    if (!entry.is_object()) continue;
    auto n = entry.find("name");
    if (n != entry.end() && n->is_string() && n->get_ref<const std::string&>() == name) return &entry;
  }
  return nullptr;
}

enum class PutBack : std::uint8_t { Done, Gone, Later };

async::Task<PutBack> try_put_back(const engine::Engine& engine, const HeldEntry& entry, bool quiet) {
  auto clearing = engine::run_studio_command(engine, hold_command(entry, std::nullopt));
  auto cleared = co_await std::move(clearing);
  if (cleared) co_return PutBack::Done;
  const auto text = engine::to_text(cleared.error());
  if (error_means_missing(text)) {
    if (!quiet) base::log_debug(kLog, "a held item or filter is gone: nothing to put back error={}", text);
    co_return PutBack::Gone;
  }
  if (!quiet) base::log_warn(kLog, "a held item or filter couldn't be put back yet; trying again error={}", text);
  co_return PutBack::Later;
}

void wait_again(HeldTable& table, HeldEntry entry) {
  const std::lock_guard guard(table.lock);
  std::erase_if(table.pending, [&](const HeldEntry& e) {
    return e.kind == entry.kind && e.first == entry.first && e.second == entry.second && e.item == entry.item;
  });
  table.pending.push_back(std::move(entry));
}

// A put-back made for an older Studio has nothing left to clear: its overrides
// went with the stage they were on.
async::Task<void> retry_pending_restores(const engine::Engine& engine, HeldTable& table,
                                         const PublishedEpoch& published) {
  std::vector<HeldEntry> waiting;
  {
    const std::lock_guard guard(table.lock);
    waiting = std::exchange(table.pending, {});
  }
  for (auto& entry : waiting) {
    if (!current(entry.epoch, published)) continue;
    auto trying = try_put_back(engine, entry, true);
    if (co_await std::move(trying) == PutBack::Later) wait_again(table, std::move(entry));
  }
}

async::Task<void> held_restore_retry(engine::EngineRef engine, std::shared_ptr<HeldTable> table,
                                     PublishedEpoch published) {
  for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
    co_await async::sleep_for(kRestorePause);
    {
      const std::lock_guard guard(table->lock);
      if (table->pending.empty()) co_return;
    }
    auto retrying = retry_pending_restores(*engine, *table, published);
    co_await std::move(retrying);
  }
}

// The put-back waits in the table, and a retry starts; it ends with the engine.
void put_back_later(const engine::EngineRef& engine, const std::shared_ptr<HeldTable>& table,
                    const PublishedEpoch& published, HeldEntry entry) {
  wait_again(*table, std::move(entry));
  engine->tasks().keep(async::spawn_abortable(engine->executor(), "held restore retry",
                                              held_restore_retry(engine, table, published)));
}

std::string missing_text(const PushHoldKey& key) {
  if (is_item(key.kind)) {
    return "There is no \"" + std::string(key.second) + "\" in \"" + std::string(key.first) +
           "\" any more: set the key again.";
  }
  return "\"" + std::string(key.first) + "\" has no filter \"" + std::string(key.second) +
         "\" any more: set the key again.";
}

// The target's id (items) and its state now, read from the Studio's lists.
async::Task<engine::EngineResult<HeldEntry>> look_up(const engine::Engine& engine, const PushHoldKey& key) {
  HeldEntry entry{key.kind, std::string(key.first), std::string(key.second), 0, false, 0};
  if (is_item(key.kind)) {
    auto listing = engine::run_studio_command(engine, studio::command::ListSceneItems{entry.first});
    auto items = co_await std::move(listing);
    if (!items) co_return std::unexpected(std::move(items.error()));
    const auto found = find_item_by_name(*items, key.second);
    if (!found) co_return std::unexpected(engine::EngineError::invalid(missing_text(key)));
    entry.item = found->id;
    entry.before = found->visible;
    co_return entry;
  }
  auto listing = engine::run_studio_command(engine, studio::command::ListFilters{{entry.first, std::nullopt}});
  auto filters = co_await std::move(listing);
  if (!filters) co_return std::unexpected(std::move(filters.error()));
  const auto* filter = named_entry(*filters, key.second);
  const auto enabled = filter ? filter->find("enabled") : json::Value::const_iterator{};
  if (!filter || enabled == filter->end() || !enabled->is_boolean()) {
    co_return std::unexpected(engine::EngineError::invalid(missing_text(key)));
  }
  entry.before = enabled->get<bool>();
  co_return entry;
}

async::Task<engine::EngineResult<void>> press(engine::EngineRef engine, HeldTable& table, std::string key,
                                              PushHoldKey parsed, std::uint64_t epoch, PublishedEpoch published) {
  auto retrying = retry_pending_restores(*engine, table, published);
  co_await std::move(retrying);
  if (!current(epoch, published)) co_return engine::EngineResult<void>{};
  std::uint64_t resets = 0;
  {
    const std::lock_guard guard(table.lock);
    if (auto held = table.held.find(key); held != table.held.end()) {
      // Held on a Studio that has been rebuilt since: its release never came.
      if (held->second.epoch == epoch) co_return engine::EngineResult<void>{};
      table.held.erase(held);
    }
    resets = table.resets;
  }
  auto looking = look_up(*engine, parsed);
  auto found = co_await std::move(looking);
  if (!found) co_return std::unexpected(std::move(found.error()));
  if (!current(epoch, published)) co_return engine::EngineResult<void>{};
  found->epoch = epoch;
  {
    const std::lock_guard guard(table.lock);
    if (table.resets != resets || table.held.contains(key)) co_return engine::EngineResult<void>{};
    table.held.emplace(key, *found);
  }
  const auto forget = [&] {
    const std::lock_guard guard(table.lock);
    table.held.erase(key);
  };
  if (!current(epoch, published)) {
    forget();
    co_return engine::EngineResult<void>{};
  }
  auto applying = engine::run_studio_command(*engine, hold_command(*found, held_state(parsed.kind)));
  auto applied = co_await std::move(applying);
  if (!applied) {
    forget();
    co_return std::unexpected(std::move(applied.error()));
  }
  co_return engine::EngineResult<void>{};
}

async::Task<void> release(engine::EngineRef engine, std::shared_ptr<HeldTable> table, std::string key,
                          std::uint64_t epoch, PublishedEpoch published) {
  std::optional<HeldEntry> entry;
  {
    const std::lock_guard guard(table->lock);
    if (auto held = table->held.find(key); held != table->held.end()) {
      entry = std::move(held->second);
      table->held.erase(held);
    }
  }
  if (!entry || !current(epoch, published) || entry->epoch != epoch) co_return;
  auto putting = try_put_back(*engine, *entry, false);
  if (co_await std::move(putting) == PutBack::Later) put_back_later(engine, table, published, std::move(*entry));
}

}  // namespace

std::optional<PushHoldKey> parse_push_hold_key(std::string_view key) {
  for (const auto& prefix : kPrefixes) {
    if (!key.starts_with(prefix.text)) continue;
    const auto rest = key.substr(prefix.text.size());
    const auto feed = rest.find('\n');
    if (feed == std::string_view::npos || feed == 0 || feed + 1 == rest.size()) return std::nullopt;
    return PushHoldKey{prefix.kind, rest.substr(0, feed), rest.substr(feed + 1)};
  }
  return std::nullopt;
}

bool error_means_missing(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kSigns{"no such",        "has no",   "no scene",
                                                          "no source",      "doesn't exist", "not found"};
  const auto lower = base::to_lower(text);
  for (const auto sign : kSigns) {
    if (lower.find(sign) != std::string::npos) return true;
  }
  return false;
}

async::Task<engine::EngineResult<void>> run_push_hold_key(engine::EngineRef engine, std::shared_ptr<HeldTable> table,
                                                          std::string key, bool pressed, std::uint64_t epoch,
                                                          PublishedEpoch published) {
  const auto parsed = parse_push_hold_key(key);
  if (!parsed) {
    co_return std::unexpected(
        engine::EngineError::invalid("action: a push-to-show, push-to-hide or push-to-filter key."));
  }
  if (!current(epoch, published)) co_return engine::EngineResult<void>{};
  if (pressed) {
    // The parsed names point into `key`, which the press keeps alive.
    const PushHoldKey names = *parsed;
    auto pressing = press(std::move(engine), *table, key, names, epoch, std::move(published));
    co_return co_await std::move(pressing);
  }
  auto releasing = release(std::move(engine), table, std::move(key), epoch, std::move(published));
  co_await std::move(releasing);
  co_return engine::EngineResult<void>{};
}

async::Task<void> put_back_all_holds(engine::EngineRef engine, std::shared_ptr<HeldTable> table,
                                     PublishedEpoch published) {
  std::vector<HeldEntry> entries;
  {
    const std::lock_guard guard(table->lock);
    ++table->resets;
    for (auto& [key, entry] : table->held) entries.push_back(std::move(entry));
    table->held.clear();
  }
  auto retrying = retry_pending_restores(*engine, *table, published);
  co_await std::move(retrying);
  for (auto& entry : entries) {
    if (!current(entry.epoch, published)) continue;
    auto putting = try_put_back(*engine, entry, false);
    if (co_await std::move(putting) == PutBack::Later) put_back_later(engine, table, published, std::move(entry));
  }
}

}  // namespace corvalith::desktop
