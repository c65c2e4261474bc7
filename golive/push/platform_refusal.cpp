/*
 * Turns a failed push and the facts of the stream it sent into user-facing text. Both Kick texts
 * check the stream against the limits first; if none is broken, the wording depends on whether
 * other platforms were being fed too. Other platforms get a text chosen by the error's kind, with
 * a length rule for the rest. The host tests at the end work on strings alone, without resolving
 * names.
 */
#include "golive/push/platform_refusal.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "golive/limits/platform_limits.hpp"
#include "golive/net/socket_address.hpp"

namespace corvalith::golive {
namespace {

constexpr std::size_t kLongError = 60;
// Starts with a space because it is appended to the failure sentence.
constexpr char kMultistream[] =
    " Kick took the stream and closed it at once: streaming to other platforms too needs \"Allow multistreaming\" in "
    "Kick's settings (Kick Partners), else turn Kick off.";
// The leading space joins it to a sentence; describe_platform_refusal cuts exactly one character
// off when the text stands alone, so keep it at one space.
constexpr char kRightAway[] =
    " Kick took the stream and closed it right away. Check your stream key and account status on Kick.";

std::string_view short_codec_name(VideoCodec c) {
  switch (c) {
    case VideoCodec::H264:
      return "H.264";
    case VideoCodec::Hevc:
      return "HEVC";
    case VideoCodec::Av1:
      return "AV1";
    case VideoCodec::Vp9:
      return "VP9";
  }
  return "";
}

struct Problem {
  std::string label;
  std::string sent;
};

// The order of the checks matters: the first problem becomes the headline, and the detail lists
// them in this order. An optional fact that is absent skips its check.
std::vector<Problem> kick_problems(const SentStreamFacts& f) {
  std::vector<Problem> out;
  if (f.width && f.height) {
    // Comparing sides by size makes orientation irrelevant: 1080×1920 passes, while 2560×1440
    // fails on its smaller side, 1440. A zero side is reported too.
    const auto smaller = std::min(*f.width, *f.height), larger = std::max(*f.width, *f.height);
    if (smaller > 1080 || larger > 1920 || smaller == 0) {
      out.push_back({"over 1080p", fmt::format("{}×{}", *f.width, *f.height)});
    }
  }
  // The half frame of slack lets 60.5 pass; 60.6 is reported as "61 fps".
  if (f.frame_rate && *f.frame_rate > 60.5F) out.push_back({"over 60 fps", fmt::format("{:.0f} fps", *f.frame_rate)});
  if (f.video_codec && *f.video_codec != VideoCodec::H264) {
    out.push_back({"H.264 required", std::string(short_codec_name(*f.video_codec))});
  }
  // A declared rate is held to 8,000 exactly, a measured one gets 5% of slack: 8,400 passes and
  // 8,401 does not.
  if ((f.declared_kbps && *f.declared_kbps >= 8001) || f.kbps >= 8401) {
    // Names the figure that broke the limit: declared 6,000 with measured 8,401 prints 8,401.
    const std::uint32_t sent = f.declared_kbps && *f.declared_kbps > 8000 ? *f.declared_kbps : f.kbps;
    out.push_back({"over 8,000 kbps", format_kbps(sent)});
  }
  if (f.keyframe_interval_ms && *f.keyframe_interval_ms > 2250) {
    out.push_back({"keyframes over 2 s", fmt::format("{:.1f} s keyframes", *f.keyframe_interval_ms / 1000.0)});
  }
  return out;
}

}  // namespace

// A returned text has its detail set, and describe_kick_refusal dereferences it relying on that.
std::optional<RefusalText> kick_limits_problem(const SentStreamFacts& facts) {
  const auto problems = kick_problems(facts);
  if (problems.empty()) return std::nullopt;
  std::vector<std::string> sent;
  for (const auto& p : problems) sent.push_back(p.sent);
  return RefusalText{fmt::format("Kick closed the stream ({}).", problems.front().label),
                     fmt::format("Kick takes up to 1080p60 / {} H.264 ({} s keyframes); this stream sent {}. Lower "
                                 "resolution or bitrate to 1080p60 / {} H.264, or turn off Ignore service limits.",
                                 "8,000 kbps", 2, fmt::join(sent, ", "), "8,000 kbps")};
}

RefusalText describe_platform_refusal(const ServerEntry& entry, const PushError& error, bool is_kick,
                                      const SentStreamFacts& facts, bool multistream) {
  const std::string text = describe_push_failure(error);
  if (is_kick) {
    if (auto problem = kick_limits_problem(facts)) return *problem;
    if (multistream) return {"Kick refused the stream.", text + kMultistream};
    return {"Kick closed the stream.", std::string(kRightAway).substr(1)};
  }
  switch (error.kind) {
    case PushErrorKind::Refused:
      return {"The platform refused the stream.", text};
    case PushErrorKind::KeyRefused:
      return {"Stream key was refused.", text};
    case PushErrorKind::NetworkDown:
      return {"The network stayed down; stopped trying.",
              fmt::format("{} couldn't be reached for {} minutes. Start the destination again once the internet is back.",
                          error.server, 10)};
    default:
      break;
  }
  // Counts characters, not bytes. A text of exactly 60 stays the headline; a longer one moves to
  // the detail.
  if (base::count_chars(text) > kLongError) return {fmt::format("{} stopped taking the stream.", entry.main.host), text};
  return {text, std::nullopt};
}

std::string describe_kick_refusal(const SentStreamFacts& facts, bool multistream, const PushError& error) {
  const std::string text = describe_push_failure(error);
  if (auto problem = kick_limits_problem(facts)) return text + " " + *problem->detail;
  return text + (multistream ? kMultistream : kRightAway);
}

bool is_kick_ingest(const ServerEntry& entry) {
  const std::string dest = base::ascii_lower(entry.dest);
  const std::string host = base::ascii_lower(entry.main.host);
  if (dest.starts_with("kick")) return true;
  if (host.find("kick") != std::string::npos) return true;
  // The label carries its dot, so it has to be the whole first label with more after it.
  return host.size() > kKickIngestLabel.size() - 1 && host.starts_with(kKickIngestLabel);
}

bool is_public_host(const RtmpTarget& target) {
  const std::string& host = target.host;
  if (const auto v4 = parse_ipv4(host)) {
    const auto& b = v4->bytes;
    if (b[0] == 10 || b[0] == 127) return false;
    if (b[0] == 169 && b[1] == 254) return false;
    // The mask keeps the second byte's upper four bits, covering 16 to 31: 31 & 0xF0 is 16, while
    // 32 gives 32 and is public.
    if (b[0] == 172 && (b[1] & 0xF0) == 16) return false;
    if (b[0] == 192 && b[1] == 168) return false;
    return true;
  }
  if (const auto v6 = parse_ipv6(host)) return !v6->loopback();
  return !(host == "localhost" || host.ends_with(".local"));
}

}  // namespace corvalith::golive
