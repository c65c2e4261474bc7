// The engine's going-live state: the working copy of the go-live settings, the
// local ingest and its hubs, the destinations that run and those still
// closing, and what the main loop keeps between its ticks. Every lock here is
// held only to copy, insert, remove or swap, never across a wait; whoever
// changes the running session holds `golive_lock` for the whole change.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/async/notify.hpp"
#include "base/async/runtime.hpp"
#include "base/async/semaphore.hpp"
#include "base/async/watch.hpp"
#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "core/model/platform.hpp"
#include "engine/ffmpeg/ffmpeg_state.hpp"
#include "engine/locked_value.hpp"
#include "golive/cut_state.hpp"
#include "golive/golive_config.hpp"
#include "golive/health/platform_rules.hpp"
#include "golive/health/rate_smoother.hpp"
#include "golive/health/route_watch.hpp"
#include "golive/health/upload_protection.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/limits/platform_limits.hpp"
#include "golive/limits/upload_measurement.hpp"
#include "golive/plan/encode_group.hpp"
#include "golive/plan/encode_plan_input.hpp"
#include "golive/reach/reach_report.hpp"
#include "golive/status_updates.hpp"
#include "golive/twitch_eb/twitch_eb.hpp"
#include "studio/host/outputs/stream_output_info.hpp"
#include "studio/lifecycle/encoder_choice.hpp"

namespace corvalith::engine {

// A spawned go-live task: it can be cut off, and waited for.
struct GoLiveTask {
  async::AbortHandle handle;
};

[[nodiscard]] GoLiveTask spawn_golive_task(const async::Executor& executor, std::string name, async::Task<void> task);
// Ends once the task has ended (looked at every 10 ms: closes are rare and short).
async::Task<void> wait_golive_task(GoLiveTask task);

// Never ends by itself: the branch of a race that must not win.
async::Task<void> wait_forever();

// A signal cell: false until fired, then true for good.
using SignalCell = async::WatchSender<bool>;
[[nodiscard]] SignalCell new_signal_cell();
void fire_signal(SignalCell& cell);
// Ends once the cell has fired; never, when every sender of it is gone unfired.
async::Task<void> signal_fired(SignalCell cell);

// The Studio session's cell: fired while the Studio stops its stream, so that
// waits of the session give up at once; the next session gets a fresh one.
struct SessionSignal {
  std::uint64_t generation = 0;
  SignalCell cell = new_signal_cell();
};

struct RunningDestination {
  std::string group;  // the encode group it is fed from
  SignalCell stop;
  golive::StatusReader status;
  SignalCell peer;  // another running destination is live
  std::optional<GoLiveTask> task;
  bool light = false;  // fed from the lighter stream
  // A destination the Studio sends itself: its watch's mark, so the watch
  // takes out only its own entry.
  std::shared_ptr<const bool> direct_watch;
};

// A live quality switch of one destination while it runs: its two cells wake
// its waits, `switching` once its new encode is open or found running.
struct QualitySwitch {
  SignalCell cancel;  // the destination was changed or removed
  SignalCell stop;    // the stream is being stopped
  bool switching = false;
};

// How long a quality switch waits for its new encode's first key frame.
inline constexpr std::chrono::seconds kKeyframeWaitLimit{3};

struct ClosingTask {
  std::string name;  // the destination id
  GoLiveTask task;
};
using ClosingTasks = LockedValue<std::vector<ClosingTask>>;

struct HubEntry {
  std::shared_ptr<golive::MediaHub> hub;
  bool vertical = false;
};

struct IngestTask {
  async::WatchSender<bool> shutdown;  // dropping it ends the accept loop
  async::AbortHandle accept_loop;
};

struct DestinationEvent {
  std::string id;
  std::string label;
  std::uint64_t at_ms = 0;
  bool on = false;
};
inline constexpr std::size_t kGoLiveLogSize = 200;

// Per primary: its last seen live state and since when; and the primaries
// whose backup stands in.
struct Failover {
  std::map<std::string, std::pair<bool, std::chrono::steady_clock::time_point>> seen;
  std::set<std::string> standbys;
};

// The vertical cutter that runs: its state (closed once its task has ended),
// its stop, the cut it was started with and its task, which the shut-down
// waits for (dropping it kills and reaps FFmpeg).
struct CutterRun {
  async::WatchReceiver<golive::CutState> status;
  SignalCell stop;
  golive::CutConfig cut;
  async::AbortHandle task;
};

// What a connector ingest task answers the destinations waiting on it.
namespace ingest_outcome {
struct Pending {};
struct Ready {
  connector::IngestTarget info;
};
struct Failed {
  core::ConnectorError error;
};
struct Lost {};  // the task ended without an answer
}  // namespace ingest_outcome
using IngestOutcome =
    std::variant<ingest_outcome::Pending, ingest_outcome::Ready, ingest_outcome::Failed, ingest_outcome::Lost>;
using IngestChannel = std::shared_ptr<async::WatchSender<IngestOutcome>>;

// One connector ingest task per platform and picture, shared by its destinations.
struct IngestRegistration {
  connector::ConnectorHandle connector;
  IngestChannel channel;
  std::chrono::steady_clock::time_point made;
};
using IngestTaskKey = std::pair<core::Platform, golive::DestinationCanvas>;

// Written by the main loop only: how often the main stream began, and whether it is live.
struct StreamWatch {
  std::uint64_t started = 0;
  bool live = false;
  bool operator==(const StreamWatch&) const = default;
};

// The pre-flight's last test of one destination, from when it was stored; it
// tests again once this is 60 s old or gone.
struct DestinationCheck {
  std::chrono::steady_clock::time_point at;
  golive::ReachReport result;
};

// The strictest platform limit the main stream must keep for its destinations:
// Twitch's (without Enhanced Broadcasting) or Kick's.
struct ServiceCap {
  bool twitch = false;  // else Kick
  golive::PlatformLimits limits;
  std::uint32_t video_kbps = 0;
  bool operator==(const ServiceCap&) const = default;
};

class GoLiveState {
 public:
  GoLiveState();
  GoLiveState(const GoLiveState&) = delete;
  GoLiveState& operator=(const GoLiveState&) = delete;

