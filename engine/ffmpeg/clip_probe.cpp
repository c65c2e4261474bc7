/*
 * Runs FFmpeg on a clip without an output and turns its description of the input into ClipFacts.
 * probe_clip builds the arguments, waits for the run and passes the error text to
 * parse_probe_output, which goes through it line by line. The small number readers accept a text
 * only as a whole, so an odd or missing value leaves its fact at the default and the rest is still
 * read. A text that shows neither sound nor picture becomes an error.
 */
#include "engine/ffmpeg/clip_probe.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/json/form.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "engine/ffmpeg/ffmpeg_input.hpp"
#include "engine/ffmpeg/tool_ffmpeg.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(ClipFacts, "ClipFacts", json::field("duration_ms", &ClipFacts::duration_ms),
                           json::field("width", &ClipFacts::width), json::field("height", &ClipFacts::height),
                           json::field("has_audio", &ClipFacts::has_audio),
                           json::field("has_video", &ClipFacts::has_video), json::field("fps", &ClipFacts::fps),
                           json::field("start_s", &ClipFacts::start_s))

namespace {

constexpr std::chrono::seconds kProbeLimit{30};

// Digits only, up to the 32-bit limit. "1080" is read; "1080p" is refused because the parse stops
// before the end of the text.
std::optional<std::uint32_t> whole_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<double> decimal(std::string_view text) {
  text = base::trim(text);
  if (text.empty()) return std::nullopt;
  double d = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  // from_chars also accepts "inf" and "nan", which the isfinite check turns away.
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// The words are views into the line and must not outlive it. Separators in a row, as in ", ", give
// no empty word.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const auto end = line.find_first_of(", ", at);
    const auto stop = end == std::string_view::npos ? line.size() : end;
    if (stop > at) words.push_back(line.substr(at, stop - at));
    at = stop + 1;
  }
  return words;
}

void read_video_line(std::string_view line, ClipFacts& facts) {
  const auto words = words_of(line);
  for (const auto word : words) {
    const auto x = word.find('x');
    if (x == std::string_view::npos) continue;
    const auto w = whole_number(word.substr(0, x));
    const auto h = whole_number(word.substr(x + 1));
    // Codec tags have an x too: in "0x31637661)" the left side is 0 and the right side ends in a
    // bracket, so the search goes on to "1920x1080".
    if (w && h && *w >= 16 && *h >= 16) {
      facts.width = w;
      facts.height = h;
      break;
    }
  }
  // Starts at 1 because the rate is the word before "fps", as in "29.97 fps". A rate of 0 leaves
  // the fact unset.
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] != "fps") continue;
    if (auto rate = decimal(words[i - 1]); rate && *rate > 0) facts.fps = static_cast<float>(*rate);
    break;
  }
}

// Needs exactly two colons, so "N/A" gives nothing. "00:14:59.9996, start: ..." is cut at the
// comma and gives 14 * 60,000 + 60,000 (59,999.6 rounded) = 900,000 ms.
std::optional<std::uint64_t> duration_of(std::string_view text) {
  const auto comma = text.find(',');
  const auto hms = base::trim(text.substr(0, comma));
  const auto c1 = hms.find(':');
  if (c1 == std::string_view::npos) return std::nullopt;
  const auto c2 = hms.find(':', c1 + 1);
  if (c2 == std::string_view::npos || hms.find(':', c2 + 1) != std::string_view::npos) return std::nullopt;
  const auto h = whole_number(hms.substr(0, c1));
  const auto m = whole_number(hms.substr(c1 + 1, c2 - c1 - 1));
  const auto s = decimal(hms.substr(c2 + 1));
  if (!h || !m || !s || *s < 0) return std::nullopt;
  // Widened before multiplying; in 32 bits the hours alone would overflow from 1,194 on.
  return std::uint64_t{*h} * 3'600'000 + std::uint64_t{*m} * 60'000 +
         static_cast<std::uint64_t>(std::llround(*s * 1000));
}

}  // namespace

