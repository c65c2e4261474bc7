/*
 * Turns the stream description FFmpeg prints into a ProbeInfo, and works out the size a picture is
 * scaled to. probe_media runs FFmpeg and hands its error text to parse_probe_output, which walks
 * it line by line and gives the first usable video line to read_picture_stream. Between lines the
 * parser remembers the chosen picture and whether it is still among that stream's metadata. What
 * can't be parsed leaves its field at the default instead of failing the probe.
 */
#include "ziroraraz/capture/media_probe.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::ziroraraz {
namespace {

// A character from seps ends a piece, and empty pieces are dropped: "a,, b" split at ", " gives
// "a" and "b". The loop runs one step past the end to flush the last piece. The views point into
// s, which must outlive them.
std::vector<std::string_view> split_any(std::string_view s, std::string_view seps) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || seps.find(s[i]) != std::string_view::npos) {
      if (i > start) out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::optional<std::uint32_t> parse_u32(std::string_view s) {
  std::uint32_t v = 0;
  if (s.empty()) return std::nullopt;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Digits followed by something else are refused, as is a value over 32 bits.
  if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> parse_number(std::string_view s) {
  s = base::trim(s);
  double v = 0;
  if (s.empty()) return std::nullopt;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also accepts "inf" and "nan", which would spoil the sums and casts done later.
  if (ec != std::errc{} || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Reads "1920x1080". A codec tag such as "0x31637661)" has the same shape, but its closing
// parenthesis makes parse_u32 fail. A closing square bracket is stripped.
std::optional<std::pair<std::uint32_t, std::uint32_t>> size_token(std::string_view t) {
  const auto x = t.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto a = t.substr(0, x);
  auto b = t.substr(x + 1);
  if (!a.empty() && a.front() == '+') a.remove_prefix(1);
  while (!b.empty() && b.back() == ']') b.remove_suffix(1);
  auto w = parse_u32(a);
  auto h = parse_u32(b);
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

struct PictureStream {
  std::string codec;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  bool full_range = false;
  ColourMatrix matrix = ColourMatrix::Unknown;
  bool alpha = false;
};

// The line must contain "Video:", which parse_probe_output checks first. Without a size the whole
// stream is given up, while the other facts are optional.
std::optional<PictureStream> read_picture_stream(std::string_view line) {
  auto text = line.substr(line.find("Video:") + 6);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  PictureStream s;
  // "h264 (High)" gives "h264". With neither a comma nor a space, the whole text is the codec.
  s.codec = std::string(text.substr(0, std::min(text.find(','), text.find(' '))));
  bool sized = false;
  for (auto t : split_any(text, ", ")) {
    if (auto wh = size_token(t)) {
      s.width = wh->first;
      s.height = wh->second;
      sized = true;
      break;
    }
  }
  if (!sized) return std::nullopt;

  std::vector<std::string_view> pieces;
  for (auto piece : split_any(text, ",")) pieces.push_back(base::trim(piece));
  auto rate_of = [&](std::string_view suffix) -> std::optional<double> {
    for (auto p : pieces) {
      if (p.size() > suffix.size() && p.ends_with(suffix)) return parse_number(p.substr(0, p.size() - suffix.size()));
    }
    return std::nullopt;
  };
  // The stated rate goes before tbr. Rounding up makes 29.97 into 30, and the clamp comes before
  // the cast because an out-of-range double has no defined integer value. A rate like "1k" doesn't
  // parse and leaves 0.
  auto rate = rate_of(" fps");
  if (!rate) rate = rate_of(" tbr");
  if (rate) s.fps = static_cast<std::uint32_t>(std::clamp(std::ceil(*rate), 0.0, 240.0));

  // The pixel format's group: the first "(" after a token starting "yuv" or "nv".
  bool range_set = false;
  // In "h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive)" the first two groups
  // follow a space, so their token is empty and they are passed over.
  for (std::size_t open = text.find('('); open != std::string_view::npos; open = text.find('(', open + 1)) {
    const auto before = text.substr(0, open);
    const auto cut = before.find_last_of(", ");
    const auto token = cut == std::string_view::npos ? before : before.substr(cut + 1);
    if (!token.starts_with("yuv") && !token.starts_with("nv")) continue;
    const auto close = text.find(')', open);
    const auto group = text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
    std::vector<std::string_view> parts;
    for (auto p : split_any(group, ",")) parts.push_back(base::trim(p));
    if (!parts.empty()) {
      if (parts[0] == "pc") {
        s.full_range = true;
        range_set = true;
      }
      if ((parts[0] == "tv" || parts[0] == "pc") && parts.size() > 1) {
        // "bt470bg/unknown/unknown" names the matrix first. In "(tv, progressive)" the second part
        // matches no name, and the matrix stays Unknown.
        const auto m = parts[1].substr(0, parts[1].find('/'));
        if (m == "bt709") s.matrix = ColourMatrix::Bt709;
        else if (m == "bt470bg" || m == "bt601" || m == "smpte170m") s.matrix = ColourMatrix::Bt601;
      }
    }
    break;
  }
  if (!range_set) {
    for (auto t : split_any(text, ", ")) {
      if (t.starts_with("yuvj")) s.full_range = true;
    }
  }
  // The pixel format is in the second comma field: "rgba(pc)" is cut to "rgba" and counts as
  // alpha.
  const auto fields = split_any(text, ",");
  if (fields.size() > 1) {
    for (auto word : split_any(fields[1], " ")) {
      word = word.substr(0, word.find('('));
      static constexpr std::string_view kAlpha[] = {"yuva", "rgba", "bgra",  "argb", "abgr",
                                                    "gbrap", "ayuv", "ya8", "ya16"};
      if (word == "pal8" || std::any_of(std::begin(kAlpha), std::end(kAlpha),
                                        [&](std::string_view a) { return word.starts_with(a); })) {
        s.alpha = true;
      }
    }
  }
  return s;
}

}  // namespace

ProbeInfo parse_probe_output(std::string_view all) {
  ProbeInfo info;
  std::optional<PictureStream> picture;
  bool found = false;
  bool in_metadata = false;
  std::size_t start = 0;
  while (start <= all.size()) {
    auto end = all.find('\n', start);
    auto line = base::trim(all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // One past the end stops the loop, so a last line without a newline is still read.
    start = end == std::string_view::npos ? all.size() + 1 : end + 1;
    if (line.starts_with("Output #")) break;
    if (line.starts_with("Duration: ")) {
      auto rest = line.substr(10);
      rest = rest.substr(0, rest.find(','));
      const auto parts = split_any(rest, ":");
      // split_any drops empty pieces, so "1::2:3" would pass as three parts without the second
      // check. "N/A" is one part and leaves the duration at 0.
      if (parts.size() == 3 && rest.find("::") == std::string_view::npos) {
        auto h = parse_number(parts[0]);
        auto m = parse_number(parts[1]);
        auto sec = parse_number(parts[2]);
        if (h && m && sec) {
          // 01:02:03.50 is 3600 + 120 + 3.5 = 3723.5 s, or 3,723,500,000,000 ns. The bounds are
          // tested before the cast, which is undefined outside the integer's range.
          const double ns = (*h * 3600 + *m * 60 + *sec) * 1e9;
          info.duration = ns <= 0 ? 0
                          : ns >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                         : static_cast<std::uint64_t>(ns);
        }
      }
      continue;
    }
    if (line.starts_with("Input #")) {
      in_metadata = false;
      continue;
    }
    if (line.starts_with("Stream #")) {
      const bool video = line.find("Video:") != std::string_view::npos;
      if (video && !picture) {
        picture = read_picture_stream(line);
        // A video line without a size leaves picture empty, so a later video stream can still be
        // chosen.
        if (picture) {
          found = true;
          in_metadata = true;
          continue;
        }
      }
      if (line.find("Audio:") != std::string_view::npos) {
        info.has_audio = true;
        found = true;
      }
      // Metadata after this stream isn't the chosen picture's, so its alpha_mode must not count.
      in_metadata = false;
      continue;
    }
    if (in_metadata && picture) {
      const auto colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      const auto key = base::trim(line.substr(0, colon));
      const auto value = base::trim(line.substr(colon + 1));
      if (base::eq_ignore_ascii_case(key, "alpha_mode") && value == "1") {
        picture->alpha = true;
        if (picture->codec == "vp9") info.decoder = "libvpx-vp9";
        else if (picture->codec == "vp8") info.decoder = "libvpx";
      }
    }
  }
  if (picture) {
    info.kind = ProbeKind::Video;
    info.width = picture->width;
    info.height = picture->height;
    info.fps = picture->fps;
    info.matrix = picture->matrix;
    info.full_range = picture->full_range;
    info.alpha = picture->alpha;
  } else {
    // A subtitle alone doesn't set found and gives Nothing, which probe_media turns into an error.
    // Sound alone is a valid answer.
    info.kind = found ? ProbeKind::NoVideo : ProbeKind::Nothing;
  }
  return info;
}

std::expected<ProbeInfo, ProbeError> probe_media(const std::filesystem::path& program,
                                                 const std::vector<std::string>& input) {
  std::vector<std::string> args{"-hide_banner", "-nostdin"};
  args.insert(args.end(), input.begin(), input.end());
  // Output options must follow the input. The null format decodes the picture without writing it
  // anywhere.
  args.insert(args.end(), {"-frames:v", "1", "-t", "1", "-f", "null", "-"});
  auto text = run_ffmpeg_capture_errors(program, args, 10);
  if (!text) return std::unexpected(ProbeError{text.error(), {}});
  auto info = parse_probe_output(*text);
  // info holds no views into the text, so the text can be moved into the error.
  if (info.kind == ProbeKind::Nothing) return std::unexpected(ProbeError{std::nullopt, std::move(*text)});
  return info;
}

FittedSize fit_even_size(std::uint32_t w, std::uint32_t h, std::uint32_t box_w, std::uint32_t box_h) {
  // A side of 0 counts as 1, which keeps the divisions below defined.
  const double w0 = std::max(w, 1U);
  const double h0 = std::max(h, 1U);
  const double scale = std::min({static_cast<double>(box_w) / w0, static_cast<double>(box_h) / h0, 1.0});
  auto side = [&](double v) {
    const double r = std::clamp(std::round(v * scale), 0.0, 4294967295.0);
    // Clearing the lowest bit rounds down to even: 1080x1920 in a 1920x1080 box has scale 0.5625,
    // so 607.5 rounds to 608 and stays, while 563 would become 562. What is left below 3 becomes
    // 2.
    auto s = static_cast<std::uint32_t>(r) & ~1U;
    return s < 3 ? 2U : s;
  };
  return {side(w0), side(h0)};
}

}  // namespace corvalith::ziroraraz
