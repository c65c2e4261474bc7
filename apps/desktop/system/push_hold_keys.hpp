// Push-to-hold keys: while such a key is down a scene item stays shown or hidden,
// or a filter on or off, and on its release the item or filter goes back to how
// the collection has it. What a key holds is kept in the engine's held table
// ("engine/studio_host/held_items.hpp"), whose put-backs and their retries are
// the engine's too, since undo and collection changes put holds back as well.
//
//   "push_show:" scene "\n" item      "push_filter_on:" source "\n" filter
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/studio_host/held_items.hpp"

namespace corvalith::desktop {

struct PushHoldKey {
  engine::PushHoldKind kind = engine::PushHoldKind::Show;
  std::string_view first;   // the scene, or the source of a filter
  std::string_view second;  // the item, or the filter
};

// None unless a known prefix, then two non-empty names split at the first line
// feed (the second keeps any further ones).
[[nodiscard]] std::optional<PushHoldKey> parse_push_hold_key(std::string_view key);

using PublishedEpoch = std::shared_ptr<const std::atomic<std::uint64_t>>;

// One press or release of a push-to-hold key. A press fails when the item or
// filter is gone or the Studio refuses it; a release never fails (a put-back
// that fails waits in the table).
[[nodiscard]] async::Task<engine::EngineResult<void>> run_push_hold_key(engine::EngineRef engine, std::string key,
                                                                        bool pressed, std::uint64_t epoch,
                                                                        PublishedEpoch published);

}  // namespace corvalith::desktop