ClipFacts parse_probe_output(std::string_view text) {
  ClipFacts facts;
  bool first_video = true;
  bool seen_duration = false;
  std::optional<long long> rotation;
  std::size_t at = 0;
  // "<=" with the step to size + 1 handles a last line without a newline and still ends the loop.
  while (at <= text.size()) {
    const auto nl = text.find('\n', at);
    const auto raw = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    const auto line = base::trim(raw);
    if (line.starts_with("Stream #")) {
      // A cover picture is listed as a video stream; without this check a song with cover art
      // would count as a video.
      if (line.find("Video:") != std::string_view::npos && line.find("attached pic") == std::string_view::npos) {
        facts.has_video = true;
        // Size and rate come from the first real video stream; later ones must not overwrite them.
        if (first_video) read_video_line(line, facts);
        first_video = false;
      }
      if (line.find("Audio:") != std::string_view::npos) facts.has_audio = true;
    } else if (line.starts_with("displaymatrix:") && facts.has_video) {
      const auto of = line.find("rotation of");
      if (of != std::string_view::npos) {
        // 11 is the length of "rotation of". From "-90.00 degrees" the number part "-90.00" is
        // kept and becomes 90; the sign can go, since a quarter turn either way swaps the sides.
        auto rest = base::trim(line.substr(of + 11));
        const auto end = rest.find_first_not_of("+-0123456789.");
        if (auto deg = decimal(rest.substr(0, end))) rotation = std::llabs(std::llround(*deg));
      }
    } else if (line.starts_with("Duration:") && !seen_duration) {
      // Set even when the length can't be read, so a later "Duration:" line can't stand in for the
      // first.
      seen_duration = true;
      const auto rest = line.substr(9);
      facts.duration_ms = duration_of(rest);
      const auto start = rest.find("start:");
      if (start != std::string_view::npos) {
        auto value = rest.substr(start + 6);
        value = value.substr(0, value.find(','));
        // A negative or unreadable start leaves start_s at 0.
        if (auto s = decimal(value); s && *s > 0) facts.start_s = *s;
      }
    }
  }
  // Waits until the loop is done because the rotation comes after the stream line with the size.
  // 90 and 270 leave 90 and swap, so 1280x720 becomes 720x1280; 0 and 180 don't.
  if (rotation && *rotation % 180 == 90) std::swap(facts.width, facts.height);
  return facts;
}

std::vector<std::string> probe_args(const std::filesystem::path& clip) {
  std::vector<std::string> args{"-hide_banner", "-nostdin"};
  auto input = ffmpeg_input_args(clip);
  args.insert(args.end(), input.begin(), input.end());
  return args;
}

async::Task<std::expected<ClipFacts, ActionError>> probe_clip(std::filesystem::path ffmpeg,
                                                              std::filesystem::path clip) {
  auto running = run_tool_ffmpeg({.program = std::move(ffmpeg), .args = probe_args(clip), .limit = kProbeLimit});
  auto ran = co_await std::move(running);
  if (!ran) {
    if (ran.error().kind == ToolRunFailure::Kind::TimedOut) {
      co_return std::unexpected(
          action_error_unprocessable("ffmpeg_slow", "Reading that clip took too long.", "Try again in a moment."));
    }
    co_return std::unexpected(action_error_unprocessable(
        "ffmpeg_failed", "FFmpeg didn't start: " + ran.error().text + ".", "Check FFmpeg in Settings."));
  }
  // The text can repeat file names and tags in any encoding, so it is made valid UTF-8 first.
  // ClipFacts keeps no views, so the text may go once it is parsed.
  auto facts = parse_probe_output(base::to_valid_utf8(ran->err));
  // FFmpeg ran but listed no usable stream, as it does for a file it can't read.
  if (!facts.has_audio && !facts.has_video) {
    co_return std::unexpected(action_error_unprocessable("not_a_clip", "That file isn't a video ffmpeg can read.",
                                                         "It may be damaged or still being written."));
  }
  co_return facts;
}

}  // namespace corvalith::engine
