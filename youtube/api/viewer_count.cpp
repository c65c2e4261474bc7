/*
 * Turns YouTube API answers into a live viewer sum and a subscriber total while spending few
 * requests. The viewer path starts from cached broadcast ids, lists the active broadcasts when
 * there are none, and sums the viewers over batches of ids; when cached ids give no count it may
 * list once more and sum again. Both coroutines check the quota pause before they send anything
 * and pass failed requests through connector_error_noting_quota. The JSON readers report missing
 * or malformed fields as "no count", not as errors.
 */
#include "youtube/api/viewer_count.hpp"

#include <algorithm>
#include <limits>

#include "base/saturating.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"
#include "youtube/stream/live_chat_watcher.hpp"

namespace corvalith::youtube {

namespace {

constexpr std::size_t kIdsPerRequest = 50;

// A JSON non-negative integer, or decimal text (trimmed, one optional "+").
std::optional<std::uint64_t> count_of(const json::Value* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_string()) return connector::parse_unsigned_digits(base::trim(v->get_ref<const std::string&>()));
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  // Values held as unsigned were taken above, so this branch is left with signed ones and a
  // negative count becomes no count. Fractional numbers fall through to the same result.
  if (v->is_number_integer()) {
    const auto n = v->get<std::int64_t>();
    if (n >= 0) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

std::vector<std::string> broadcast_ids(const std::vector<ActiveBroadcast>& found) {
  std::vector<std::string> ids;
  for (const auto& b : found) {
    if (!b.id.empty()) ids.push_back(b.id);
  }
  return ids;
}

core::ConnectorError rate_limited(std::chrono::milliseconds left) {
  // Rounds up so that a caller who waits this long does not come back before the pause ends: 1200
  // ms becomes 2 s. Zero or less becomes 1 s.
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
  return core::ConnectorError::RateLimited{core::Platform::Youtube, static_cast<std::uint64_t>(std::max<std::int64_t>(seconds, 1))};
}

}  // namespace

ViewerSum read_concurrent_viewers(const json::Value& answer) {
  ViewerSum sum;
  const json::Value* items = connector::find_at(answer, "/items");
  if (!answer.is_object() || items == nullptr || !items->is_array()) return sum;
  for (const auto& item : *items) {
    const auto ended = connector::text_at(item, "/liveStreamingDetails/actualEndTime");
    // A blank end time counts as still live; only real text skips the item.
    if (ended && !base::trim(*ended).empty()) continue;
    const auto viewers = count_of(connector::find_at(item, "/liveStreamingDetails/concurrentViewers"));
    if (!viewers) continue;
    sum.total = base::add_saturating(sum.total, *viewers);
    // Set even when the count is 0, so a live broadcast with nobody watching differs from one
    // without a count.
    sum.found = true;
  }
  return sum;
}

std::optional<core::total_answer::Count> read_subscriber_total(const json::Value& statistics) {
  if (!statistics.is_object()) return std::nullopt;
  const json::Value* hidden = connector::find_at(statistics, "/hiddenSubscriberCount");
  if (hidden != nullptr && hidden->is_boolean() && hidden->get<bool>()) return std::nullopt;
  const auto count = count_of(connector::find_at(statistics, "/subscriberCount"));
  if (!count) return std::nullopt;
  // The flag is false at 999 and true from 1000 up, where YouTube gives rounded subscriber counts.
  return core::total_answer::Count{*count, *count > 999};
}

async::Task<std::expected<ViewerSum, YoutubeError>> sum_live_viewers(Api& api, std::vector<std::string> ids) {
  std::vector<std::string> clean;
  for (const auto& id : ids) {
    std::string t(base::trim(id));
    // Trimming comes before the comparison, so "a" and " a " are asked once. Without this, a
    // repeated id landing in two batches would have its viewers added twice.
    if (!t.empty() && std::find(clean.begin(), clean.end(), t) == clean.end()) clean.push_back(std::move(t));
  }
  ViewerSum sum;
  // With 120 distinct ids this sends three requests, for 50, 50 and 20 ids. No ids means no
  // request and a sum with found still false.
  for (std::size_t at = 0; at < clean.size(); at += kIdsPerRequest) {
    std::string joined;
    for (std::size_t i = at; i < std::min(clean.size(), at + kIdsPerRequest); ++i) {
      if (!joined.empty()) joined += ",";
      joined += clean[i];
    }
    connector::http::QueryPairs query = {{"part", "liveStreamingDetails"}, {"id", std::move(joined)}};
    auto request = api.send_api_request("GET", "/videos", std::move(query), std::nullopt);
    auto answer = co_await std::move(request);
    // One failed batch ends the whole sum with its error, so a partial total is never passed off
    // as the full one.
    if (!answer) co_return std::unexpected(std::move(answer.error()));
    const ViewerSum part = read_concurrent_viewers(*answer);
    if (part.found) {
      sum.found = true;
      sum.total = base::add_saturating(sum.total, part.total);
    }
  }
  co_return sum;
}

connector::Op<std::optional<std::uint64_t>> youtube_viewer_count(std::shared_ptr<Api> api) {
  if (const auto left = api->quota_pause_left()) co_return std::unexpected(rate_limited(*left));
  std::vector<std::string> ids = api->cached_broadcast_ids();
  const bool from_cache = !ids.empty();
  if (ids.empty()) {
    auto listing = list_active_broadcasts(*api);
    auto found = co_await std::move(listing);
    if (!found) co_return std::unexpected(api->connector_error_noting_quota(std::move(found.error())));
    ids = broadcast_ids(*found);
    if (ids.empty()) co_return std::nullopt;
  }
  // Copies ids, because they are compared with the fresh list further down.
  auto summing = sum_live_viewers(*api, ids);
  auto sum = co_await std::move(summing);
  if (!sum) co_return std::unexpected(api->connector_error_noting_quota(std::move(sum.error())));
  if (sum->found) {
    api->clear_broadcast_refresh();
    co_return sum->total;
  }
  // A list fetched during this call is not fetched again. The order of the tests matters: the
  // claim is made only for cached ids.
  if (!from_cache || !api->claim_broadcast_relist()) co_return std::nullopt;
  auto relisting = list_active_broadcasts(*api);
  auto relisted = co_await std::move(relisting);
  if (!relisted) co_return std::unexpected(api->connector_error_noting_quota(std::move(relisted.error())));
  auto new_ids = broadcast_ids(*relisted);
  // The same ids would only repeat the sum that just found nothing. The comparison is
  // order-sensitive, so a reordered list is summed again.
  if (new_ids.empty() || new_ids == ids) co_return std::nullopt;
  auto resumming = sum_live_viewers(*api, std::move(new_ids));
  auto again = co_await std::move(resumming);
  if (!again) co_return std::unexpected(api->connector_error_noting_quota(std::move(again.error())));
  if (!again->found) co_return std::nullopt;
  api->clear_broadcast_refresh();
  co_return again->total;
}

connector::Op<core::TotalAnswer> youtube_channel_totals(std::shared_ptr<Api> api, connector::TotalKind kind) {
  if (kind == connector::TotalKind::Paid) {
    co_return std::unexpected(core::ConnectorError::NotSupported{core::Platform::Youtube, "give out a paid total"});
  }
  if (const auto left = api->quota_pause_left()) co_return std::unexpected(rate_limited(*left));
  connector::http::QueryPairs query = {{"part", "statistics"}, {"mine", "true"}};
  auto request = api->send_api_request("GET", "/channels", std::move(query), std::nullopt);
  auto answer = co_await std::move(request);
  if (!answer) co_return std::unexpected(api->connector_error_noting_quota(std::move(answer.error())));
  const json::Value* statistics = connector::find_at(*answer, "/items/0/statistics");
  if (statistics == nullptr) {
    co_return std::unexpected(
        api->connector_error_noting_quota(YoutubeError::Unexpected{"YouTube sent no channel statistics"}));
  }
  const auto total = read_subscriber_total(*statistics);
  // Hidden also covers a subscriber count that is missing or cannot be read, while missing
  // statistics are an error above.
  if (!total) co_return core::TotalAnswer{core::total_answer::Hidden{}};
  co_return core::TotalAnswer{*total};
}

}  // namespace corvalith::youtube