  async::Mutex golive_lock;
  async::Mutex setup_lock;
  // Woken when a hub is created and when the Studio's go-live outputs start.
  async::Notify changed;

  LockedValue<golive::GoLiveConfig, std::shared_mutex> config;
  bool startup_done = false;  // the start-up's own, under `setup_lock`
  LockedValue<std::optional<std::string>> ingest_address;
  LockedValue<std::optional<IngestTask>> ingest_task;
  // The main loop holds the engine and parks on it: the shut-down ends it.
  LockedValue<std::optional<async::AbortHandle>> main_loop;
  // Raised by the shut-down under the slots' locks: a start-up that comes
  // later keeps none of its tasks.
  std::atomic<bool> closed{false};
  LockedValue<std::optional<std::filesystem::path>> data_folder;
  LockedValue<std::map<std::string, HubEntry>, std::shared_mutex> hubs;

  // The encode groups the Studio runs for this session, by name: a group
  // leaves before the Studio is asked to close it, and enters only once the
  // Studio said it started.
  LockedValue<std::map<std::string, golive::EncodeGroup>> live_groups;
  // Groups that finished quality switches left behind, for the next stop of them.
  LockedValue<std::set<std::string>> retired_switch_groups;
  // Live quality switches by destination id; one changes the groups at a
  // time, under `switch_lock`, which is taken before `golive_lock`.
  LockedValue<std::map<std::string, QualitySwitch>> quality_switches;
  async::Mutex switch_lock;
  std::chrono::steady_clock::duration keyframe_wait_limit = kKeyframeWaitLimit;
  // The Studio's outputs as it last told them; none once the groups are gone.
  LockedValue<std::optional<json::Value>> studio_outputs_status;

