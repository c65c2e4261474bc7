/*
 * Builds the HTTP client and the Data API client, and asks through the latter for the signed-in
 * user's channel. A failed request and an account without a channel are errors; missing details of
 * a channel that exists are not, and get defaults or stay unset.
 */
#include "youtube/api/channel_lookup.hpp"

#include <utility>

#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"

namespace corvalith::youtube {

connector::http::Client youtube_http_client(std::string ca_bundle) {
  return connector::http::Client(connector::http::ClientOptions{.user_agent = connector::http::product_user_agent(),
                                                                .connect_timeout = std::chrono::seconds(10),
                                                                .total_timeout = std::chrono::seconds(20),
                                                                .ca_bundle = std::move(ca_bundle)});
}

std::shared_ptr<Api> new_youtube_api(connector::http::Client http, YoutubeEndpoints endpoints, YoutubeApp app,
                                     YoutubeTokens tokens, TokenSink sink) {
  return std::make_shared<Api>(std::move(http), std::move(endpoints), std::move(app), std::move(tokens),
                               std::move(sink));
}

// The coroutine holds its own share of the client, which keeps it alive while the request is
// pending.
async::Task<std::expected<ChannelInfo, YoutubeError>> lookup_youtube_channel(std::shared_ptr<Api> api) {
  auto request = api->send_api_request("GET", "/channels", {{"part", "snippet"}, {"mine", "true"}}, std::nullopt);
  auto answer = co_await std::move(request);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  // A missing "items" and an empty one both end here as null, so both count as no channel.
  const json::Value* item = connector::find_at(*answer, "/items/0");
  if (item == nullptr) co_return std::unexpected(YoutubeError::Message{"This Google account has no YouTube channel."});
  ChannelInfo info;
  // A channel without a readable id is still answered, with an empty id that callers have to
  // expect.
  info.id = connector::text_at(*item, "/id").value_or("");
  info.title = connector::text_at(*item, "/snippet/title").value_or("YouTube");
  if (auto handle = connector::text_at(*item, "/snippet/customUrl")) {
    // A handle of blanks only stays unset, which keeps the promise that a set handle is never
    // empty.
    const auto trimmed = base::trim(*handle);
    if (!trimmed.empty()) info.handle = std::string(trimmed);
  }
  info.avatar_url = connector::text_at(*item, "/snippet/thumbnails/default/url");
  co_return info;
}

}  // namespace corvalith::youtube
