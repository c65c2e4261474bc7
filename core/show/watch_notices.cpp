/*
 * Turns the Studio's status JSON into notices by comparing each report with a memory the caller
 * passes in, so a condition that lasts is told once. watch_recording first lets a new file clear
 * the per-file flags, then looks for a split, and then handles either a stop or the disk space.
 * Web pages take two steps: web_source_states reads the list and web_source_notices compares it
 * with the names already announced. Values of the wrong type are passed over, not raised as
 * errors.
 */
#include "core/show/watch_notices.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/json/members.hpp"

namespace corvalith::core {

namespace {

using json::member;
using json::unsigned_whole;

std::optional<std::string> text_of(const json::Value* v) {
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// The search goes on after the inserted text, so `to` may contain `from`. `from` must not be
// empty, since an empty one matches everywhere and the loop would never end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string stop_message(std::string error) {
  while (!error.empty() && error.back() == '.') error.pop_back();
  replace_all(error, "The recording stopped", "Recording stopped");
  return error;
}

std::string space_detail(std::uint64_t free_mb) {
  return disk_size_text(free_mb) +
         " is free where it records. When it runs out the recording stops and keeps what it has. Free some space "
         "or stop and choose another drive.";
}

// Works byte by byte, so a UTF-8 letter becomes several %XX groups, and a "/" becomes %2F and
// keeps the name within one path segment. The unsigned char matters: isalnum is undefined for
// negative values. The 0x80 test keeps out high bytes that a locale may count as letters.
std::string percent_encoded(std::string_view name) {
  std::string out;
  for (const unsigned char c : name) {
    if (std::isalnum(c) != 0 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Exactly enough for "%", two hex digits and the terminator.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::string disk_size_text(std::uint64_t megabytes) {
  if (megabytes < 1024) return std::to_string(megabytes) + " MB";
  char text[64];
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(megabytes) / 1024.0);
  return text;
}

std::vector<WatchNotice> watch_recording(RecordingWatch& watch, const json::Value& status) {
  const auto file = text_of(member(status, "file"));
  if (!file) {
    // Clears splits_seen too, so the next recording's splits are counted from zero.
    watch = RecordingWatch{};
    return {};
  }
  std::vector<WatchNotice> out;
  // splits_seen is kept on purpose: a split itself brings a new file, and clearing the count here
  // would announce an old split again at the next change of file.
  if (*file != watch.last_file) {
    watch.last_file = *file;
    watch.stop_noticed = false;
    watch.space_noticed = false;
  }
  // A count that rose by more than one since the last tick still gives a single notice.
  if (const auto splits = unsigned_whole(member(status, "auto_splits")); splits && *splits > watch.splits_seen) {
    watch.splits_seen = *splits;
    out.push_back({"recording-split", WatchNoticeLevel::Info, "Recording continued in a new file",
                   "The video encoder was restarted (the display woke, or the system reset it), so a new file keeps "
                   "every part playable.",
                   std::nullopt});
  }
  const auto* active = member(status, "active");
  const bool running = active != nullptr && active->is_boolean() && active->get<bool>();
  if (!running) {
    // A stop without an error gives no notice and leaves the flag unset, so an error reported
    // later for the same file is still told.
    if (auto error = text_of(member(status, "error")); error && !watch.stop_noticed) {
      watch.stop_noticed = true;
      out.push_back({"record-stopped", WatchNoticeLevel::Error, stop_message(std::move(*error)),
                     text_of(member(status, "error_detail")).value_or("What was recorded until now is saved."),
                     std::nullopt});
    }
    return out;
  }
  const auto free_mb = unsigned_whole(member(status, "disk_free_mb"));
  if (watch.space_noticed || !free_mb) return out;
  const auto bytes = unsigned_whole(member(status, "bytes")).value_or(0);
  const auto seconds = unsigned_whole(member(status, "seconds")).value_or(0);
  const double free = static_cast<double>(*free_mb);
  std::string message;
  // The average rate is trusted only after 30 seconds with some bytes written; until then the free
  // space is judged by size alone. The test on seconds also keeps the division from dividing by
  // zero.
  if (bytes > 0 && static_cast<double>(seconds) >= kRecordingRateSeconds) {
    const double rate = static_cast<double>(bytes) / static_cast<double>(seconds);
    const double minutes = free * 1024 * 1024 / rate / 60;
    // Staying quiet takes both enough room and enough time. At 10 MB/s, 5000 MB lasts about 8
    // minutes and warns; at 1 MB/s, 1500 MB lasts 25 minutes and warns too, being under 2048.
    if (free >= kRecordingRoomMb && minutes >= kRecordingWarnMinutes) return out;
    // The floor of 1 avoids "about 0 min" when the disk is nearly full.
    message = "Low disk space: about " + std::to_string(static_cast<std::int64_t>(std::max(1.0, std::round(minutes)))) +
              " min of recording left";
  } else {
    if (free >= kRecordingRoomMb) return out;
    message = "Low disk space: " + disk_size_text(*free_mb) + " left";
  }
  // Set only when a warning goes out, so quiet ticks keep checking this file.
  watch.space_noticed = true;
  out.push_back({"record-space", WatchNoticeLevel::Warn, std::move(message), space_detail(*free_mb), std::nullopt});
  return out;
}

std::vector<WebSourceState> web_source_states(const json::Value& notices) {
  std::vector<WebSourceState> out;
  if (!notices.is_array()) return out;
  for (const auto& n : notices) {
    if (!n.is_object()) continue;
    const json::Value* name = member(n, "name");
    const json::Value* flag = member(n, "flag");
    if (name == nullptr || !name->is_string() || flag == nullptr || !flag->is_boolean()) continue;
    out.push_back({name->get<std::string>(), flag->get<bool>()});
  }
  return out;
}

std::vector<WatchNotice> web_source_notices(std::set<std::string>& announced, const std::vector<WebSourceState>& sources) {
  std::vector<WatchNotice> out;
  for (const auto& s : sources) {
    const std::string key = "web-stalled:" + s.name;
    if (s.stalled) {
      // A failed insert means the stall was already announced and still lasts.
      if (!announced.insert(s.name).second) continue;
      out.push_back({key, WatchNoticeLevel::Warn, s.name + " stopped drawing",
                     "Its browser stopped sending pictures and starting it again didn't help. Reload starts the page "
                     "over.",
                     "/api/v1/studio/engine/sources/" + percent_encoded(s.name) + "/web"});
    } else if (announced.erase(s.name) > 0) {
      // erase finds a name only if its stall was announced, so a page that was drawing all along
      // gives no notice.
      out.push_back({key, WatchNoticeLevel::Info, s.name + " is drawing again", "", std::nullopt});
    }
  }
  // Forgets pages no longer in the list. If a name stayed, a page that came back under it already
  // stalled would go unannounced.
  std::erase_if(announced, [&](const std::string& name) {
    return std::none_of(sources.begin(), sources.end(), [&](const WebSourceState& s) { return s.name == name; });
  });
  return out;
}

}  // namespace corvalith::core
