/*
 * Turns a source's JSON settings into an FFmpeg argument list, or into nothing when the address
 * may not be opened. The address is looked up in a table of schemes, which fixes both the protocol
 * whitelist and the name of the time-out option. The user's option text passes through a chain
 * whose order matters: split into words and checked by name, stripped of credentials unless the
 * address is https, then rid of options that listen or widen access. What is left is written
 * before -i, where FFmpeg applies it to the input, and the outputs follow. The functions keep no
 * state between calls.
 */
#include "studio/services/net_media_args.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::studio {

namespace {

// Names are compared exactly, in lower case and without a leading dash. Being listed isn't enough:
// protocol_whitelist, and mode or rtsp_flags with a listening value, are removed later by
// refused_option. The array size must match the number of names, since a spare empty entry would
// let a word such as "=x" through.
constexpr std::array<std::string_view, 64> kAllowed = {
    "analyzeduration", "auth_type", "avioflags", "block", "buffer_size", "ca_file", "connect", "cookies",
    "crypto_suite", "fflags", "fifo_size", "flags", "headers", "http_persistent", "http_proxy", "hwaccel", "icy",
    "latency", "listen_timeout", "live_start_index", "localaddr", "localport", "max_delay", "mode",
    "multiple_requests", "overrun_nonfatal", "passphrase", "pbkeylen", "pkt_size", "probesize",
    "protocol_whitelist", "reconnect", "reconnect_at_eof", "reconnect_delay_max", "reconnect_on_http_error",
    "reconnect_on_network_error", "reconnect_streamed", "referer", "reorder_queue_size", "reuse", "rtmp_app",
    "rtmp_buffer", "rtmp_conn", "rtmp_flashver", "rtmp_live", "rtmp_pageurl", "rtmp_playpath", "rtmp_swfurl",
    "rtmp_tcurl", "rtsp_flags", "rtsp_transport", "rw_timeout", "seekable", "sources", "srt_streamid",
    "srtp_in_params", "srtp_in_suite", "stimeout", "streamid", "timeout", "tls_verify", "transtype", "ttl",
    "user_agent"};

struct Scheme {
  std::string_view prefix;
  // An option name without its dash, also used to see whether the user has already set it.
  std::string_view timeout;    // the input time-out option, empty for none
  std::string_view protocols;  // what FFmpeg may open for it
};

// HTTP addresses may be playlists whose parts are on either http or https, some
// of them encrypted; nothing else is reachable from them.
constexpr std::array<Scheme, 16> kSchemes = {{
    {"rtsp://", "timeout", "rtp,srtp,udp,tcp"},
    {"rtsps://", "timeout", "rtp,srtp,udp,tcp,tls"},
    {"http://", "rw_timeout", "http,https,tcp,tls,crypto"},
    {"https://", "rw_timeout", "http,https,tcp,tls,crypto"},
    {"rtmp://", "rw_timeout", "rtmp,tcp"},
    {"rtmps://", "rw_timeout", "rtmps,tls,tcp"},
    {"rtmpt://", "rw_timeout", "rtmpt,ffrtmphttp,http,tcp"},
    {"rtmpe://", "rw_timeout", "rtmpe,ffrtmpcrypt,tcp"},
    {"tcp://", "rw_timeout", "tcp"},
    {"tls://", "rw_timeout", "tls,tcp"},
    {"srt://", "rw_timeout", "srt"},
    {"udp://", "rw_timeout", "udp"},
    {"rtp://", "rw_timeout", "rtp,udp"},
    {"mmsh://", "rw_timeout", "mmsh,http,tcp"},
    {"mmst://", "rw_timeout", "mmst,tcp"},
    {"rist://", "", "rist"},
}};

bool allowed(std::string_view name) { return std::ranges::find(kAllowed, name) != kAllowed.end(); }

const Scheme* scheme_of(std::string_view input) {
  const auto lower = base::ascii_lower(base::trim(input));
  for (const auto& s : kSchemes) {
    if (lower.starts_with(s.prefix)) return &s;
  }
  return nullptr;
}

bool is_https(std::string_view input) {
  const auto a = base::trim_start(input);
  return a.size() >= 8 && base::eq_ignore_ascii_case(a.substr(0, 8), "https://");
}

// A query that makes FFmpeg a server: tcp's and http's "listen", SRT's listener mode.
bool asks_to_listen(std::string_view input) {
  const auto lower = base::ascii_lower(base::trim(input));
  const auto q = lower.find('?');
  if (q == std::string::npos) return false;
  for (const auto pair : base::split_where(std::string_view(lower).substr(q + 1),
                                           [](char32_t c) { return c == '&' || c == '#'; })) {
    const auto eq = pair.find('=');
    const auto key = pair.substr(0, eq);
    // A key without "=" gets an empty value, so "?listen" and "?listen=1" both count as listening
    // while "?listen=0" doesn't.
    const auto value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    if (key == "listen" && value != "0") return true;
    if (key == "mode" && (value == "listener" || value == "server")) return true;
  }
  return false;
}

// Options that would make FFmpeg listen, or widen what it may open.
bool refused_option(const FfmpegOption& o) {
  // The builder writes its own whitelist from the scheme, so the user's is dropped whatever it
  // holds.
  if (o.name == "protocol_whitelist") return true;
  const auto value = base::ascii_lower(o.value);
  if (o.name == "mode") return value == "listener" || value == "server";
  // Searched for inside the value because FFmpeg flags can be joined, as in "prefer_tcp+listen".
  if (o.name == "rtsp_flags") return value.find("listen") != std::string::npos;
  return false;
}

bool input_format_ok(std::string_view f) {
  // all_of is true for an empty string, hence the separate test. "mpegts" passes; "mpeg ts" and
  // "mpegts;rm" don't.
  return !f.empty() && std::ranges::all_of(f, [](char c) { return base::is_ascii_alnum(c) || c == ',' || c == '-' || c == '_'; });
}

// The view points into the settings, which must outlive it. An absent key and a value that isn't a
// string both read as empty.
std::string_view text_of(const json::Value& settings, const char* key) {
  const auto it = settings.find(key);
  if (it == settings.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

bool has_option(const std::vector<FfmpegOption>& options, std::string_view name) {
  return std::ranges::any_of(options, [&](const FfmpegOption& o) { return o.name == name; });
}

bool credential_line(std::string_view line) {
  const auto colon = line.find(':');
  // A line without a colon is taken whole as the name, so a bare "Authorization" counts too.
  const auto name = base::trim(colon == std::string_view::npos ? line : line.substr(0, colon));
  return base::eq_ignore_ascii_case(name, "authorization") || base::eq_ignore_ascii_case(name, "proxy-authorization") ||
         base::eq_ignore_ascii_case(name, "cookie");
}

// Finds credentials by running the stripper on a copy: if keep_net_media_option would drop or
// alter the headers, they hold some. A blank headers value is also dropped there and therefore
// counts.
bool sends_credentials(const std::vector<FfmpegOption>& options) {
  for (const auto& o : options) {
    if (o.name == "cookies" && !base::trim(o.value).empty()) return true;
    if (o.name == "headers") {
      auto copy = o;
      if (!keep_net_media_option(copy) || copy.value != o.value) return true;
    }
  }
  return false;
}

// Fits the picture inside 1280 x 720 and centres it. A 640 x 480 input becomes 960 x 720 with 160
// columns added on each side, so every raw frame has the same size: 1280 x 720 x 4 = 3,686,400
// bytes.
std::string picture_filter() {
  const auto w = std::to_string(kNetMediaWidth);
  const auto h = std::to_string(kNetMediaHeight);
  return "scale=" + w + ":" + h + ":force_original_aspect_ratio=decrease,pad=" + w + ":" + h +
         ":(ow-iw)/2:(oh-ih)/2:color=black@0,format=rgba";
}

}  // namespace

std::optional<std::string_view> net_media_protocols(std::string_view input) {
  const Scheme* s = scheme_of(input);
  if (s == nullptr || asks_to_listen(input)) return std::nullopt;
  return s->protocols;
}

// Splits the text much as a shell would. Words end at white space outside quotes, quotes may open
// in the middle of a word, and a word is kept only as name=value with an allowed name; others are
// dropped without an error.
std::vector<FfmpegOption> parse_ffmpeg_options(std::string_view text) {
  std::vector<FfmpegOption> out;
  std::string word;
  bool in_word = false;
  char quote = 0;
  const auto finish = [&] {
    if (!in_word) return;
    // Split at the first "=", so "cookies=s=1" gives the name "cookies" and the value "s=1".
    const auto eq = word.find('=');
    if (eq != std::string::npos && allowed(std::string_view(word).substr(0, eq))) {
      out.push_back({word.substr(0, eq), word.substr(eq + 1)});
    }
    word.clear();
    in_word = false;
  };
  std::size_t k = 0;
  while (k < text.size()) {
    // Stepping by whole characters lets wide spaces such as U+3000 end a word and keeps longer
    // characters in one piece.
    const auto step = base::decode_utf8(text, k);
    const std::string_view bytes = text.substr(k, step.size);
    const char c = text[k];
    k += step.size;
    // Tested before the backslash, which is therefore an ordinary character inside single quotes.
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else word.append(bytes);
      continue;
    }
    // Outside single quotes, double quotes included, a backslash takes the next character
    // literally. At the very end of the text it adds nothing.
    if (c == '\\') {
      in_word = true;
      if (k < text.size()) {
        const auto next = base::decode_utf8(text, k);
        word.append(text.substr(k, next.size));
        k += next.size;
      }
      continue;
    }
    if (quote == '"') {
      if (c == '"') quote = 0;
      else word.append(bytes);
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      in_word = true;
    } else if (step.valid && base::is_white_space(step.scalar)) {
      finish();
    } else {
      word.append(bytes);
      in_word = true;
    }
  }
  // Ends the last word even if its quote was never closed: u'nclosed gives "unclosed".
  finish();
  return out;
}

bool keep_net_media_option(FfmpegOption& option) {
  if (option.name == "cookies") return false;
  if (option.name != "headers") return true;
  std::string kept;
  std::string_view rest = option.value;
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    // The line keeps its newline, so headers without credentials are rebuilt byte for byte and
    // callers can detect a change by comparing values.
    const auto line = nl == std::string_view::npos ? rest : rest.substr(0, nl + 1);
    rest.remove_prefix(line.size());
    if (!credential_line(line.ends_with('\n') ? line.substr(0, line.size() - 1) : line)) kept.append(line);
  }
  option.value = std::move(kept);
  const auto lower = base::ascii_lower(option.value);
  // A second look at the joined text catches a name inside another line: "X-Set-Cookie: a" isn't a
  // credential line, but it contains "cookie:", so the whole option goes.
  for (const std::string_view name : {"authorization:", "proxy-authorization:", "cookie:"}) {
    if (lower.find(name) != std::string::npos) return false;
  }
  return !base::trim(option.value).empty();
}

