// The one interface through which the engine reaches a streaming platform: 30
// operations in a fixed order (chat, moderation, stream info, categories,
// markers, broadcasts and chapters, uploads, ingest addresses, viewers, channel
// totals, native polls). Twitch, YouTube, Kick and Facebook implement it; an
// operation a platform lacks keeps the default body here, which answers empty
// or fails with `NotSupported` naming the capability, for the connector's own
// platform. Audience events do not pass through it.
//
// Connectors are shared: a caller copies the handle out of the engine's
// connector map and keeps it until the operation it awaits has ended. An
// operation does nothing before it is first awaited, and dropping it abandons
// the request in flight.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/chat/panic.hpp"
#include "core/labels/channel_totals.hpp"
#include "core/model/connector_error.hpp"
#include "core/model/platform.hpp"
#include "core/show/stream_info.hpp"

namespace corvalith::connector {

template <class T>
using Result = std::expected<T, core::ConnectorError>;
template <class T>
using Op = async::Task<Result<T>>;

// Where a stream is pushed.
struct IngestTarget {
  std::string server;                 // "rtmps://..."
  std::string key;                    // the stream key: never logged
  std::optional<std::string> extra;   // YouTube: the backup server
  std::optional<std::string> label;   // what the stream goes to, for the user
  std::optional<std::string> key_note;  // a note on the key, shown with the destination
  bool operator==(const IngestTarget&) const = default;
};

struct LiveBroadcast {
  std::string id;
  std::int64_t started_at_ms = 0;
  bool operator==(const LiveBroadcast&) const = default;
};

struct BroadcastLink {
  std::string id;
  std::optional<std::string> url;  // the public watch address, when the platform gives one
  bool operator==(const BroadcastLink&) const = default;
};

// One hit of a category search, as the stream info routes write it.
struct CategoryMatch {
  std::string id;
  std::string name;
  std::optional<std::string> image_url;
  bool operator==(const CategoryMatch&) const = default;
};

enum class TotalKind : std::uint8_t { Followers, Paid };

enum class PollMode : std::uint8_t { Native, ChatFallback, ReconnectNeeded };

struct PollLimits {
  std::uint64_t min_options = 0;
  std::uint64_t max_options = 0;
  std::uint64_t question_chars = 0;
  std::uint64_t option_chars = 0;
  std::uint32_t min_duration_s = 0;
  std::uint32_t max_duration_s = 0;
  bool supports_no_timer = false;
  bool operator==(const PollLimits&) const = default;
};

struct PlatformPollCapability {
  core::Platform platform = core::Platform::Twitch;
  PollMode mode = PollMode::Native;
  std::optional<std::string> reason;  // snake_case, for a mode other than native
  PollLimits limits;
  bool operator==(const PlatformPollCapability&) const = default;
};

struct NativePollSpec {
  std::string question;
  std::vector<std::string> options;      // in display order
  std::optional<std::uint32_t> duration_s;  // none: no timer
};

// A native poll as the platform reports it.
struct NativePollState {
  std::string poll_id;
  std::vector<std::uint64_t> votes;  // one per option, in the platform's order
  bool ended = false;
  bool operator==(const NativePollState&) const = default;
};

struct VideoUpload {
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  std::string privacy;  // "public", "unlisted", else private
  std::optional<std::string> category_id;
  bool made_for_kids = false;
};

// The file an upload reads, one piece at a time.
class UploadSource {
 public:
  virtual ~UploadSource() = default;
  // Fixed when the source was opened.
  [[nodiscard]] virtual std::uint64_t len() const = 0;
  [[nodiscard]] bool is_empty() const { return len() == 0; }
  // Fewer bytes than asked only when the file got shorter; an I/O error's text.
  [[nodiscard]] virtual std::expected<std::string, std::string> read_at(std::uint64_t offset,
                                                                        std::uint64_t length) = 0;
};
// Bytes the platform holds, of the total.
using UploadProgress = std::function<void(std::uint64_t held, std::uint64_t total)>;

class Connector {
 public:
  virtual ~Connector() = default;

