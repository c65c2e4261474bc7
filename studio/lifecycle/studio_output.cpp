/*
 * Runs one engine output per record, counted through a shared hold so that a recording and a
 * stream can ride on a single encode. The status calls ask the engine by id and combine its answer
 * with the push's state. Counters such as skipped and encoded pictures are read as differences
 * from baselines taken at construction. Destruction and move assignment both go through stop(),
 * which decides from the hold's use count whether to end one part or the whole output.
 * recording_on and stream_on must get a record that still has its hold, as the new record takes
 * engine and id from it.
 */
#include "studio/lifecycle/studio_output.hpp"

#include <utility>
#include <variant>

#include "base/log.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {
constexpr base::LogTarget kTarget{"corvalith::studio"};

// The count covers the whole engine, not one output, so callers subtract a baseline. A null engine
// gives 0, which lets constructors and engine_skipped() call this without checking.
std::uint64_t skipped_now(ziroraraz::MediaEngine* engine) {
  return engine ? engine->engine_stats_snapshot().encode_skipped_total : 0;
}

std::uint64_t pictures_now(ziroraraz::MediaEngine& engine, ziroraraz::OutputId id) {
  auto status = engine.output_status(id);
  return status ? status->pictures_encoded : 0;
}
}  // namespace

// The destructor stops the output, so copying is deleted: a second copy would stop the same id
// twice. Records share one instance through shared_ptr instead. The hold owns the engine too,
// which keeps it alive until that stop has run.
struct EngineOutputHold {
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  ziroraraz::OutputId id = 0;

  EngineOutputHold(std::shared_ptr<ziroraraz::MediaEngine> e, ziroraraz::OutputId i) : engine(std::move(e)), id(i) {}
  EngineOutputHold(const EngineOutputHold&) = delete;
  EngineOutputHold& operator=(const EngineOutputHold&) = delete;
  ~EngineOutputHold() {
    if (!engine) return;
    if (auto stopped = engine->stop_output(id); !stopped) {
      base::log_warn(kTarget, "an output didn't stop cleanly error={}", ziroraraz::to_text(stopped.error()));
    }
  }
};

namespace {
// No engine means no hold, so stop() on such a record has nothing to end.
std::shared_ptr<EngineOutputHold> new_hold(std::shared_ptr<ziroraraz::MediaEngine> engine, ziroraraz::OutputId id) {
  if (!engine) return nullptr;
  return std::make_shared<EngineOutputHold>(std::move(engine), id);
}
}  // namespace

// Members initialise in declaration order: engine_ comes before hold_ and skipped_at_start_, so
// both read an engine already moved into place.
StudioOutput::StudioOutput(std::shared_ptr<ziroraraz::MediaEngine> engine, ziroraraz::OutputId id,
                           std::filesystem::path file)
    : engine_(std::move(engine)),
      id_(id),
      hold_(new_hold(engine_, id)),
      part_(EnginePart::Recording),
      file_(std::move(file)),
      skipped_at_start_(skipped_now(engine_.get())) {}

StudioOutput::StudioOutput(std::shared_ptr<ziroraraz::MediaEngine> engine, ziroraraz::OutputId id,
                           std::unique_ptr<OwnPush> push)
    : engine_(std::move(engine)),
      id_(id),
      hold_(new_hold(engine_, id)),
      part_(EnginePart::Stream),
      push_(std::move(push)),
      skipped_at_start_(skipped_now(engine_.get())) {}

// The id and engine are read from the parameter before it is moved into hold_; the member order
// makes that work. The picture baseline is taken here because the output may have encoded for a
// while before this record joined.
StudioOutput::StudioOutput(std::shared_ptr<EngineOutputHold> hold, EnginePart part)
    : engine_(hold ? hold->engine : nullptr),
      id_(hold ? hold->id : 0),
      hold_(std::move(hold)),
      part_(part),
      was_shared_(true),
      skipped_at_start_(skipped_now(engine_.get())),
      pictures_at_start_(engine_ ? pictures_now(*engine_, id_) : 0) {}

