/*
 * Carries live captions from the request to the shown text. captions_task starts or stops a
 * recogniser and reports the status, while deliver_caption_text takes in recognised text and drops
 * it when its generation is not that of the running captions. Accepted text goes through
 * captions_sink into process-wide records, which status_of reads as a copy. CaptionLineState
 * carries the finished line and the clip count from one delivery to the next.
 */
#include "studio/host/changes/captions_task.hpp"

#include <chrono>
#include <mutex>
#include <utility>

#include "base/json/form.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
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

// Both the text deliveries and the status reports use these records, so each access takes the
// lock.
struct RecordsCell {
  std::mutex lock;
  CaptionRecords records;
};

RecordsCell& records_cell() {
  static RecordsCell cell;
  return cell;
}

// Held apart from the records, so replacing the start function doesn't wait for caption text.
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

// Stopping destroys the captions and wipes the records, so the failure is moved out first and
// stored as the error last.
void check_health(StudioState& state) {
  if (!state.captions) return;
  auto failure = state.captions->failure();
  if (!failure) return;
  stop_captions(state);
  set_caption_error(std::move(failure));
}

std::expected<void, std::string> turn_on(StudioState& state, const CaptionsSet& request) {
  const auto source = std::string(base::trim(request.source.value_or("")));
  // A restart always begins from nothing: the old recogniser, its text and its error are gone even
  // if a check below refuses the request.
  stop_captions(state);
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  if (request.engine != "whisper") return std::unexpected(std::string(kCaptionsNeedMac));
  if (!request.model_path) return std::unexpected(std::string(kSpeechModelMissing));
  if (auto found = find_source(*state.stage, source); !found) return std::unexpected(to_text(found.error()));

  CaptionRecogniserStart start;
  {
    // Copied out so that the lock isn't held while the recogniser starts.
    std::lock_guard lock(start_slot().lock);
    start = start_slot().start;
  }
  // Without a recogniser nothing would listen: saying captions are on would be a lie.
  if (!start) {
    set_caption_error(std::string(kNoSpeechRecognition));
    return std::unexpected(std::string(kNoSpeechRecognition));
  }
  auto recogniser = start(CaptionsStart{.source = source,
                                        .model_path = *request.model_path,
                                        .request = request,
                                        .generation = state.captions_generation});
  // The recogniser and the stored captions get the same generation, which is what lets
  // deliver_caption_text match text to them.
  state.captions.emplace(std::move(recogniser), source, state.captions_generation);
  return {};
}

json::Value status_of(StudioState& state) {
  // One snapshot serves the whole report, so the text, the sentence and the finished lines belong
  // to the same moment.
  const auto records = caption_records();
  json::Value done = json::Value::array();
  for (const auto& line : records.done) {
    done.push_back(json::Value{{"id", line.id}, {"at", line.at}, {"text", line.text}});
  }
  const bool on = state.captions.has_value();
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

// "clip it" and "clip that", in words of letters, digits and apostrophes, any case.
std::uint64_t clip_requests(std::string_view text) {
  // "Clip it and clip THAT" gives 2, while "clipping it" gives 0 because whole words are compared.
  const auto words = base::split_where(text, [](char32_t c) { return !(base::is_alphanumeric(c) || c == U'\''); });
  std::uint64_t count = 0;
  // Written as k + 1 < size because size - 1 would wrap round for a text without words.
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    if (base::to_lower(words[k]) != "clip") continue;
    const auto next = base::to_lower(words[k + 1]);
    if (next == "it" || next == "that") ++count;
  }
  return count;
}

// The line and the text with single spaces, the newest kCaptionLineChars characters
// kept, starting at a whole word.
std::string caption_line(std::string_view line, std::string_view text) {
  const std::string both = std::string(line) + " " + std::string(text);
  std::string joined;
  // Splitting and joining again also removes the leading space that an empty line leaves.
  for (auto piece : base::split_white_space(both)) {
    if (!joined.empty()) joined += ' ';
    joined += piece;
  }
  const auto chars = base::count_chars(joined);
  if (chars <= kCaptionLineChars) return joined;
  // The limit is in characters but substr counts bytes, so the size of the dropped characters is
  // used and no UTF-8 character is cut in two. With a limit of 5, "one two six" has 11 characters;
  // the first 6 go, leaving "o six", and the step below makes it "six".
  const auto drop = base::take_chars(joined, chars - kCaptionLineChars).size();
  std::string tail = joined.substr(drop);
  // A tail without a space, or with its first space at the very end, is kept as it is, so the
  // caption doesn't become empty.
  if (const auto space = tail.find(' '); space != std::string::npos && space + 1 < tail.size()) {
    tail.erase(0, space + 1);
  }
  return tail;
}

std::int64_t unix_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Partial texts replace each other, and a final one closes the sentence. The sink is partly used
// outside the lock, so calls with the same sink must not overlap.
void captions_sink(CaptionLineState& sink, std::string text, bool is_final, std::int64_t now_ms) {
  auto& cell = records_cell();
  // Both results are worked out before the lock is taken, and before the text is moved into the
  // records.
  const auto clips = clip_requests(text);
  const auto result = caption_line(sink.line, text);
  {
    std::lock_guard lock(cell.lock);
    auto& r = cell.records;
    // A partial text repeated or extended is not counted twice.
    if (clips > sink.clips_seen) {
      r.clips_said += clips - sink.clips_seen;
      sink.clips_seen = clips;
    }
    if (is_final) {
      // The next sentence counts its clip requests from zero.
      sink.clips_seen = 0;
      const auto said = base::trim(text);
      // A blank final text adds no finished line, but the sentence number still moves on.
      if (!said.empty()) {
        // The number is used before it is raised, so the finished line keeps the id its partial
        // texts were reported under.
        r.done.push_back({r.sentence_id, now_ms, std::string(said)});
        while (r.done.size() > kKeptCaptionLines) r.done.pop_front();
      }
      ++r.sentence_id;
      r.sentence_said.clear();
    } else {
      r.sentence_said = std::move(text);
    }
    r.text = result;
  }
  // Only a final text moves the line on. After "Hello.", the partials "how" and "how are" show
  // "Hello. how" and then "Hello. how are", not both joined.
  if (is_final) sink.line = result;
}

void deliver_caption_text(StudioState& state, std::string text, bool is_final, std::uint64_t generation) {
  // Text still on its way from a stopped recogniser carries an older generation and must not land
  // in the records of the next one.
  if (!state.captions || state.captions->generation() != generation) return;
  captions_sink(state.captions->sink(), std::move(text), is_final, unix_ms());
}

// A new function takes effect at the next turn-on; a running recogniser is not touched.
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

// Raising the generation is what makes late text from the old recogniser stale. The records are
// cleared after the recogniser is gone, and the lock is not held while it is destroyed.
void stop_captions(StudioState& state) {
  state.captions.reset();
  ++state.captions_generation;
  auto& cell = records_cell();
  std::lock_guard lock(cell.lock);
  cell.records = {};
}

std::expected<json::Value, std::string> captions_task(StudioState& state, std::optional<CaptionsSet> request) {
  // Health is checked before the request too, so a plain status call also notices a recogniser
  // that has failed since the last one.
  check_health(state);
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