  // 1. The debug form; never a token.
  [[nodiscard]] virtual std::string fmt() const = 0;
  // 2.
  [[nodiscard]] virtual core::Platform platform() const = 0;
  // 3.
  [[nodiscard]] virtual core::ModCapabilities mod_capabilities() const = 0;
  // 4. The text as it is: callers cut long texts into parts.
  virtual Op<void> send_chat(std::string text, std::optional<std::string> reply_to) = 0;
  // 5.
  virtual Op<void> delete_message(std::string message_id) = 0;
  // 6.
  virtual Op<void> timeout_user(std::string user_id, std::uint32_t seconds, std::optional<std::string> reason) = 0;
  // 7.
  virtual Op<void> ban_user(std::string user_id, std::optional<std::string> reason) = 0;
  // 8.
  virtual Op<void> unban_user(std::string user_id) = 0;
  // 9.
  virtual Op<void> set_chat_modes(core::ChatModeChange change) = 0;
  // 10. The category the channel last streamed; default: none.
  virtual Op<std::optional<std::string>> lookup_channel(std::string login);
  // 11. The platform's own info (overrides applied); answers the fields it took.
  virtual Op<std::vector<std::string>> set_stream_info(core::StreamInfo info) = 0;
  // 12. Default: not supported, "set a stream thumbnail".
  virtual Op<void> set_thumbnail(std::string bytes, std::string mime);
  // 13. Default: no hits.
  virtual Op<std::vector<CategoryMatch>> search_categories(std::string query);
  // 14. Default: not supported, "add stream markers".
  virtual Op<void> add_marker(std::string description);
  // 15. The latest broadcast that went live no earlier than 15 minutes before `since`; default: none.
  virtual Op<std::optional<LiveBroadcast>> current_broadcast(std::int64_t since_ms);
  // 16. Default: not supported, "add chapters to a video".
  virtual Op<void> add_chapters(std::string video_id, std::string chapters);
  // 17. The new video's id. Default: not supported, "upload videos".
  virtual Op<std::string> upload_video(std::shared_ptr<UploadSource> source, VideoUpload details,
                                       UploadProgress progress);
  // 18. Default: none.
  virtual Op<std::optional<std::int64_t>> followed_at(std::string user_id);
  // 19. Default: the server of `prepare_ingest`.
  virtual Op<std::string> ingest_url();
  // 20. The address for a destination of the vertical picture. Default: `ingest_url`.
  virtual Op<std::string> vertical_ingest_url();
  // 21.
  virtual Op<IngestTarget> prepare_ingest() = 0;
  // 22. The stream keys the program's destinations push to; default: dropped.
  virtual void set_name_list(std::vector<std::string> keys);
  // 23. Default: not supported, "schedule a broadcast".
  virtual Op<BroadcastLink> schedule_broadcast(core::StreamInfo info, std::int64_t start_ms);
  // 24. Default: not supported, "take a second, vertical stream".
  virtual Op<IngestTarget> vertical_ingest();
  // 25. None when not live; default: none.
  virtual Op<std::optional<std::uint64_t>> viewer_count();
  // 26. Default: not supported, "give out a channel total".
  virtual Op<core::TotalAnswer> channel_totals(TotalKind kind);
  // 27. Default: none.
  virtual Op<std::optional<PlatformPollCapability>> poll_capability();
  // 28. Default: not supported, "run native polls".
  virtual Op<NativePollState> start_poll(NativePollSpec spec);
  // 29. Default: none.
  virtual Op<std::optional<NativePollState>> poll_status(std::string poll_id);
  // 30. Default: none.
  virtual Op<std::optional<NativePollState>> end_poll(std::string poll_id);

 protected:
  [[nodiscard]] core::ConnectorError not_supported(std::string what) const {
    return core::ConnectorError::NotSupported{platform(), std::move(what)};
  }
};

using ConnectorHandle = std::shared_ptr<Connector>;

}  // namespace corvalith::connector
