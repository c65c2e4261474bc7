/*
 * Starts, reports and ends the direct outputs of a stream. run_direct_output checks the request
 * and spawns a supervisor task, whose status reader, stop sender and handle form the table's entry
 * for that name. direct_output_state turns the task's latest status into plain fields, and
 * direct_output_state_json turns those into JSON. Removing an output only signals its task and
 * parks the handle in ending_; the waiting is left to the destructor, which shuts the runtime down
 * after it.
 */
#include "studio/lifecycle/direct_outputs.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

#include "base/log.hpp"
#include "base/text/whitespace.hpp"
#include "golive/direct/direct_checks.hpp"
#include "golive/direct/link_error.hpp"
#include "golive/supervise/direct_supervisor.hpp"
#include "studio/lifecycle/studio_output.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
// A stopped task ends at its next wait; one inside an SRT connect ends when the
// connect gives up (10 s). The tasks' frames must outlive their blocking jobs, so
// they are waited for, never cut off; a connect's job may outlive its cancelled
// task, so the runtime's end waits for it as long.
constexpr auto kEndLimit = std::chrono::seconds(12);

// JSON has no NaN or infinity, so such a percentage becomes null while its key stays present.
json::Value percent_or_null(float v) {
  if (!std::isfinite(v)) return json::Value();
  return static_cast<double>(v);
}

}  // namespace

json::Value direct_output_state_json(const DirectOutputState& s) {
  json::Value out = json::Value::object();
  out["active"] = s.active;
  out["reconnecting"] = s.reconnecting;
  out["bytes"] = s.bytes;
  out["frames"] = 0U;
  out["dropped"] = s.dropped;
  out["delay_mb"] = 0U;
  if (s.link) {
    out["link"] = json::Value{{"rtt_ms", s.link->rtt_ms},
                              {"lost_pct", percent_or_null(s.link->lost_pct)},
                              {"resent_pct", percent_or_null(s.link->resent_pct)}};
  }
  if (s.failed) {
    out["failed"] = true;
    out["reason"] = s.failed->reason;
    out["attempts"] = s.failed->attempts;
    if (s.failed->detail) out["detail"] = *s.failed->detail;
    out["refused"] = s.failed->refused;
  }
  return out;
}

// Signals every task before waiting for the first, so they end side by side: three tasks that each
// need 10 s take about 10 s together, not 30.
DirectOutputs::~DirectOutputs() {
  for (auto& [name, entry] : entries_) {
    entry.stop.send(true);
    ending_.push_back(entry.task);
  }
  entries_.clear();
  // One deadline for all the tasks: if the first takes 5 s, the others have 7 s left between them.
  const auto until = std::chrono::steady_clock::now() + kEndLimit;
  for (const auto& task : ending_) {
    // Past the deadline the difference is negative; held at zero, the remaining tasks are still
    // checked, with no more waiting.
    const auto left = std::max(until - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
    if (!task.wait_until_finished(std::chrono::duration_cast<std::chrono::milliseconds>(left))) {
      base::log_warn(kTarget, "a direct output didn't stop in time");
    }
  }
  if (runtime_) runtime_->shutdown();
  // The handles hold the runtime's strands: they go before the runtime does.
  ending_.clear();
  runtime_.reset();
}

// Doesn't wait for the task to end. The stop must be sent and the handle copied before the erase,
// which destroys the entry that owns both.
void DirectOutputs::remove(const std::string& name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return;
  it->second.stop.send(true);
  // Drops the handles of tasks that have ended, so replacing outputs over and over doesn't grow
  // the list without end.
  std::erase_if(ending_, [](const async::AbortHandle& t) { return t.is_finished(); });
  ending_.push_back(it->second.task);
  entries_.erase(it);
}

std::expected<void, std::string> run_direct_output(StudioOutput& output, const std::string& name,
                                                   const std::string& address, const std::string& key,
                                                   std::shared_ptr<golive::MediaHub> light) {
  const auto kind = golive::direct_kind_of(address);
  if (!kind) return std::unexpected(std::string(kDirectUrlRefused));
  auto hub = output.stream_hub();
  if (!hub) return std::unexpected(std::string(kDirectNeedsStream));
  DirectOutputs& table = output.direct_outputs();
  // The two refusals above leave a running output of this name alone; from here on it is stopped,
  // even if the options are then refused.
  table.remove(name);

  golive::DirectDestination destination{.id = name,
                                        .kind = *kind,
                                        .address = std::string(base::trim(address)),
                                        .key = key,
                                        .first_retry = std::chrono::seconds(1),
                                        .max_retry = std::chrono::seconds(30),
                                        .max_attempts = 6,
                                        .light_hub = nullptr};
  if (*kind == golive::DirectKind::Whip) destination.light_hub = std::move(light);
  if (auto checked = golive::check_direct_options(destination); !checked) {
    return std::unexpected(golive::format_link_error(checked.error()));
  }
  // Made by the first output that passes the checks and kept for later ones, even when the table
  // empties in between.
  if (!table.runtime_) {
    table.runtime_ = std::make_unique<async::Runtime>(
        async::RuntimeOptions{.workers = 2,
                              .blocking_threads = 4,
                              .name = "corvalith-direct",
                              .blocking_wait_at_end = kEndLimit});
  }
  // Two channels in opposite directions: the task writes its status and reads the stop flag, the
  // table's entry holds the other ends.
  auto [status_tx, status_rx] = golive::new_destination_status();
  auto [stop_tx, stop_rx] = async::watch(false);
  auto task = async::spawn_abortable(
      table.runtime_->executor(), "studio direct output",
      golive::direct_supervisor(std::move(destination), std::move(hub), std::move(status_tx), std::move(stop_rx)));
  table.entries_.insert_or_assign(name, DirectOutputs::Entry{std::move(status_rx), std::move(stop_tx), std::move(task)});
  return {};
}

void remove_direct_output(StudioOutput& output, const std::string& name) {
  if (output.direct_outputs_if_any() == nullptr) return;
  output.direct_outputs().remove(name);
}

// An output that gave up stays in the table until it is removed or replaced, so its failure can
// still be read here.
std::optional<DirectOutputState> direct_output_state(const StudioOutput& output, const std::string& name) {
  const DirectOutputs* table = output.direct_outputs_if_any();
  if (table == nullptr) return std::nullopt;
  auto it = table->entries_.find(name);
  if (it == table->entries_.end()) return std::nullopt;
  // One copy serves all the fields below, so they describe the same moment.
  const golive::DestinationStatus status = it->second.status.get();
  DirectOutputState s;
  s.active = std::holds_alternative<golive::destination_state::Live>(status.state);
  s.reconnecting = std::holds_alternative<golive::destination_state::Reconnecting>(status.state);
  if (const auto* failed = std::get_if<golive::destination_state::Failed>(&status.state)) s.failed = *failed;
  // Stops at the 32-bit maximum instead of wrapping: 5,000,000,000 drops read as 4,294,967,295,
  // not 705,032,704.
  s.dropped = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(status.dropped, std::numeric_limits<std::uint32_t>::max()));
  s.bytes = status.sent_bytes;
  s.link = status.link;
  return s;
}

}  // namespace corvalith::studio
