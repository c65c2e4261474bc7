/*
 * Turns poll answers, failed polls and live events into the next ChannelTotal. Each function
 * builds a new record and leaves the previous one alone, so the caller can compare the two with
 * channel_total_same before storing.
 */
#include "core/labels/channel_totals.hpp"

#include <limits>

#include "base/json/form.hpp"

namespace corvalith::core {

// Paired with TotalStatus by position.
CORVALITH_JSON_ENUM_FORM(TotalStatus, "ok", "hidden", "unavailable", "error")

CORVALITH_JSON_RECORD_FORM(ChannelTotal, "ChannelTotal", json::field("value", &ChannelTotal::value, json::kDefault),
                           json::field("status", &ChannelTotal::status),
                           json::field("reason", &ChannelTotal::reason, json::kDefault),
                           json::field("rounded", &ChannelTotal::rounded, json::kDefault),
                           json::field("since_connected", &ChannelTotal::since_connected, json::kDefault),
                           json::field("updated_at", &ChannelTotal::updated_at, json::kDefault))

ChannelTotal channel_total_from_answer(const TotalAnswer& answer, std::int64_t now) {
  ChannelTotal t;
  t.updated_at = now;
  if (const auto* count = std::get_if<total_answer::Count>(&answer)) {
    t.value = count->number;
    t.rounded = count->rounded;
  } else if (std::holds_alternative<total_answer::Hidden>(answer)) {
    t.status = TotalStatus::Hidden;
    t.reason = "hidden";
  } else {
    t.status = TotalStatus::Unavailable;
    // Only Unavailable is left here; a further alternative in TotalAnswer would make this get
    // throw.
    t.reason = std::get<total_answer::Unavailable>(answer).reason;
  }
  return t;
}

ChannelTotal channel_total_failed(const ChannelTotal& previous, std::string reason) {
  // The copy keeps the value and its updated_at, so the time still tells how old the number is.
  ChannelTotal t = previous;
  t.status = TotalStatus::Error;
  t.reason = std::move(reason);
  return t;
}

bool channel_total_same(const ChannelTotal& a, const ChannelTotal& b) {
  // Listed by hand, so a new member of ChannelTotal has to be added here too.
  return a.value == b.value && a.status == b.status && a.reason == b.reason && a.rounded == b.rounded &&
         a.since_connected == b.since_connected;
}

std::optional<ChannelTotal> channel_total_bump(const ChannelTotal& previous, std::uint64_t delta, std::int64_t now) {
  if (!previous.value || (previous.status != TotalStatus::Ok && previous.status != TotalStatus::Error)) {
    return std::nullopt;
  }
  ChannelTotal t = previous;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // Compared before adding, so the sum stops at the maximum instead of wrapping round.
  t.value = *previous.value > kMax - delta ? kMax : *previous.value + delta;
  // A polled total keeps the time of its poll; one counted from events is as fresh as this event.
  if (t.since_connected) t.updated_at = now;
  return t;
}

}  // namespace corvalith::core
