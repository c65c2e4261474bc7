/*
 * Turns live captions on or off and reports their status as JSON. Each call to captions_task first
 * drops a recogniser that has failed, then acts on the request, then builds the status from
 * StudioState and the process-wide caption records. The records and the recogniser's start
 * function each have their own mutex; StudioState is used here without one.
 */
#include "studio/host/captions_task.hpp"

#include <mutex>
#include <utility>

#include "base/json/form.hpp"
#include "base/text/whitespace.hpp"
#include "studio/document/lookups.hpp"
#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio {

using json::field;
using json::kDefault;
using json::kSkipNone;

CORVALITH_JSON_RECORD_FORM(CaptionsSet, "CaptionsSet", field("source", &CaptionsSet::source, kSkipNone),
                           field("on", &CaptionsSet::on, kSkipNone), field("ask", &CaptionsSet::ask, kSkipNone),
                           field("engine", &CaptionsSet::engine, kSkipNone),
                           field("model", &CaptionsSet::model, kSkipNone),
                           field("language", &CaptionsSet::language, kSkipNone),
                           field("translate", &CaptionsSet::translate, kDefault),
                           field("model_path", &CaptionsSet::model_path, kSkipNone))

namespace {

// The lock guards the records, which readers get as a copy.
struct RecordsCell {
  std::mutex lock;
  CaptionRecords records;
};

// A local static is built on first use, and the language makes that step thread-safe.
RecordsCell& records_cell() {
  static RecordsCell cell;
  return cell;
}

struct StartSlot {
  std::mutex lock;
  CaptionRecogniserStart start;
};

StartSlot& start_slot() {
  static StartSlot slot;
  return slot;
}

// The name of the entry whose presence puts a captions box on the picture.
constexpr std::string_view kCaptionsSource = "Captions";

// The order matters: the failure is taken out before stop_captions destroys the object holding it,
// and set as the error afterwards because stopping clears the records.
void check_health(StudioState& state) {
  if (!state.captions) return;
  auto failure = state.captions->failure();
  if (!failure) return;
  stop_captions(state);
  set_caption_error(std::move(failure));
}

// Captions are stopped before the checks, so a refused request also leaves them off.
std::expected<void, std::string> turn_on(StudioState& state, const CaptionsSet& request) {
  const auto source = std::string(base::trim(request.source.value_or("")));
  stop_captions(state);
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  // A request that names no engine is refused just like one naming another engine.
  if (request.engine != "whisper") return std::unexpected(std::string(kCaptionsNeedMac));
  if (!request.model_path) return std::unexpected(std::string(kSpeechModelMissing));
  if (auto found = find_source(*state.stage, source); !found) return std::unexpected(to_text(found.error()));

  CaptionRecogniserStart start;
  {
    // The function is copied under the lock and called after it is released, so a slow start
    // doesn't block set_caption_recogniser_start.
    std::lock_guard lock(start_slot().lock);
    start = start_slot().start;
  }
  // Without a recogniser nothing would listen: saying captions are on would be a lie.
  if (!start) {
    set_caption_error(std::string(kNoSpeechRecognition));
    return std::unexpected(std::string(kNoSpeechRecognition));
  }
  // The generation is read after stop_captions raised it, so this recogniser's number differs from
  // the previous one's.
  auto recogniser = start(CaptionsStart{.source = source,
                                        .model_path = *request.model_path,
                                        .request = request,
                                        .generation = state.captions_generation});
  state.captions.emplace(std::move(recogniser), source);
  return {};
}

json::Value status_of(StudioState& state) {
  const auto records = caption_records();
  json::Value done = json::Value::array();
  for (const auto& line : records.done) {
    done.push_back(json::Value{{"id", line.id}, {"at", line.at}, {"text", line.text}});
  }
  const bool on = state.captions.has_value();
  // The box depends on the collection alone: it can be true with captions off, and is false
  // without a stage.
  const bool box = state.stage && find_source(*state.stage, kCaptionsSource).has_value();
  json::Value out = json::Value::object();
  out["access"] = "unsupported";
  out["on"] = on;
  out["engine"] = on ? json::Value("whisper") : json::Value();
  out["source"] = on ? json::Value(state.captions->source()) : json::Value();
  out["text"] = records.text;
  out["error"] = records.error ? json::Value(*records.error) : json::Value();
  out["clips_said"] = records.clips_said;
  out["sentence"] = json::Value{{"id", records.sentence_id}, {"said", records.sentence_said}};
  out["done"] = std::move(done);
  out["box"] = box;
  return out;
}

}  // namespace

void set_caption_recogniser_start(CaptionRecogniserStart start) {
  std::lock_guard lock(start_slot().lock);
  start_slot().start = std::move(start);
}

CaptionRecords caption_records() {
  auto& cell = records_cell();
  std::lock_guard lock(cell.lock);
  return cell.records;
}

void set_caption_error(std::optional<std::string> error) {
  auto& cell = records_cell();
  std::lock_guard lock(cell.lock);
  cell.records.error = std::move(error);
}

// The recogniser is destroyed before the lock is taken, so its teardown may still use the records,
// which are cleared last. The generation rises even when captions were already off.
void stop_captions(StudioState& state) {
  state.captions.reset();
  ++state.captions_generation;
  auto& cell = records_cell();
  std::lock_guard lock(cell.lock);
  cell.records = {};
}

std::expected<json::Value, std::string> captions_task(StudioState& state, std::optional<CaptionsSet> request) {
  check_health(state);
  // No request, or one with ask set, just reads the status. Without ask, a missing on counts as
  // off and stops captions.
  if (request && !request->ask.value_or(false)) {
    if (request->on.value_or(false)) {
      if (auto started = turn_on(state, *request); !started) return std::unexpected(std::move(started.error()));
      // A recogniser whose thread didn't start has said so already.
      check_health(state);
    } else {
      stop_captions(state);
    }
  }
  return status_of(state);
}

}  // namespace corvalith::studio
