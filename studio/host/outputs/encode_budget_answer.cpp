/*
 * Weighs the encoding work of a set of settings, in megapixels a second, against what the machine
 * is reckoned to manage. encode_budget_answer adds up the stream's pictures, asks
 * recording_apart_for whether the recording can use the stream's encode, and adds the recording
 * and replay cost from that. budget_for then gives the limit the sum is compared with. The sums
 * stay unrounded until the answer is written, so the verdict can differ from what the rounded
 * numbers suggest.
 */
#include "studio/host/outputs/encode_budget_answer.hpp"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "golive/plan/encoder_family.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/outputs/encode_sharing.hpp"
#include "studio/own_engine/output_encoder.hpp"

namespace corvalith::studio {

namespace {

// The two extra qualities of Twitch's enhanced broadcasting, in their order.
constexpr std::pair<double, double> kEnhancedQualities[] = {{1280, 720}, {852, 480}};
constexpr double kVerticalPixels = 1080.0 * 1920.0;
constexpr std::uint32_t kLightLines = 720;
constexpr double kMpxPerEngine = 497.664;  // one 3840x2160 picture at 60 a second
constexpr double kHardwareBudget = 250;
constexpr double kIntelMacBudget = 125;
// At a budget of 250 "limit" begins above 225, at 125 above 112.5.
constexpr double kLimitShare = 0.9;  // above this share of the budget: "limit"
constexpr std::string_view kVodAdvice = " (turn the VOD track off when you're not on Twitch)";

// For example 1920x1080 at 30 is 62.208. The arguments are doubles, so the product can't overflow
// an integer.
double mpx(double width, double height, double fps) { return width * height * fps / 1'000'000.0; }

// Rounded half away from zero; null when not finite.
json::Value rate_value(double v) {
  if (!std::isfinite(v)) return nullptr;
  return std::round(v);
}

// Steps by processor count: up to 7 gives 125, 8 to 11 gives 180, 12 and more gives 250.
double software_budget(std::uint32_t cores) {
  if (cores < 8) return 125;
  if (cores < 12) return 180;
  return 250;
}

// The order decides. A software stream is measured by the processors on any system, Windows and
// Linux ignore the engine count, and a known engine count goes before the fixed macOS figure. With
// none of these there is no budget, and the verdict becomes "unknown".
std::optional<double> budget_for(bool stream_software, const MachineFacts& m) {
  if (stream_software) return software_budget(m.cores);
  if (m.os == "windows" || m.os == "linux") return kHardwareBudget;
  if (m.eng) return *m.eng * kMpxPerEngine;
  if (m.os == "macos") return kIntelMacBudget;
  return std::nullopt;
}

// What the sharing rule compares of an output's encoder: everything but the
// video bitrate, which may differ while one encode still serves both.
// The video bitrate is left out: a recording at the stream's quality takes the stream's.
EncoderChoice compared_choice(const EncoderSettings& p) {
  auto choice = encoder_choice_of(p);
  // Set to the same value on both sides of the comparison, so 6000 against 9000 kbps doesn't count
  // as a difference.
  choice.video_kbps = 0;
  return choice;
}

}  // namespace

MachineFacts this_machine() {
#if defined(_WIN32)
  constexpr std::string_view os = "windows";
#elif defined(__APPLE__)
  constexpr std::string_view os = "macos";
#elif defined(__linux__)
  constexpr std::string_view os = "linux";
#else
  constexpr std::string_view os = "other";
#endif
  // hardware_concurrency may return 0 when the count isn't known; max keeps the promise of at
  // least one processor.
  return {.os = std::string(os), .cores = std::max(1U, std::thread::hardware_concurrency()), .eng = std::nullopt};
}

// The golive:: qualifier matters: without it the function would call itself.
bool encoder_class(std::string_view encoder_id) { return golive::encoder_class(encoder_id); }

std::optional<std::string> recording_apart_for(const StudioSettings& settings, const EncoderSettings& stream,
                                               const EncoderSettings& recording, bool split_visibility,
                                               bool twitch_enhanced, bool twitch_vod_track,
                                               std::optional<std::uint32_t> picture_fps) {
  EncodeSharingInputs sharing;
  sharing.stream = {.encoder = compared_choice(stream),
                    .rescaled = stream.output_size.has_value(),
                    .rescale_width = stream.output_size ? stream.output_size->first : 0,
                    .rescale_height = stream.output_size ? stream.output_size->second : 0,
                    .twitch_enhanced = twitch_enhanced,
                    .twitch_vod_track = twitch_vod_track};
  sharing.recording = {.same_as_stream = settings.record_quality == "stream",
                       .encoder = compared_choice(recording),
                       .rescaled = recording.output_size.has_value(),
                       .tracks = std::vector<std::uint32_t>(settings.record_tracks.begin(), settings.record_tracks.end())};
  // Without a picture_fps both rates are the settings' own, so a differing rate can't be the
  // reason for a separate encode.
  sharing.picture_fps = picture_fps.value_or(settings.fps);
  sharing.stream_fps = settings.fps;
  sharing.sources_differ = split_visibility;
  return recording_apart_reason(sharing);
}

std::expected<StudioSettings, std::string> read_what_if_settings(const json::Value& value) {
  auto read = json::from_value<StudioSettings>(value);
  if (!read) return std::unexpected("settings: " + json::to_text(read.error()));
  return std::move(*read);
}

json::Value encode_budget_answer(const EncodeBudgetFacts& facts, const StudioSettings& settings, bool enhanced,
                                 bool light, const MachineFacts& machine) {
  const bool replay = facts.replay_ok || settings.replay_when_streaming;
  // Track numbers 0 and 1 count as no VOD track; 2 is the first that does.
  const bool vod = settings.twitch_vod_track >= 2;
  const auto stream = output_encoder_params(settings, facts.adjustments, false, 100);
  const bool stream_software = encoder_class(stream.encoder);

  const double fps = settings.fps;
  const double canvas = mpx(settings.width, settings.height, fps);
  // A scaled stream costs its output size, while canvas stays the full picture for the recording
  // below: at 30 a second, 1280x720 costs 27.648 beside a 1920x1080 canvas at 62.208.
  double stream_mpx = stream.output_size ? mpx(stream.output_size->first, stream.output_size->second, fps) : canvas;
  if (enhanced) {
    // At 30 a second the two qualities add 27.648 and 12.269. With a 1920x1080 stream, the
    // vertical picture at 62.208 and a light one at 27.648, the total is 191.981, answered as 192.
    for (const auto& [w, h] : kEnhancedQualities) stream_mpx += mpx(w, h, fps);
  }
  if (facts.vertical_on) stream_mpx += kVerticalPixels * fps / 1'000'000.0;
  if (light) {
    std::uint32_t w = settings.width;
    std::uint32_t h = settings.height;
    if (settings.height > kLightLines) {
      h = kLightLines;
      // The width follows the height in proportion and is rounded down to an even number: 1360x768
      // gives 1275, then 1274. The product is taken in 64 bits so a large width can't overflow,
      // and the test above keeps a height of 0 away from the division.
      w = static_cast<std::uint32_t>(std::uint64_t{settings.width} * kLightLines / settings.height) & ~1U;
    }
    stream_mpx += mpx(w, h, fps);
  }

  const auto recording = stream_output_params(settings, facts.adjustments);
  auto why = recording_apart_for(settings, stream, recording, facts.split_visibility, enhanced, vod);
  // Found by its wording, so the words "VOD track" in the sharing rule's reason have to stay for
  // the advice to be added.
  if (why && vod && why->contains("VOD track")) why->append(kVodAdvice);
  const bool shared = !why;

  // A software recording beside a hardware stream runs on the processor, not on this budget.
  double record_mpx = 0;
  // The reverse pair does count: a hardware recording beside a software stream is added to the
  // processor's budget.
  if (!(encoder_class(recording.encoder) && !stream_software)) {
    if (shared) {
      // The shared encode already pays for the recording, so only the replay buffer adds a canvas.
      // Apart, recording and replay each cost one: 62.208 alone or 124.416 together for 1920x1080
      // at 30.
      record_mpx = replay ? canvas : 0;
    } else {
      record_mpx = replay ? 2 * canvas : canvas;
    }
  }

  const auto budget = budget_for(stream_software, machine);
  const double total = stream_mpx + record_mpx;
  std::string_view level = "ok";
  // A missing budget is handled first, because the branches after it read the value. Both
  // comparisons are strict: a total equal to the budget is "limit", and one at exactly nine tenths
  // is still "ok".
  if (!budget) {
    level = "unknown";
  } else if (total > *budget) {
    level = "over";
  } else if (total > kLimitShare * *budget) {
    level = "limit";
  }

  json::Value answer = json::Value::object();
  answer["replay"] = replay;
  answer["budget_mpx"] = budget ? rate_value(*budget) : json::Value(nullptr);
  answer["stream_mpx"] = rate_value(stream_mpx);
  answer["record_mpx"] = rate_value(record_mpx);
  answer["shared"] = shared;
  answer["why_not_shared"] = why ? json::Value(*why) : json::Value(nullptr);
  answer["level"] = std::string(level);
  return answer;
}

}  // namespace corvalith::studio
