// A platform's running totals (followers, paid subscriptions) as the
// channel-totals widget and labels show them: the record made from a poll's
// answer, kept after a failed poll, and nudged by follows and subscriptions
// seen between polls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class TotalStatus : std::uint8_t { Ok, Hidden, Unavailable, Error };
CORVALITH_JSON_ENUM(TotalStatus);

struct ChannelTotal {
  std::optional<std::uint64_t> value;  // the last good number
  TotalStatus status = TotalStatus::Ok;
  std::optional<std::string> reason;  // why the status is not ok
  bool rounded = false;          // three significant digits above 1,000
  bool since_connected = false;  // counted here from events, not read from the platform
  std::optional<std::int64_t> updated_at;
  bool operator==(const ChannelTotal&) const = default;
};
CORVALITH_JSON_RECORD(ChannelTotal);

namespace total_answer {
struct Count {
  std::uint64_t number = 0;
  bool rounded = false;
};
struct Hidden {};
struct Unavailable {
  std::string reason;  // the platform's, such as "needs_affiliate"
};
}  // namespace total_answer

// One metric as a platform's poll answers it.
using TotalAnswer = std::variant<total_answer::Count, total_answer::Hidden, total_answer::Unavailable>;

ChannelTotal channel_total_from_answer(const TotalAnswer& answer, std::int64_t now);

// The last good number stays on show, with status error.
ChannelTotal channel_total_failed(const ChannelTotal& previous, std::string reason);

// Equal but for `updated_at`: such a total needs no save and no new view.
bool channel_total_same(const ChannelTotal& a, const ChannelTotal& b);

// Nothing for a total that is hidden, unavailable or has no value.
std::optional<ChannelTotal> channel_total_bump(const ChannelTotal& previous, std::uint64_t delta, std::int64_t now);

}  // namespace corvalith::core