bool strip_net_media_credentials(std::string_view input, std::vector<FfmpegOption>& options) {
  if (is_https(input)) return false;
  const auto before = options;
  std::vector<FfmpegOption> kept;
  // Taken by value because keep_net_media_option may shorten the headers; comparing with the
  // earlier list then reports edits as well as removals.
  for (auto o : options) {
    if (keep_net_media_option(o)) kept.push_back(std::move(o));
  }
  options = std::move(kept);
  return options != before;
}

std::optional<std::vector<std::string>> build_net_media_args(const json::Value& settings,
                                                             std::string_view sound_target, bool picture, bool sound,
                                                             bool hw_allowed, std::chrono::microseconds timeout) {
  if (!settings.is_object()) return std::nullopt;
  const auto input = text_of(settings, "input");
  if (input.empty()) return std::nullopt;
  const Scheme* scheme = scheme_of(input);
  const auto protocols = net_media_protocols(input);
  if (scheme == nullptr || !protocols) return std::nullopt;

  std::vector<std::string> args = {"-hide_banner", "-loglevel", "error", "-nostdin"};
  const auto format = text_of(settings, "input_format");
  // A format that fails the check is left out, and the command line is still built without it.
  const bool format_ok = input_format_ok(format);
  if (format_ok) {
    args.emplace_back("-f");
    args.emplace_back(format);
  }
  auto options = parse_ffmpeg_options(text_of(settings, "ffmpeg_options"));
  (void)strip_net_media_credentials(input, options);
  std::erase_if(options, refused_option);
  // Credentials over https go only to a peer whose certificate checks out.
  const bool verify = is_https(input) && sends_credentials(options);
  // Takes out the user's setting so that the "-tls_verify 1" added below is the only one.
  if (verify) std::erase_if(options, [](const FfmpegOption& o) { return o.name == "tls_verify"; });

  if (!has_option(options, "analyzeduration")) {
    args.emplace_back("-analyzeduration");
    // In microseconds, so one second.
    args.emplace_back("1000000");
  }
  const bool sdp = format_ok && base::eq_ignore_ascii_case(format, "sdp");
  // An SDP input gets no time-out option. For the rtsp schemes a user's stimeout stands in for
  // timeout, so the two aren't both written.
  if (!sdp && !scheme->timeout.empty() && !has_option(options, scheme->timeout) &&
      !(scheme->timeout == "timeout" && has_option(options, "stimeout"))) {
    args.push_back("-" + std::string(scheme->timeout));
    // Microseconds, never under one second: 200 ms becomes 1000000 and 10 s becomes 10000000.
    args.push_back(std::to_string(std::max<std::int64_t>(timeout.count(), 1'000'000)));
  }

  bool hw = false;
  if (picture && hw_allowed) {
    const auto it = settings.find("hw_decode");
    // On by default: only a JSON false turns it off, while a string such as "no" leaves it on.
    hw = !(it != settings.end() && it->is_boolean() && !it->get<bool>());
    if (hw) {
      const char* env = std::getenv("CORVALITH_CPU_DECODE");
      if (env != nullptr && *env != '\0' && std::string_view(env) != "0") hw = false;
    }
  }
  for (const auto& o : options) {
    // The user's own choice is dropped too when hardware decoding is off, which includes every run
    // without a picture.
    if (o.name == "hwaccel" && !hw) continue;
    args.push_back("-" + o.name);
    args.push_back(o.value);
  }
  if (hw && !has_option(options, "hwaccel")) {
    args.emplace_back("-hwaccel");
    args.emplace_back("auto");
  }
  if (verify) {
    args.emplace_back("-tls_verify");
    args.emplace_back("1");
  }
  args.emplace_back("-protocol_whitelist");
  args.emplace_back(*protocols);
  // FFmpeg applies options to the next input or output named, so everything meant for the input
  // has to be in the list by now.
  args.emplace_back("-i");
  args.emplace_back(input);
  if (picture) {
    // The "?" makes the stream optional, so an input without video isn't an error for this
    // mapping.
    for (const auto* a : {"-map", "0:v:0?", "-vf"}) args.emplace_back(a);
    args.push_back(picture_filter());
    for (const auto* a : {"-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"}) args.emplace_back(a);
  }
  if (sound) {
    for (const auto* a : {"-map", "0:a:0?", "-f", "f32le", "-ar", "48000", "-ac", "2", "-y"}) args.emplace_back(a);
    args.emplace_back(sound_target);
  }
  return args;
}

}  // namespace corvalith::studio