StudioOutput StudioOutput::recording_on(StudioOutput& stream, std::filesystem::path file) {
  // Marks the existing record as well as the new one. The mark stays after the partner leaves, and
  // active() acts on it only for recordings.
  stream.was_shared_ = true;
  StudioOutput out(stream.hold_, EnginePart::Recording);
  out.file_ = std::move(file);
  return out;
}

StudioOutput StudioOutput::stream_on(StudioOutput& recording, std::unique_ptr<OwnPush> push) {
  recording.was_shared_ = true;
  StudioOutput out(recording.hold_, EnginePart::Stream);
  out.push_ = std::move(push);
  return out;
}

// Moving the hold leaves its use count unchanged, so a move never looks like sharing. The source
// ends with no engine, hold or push, so its destructor's stop() does nothing.
StudioOutput::StudioOutput(StudioOutput&& o) noexcept
    : engine_(std::move(o.engine_)),
      id_(std::exchange(o.id_, 0)),
      hold_(std::move(o.hold_)),
      part_(o.part_),
      was_shared_(o.was_shared_),
      file_(std::move(o.file_)),
      push_(std::move(o.push_)),
      direct_(std::move(o.direct_)),
      started_at_(o.started_at_),
      file_started_at_(o.file_started_at_),
      skipped_at_start_(o.skipped_at_start_),
      pictures_at_start_(o.pictures_at_start_),
      limits_(o.limits_),
      auto_split_failing_(o.auto_split_failing_) {}

StudioOutput& StudioOutput::operator=(StudioOutput&& o) noexcept {
  if (this != &o) {
    // The output held so far ends before its members are overwritten. Without this the old hold
    // would simply be dropped, and a shared output's part would go on without its record.
    stop();
    engine_ = std::move(o.engine_);
    id_ = std::exchange(o.id_, 0);
    hold_ = std::move(o.hold_);
    part_ = o.part_;
    was_shared_ = o.was_shared_;
    file_ = std::move(o.file_);
    push_ = std::move(o.push_);
    direct_ = std::move(o.direct_);
    started_at_ = o.started_at_;
    file_started_at_ = o.file_started_at_;
    skipped_at_start_ = o.skipped_at_start_;
    pictures_at_start_ = o.pictures_at_start_;
    limits_ = o.limits_;
    auto_split_failing_ = o.auto_split_failing_;
  }
  return *this;
}

StudioOutput::~StudioOutput() { stop(); }

namespace {

// The result points into the argument, so callers keep the PushState in a local for as long as
// they read it.
const golive::destination_state::Failed* push_failure(const std::optional<PushState>& push) {
  return push ? std::get_if<golive::destination_state::Failed>(&push->status.state) : nullptr;
}

}  // namespace

// The engine is asked first, then the push: a failed or stopped push makes the record inactive
// even while the engine still encodes.
bool StudioOutput::active() const {
  if (!engine_) return false;
  auto status = engine_->output_status(id_);
  if (!status || status->failure) return false;
  // The output goes on for its stream after a shared recording's file ended.
  if (part_ == EnginePart::Recording && was_shared_ && !status->records_file) return false;
  const auto push = push_state();
  return push_failure(push) == nullptr &&
         !(push && std::holds_alternative<golive::destination_state::Stopped>(push->status.state));
}

// An engine failure wins over a push failure when both exist. After stop() there is no engine, so
// the answer is none.
std::optional<std::string> StudioOutput::failure_text() const {
  if (!engine_) return std::nullopt;
  if (auto failure = engine_->output_failure_text(id_)) return failure;
  const auto push = push_state();
  if (const auto* failed = push_failure(push)) return failed->reason;
  return std::nullopt;
}

std::optional<PushState> StudioOutput::push_state() const {
  if (!push_) return std::nullopt;
  return push_->state();
}

