// Live captions on the window's thread: the request that turns them on or off,
// the status the page reads, and the records the recogniser fills. The recogniser
// itself runs on a thread of its own and is started through one slot; while no
// recogniser is installed, turning captions on fails with a sentence that says so.
//
//   auto answer = captions_task(state, std::nullopt);   // read only
//   auto on = captions_task(state, CaptionsSet{.source = "Mic", .on = true, ...});
#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// What the page asks; every member optional.
struct CaptionsSet {
  std::optional<std::string> source;
  std::optional<bool> on;
  std::optional<bool> ask;
  std::optional<std::string> engine;  // "apple" or "whisper"
  std::optional<std::string> model;   // "base" or "small"
  std::optional<std::string> language;
  json::Value translate;  // handed to the recogniser unchanged
  // Filled by the engine from its own model lookup: whatever a client sends here is
  // replaced before the request reaches the Studio.
  std::optional<std::string> model_path;
};
CORVALITH_JSON_RECORD(CaptionsSet);

struct CaptionsStart {
  std::string source;
  std::string model_path;
  CaptionsSet request;
  std::uint64_t generation = 0;
};

// Starting never fails here: a recogniser that can't run leaves its error in its
// health, which the next check turns into the captions' error.
using CaptionRecogniserStart = std::function<CaptionRecogniser(const CaptionsStart&)>;
// None installed: no speech recognition in this program.
void set_caption_recogniser_start(CaptionRecogniserStart start);

inline constexpr std::string_view kCaptionsNeedMac = "Live captions work on a Mac for now.";
inline constexpr std::string_view kSpeechModelMissing = "The speech model isn't downloaded yet.";
inline constexpr std::string_view kNoSpeechRecognition =
    "Captions couldn't start: speech recognition isn't available in this version.";
inline constexpr std::string_view kCaptionsKeptFailing = "Speech recognition kept failing, so captions stopped.";

// One finished line of the captions.
struct CaptionLine {
  std::uint64_t id = 0;
  std::int64_t at = 0;  // Unix ms, as the transcripts and the engine's captions watch read it
  std::string text;
};

// The finished lines kept, and the longest caption line shown.
inline constexpr std::size_t kKeptCaptionLines = 50;
inline constexpr std::size_t kCaptionLineChars = 90;

// What the recogniser has said, one process-wide record.
struct CaptionRecords {
  std::string text;
  std::optional<std::string> error;
  std::uint64_t sentence_id = 0;
  std::string sentence_said;
  std::deque<CaptionLine> done;  // oldest first
  std::uint64_t clips_said = 0;
};
[[nodiscard]] CaptionRecords caption_records();
// Emptied whenever captions stop; the error set after a stop survives until the next.
void set_caption_error(std::optional<std::string> error);

// One piece of recognised text on the window's thread: partial texts of the
// sentence being spoken, then its final text. Text from a recogniser of an older
// generation (captions stopped since) is dropped.
void deliver_caption_text(StudioState& state, std::string text, bool is_final, std::uint64_t generation);
// The sink itself: counts spoken clip requests, keeps the sentence and the
// finished lines, and builds the caption line. `now_ms` is the Unix time in milliseconds.
void captions_sink(CaptionLineState& sink, std::string text, bool is_final, std::int64_t now_ms);

// Ends the recogniser, moves to the next generation, empties the records.
void stop_captions(StudioState& state);

// The health check, then the request (none or one that only asks: no change),
// then the status; a request that can't be carried out fails with its sentence and
// leaves captions off.
[[nodiscard]] std::expected<json::Value, std::string> captions_task(StudioState& state,
                                                                   std::optional<CaptionsSet> request);

}  // namespace corvalith::studio
