// Which alert rule and which of its looks announce an audience event, and
// under which slot of an alert design the event's looks are found.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/look/alert_design_view.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/design/design.hpp"
#include "core/model/event.hpp"

namespace corvalith::core {

// Views into the rule list.
struct SelectedRule {
  const AlertRule* rule = nullptr;
  const Variation* variation = nullptr;
};

// Backfilled events, and kinds that show no alert (a gifted subscription,
// a tip not captured), select nothing; rules are tried in list order.
// `seed` moves on when looks of equal priority are drawn.
std::optional<SelectedRule> select_alert_rule(std::span<const AlertRule> rules, const Event& event, std::uint64_t& seed);

// Whether an event of this kind can select an alert rule at all.
bool is_alertable(const Event& event);

// The design slot of an event: a YouTube subscription is a membership, a
// second month on is a resub, KICKs and jewels have their own slots.
std::optional<EventKey> event_design_key(const Event& event);

// The slots looked under for a key, in order: "resub" falls back to "sub".
std::span<const EventKey> event_key_fallbacks(EventKey key) noexcept;

// The event's own slot and the look of the alert design that draws it: the
// platform's own looks first, then the design's general ones. A view into
// the design; none for a design that is not an alert design.
struct SelectedLook {
  EventKey key = EventKey::Follow;
  const DesignVariation* variation = nullptr;
};

std::optional<SelectedLook> select_design_look(const Design& design, const Event& event);

}  // namespace corvalith::core
