/*
 * Puts one picture on every broadcast that broadcasts_to_edit names. The type and size are checked
 * before anything is sent; then the broadcasts are served one after another, and the first failure
 * ends the run. Each upload posts the raw bytes with the current access token and is repeated
 * once, with a new token, if YouTube answers 401.
 */
#include "youtube/api/thumbnails.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "youtube/api/going_live.hpp"

namespace corvalith::youtube {

namespace {

constexpr std::string_view kApiSuffix = "/youtube/v3";
constexpr std::size_t kBytesPerSecond = 262'144;
constexpr std::int64_t kBaseSeconds = 15;
// With the base of 15 s this caps the limit at 300 s.
constexpr std::int64_t kMostAddedSeconds = 285;
constexpr std::string_view kVerifyPage = "www.youtube.com/verify";

}  // namespace

std::string upload_base(std::string_view api_base) {
  if (api_base.ends_with(kApiSuffix)) {
    return std::string(api_base.substr(0, api_base.size() - kApiSuffix.size())) + "/upload/youtube/v3";
  }
  return std::string(api_base) + "/upload";
}

std::chrono::seconds thumbnail_upload_limit(std::size_t bytes) {
  // The division drops the remainder: 1,048,576 bytes give 4 added seconds and a limit of 19 s,
  // while 262,143 bytes add none.
  const auto added = std::min<std::int64_t>(static_cast<std::int64_t>(bytes / kBytesPerSecond), kMostAddedSeconds);
  return std::chrono::seconds(kBaseSeconds + added);
}

// The strings are taken by value so that they live in the coroutine across its suspensions. `api`
// is a reference and must outlive the task.
async::Task<std::expected<void, YoutubeError>> upload_thumbnail(Api& api, std::string video_id, std::string bytes,
                                                              std::string content_type) {
  const std::string address = connector::http::with_query(upload_base(api.endpoints().api_base) + "/thumbnails/set",
                                                          {{"videoId", std::move(video_id)}, {"uploadType", "media"}});
  const auto limit = thumbnail_upload_limit(bytes.size());
  auto getting = api.current_access_token();
  auto token = co_await std::move(getting);
  if (!token) co_return std::unexpected(std::move(token.error()));
  for (int attempt = 1;; ++attempt) {
    // The bytes, address and type are copied into the request, not moved, because a second attempt
    // needs them again. The time limit applies to each attempt separately.
    connector::http::Request r{.method = "POST",
                               .url = address,
                               .headers = {{"Authorization", "Bearer " + *token, true}, {"Content-Type", content_type}},
                               .body = bytes,
                               .timeout = limit};
    auto answer = co_await api.http().send(std::move(r));
    if (!answer) co_return std::unexpected(youtube_error_from_transport(answer.error()));
    // Only the first 401 leads to a new token. A second one falls through to the error handling
    // below, so the loop sends two requests at most.
    if (answer->status == 401 && attempt == 1) {
      auto refreshing = api.refresh_after_rejection(*token);
      auto next = co_await std::move(refreshing);
      if (!next) co_return std::unexpected(std::move(next.error()));
      *token = std::move(*next);
      continue;
    }
    if (answer->status >= 200 && answer->status <= 299) co_return std::expected<void, YoutubeError>{};
    YoutubeError e = youtube_error_from_response(*answer);
    // YouTube refuses custom thumbnails to channels that haven't verified a phone number.
    if (answer->status == 403 && std::holds_alternative<YoutubeError::Refused>(e)) {
      e = YoutubeError::Refused{"custom thumbnails need a verified channel; verify yours at " + std::string(kVerifyPage)};
    }
    co_return std::unexpected(std::move(e));
  }
}

async::Task<std::expected<void, YoutubeError>> set_youtube_thumbnail(Api& api, std::string bytes,
                                                                   std::string content_type) {
  // The match is exact, so "image/jpg" or a type with parameters is refused.
  if (content_type != "image/png" && content_type != "image/jpeg") {
    co_return std::unexpected(YoutubeError::Refused{"YouTube thumbnails must be a JPEG or PNG picture"});
  }
  if (bytes.size() > kLargestThumbnail) co_return std::unexpected(YoutubeError::Refused{"YouTube thumbnails can be 50 MB at most"});
  auto finding = broadcasts_to_edit(api);
  auto ids = co_await std::move(finding);
  if (!ids) co_return std::unexpected(std::move(ids.error()));
  // Each upload gets its own copy of the bytes. If a later one fails, the pictures already set
  // stay in place.
  for (auto& id : *ids) {
    auto uploading = upload_thumbnail(api, std::move(id), bytes, content_type);
    if (auto uploaded = co_await std::move(uploading); !uploaded) co_return std::unexpected(std::move(uploaded.error()));
  }
  co_return std::expected<void, YoutubeError>{};
}

}  // namespace corvalith::youtube
