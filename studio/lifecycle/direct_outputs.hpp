// The direct outputs of one Studio stream: further servers reached over SRT
// (and SRTLA), RIST or WebRTC (WHIP) that take the stream's encoded packets
// straight from its hub, each a direct destination task on the outputs' own
// runtime ("corvalith-direct", two workers). Touched on the window's thread only.
//
//   auto opened = run_direct_output(*state.stream_output, "srt-1", "srt://host:9000", key, nullptr);
//   auto now = direct_output_state(*state.stream_output, "srt-1");   // none: no such output
//   remove_direct_output(*state.stream_output, "srt-1");
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/runtime.hpp"
#include "base/async/watch.hpp"
#include "base/json/value.hpp"
#include "golive/destination_status.hpp"
#include "golive/status_updates.hpp"

namespace corvalith::golive {
class MediaHub;
}

namespace corvalith::studio {

class StudioOutput;

// How one direct output is doing, in the terms of the Studio's output states.
struct DirectOutputState {
  bool active = false;        // sending
  bool reconnecting = false;  // waiting for or making another try
  std::uint64_t bytes = 0;
  std::uint32_t dropped = 0;
  std::optional<golive::LinkStats> link;
  std::optional<golive::destination_state::Failed> failed;
};

// {"active", "reconnecting", "bytes", "frames": 0, "dropped", "delay_mb": 0} with
// "link" when known and "failed", "reason", "attempts", "detail", "refused" once
// it gave up.
[[nodiscard]] json::Value direct_output_state_json(const DirectOutputState& state);

// The table a stream output keeps; dropping it stops every task it started and
// then its runtime.
class DirectOutputs {
 public:
  DirectOutputs() = default;
  DirectOutputs(const DirectOutputs&) = delete;
  DirectOutputs& operator=(const DirectOutputs&) = delete;
  ~DirectOutputs();

 private:
  struct Entry {
    mutable golive::StatusReader status;  // reading marks it seen
    async::WatchSender<bool> stop;
    async::AbortHandle task;
  };
  friend std::expected<void, std::string> run_direct_output(StudioOutput&, const std::string&, const std::string&,
                                                            const std::string&, std::shared_ptr<golive::MediaHub>);
  friend void remove_direct_output(StudioOutput&, const std::string&);
  friend std::optional<DirectOutputState> direct_output_state(const StudioOutput&, const std::string&);
  void remove(const std::string& name);

  std::map<std::string, Entry> entries_;
  // Removed outputs whose tasks may still be ending; the destructor waits for them.
  std::vector<async::AbortHandle> ending_;
  std::unique_ptr<async::Runtime> runtime_;  // goes last: the handles above hold its strands
};

// Starts sending the output's stream to `address` under `name`, replacing an
// output of that name. `light` is the lighter stream, kept for WebRTC only.
[[nodiscard]] std::expected<void, std::string> run_direct_output(StudioOutput& output, const std::string& name,
                                                                 const std::string& address, const std::string& key,
                                                                 std::shared_ptr<golive::MediaHub> light);
// Stops and forgets the output of that name; nothing when there is none.
void remove_direct_output(StudioOutput& output, const std::string& name);
[[nodiscard]] std::optional<DirectOutputState> direct_output_state(const StudioOutput& output,
                                                                   const std::string& name);

inline constexpr std::string_view kDirectUrlRefused = "url: an srt://, rist:// or https:// (WHIP) address.";
inline constexpr std::string_view kDirectNeedsStream =
    "SRT, RIST and WebRTC go out with a stream: start streaming first.";

}  // namespace corvalith::studio
