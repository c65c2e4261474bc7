// Stream keys (YouTube's liveStreams): the address and key a stream goes to,
// which keys can carry the program's picture (variable resolution and frame
// rate over RTMP, not meant for the vertical picture), and the program's own
// reusable key "Corvalith", made once when the channel has none that suits.
#pragma once

#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "connector/connector.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

inline constexpr std::string_view kOwnKeyTitle = "Corvalith";
inline constexpr std::string_view kVerticalKeyTitle = "Corvalith vertical";
// YouTube's primary RTMPS ingest, for a channel whose streams give no address.
inline constexpr std::string_view kDefaultRtmpsIngest = "rtmps://a.rtmps.youtube.com/live2";

inline constexpr std::string_view kNoStreamKeyText =
    "your channel has no stream key yet; turn on live streaming in YouTube Studio first";

using StreamNames = std::set<std::string>;

// The address (RTMPS preferred), the key and the backup of the same scheme; no label.
[[nodiscard]] std::optional<connector::IngestTarget> parse_ingest(const json::Value& stream);
// Fixed resolution or frame rate, another protocol, or no readable ingest.
[[nodiscard]] bool stream_unusable(const json::Value& stream);
// Named for a portrait picture, or pushed to by one of the program's own vertical destinations.
[[nodiscard]] bool is_vertical_stream(const json::Value& stream, const StreamNames& names);
// The listed stream of that id can't take the main picture; true when it isn't listed.
[[nodiscard]] bool stream_unsuitable(const json::Value& list, std::string_view id, const StreamNames& names);
// "Title · resolution", for the user.
[[nodiscard]] std::string stream_label(const json::Value& stream);
// The items with a non-empty text id outside `excluded`, in list order.
[[nodiscard]] std::vector<const json::Value*> stream_candidates(const json::Value& items, const std::set<std::string>& excluded);

// The "items" array of a list answer; none when it has none.
[[nodiscard]] const json::Value* list_items(const json::Value& list);
// The first listed object whose id is a text equal to `id`.
[[nodiscard]] const json::Value* stream_with_id(const json::Value& list, std::string_view id);

struct StreamKey {
  std::string id;
  connector::IngestTarget target;
  bool operator==(const StreamKey&) const = default;
};
[[nodiscard]] std::optional<StreamKey> find_vertical_key(const json::Value& list);

// The body that makes a reusable RTMP key taking any resolution and frame rate.
[[nodiscard]] json::Value reusable_key_body(std::string_view title, std::string_view description);

// GET /liveStreams of the channel, all pages up to 20.
[[nodiscard]] async::Task<std::expected<json::Value, YoutubeError>> list_streams(Api& api, bool fresh);

struct ChosenKey {
  std::string stream_id;
  json::Value list;  // with a key made here appended
  bool own_key = false;
};
// The picked stream when it suits, else the own key, reused or made. The
// caller holds `api.main_memo_lock`; a made key goes into `api.main_memo`.
[[nodiscard]] async::Task<std::expected<ChosenKey, YoutubeError>> ensure_own_key(Api& api, std::string stream_id,
                                                                                json::Value list);

// The server address of the key the main picture would use; nothing is changed.
[[nodiscard]] connector::Op<std::string> youtube_ingest_url(std::shared_ptr<Api> api);
// The server address of the vertical key, else of the first readable stream.
[[nodiscard]] connector::Op<std::string> youtube_vertical_ingest_url(std::shared_ptr<Api> api);

}  // namespace corvalith::youtube
