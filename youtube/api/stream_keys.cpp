/*
 * Reads the channel's stream keys, judges which of them can carry the main or the vertical
 * picture, and makes an own key when none fits. A listing from list_streams is passed through the
 * small checks, which return pointers into it instead of copies. ensure_own_key keeps the given
 * key, reuses the own one or creates it, and leaves a new key in the Api's memo for calls made
 * before YouTube lists it. The two address lookups need only a server address and fall back to a
 * default one.
 */
#include "youtube/api/stream_keys.hpp"

#include <array>
#include <utility>

#include "base/log.hpp"
#include "base/text/unicode.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "connector/answer_reading.hpp"
#include "youtube/api/broadcast_choice.hpp"

namespace corvalith::youtube {

namespace {

constexpr base::LogTarget kLog{"corvalith_youtube::live"};
// At 50 keys a page this reads at most 1000 keys.
constexpr unsigned kStreamPages = 20;
// Written in lower case because has_vertical_word lowers the text before it searches. A match
// inside a longer word counts too.
constexpr std::array<std::string_view, 5> kVerticalWords = {"vertical", "shorts", "portrait", "9:16", "9x16"};
constexpr std::string_view kOwnKeyDescription = "Corvalith streams here, at any resolution.";

// A text member other than `wanted`; absent or another type passes.
bool text_other_than(const json::Value& v, std::string_view pointer, std::string_view wanted) {
  const auto t = connector::text_at(v, pointer);
  return t && *t != wanted;
}

// An absent text gives nullopt, while one of spaces only gives an empty string, so callers check
// for both.
std::optional<std::string> trimmed_at(const json::Value& v, std::string_view pointer) {
  auto t = connector::text_at(v, pointer);
  if (!t) return std::nullopt;
  return std::string(base::trim(*t));
}

std::string without_trailing_slashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

bool has_vertical_word(const json::Value& stream, std::string_view pointer) {
  const auto t = connector::text_at(stream, pointer);
  if (!t) return false;
  const std::string lower = base::to_lower(*t);
  for (const auto word : kVerticalWords) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

bool titled(const json::Value& stream, std::string_view title) {
  const auto t = connector::text_at(stream, "/snippet/title");
  return t && *t == title;
}

}  // namespace

// The pointer leads into the list, so it holds only while the list lives and its items aren't
// changed. Null means that there is no array; an empty array is returned as such.
const json::Value* list_items(const json::Value& list) {
  const json::Value* items = connector::find_at(list, "/items");
  return items != nullptr && items->is_array() ? items : nullptr;
}

const json::Value* stream_with_id(const json::Value& list, std::string_view id) {
  const json::Value* items = list_items(list);
  if (items == nullptr) return nullptr;
  for (const auto& item : *items) {
    if (!item.is_object()) continue;
    if (const auto got = connector::text_at(item, "/id"); got && *got == id) return &item;
  }
  return nullptr;
}

// Gives nullopt unless the stream has a key and an address with a known scheme. A missing
// ingestion type is accepted; only a different one rules the stream out.
std::optional<connector::IngestTarget> parse_ingest(const json::Value& stream) {
  if (text_other_than(stream, "/cdn/ingestionType", "rtmp")) return std::nullopt;
  const json::Value* info = connector::find_at(stream, "/cdn/ingestionInfo");
  if (info == nullptr || !info->is_object()) return std::nullopt;
  auto key = trimmed_at(*info, "/streamName");
  if (!key || key->empty()) return std::nullopt;

  const auto rtmps = trimmed_at(*info, "/rtmpsIngestionAddress");
  const auto rtmp = trimmed_at(*info, "/ingestionAddress");
  std::string main;
  std::string_view scheme;
  // The encrypted address is preferred, then the plain one. The third branch covers an RTMPS
  // address that arrives in the plain field. The scheme is remembered because it selects the field
  // for the backup and the prefix the backup must have.
  if (rtmps && rtmps->starts_with("rtmps://")) {
    main = *rtmps;
    scheme = "rtmps://";
  } else if (rtmp && rtmp->starts_with("rtmp://")) {
    main = *rtmp;
    scheme = "rtmp://";
  } else if (rtmp && rtmp->starts_with("rtmps://")) {
    main = *rtmp;
    scheme = "rtmps://";
  } else {
    return std::nullopt;
  }
  // A backup of the other scheme would send the two copies over different protocols.
  auto backup = trimmed_at(*info, scheme == "rtmps://" ? "/rtmpsBackupIngestionAddress" : "/backupIngestionAddress");
  // A backup that doesn't fit is dropped, and the main address is enough on its own.
  if (backup && !backup->starts_with(scheme)) backup.reset();
  if (backup) backup = without_trailing_slashes(std::move(*backup));
  // The label stays empty here, as parsing doesn't name the key; stream_label makes that text.
  return connector::IngestTarget{without_trailing_slashes(std::move(main)), std::move(*key), std::move(backup),
                                 std::nullopt};
}

// A key counts as usable when it takes any resolution and frame rate over RTMP and has an address
// and a key to send to. Absent settings pass, so only an explicit "1080p" or "30fps" rules it out.
bool stream_unusable(const json::Value& stream) {
  if (text_other_than(stream, "/cdn/resolution", "variable") || text_other_than(stream, "/cdn/frameRate", "variable") ||
      text_other_than(stream, "/cdn/ingestionType", "rtmp")) {
    return true;
  }
  return !parse_ingest(stream).has_value();
}

// A stream is vertical by its title or description, or because its key is among the reserved
// names. The second way catches vertical keys whose text says nothing about it.
bool is_vertical_stream(const json::Value& stream, const StreamNames& names) {
  if (has_vertical_word(stream, "/snippet/title") || has_vertical_word(stream, "/snippet/description")) return true;
  if (names.empty()) return false;
  const auto key = connector::text_at(stream, "/cdn/ingestionInfo/streamName");
  return key && names.contains(std::string(base::trim(*key)));
}

bool stream_unsuitable(const json::Value& list, std::string_view id, const StreamNames& names) {
  const json::Value* stream = stream_with_id(list, id);
  // An id that isn't in the list is unsuitable as well. The null check must stay first, since the
  // other two read the stream.
  return stream == nullptr || stream_unusable(*stream) || is_vertical_stream(*stream, names);
}

std::string stream_label(const json::Value& stream) {
  auto title = trimmed_at(stream, "/snippet/title");
  if (!title || title->empty()) title = "Default key";
  // A stream without a resolution is shown as "variable", in line with stream_unusable, which
  // accepts it. A title of "  Studio  " gives "Studio · variable".
  const auto resolution = connector::text_at(stream, "/cdn/resolution").value_or("variable");
  return *title + " \u00B7 " + resolution;
}

// Takes the items array itself, not the list around it. The pointers lead into that array and keep
// its order; streams without an id are left out because nothing could be bound to them.
std::vector<const json::Value*> stream_candidates(const json::Value& items, const std::set<std::string>& excluded) {
  std::vector<const json::Value*> out;
  if (!items.is_array()) return out;
  for (const auto& item : items) {
    if (!item.is_object()) continue;
    const auto id = connector::filled_text_at(item, "/id");
    if (id && !excluded.contains(*id)) out.push_back(&item);
  }
  return out;
}

std::optional<StreamKey> find_vertical_key(const json::Value& list) {
  const json::Value* items = list_items(list);
  if (items == nullptr) return std::nullopt;
  for (const auto& item : *items) {
    // The title must match exactly. An unusable key with the right title is passed over, so a
    // later one can still be found.
    if (!titled(item, kVerticalKeyTitle) || stream_unusable(item)) continue;
    auto id = connector::filled_text_at(item, "/id");
    auto target = parse_ingest(item);
    if (id && target) return StreamKey{std::move(*id), std::move(*target)};
  }
  return std::nullopt;
}

json::Value reusable_key_body(std::string_view title, std::string_view description) {
  // One key that takes any picture, so a change of canvas or frame rate never needs a new one.
  return {{"snippet", {{"title", title}, {"description", description}}},
          {"cdn", {{"ingestionType", "rtmp"}, {"resolution", "variable"}, {"frameRate", "variable"}}},
          {"contentDetails", {{"isReusable", true}}}};
}

async::Task<std::expected<json::Value, YoutubeError>> list_streams(Api& api, bool fresh) {
  auto listing = api.list_all_pages("/liveStreams", {{"part", "id,snippet,cdn"}, {"mine", "true"}, {"maxResults", "50"}},
                                    kStreamPages, fresh);
  co_return co_await std::move(listing);
}

// The last value of the answer tells whether the key differs from the one passed in: false when
// stream_id is kept, true when the own key takes its place. The list comes back with it and
// contains the chosen key.
async::Task<std::expected<ChosenKey, YoutubeError>> ensure_own_key(Api& api, std::string stream_id, json::Value list) {
  const StreamNames names = api.copy_reserved_names();
  if (!stream_unsuitable(list, stream_id, names)) co_return ChosenKey{std::move(stream_id), std::move(list), false};

  if (const json::Value* items = list_items(list)) {
    for (const auto& item : *items) {
      // The own key gets the same checks as any other, so one that was changed to a fixed
      // resolution is skipped and a new one is made.
      if (!titled(item, kOwnKeyTitle) || stream_unusable(item) || is_vertical_stream(item, names)) continue;
      auto id = connector::text_at(item, "/id");
      if (!id) break;
      co_return ChosenKey{std::move(*id), std::move(list), true};
    }
  }

  auto making = api.send_api_request("POST", "/liveStreams", {{"part", "id,snippet,cdn,contentDetails"}},
                                     reusable_key_body(kOwnKeyTitle, kOwnKeyDescription));
  auto made = co_await std::move(making);
  if (!made) co_return std::unexpected(youtube_error_with_context("couldn't create Corvalith's stream key", std::move(made.error())));
  auto id = made->is_object() ? connector::filled_text_at(*made, "/id") : std::nullopt;
  // Both the id, needed for binding, and the address, needed for streaming, must be there.
  // Otherwise nothing is remembered and the user is asked to try again.
  if (!id || !parse_ingest(*made)) {
    co_return std::unexpected(YoutubeError::Refused{"YouTube hasn't given Corvalith's key yet; try again in a minute"});
  }
  base::log_info(kLog, "YouTube: made Corvalith's own stream key (variable resolution & fps, RTMP)");
  // The list may lack an items array, so it is given an empty one before the new key is added.
  if (!list.is_object() || !list.contains("items") || !list["items"].is_array()) {
    list = json::Value::object();
    list["items"] = json::Value::array();
  }
  // Copied into the list first, because the next line moves the stream into the memo. Adding it
  // lets callers look up the key by id without listing again.
  list["items"].push_back(*made);
  api.main_memo.stream = std::move(*made);
  // Stored with the key so that its age can be told.
  api.main_memo.stream_made_at_ms = base::now_unix_ms();
  co_return ChosenKey{std::move(*id), std::move(list), true};
}

connector::Op<std::string> youtube_ingest_url(std::shared_ptr<Api> api) {
  auto listing = list_streams(*api, false);
  auto list = co_await std::move(listing);
  if (!list) co_return std::unexpected(connector_error_from_youtube(std::move(list.error())));
  // The vertical streams are left out of the choice, and so are those whose keys are reserved.
  const auto chosen = pick_stream(*list, vertical_stream_ids(*list), std::nullopt, api->copy_reserved_names());
  if (!chosen) co_return std::unexpected(connector_error_from_youtube(YoutubeError::Refused{std::string(kNoStreamKeyText)}));
  if (const json::Value* stream = stream_with_id(*list, *chosen)) {
    if (auto target = parse_ingest(*stream)) co_return std::move(target->server);
  }
  // Reached when the chosen stream has no address that can be read. A channel without any key was
  // already refused above.
  co_return std::string(kDefaultRtmpsIngest);
}

connector::Op<std::string> youtube_vertical_ingest_url(std::shared_ptr<Api> api) {
  auto listing = list_streams(*api, false);
  auto list = co_await std::move(listing);
  if (!list) co_return std::unexpected(connector_error_from_youtube(std::move(list.error())));
  if (auto key = find_vertical_key(*list)) co_return std::move(key->target.server);
  if (const json::Value* items = list_items(*list)) {
    for (const auto& item : *items) {
      // Without a usable vertical key, the first stream with a readable address supplies the
      // server. Its key isn't returned, so it doesn't matter that the stream is meant for another
      // picture. Unlike youtube_ingest_url, a channel without keys gets the default address and no
      // refusal.
      if (auto target = parse_ingest(item)) co_return std::move(target->server);
    }
  }
  co_return std::string(kDefaultRtmpsIngest);
}

}  // namespace corvalith::youtube
