/*
 * Turns one press or release of a hold key into Studio commands and an entry in the engine's held
 * table. A press reads the target's present state, records it in the table, then applies the held
 * state; a release takes the entry out and hands it to the engine to put back. The epoch the key
 * was sent for is compared with the published one again after waiting, so work begun for one
 * Studio isn't carried on in the next. The entry is the only link between a press and its release.
 */
#include "apps/desktop/system/push_hold_keys.hpp"

#include <array>
#include <mutex>
#include <utility>

#include "engine/studio_host/held_put_back.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "show/rig/scene_item_tree.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::desktop {

namespace {

using engine::HeldEntry;
using engine::PushHoldKind;

struct Prefix {
  std::string_view text;
  PushHoldKind kind;
};
constexpr std::array<Prefix, 4> kPrefixes{{{"push_show:", PushHoldKind::Show},
                                           {"push_hide:", PushHoldKind::Hide},
                                           {"push_filter_on:", PushHoldKind::FilterOn},
                                           {"push_filter_off:", PushHoldKind::FilterOff}}};

// The state the key holds while it is down.
bool held_state(PushHoldKind kind) { return kind == PushHoldKind::Show || kind == PushHoldKind::FilterOn; }

// False once another epoch has been published; callers then stop quietly and report no error.
bool current(std::uint64_t epoch, const PublishedEpoch& published) {
  return epoch == published->load(std::memory_order_acquire);
}

// The pointer goes into list, which must outlive it. The first entry with the name wins; entries
// that aren't objects or have no text name are passed over.
const json::Value* named_entry(const json::Value& list, std::string_view name) {
  if (!list.is_array()) return nullptr;
  for (const auto& entry : list) {
    if (!entry.is_object()) continue;
    auto n = entry.find("name");
    if (n != entry.end() && n->is_string() && n->get_ref<const std::string&>() == name) return &entry;
  }
  return nullptr;
}

std::string missing_text(const PushHoldKey& key) {
  if (engine::is_item_hold(key.kind)) {
    return "There is no \"" + std::string(key.second) + "\" in \"" + std::string(key.first) +
           "\" any more: set the key again.";
  }
  return "\"" + std::string(key.first) + "\" has no filter \"" + std::string(key.second) +
         "\" any more: set the key again.";
}

// The target's id (items) and its state now, read from the Studio's lists.
async::Task<engine::EngineResult<HeldEntry>> look_up(const engine::Engine& engine, const PushHoldKey& key) {
  HeldEntry entry{key.kind, std::string(key.first), std::string(key.second), 0, false, 0};
  if (engine::is_item_hold(key.kind)) {
    auto listing = engine::run_studio_command(engine, studio::command::ListSceneItems{entry.first});
    auto items = co_await std::move(listing);
    if (!items) co_return std::unexpected(std::move(items.error()));
    const auto found = show::find_scene_item(*items, key.second);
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
  // The order matters: without a filter the iterator above is a placeholder and must not be looked
  // at. An "enabled" that is missing or no boolean is reported like a filter that is gone.
  if (!filter || enabled == filter->end() || !enabled->is_boolean()) {
    co_return std::unexpected(engine::EngineError::invalid(missing_text(key)));
  }
  entry.before = enabled->get<bool>();
  co_return entry;
}

async::Task<engine::EngineResult<void>> press(engine::EngineRef engine, std::string key, PushHoldKey parsed,
                                              std::uint64_t epoch, PublishedEpoch published) {
  // Older put-backs that failed get their retry first, or the look-up below could take a state
  // left by an earlier hold for the one to go back to.
  auto retrying = engine::retry_pending_restores(*engine);
  co_await std::move(retrying);
  if (!current(epoch, published)) co_return engine::EngineResult<void>{};
  engine::HeldTable& table = engine->held_items();
  std::uint64_t resets = 0;
  {
    const std::lock_guard guard(table.lock);
    // A repeated press of a key already held stops here; looking again would record the held state
    // as the one to restore.
    if (auto held = table.held.find(key); held != table.held.end()) {
      // Held on a Studio that has been rebuilt since: its release never came.
      if (held->second.epoch == epoch) co_return engine::EngineResult<void>{};
      table.held.erase(held);
    }
    // The count goes to the insert below, since the lock isn't kept over the look-up; a refused
    // insert ends the press with nothing applied.
    resets = table.resets;
  }
  auto looking = look_up(*engine, parsed);
  auto found = co_await std::move(looking);
  if (!found) co_return std::unexpected(std::move(found.error()));
  if (!current(epoch, published)) co_return engine::EngineResult<void>{};
  found->epoch = epoch;
  if (!engine::insert_held_entry(table, resets, key, *found)) co_return engine::EngineResult<void>{};
  if (!current(epoch, published)) {
    engine::remove_held_entry(table, key);
    co_return engine::EngineResult<void>{};
  }
  // The entry goes in before the command, so a hold already applied has its way back on record; a
  // refused command takes it out again.
  auto applying = engine::run_studio_command(*engine, engine::hold_command(*found, held_state(parsed.kind)));
  auto applied = co_await std::move(applying);
  if (!applied) {
    engine::remove_held_entry(table, key);
    co_return std::unexpected(std::move(applied.error()));
  }
  co_return engine::EngineResult<void>{};
}

// The entry leaves the table first, whatever its epoch, so one from a replaced Studio is dropped
// here without a put-back.
async::Task<void> release(engine::EngineRef engine, std::string key, std::uint64_t epoch, PublishedEpoch published) {
  auto entry = engine::take_held_entry(engine->held_items(), key);
  if (!entry || !current(epoch, published) || entry->epoch != epoch) co_return;
  auto putting = engine::put_back_hold(*engine, std::move(*entry));
  co_await std::move(putting);
}

}  // namespace

// "push_show:Main\nCam" leaves "Main\nCam" after the prefix; the feed is at 4, giving "Main" and
// "Cam".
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

async::Task<engine::EngineResult<void>> run_push_hold_key(engine::EngineRef engine, std::string key, bool pressed,
                                                          std::uint64_t epoch, PublishedEpoch published) {
  const auto parsed = parse_push_hold_key(key);
  if (!parsed) {
    co_return std::unexpected(
        engine::EngineError::invalid("action: a push-to-show, push-to-hide or push-to-filter key."));
  }
  if (!current(epoch, published)) co_return engine::EngineResult<void>{};
  if (pressed) {
    // The parsed names point into `key`, which the press keeps alive.
    const PushHoldKey names = *parsed;
    // key is copied, not moved: names holds views into this frame's string, which lasts until the
    // press is done.
    auto pressing = press(std::move(engine), key, names, epoch, std::move(published));
    co_return co_await std::move(pressing);
  }
  auto releasing = release(std::move(engine), std::move(key), epoch, std::move(published));
  co_await std::move(releasing);
  co_return engine::EngineResult<void>{};
}

}  // namespace corvalith::desktop
