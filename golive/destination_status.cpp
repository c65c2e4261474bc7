/*
 * Writes a destination's status as one flat JSON object: first the state's name with the members
 * that belong to that state, then the figures common to all states. Optional parts are left out
 * when unset, so a reader must tell an absent member from a zero. The sent byte count stays
 * internal and is not written.
 */
#include "golive/destination_status.hpp"

#include <cmath>
#include <type_traits>

#include "base/json/value.hpp"

namespace corvalith::golive {
namespace {

using json::Value;

// JSON has no way to write NaN or infinity, so such a percentage becomes null instead of spoiling
// the document.
Value percent(float v) { return std::isfinite(v) ? Value(static_cast<double>(v)) : Value(nullptr); }

// The members go straight into the caller's object, so a state's member must not share a name with
// one that destination_status_to_json writes afterwards, such as "kbps" or "dropped".
void put_state(Value& out, const DestinationState& state) {
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        namespace ds = destination_state;
        if constexpr (std::is_same_v<S, ds::Waiting>) {
          out["state"] = "waiting";
        } else if constexpr (std::is_same_v<S, ds::Connecting>) {
          out["state"] = "connecting";
        } else if constexpr (std::is_same_v<S, ds::Live>) {
          out["state"] = "live";
        } else if constexpr (std::is_same_v<S, ds::Reconnecting>) {
          out["state"] = "reconnecting";
          out["attempt"] = s.attempt;
          out["retry_in_ms"] = s.retry_in_ms;
          out["reason"] = s.reason;
        } else if constexpr (std::is_same_v<S, ds::Failed>) {
          // A failure writes "attempts", the total, where reconnecting writes "attempt", the
          // current one. "detail" and "refused" appear only when they say something.
          out["state"] = "failed";
          out["attempts"] = s.attempts;
          out["reason"] = s.reason;
          if (s.detail) out["detail"] = *s.detail;
          if (s.refused) out["refused"] = true;
        } else if constexpr (std::is_same_v<S, ds::Stopped>) {
          out["state"] = "stopped";
        } else {
          // Paused is the one alternative left. A new state without its own branch would land
          // here, and would fail to compile unless it had both members read below.
          out["state"] = "paused";
          out["until_ms"] = s.until_ms;
          out["reason"] = s.reason;
        }
      },
      state);
}

}  // namespace

json::Value destination_status_to_json(const DestinationStatus& s) {
  Value out = Value::object();
  put_state(out, s.state);
  out["kbps"] = s.kbps;
  out["dropped"] = s.dropped;
  if (s.link) {
    out["link"] = Value{{"rtt_ms", s.link->rtt_ms},
                        {"lost_pct", percent(s.link->lost_pct)},
                        {"resent_pct", percent(s.link->resent_pct)}};
  }
  if (s.via) out["via"] = *s.via;
  out["since_ms"] = s.since_ms;
  return out;
}

}  // namespace corvalith::golive
