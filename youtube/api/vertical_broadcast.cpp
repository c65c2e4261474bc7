/*
 * Prepares the vertical stream in one pass: list the streams, find or make the key, choose a
 * broadcast, then keep, rebind, reuse or create one, and return the place to stream to. What is
 * made goes into `api.vertical_memo`, which is used here only while `vertical_memo_lock` is held,
 * so concurrent calls take turns. The thumbnail copy comes last, after the lock is released, and
 * its failure is only logged.
 */
#include "youtube/api/vertical_broadcast.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include <boost/url/parse.hpp>

#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/time.hpp"
#include "connector/answer_reading.hpp"
#include "youtube/api/broadcast_choice.hpp"
#include "youtube/api/going_live.hpp"
#include "youtube/api/stream_keys.hpp"
#include "youtube/api/thumbnails.hpp"

namespace corvalith::youtube {

namespace {

constexpr base::LogTarget kLog{"corvalith_youtube::live"};
constexpr std::size_t kTitleChars = 100;
constexpr std::string_view kVerticalKeyDescription = "Corvalith sends the vertical canvas here.";
constexpr std::string_view kImageHost = "ytimg.com";
// Tried in this order, so the first size that has an address wins.
constexpr std::array<std::string_view, 4> kThumbnailSizes = {"maxres", "standard", "high", "medium"};

// An unknown or missing status gives nothing, and the caller then keeps the privacy from
// `new_broadcast_privacy`.
std::optional<Privacy> privacy_of(const json::Value& broadcast) {
  const auto text = connector::text_at(broadcast, "/status/privacyStatus");
  if (text == "private") return Privacy::Private;
  if (text == "unlisted") return Privacy::Unlisted;
  if (text == "public") return Privacy::Public;
  return std::nullopt;
}

// Call this with `vertical_memo_lock` held, because it writes the memo. The memo is touched only
// once the answer has proved usable.
async::Task<std::expected<StreamKey, YoutubeError>> make_vertical_key(Api& api) {
  auto making = api.send_api_request("POST", "/liveStreams", {{"part", "id,snippet,cdn,contentDetails"}},
                                     reusable_key_body(kVerticalKeyTitle, kVerticalKeyDescription));
  auto made = co_await std::move(making);
  if (!made) {
    co_return std::unexpected(youtube_error_with_context("couldn't create the vertical stream key", std::move(made.error())));
  }
  // Both are read before `*made` is moved into the memo below.
  auto id = made->is_object() ? connector::filled_text_at(*made, "/id") : std::nullopt;
  auto target = parse_ingest(*made);
  if (!id || !target) {
    co_return std::unexpected(
        YoutubeError::Refused{"YouTube hasn't given the vertical stream a key yet; try again in a minute"});
  }
  base::log_info(kLog, "YouTube: made Corvalith's vertical stream");
  // The whole stream is kept, because the next call hands the memo to `merge_recent_stream` along
  // with a listing that may still lack the new key.
  api.vertical_memo.stream = std::move(*made);
  api.vertical_memo.stream_made_at_ms = base::now_unix_ms();
  co_return StreamKey{std::move(*id), std::move(*target)};
}

// The strings are taken by value so that they live in the coroutine's own frame across the awaits.
async::Task<std::expected<void, YoutubeError>> copy_thumbnail(Api& api, std::string url, std::string broadcast_id) {
  // The address comes out of an API answer, so its host is checked before anything is fetched.
  if (!is_youtube_image_url(url, api.endpoints().api_base)) {
    co_return std::unexpected(YoutubeError::Unexpected{"the thumbnail isn't on YouTube's image host"});
  }
  // One byte past the limit tells a picture that is too big from one that fits.
  auto fetching = api.http().send({.method = "GET", .url = std::move(url), .body_limit = kLargestThumbnail + 1});
  auto answer = co_await std::move(fetching);
  if (!answer) co_return std::unexpected(youtube_error_from_transport(answer.error()));
  if (answer->status < 200 || answer->status > 299) {
    co_return std::unexpected(YoutubeError::Unexpected{"the thumbnail answered " + std::to_string(answer->status)});
  }
  // A picture of exactly `kLargestThumbnail` bytes still passes.
  if (answer->body.size() > kLargestThumbnail) co_return std::unexpected(YoutubeError::Unexpected{"the thumbnail is too big"});
  auto uploading = upload_thumbnail(api, std::move(broadcast_id), std::move(answer->body),
                                    thumbnail_content_type(answer->header("content-type")));
  co_return co_await std::move(uploading);
}

}  // namespace

std::optional<std::string> broadcast_thumbnail_url(const json::Value& broadcast) {
  for (const auto size : kThumbnailSizes) {
    // A size whose address is missing or isn't text is passed over for the next one.
    if (auto url = connector::text_at(broadcast, "/snippet/thumbnails/" + std::string(size) + "/url")) return url;
  }
  return std::nullopt;
}

bool is_youtube_image_url(std::string_view url, std::string_view api_base) {
  const auto parsed = boost::urls::parse_absolute_uri(url);
  if (!parsed) return false;
  const std::string host = parsed->host();
  // The dot in front of the host name keeps out names that merely end alike: `i.ytimg.com` passes,
  // `notytimg.com` doesn't.
  if (parsed->scheme() == "https" && (host == kImageHost || host.ends_with("." + std::string(kImageHost)))) return true;
  const auto base = boost::urls::parse_absolute_uri(api_base);
  // Scheme, host and port must all equal those of the API's base. Ports are compared as written,
  // so an explicit `:443` differs from one left out.
  return base && parsed->scheme() == base->scheme() && host == base->host() && parsed->port() == base->port();
}

std::string thumbnail_content_type(std::optional<std::string_view> header) {
  constexpr std::string_view kPng = "image/png";
  // One control character or non-ASCII byte makes the whole header count as absent. Otherwise only
  // its start is compared, so `image/png; charset=binary` is still a PNG.
  const bool printable = header && std::all_of(header->begin(), header->end(), [](char ch) {
                           const auto c = static_cast<unsigned char>(ch);
                           return (c >= 32 && c <= 126) || c == '\t';
                         });
  return printable && header->starts_with(kPng) ? std::string(kPng) : std::string("image/jpeg");
}

async::Task<std::expected<connector::IngestTarget, YoutubeError>> ensure_vertical_broadcast(Api& api) {
  auto guard = co_await api.vertical_memo_lock.lock();
  // Read once the lock is held, so a wait behind another call doesn't leave `now` older than the
  // times that call put in the memo.
  const std::int64_t now = base::now_unix_ms();
  auto listing = list_streams(api, true);
  auto list = co_await std::move(listing);
  if (!list) co_return std::unexpected(std::move(list.error()));
  // Puts back a stream made shortly before that YouTube doesn't list yet; without this the search
  // below would miss it and a second key would be made.
  merge_recent_stream(api.vertical_memo, *list, now);
  auto vertical = vertical_stream_ids(*list);

  auto key = find_vertical_key(*list);
  if (!key) {
    auto making = make_vertical_key(api);
    auto made = co_await std::move(making);
    if (!made) co_return std::unexpected(std::move(made.error()));
    key = std::move(*made);
  }
  vertical.insert(key->id);  // a new key may not be listed yet

  // The vertical ids split the broadcasts: one bound to any of them comes back as `on_excluded`,
  // the main one as `main_pick`.
  auto choosing = choose_broadcast(api, vertical, true);
  auto picks = co_await std::move(choosing);
  if (!picks) co_return std::unexpected(std::move(picks.error()));

  if (const auto& found = picks->on_excluded) {
    const auto bound = connector::text_at(*found, "/contentDetails/boundStreamId");
    // A broadcast with no bound stream also compares unequal: on air it is refused below,
    // otherwise it gets bound to the key.
    if (bound != key->id) {
      // A broadcast on air isn't rebound. The picture follows it to the key it already uses, and
      // without a readable target there the call is refused.
      if (is_on_air(*found)) {  // on air on another vertical key
        const json::Value* stream = bound ? stream_with_id(*list, *bound) : nullptr;
        auto target = stream != nullptr ? parse_ingest(*stream) : std::nullopt;
        if (!target) {
          co_return std::unexpected(YoutubeError::Refused{"the live vertical broadcast isn't bound to a usable RTMP stream"});
        }
        base::log_warn(kLog, "YouTube: vertical broadcast is already live on its key, keeping it");
        co_return std::move(*target);
      }
      auto binding = bind_broadcast(api, connector::text_at(*found, "/id").value_or(""), key->id);
      if (auto bound_now = co_await std::move(binding); !bound_now) co_return std::unexpected(std::move(bound_now.error()));
    }
    // Runs whether or not the broadcast had to be rebound. A failure ends in a warning, and the
    // target is returned all the same.
    auto switching = ensure_auto_start(api, *found);
    if (auto switched = co_await std::move(switching); !switched) {
      base::log_warn(kLog, "YouTube: couldn't set the vertical broadcast to start with the stream err={}",
                     to_text(switched.error()));
    }
    co_return std::move(key->target);
  }

  BroadcastMemo& memo = api.vertical_memo;
  // No broadcast on a vertical key was found, but one made within the window may just not be
  // listed yet. It is reused, and bound again if the key has changed since.
  if (memo.broadcast_id && now - memo.broadcast_made_at_ms < kMemoWindowMs) {
    if (memo.stream_id != key->id) {
      auto binding = bind_broadcast(api, *memo.broadcast_id, key->id);
      if (auto bound = co_await std::move(binding); !bound) co_return std::unexpected(std::move(bound.error()));
      memo.stream_id = key->id;
      memo.broadcast_made_at_ms = base::now_unix_ms();
    }
    co_return std::move(key->target);
  }

  // Made to match the main broadcast, never more public than it.
  const std::optional<json::Value>& main = picks->main_pick;
  const auto title = main ? connector::text_at(*main, "/snippet/title") : std::nullopt;
  const auto description = main ? connector::text_at(*main, "/snippet/description") : std::nullopt;
  Privacy privacy = api.new_broadcast_privacy();
  // `std::min` relies on `Privacy` ordering the more private value lower: an unlisted main
  // broadcast with a Public setting gives Unlisted.
  if (const auto main_privacy = main ? privacy_of(*main) : std::nullopt) privacy = std::min(privacy, *main_privacy);
  auto making = create_broadcast(api, std::string(base::take_chars(title.value_or(std::string(kNewBroadcastTitle)), kTitleChars)),
                                 description, key->id, privacy);
  auto made = co_await std::move(making);
  if (!made) co_return std::unexpected(std::move(made.error()));
  // Copied rather than moved, as the id is needed again for the thumbnail upload.
  memo.broadcast_id = *made;
  memo.stream_id = key->id;
  memo.broadcast_made_at_ms = base::now_unix_ms();
  // The memo is complete here, so other calls needn't wait for the picture to be fetched and
  // uploaded. `memo` must not be touched past this point.
  guard.unlock();

  // The copy is a courtesy: a picture that doesn't come over never stops the stream.
  if (auto url = main ? broadcast_thumbnail_url(*main) : std::nullopt) {
    auto copying = copy_thumbnail(api, std::move(*url), std::move(*made));
    if (auto copied = co_await std::move(copying); copied) {
      base::log_info(kLog, "YouTube: the vertical broadcast has the live's thumbnail");
    } else {
      base::log_warn(kLog, "YouTube: the vertical broadcast's thumbnail wasn't copied err={}", to_text(copied.error()));
    }
  }

  base::log_info(kLog, "YouTube: made a broadcast for the vertical stream");
  co_return std::move(key->target);
}

}  // namespace corvalith::youtube