std::optional<ziroraraz::OutputStatus> StudioOutput::engine_status() const {
  if (!engine_) return std::nullopt;
  auto status = engine_->output_status(id_);
  if (!status) return std::nullopt;
  // Counted from this record's start, so a stream that joined a recording
  // reports its own pictures.
  status->pictures_encoded =
      status->pictures_encoded > pictures_at_start_ ? status->pictures_encoded - pictures_at_start_ : 0;
  return std::move(*status);
}

std::optional<float> StudioOutput::encode_ms() const {
  if (!engine_) return std::nullopt;
  return engine_->output_encode_ms(id_);
}

std::uint64_t StudioOutput::engine_skipped() const {
  const auto now = skipped_now(engine_.get());
  // A count that went back (a new engine under the same output) reads as none skipped.
  return now > skipped_at_start_ ? now - skipped_at_start_ : 0;
}

bool StudioOutput::shares_encoder() const { return hold_ && hold_.use_count() > 1; }

// Safe to call again: the first call empties the engine, hold and push, so later ones find nothing
// to end.
void StudioOutput::stop() {
  engine_.reset();
  auto hold = std::exchange(hold_, nullptr);
  // The local hold is this record's own share, so a count above 1 means another record still has
  // the output. Moving hold_ into the local, rather than copying it, keeps a lone record at
  // exactly 1.
  if (hold && hold.use_count() > 1) {
    // The other record goes on: only this part of the encode ends.
    const bool recording = part_ == EnginePart::Recording;
    auto ended = recording ? hold->engine->end_output_recording(hold->id) : hold->engine->end_output_stream(hold->id);
    if (!ended) {
      base::log_warn(kTarget, "a shared output's part didn't end cleanly: {} role={}",
                     ziroraraz::to_text(ended.error()), recording ? "recording" : "stream");
    }
  }
  // The last holder stops the engine output here.
  hold.reset();
  // After the engine output: its last tags reach the hub before the stream ends,
  // and the direct outputs read that end before they are stopped.
  push_.reset();
  direct_.reset();
}

void StudioOutput::change_stream_header(HeaderChange change) {
  if (push_) push_->change_header(std::move(change));
}

std::shared_ptr<golive::MediaHub> StudioOutput::stream_hub() const {
  if (!push_) return nullptr;
  return push_->hub();
}

DirectOutputs& StudioOutput::direct_outputs() {
  if (!direct_) direct_ = std::make_unique<DirectOutputs>();
  return *direct_;
}

// engine_status() is none without an engine, so passing the check also means engine_ can be used
// below. The file and its clock change only after the engine accepts the split.
std::expected<void, std::string> StudioOutput::split_to_new_file(const std::filesystem::path& next) {
  const auto status = engine_status();
  if (part_ != EnginePart::Recording || !status || !status->records_file) {
    return std::unexpected(std::string(texts::kOnlyRecordingSplits));
  }
  if (auto split = engine_->split_recording(id_, next.string()); !split) {
    return std::unexpected(ziroraraz::to_text(split.error()));
  }
  file_ = next;
  file_started_at_ = std::chrono::steady_clock::now();
  base::log_info(kTarget, "the recording goes on in a new file file={}", next.string());
  return {};
}

std::optional<ziroraraz::RecordingProgress> StudioOutput::recording_progress() const {
  if (!engine_) return std::nullopt;
  return engine_->recording_progress(id_);
}

// Three outcomes: an error when stopped or refused by the engine, otherwise the engine's own true
// or false.
std::expected<bool, std::string> StudioOutput::set_bitrate(std::uint32_t kbps) {
  if (!engine_) return std::unexpected(std::string("The output has stopped."));
  auto taken = engine_->set_output_bitrate(id_, kbps);
  if (!taken) return std::unexpected(ziroraraz::to_text(taken.error()));
  return *taken;
}

}  // namespace corvalith::studio
