// What every YouTube connection starts from: the HTTP client of the sign-in,
// the token endpoint and the Data API, the Data API client assembled from
// its parts, and the signed-in user's own channel (id, title, handle,
// picture).
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "connector/http/http_client.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

struct ChannelInfo {
  std::string id;
  std::string title = "YouTube";
  std::optional<std::string> handle;      // trimmed, never empty
  std::optional<std::string> avatar_url;  // kept even when empty
  bool operator==(const ChannelInfo&) const = default;
};

// User agent "Corvalith/<version>", 10 s to connect, 20 s in all.
// `ca_bundle`: the authority a test's fake uses; empty in every real run.
[[nodiscard]] connector::http::Client youtube_http_client(std::string ca_bundle = {});

[[nodiscard]] std::shared_ptr<Api> new_youtube_api(connector::http::Client http, YoutubeEndpoints endpoints,
                                                   YoutubeApp app, YoutubeTokens tokens, TokenSink sink);

// Fails with "This Google account has no YouTube channel." when there is none.
[[nodiscard]] async::Task<std::expected<ChannelInfo, YoutubeError>> lookup_youtube_channel(std::shared_ptr<Api> api);

}  // namespace corvalith::youtube
