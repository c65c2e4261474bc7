/*
 * Builds and posts the request that announces a planned broadcast, and answers with its id and
 * watch page. The body is made by a plain function with no network access, so it can be checked
 * without an Api. Posting is a single request, and a failure goes straight back to the caller as a
 * connector error.
 */
#include "youtube/api/scheduled_broadcast.hpp"

#include <utility>

#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"
#include "connector/http/form_encoding.hpp"
#include "youtube/api/utc_timestamp.hpp"

namespace corvalith::youtube {

namespace {

constexpr base::LogTarget kLog{"corvalith_youtube::schedule"};
constexpr std::size_t kTitleChars = 100;
constexpr std::string_view kWatchPage = "https://www.youtube.com/watch";

}  // namespace

json::Value scheduled_broadcast_body(const core::StreamInfo& info, std::int64_t start_ms, Privacy privacy) {
  // Trimming only decides whether the title is blank. The title itself is sent with its spaces, so
  // "  Friday  " stays as it is.
  const bool titled = info.title && !base::trim(*info.title).empty();
  json::Value snippet = {
      {"title", titled ? std::string(base::take_chars(*info.title, kTitleChars)) : std::string(kScheduledBroadcastTitle)},
      {"scheduledStartTime", format_utc_timestamp(start_ms)}};
  // An empty description is still sent; only an absent one leaves the member out.
  if (info.description) snippet["description"] = *info.description;
  return {{"snippet", std::move(snippet)},
          {"status", {{"privacyStatus", privacy_text(privacy)}, {"selfDeclaredMadeForKids", false}}},
          {"contentDetails",
           {{"enableAutoStart", false},
            {"enableAutoStop", false},
            {"monitorStream", {{"enableMonitorStream", false}}}}}};
}

std::string youtube_watch_url(std::string_view video_id) {
  return connector::http::with_query(std::string(kWatchPage), {{"v", std::string(video_id)}});
}

connector::Op<connector::BroadcastLink> youtube_schedule_broadcast(std::shared_ptr<Api> api, core::StreamInfo info,
                                                                  std::int64_t start_ms) {
  json::Value body = scheduled_broadcast_body(info, start_ms, api->new_broadcast_privacy());
  // The sections named here match those in the body, plus the id that the answer is read for.
  auto making = api->send_api_request("POST", "/liveBroadcasts", {{"part", "id,snippet,status,contentDetails"}},
                                      std::move(body));
  auto made = co_await std::move(making);
  if (!made) {
    co_return std::unexpected(connector_error_from_youtube(
        youtube_error_with_context("couldn't schedule a live broadcast", std::move(made.error()))));
  }
  // The answer may be valid JSON without being an object, such as "[]", so its type is checked
  // before the id is read. An empty id or a number counts as missing.
  auto id = made->is_object() ? connector::filled_text_at(*made, "/id") : std::nullopt;
  if (!id) {
    co_return std::unexpected(
        connector_error_from_youtube(YoutubeError::Unexpected{"YouTube scheduled a broadcast without an id"}));
  }
  base::log_info(kLog, "YouTube: scheduled a live broadcast");
  // Must be built before the id is moved into the link below.
  std::string url = youtube_watch_url(*id);
  co_return connector::BroadcastLink{std::move(*id), std::move(url)};
}

}  // namespace corvalith::youtube
