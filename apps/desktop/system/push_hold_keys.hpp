// Push-to-hold keys: while such a key is down a scene item stays shown or hidden,
// or a filter on or off, and on its release the item or filter goes back to how
// the collection has it. The Studio keeps a hold as an override that is never
// saved, so putting one back is clearing it. The held table remembers what each
// key holds, the put-backs that failed for a passing reason (tried again a few
// times a little apart, and at the next press or release-all), and a reset
// counter so a press whose list read raced a release-all records nothing.
//
//   "push_show:" scene "\n" item      "push_filter_on:" source "\n" filter
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::desktop {

enum class PushHoldKind : std::uint8_t { Show, Hide, FilterOn, FilterOff };

struct PushHoldKey {
  PushHoldKind kind = PushHoldKind::Show;
  std::string_view first;   // the scene, or the source of a filter
  std::string_view second;  // the item, or the filter
};

// None unless a known prefix, then two non-empty names split at the first line
// feed (the second keeps any further ones).
[[nodiscard]] std::optional<PushHoldKey> parse_push_hold_key(std::string_view key);

// Whether a Studio failure says the thing acted on no longer exists.
[[nodiscard]] bool error_means_missing(std::string_view text);

struct HeldEntry {
  PushHoldKind kind = PushHoldKind::Show;
  std::string first;
  std::string second;
  std::int64_t item = 0;  // items only
  bool before = false;    // shown or enabled before the press
  std::uint64_t epoch = 0;  // the Studio the hold was made on
};

struct HeldTable {
  std::mutex lock;  // for look-ups and changes only, never across a Studio call
  std::map<std::string, HeldEntry> held;  // key text → what it holds
  std::vector<HeldEntry> pending;          // put-backs to try again
  std::uint64_t resets = 0;
};

using PublishedEpoch = std::shared_ptr<const std::atomic<std::uint64_t>>;

// One press or release of a push-to-hold key. A press fails when the item or
// filter is gone or the Studio refuses it; a release never fails (a put-back
// that fails waits in the table).
[[nodiscard]] async::Task<engine::EngineResult<void>> run_push_hold_key(engine::EngineRef engine,
                                                                        std::shared_ptr<HeldTable> table,
                                                                        std::string key, bool pressed,
                                                                        std::uint64_t epoch, PublishedEpoch published);

// Every hold put back and the table emptied.
[[nodiscard]] async::Task<void> put_back_all_holds(engine::EngineRef engine, std::shared_ptr<HeldTable> table,
                                                   PublishedEpoch published);

}  // namespace corvalith::desktop