  // The cap the Studio last accepted for its own single stream (none: no cap)
  // and the platform limit it came from; the flag is raised after a refusal,
  // so the cap is sent again even on air.
  LockedValue<std::optional<studio::StreamCap>> stream_cap;
  LockedValue<std::optional<ServiceCap>> stream_limit;
  std::atomic<bool> stream_cap_retry{false};

  // The Studio streams for go-live through encode groups.
  std::atomic<bool> studio_outputs_on{false};
  std::atomic<bool> live{false};
  std::atomic<std::uint32_t> main_incoming_kbps{0};
  async::WatchSender<StreamWatch> stream_watch;
  LockedValue<SessionSignal> session_signal;

  LockedValue<std::map<std::string, RunningDestination>> running;
  std::shared_ptr<ClosingTasks> closing_tasks = std::make_shared<ClosingTasks>();
  LockedValue<std::map<std::string, std::string>> start_blocked_reasons;
  LockedValue<std::set<std::string>> blocked_standbys;
  // Neither started nor kept running while here.
  LockedValue<std::map<std::string, golive::DestinationConfig>> paused;
  // What each pause by upload protection says; the latest pause of a destination wins.
  LockedValue<std::map<std::string, std::string>> pause_reasons;
  LockedValue<std::map<std::string, golive::DestinationStatus>> failures;
  LockedValue<std::set<std::string>> failed_ids;
  LockedValue<Failover> failover;
  LockedValue<golive::UploadProtection> protection;
  // Destinations whose route is too slow for the full stream, and their holds.
  LockedValue<golive::RouteWatch> route_tracker;
  // The platform rules each switched-on destination's feed is watched for,
  // by (destination id, feed name): a destination that moves feeds starts over.
  LockedValue<std::map<std::pair<std::string, std::string>, golive::RateSmoother>> bitrate_watch;
  LockedValue<std::map<std::pair<std::string, std::string>, golive::KeyframeWatch>> keyframe_watch;
  LockedValue<std::map<std::string, std::string>> platform_labels;
  // The last note a platform gave on the stream key of each destination.
  LockedValue<std::map<std::string, std::string>> key_notes;
  LockedValue<std::vector<DestinationEvent>> golive_log;
  LockedValue<std::optional<CutterRun>> cutter;
  LockedValue<std::map<IngestTaskKey, IngestRegistration>> ingest_tasks;
  std::atomic<bool> record_open{false};
  // Emptied by every configuration save, so each destination is due a fresh check.
  LockedValue<std::map<std::string, DestinationCheck>> destination_checks;
  // One upload check or change of the external OBS at a time; the upload
  // check only tries it.
  async::Semaphore obs_setup_gate{1};
  // What the last request for FFmpeg left (none: nothing asked yet); the
  // tool found afterwards reads as ready whatever stands here.
  LockedValue<std::optional<FfmpegState>> ffmpeg;
  // The last upload check that finished; a failed one leaves it.
  LockedValue<std::optional<golive::UploadMeasurement>> upload_measurement;
  // The Studio's last report of its outputs and this computer; a report that
  // doesn't come leaves the one before.
  LockedValue<std::optional<studio::StreamOutputInfo>, std::shared_mutex> output_info;
  // The Studio's video as last read while its stream outputs were off: a running
  // encode is never second-guessed from settings changed since.
  LockedValue<std::optional<golive::VideoProfile>> video_profile;
  // Twitch's enhanced-broadcasting answer for the Studio's running stream.
  LockedValue<std::optional<golive::twitch_eb::Config>> twitch_eb_config;
};

// The Studio is stopping its stream: the session's waits end.
void touch_golive_watch(GoLiveState& state);
// A fresh cell for the next session.
void renew_golive_watch(GoLiveState& state);
[[nodiscard]] SignalCell current_session_cell(GoLiveState& state);

}  // namespace corvalith::engine
