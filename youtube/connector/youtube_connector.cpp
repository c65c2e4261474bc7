/*
 * Adapts the YouTube client to the connector operations for chat, moderation, stream setup,
 * uploads, totals and polls. A method either builds one request itself or starts a helper
 * coroutine and awaits it; the helpers that report a YoutubeError have it converted here, while
 * the results of the others pass through unchanged. What must outlast a call is kept in two shared
 * objects: api_ holds remembered bans, reserved names and known polls, and live_ supplies the
 * current live chat id. This ties some calls together: a ban can be lifted only after add_ban has
 * remembered its id, and sending chat or banning needs a current live chat.
 */
#include "youtube/connector/youtube_connector.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "base/text/unicode.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"
#include "youtube/api/broadcast_choice.hpp"
#include "youtube/api/going_live.hpp"
#include "youtube/api/polls.hpp"
#include "youtube/api/scheduled_broadcast.hpp"
#include "youtube/api/stream_keys.hpp"
#include "youtube/api/thumbnails.hpp"
#include "youtube/api/vertical_broadcast.hpp"
#include "youtube/api/video_snippet.hpp"
#include "youtube/api/video_upload.hpp"
#include "youtube/api/viewer_count.hpp"

namespace corvalith::youtube {

namespace {

using CE = core::ConnectorError;
constexpr auto kYoutube = core::Platform::Youtube;
constexpr std::uint32_t kLongestTimeoutS = 1'209'600;  // 14 days

// The ids are text because the API takes them as strings. Search results keep the order of this
// table.
constexpr std::array<VideoCategory, 9> kCategories = {{{"20", "Gaming"},
                                                        {"22", "People & Blogs"},
                                                        {"24", "Entertainment"},
                                                        {"10", "Music"},
                                                        {"26", "Howto & Style"},
                                                        {"27", "Education"},
                                                        {"28", "Science & Technology"},
                                                        {"17", "Sports"},
                                                        {"23", "Comedy"}}};

// For requests where only success matters: the answer's JSON is dropped and an error is converted
// to the connector's own type.
connector::Result<void> done(const std::expected<json::Value, YoutubeError>& r) {
  if (!r) return std::unexpected(connector_error_from_youtube(r.error()));
  return {};
}

}  // namespace

std::span<const VideoCategory> youtube_categories() { return kCategories; }

// Matches any part of a name, ignoring case and outer spaces: " TECH " finds "Science &
// Technology". A blank query returns the whole table, and no match returns an empty list, not an
// error.
std::vector<connector::CategoryMatch> find_youtube_categories(std::string_view query) {
  const std::string wanted = base::to_lower(base::trim(query));
  std::vector<connector::CategoryMatch> out;
  for (const auto& c : kCategories) {
    if (wanted.empty() || base::to_lower(c.name).find(wanted) != std::string::npos) {
      out.push_back({std::string(c.id), std::string(c.name), std::nullopt});
    }
  }
  return out;
}

std::string YoutubeConnector::fmt() const {
  // Reads the id once, so the test and the printed text below agree even if it changes meanwhile.
  const auto id = live_->get();
  return "YoutubeConnector { api: " + api_->fmt() + ", live: RwLock { data: " +
         (id ? "Some(\"" + *id + "\")" : std::string("None")) + " } }";
}

core::ModCapabilities YoutubeConnector::mod_capabilities() const {
  return core::ModCapabilities{kYoutube, {}, true, true, true};
}

// Looks up the live chat first, so without one the call fails before any request is sent. The
// unnamed second argument has no effect.
connector::Op<void> YoutubeConnector::send_chat(std::string text, std::optional<std::string>) {
  auto chat = current_live_chat_id(*live_);
  if (!chat) co_return std::unexpected(std::move(chat.error()));
  json::Value body = {{"snippet",
                       {{"liveChatId", *chat}, {"type", "textMessageEvent"},
                        {"textMessageDetails", {{"messageText", std::move(text)}}}}}};
  auto request = api_->send_api_request("POST", "/liveChat/messages", {{"part", "snippet"}}, std::move(body));
  auto answer = co_await std::move(request);
  co_return done(answer);
}

// Needs no live chat lookup, since the message id alone tells YouTube what to delete.
connector::Op<void> YoutubeConnector::delete_message(std::string message_id) {
  auto request = api_->send_api_request("DELETE", "/liveChat/messages", {{"id", std::move(message_id)}}, std::nullopt);
  auto answer = co_await std::move(request);
  co_return done(answer);
}

// Shared by timeout_user and ban_user, so that both kinds of ban are remembered in the same way
// and unban_user can lift either.
connector::Op<void> YoutubeConnector::add_ban(std::string user_id, bool temporary, std::uint32_t seconds) {
  auto chat = current_live_chat_id(*live_);
  if (!chat) co_return std::unexpected(std::move(chat.error()));
  // user_id is copied into the body here, because it is needed again after the answer to remember
  // the ban.
  json::Value snippet = {{"liveChatId", *chat},
                         {"type", temporary ? "temporary" : "permanent"},
                         {"bannedUserDetails", {{"channelId", user_id}}}};
  // Keeps the duration between 1 second and the longest timeout: 0 becomes 1 and 2,000,000 becomes
  // 1,209,600. A permanent ban carries no duration, so the seconds passed with it are ignored.
  if (temporary) snippet["banDurationSeconds"] = std::clamp<std::uint32_t>(seconds, 1, kLongestTimeoutS);
  json::Value body = {{"snippet", std::move(snippet)}};
  auto request = api_->send_api_request("POST", "/liveChat/bans", {{"part", "snippet"}}, std::move(body));
  auto answer = co_await std::move(request);
  if (!answer) co_return std::unexpected(connector_error_from_youtube(std::move(answer.error())));
  // Only a remembered ban can be lifted: YouTube lifts bans by their own id.
  if (auto ban_id = connector::text_at(*answer, "/id")) api_->remember_ban(std::move(user_id), std::move(*ban_id));
  co_return connector::Result<void>{};
}

connector::Op<void> YoutubeConnector::timeout_user(std::string user_id, std::uint32_t seconds,
                                                   std::optional<std::string>) {
  auto ban = add_ban(std::move(user_id), true, seconds);
  co_return co_await std::move(ban);
}

connector::Op<void> YoutubeConnector::ban_user(std::string user_id, std::optional<std::string>) {
  // The 0 is only a filler, as add_ban reads the seconds for temporary bans alone.
  auto ban = add_ban(std::move(user_id), false, 0);
  co_return co_await std::move(ban);
}

// YouTube deletes a ban by the ban's own id, so the user id is first exchanged for the one add_ban
// remembered. If there is none, the call ends as not supported and sends no request.
connector::Op<void> YoutubeConnector::unban_user(std::string user_id) {
  auto ban_id = api_->take_ban(user_id);
  if (!ban_id) {
    co_return std::unexpected(not_supported("unban someone banned outside Corvalith (use YouTube Studio)"));
  }
  auto request = api_->send_api_request("DELETE", "/liveChat/bans", {{"id", std::move(*ban_id)}}, std::nullopt);
  auto answer = co_await std::move(request);
  co_return done(answer);
}

connector::Op<void> YoutubeConnector::set_chat_modes(core::ChatModeChange) {
  co_return std::unexpected(not_supported("change chat modes"));
}

connector::Op<std::vector<std::string>> YoutubeConnector::set_stream_info(core::StreamInfo info) {
  // The helper takes the client by reference, so this local copy of the pointer holds it in the
  // coroutine's frame across the await. The other methods that pass *api do the same.
  const std::shared_ptr<Api> api = api_;
  auto setting = set_youtube_stream_info(*api, std::move(info));
  auto applied = co_await std::move(setting);
  if (!applied) co_return std::unexpected(connector_error_from_youtube(std::move(applied.error())));
  co_return std::move(*applied);
}

connector::Op<void> YoutubeConnector::set_thumbnail(std::string bytes, std::string mime) {
  const std::shared_ptr<Api> api = api_;
  auto setting = set_youtube_thumbnail(*api, std::move(bytes), std::move(mime));
  auto set = co_await std::move(setting);
  if (!set) co_return std::unexpected(connector_error_from_youtube(std::move(set.error())));
  co_return connector::Result<void>{};
}

// Answered from the built-in table, so it sends no request, uses no quota and cannot return an
// error.
connector::Op<std::vector<connector::CategoryMatch>> YoutubeConnector::search_categories(std::string query) {
  co_return find_youtube_categories(query);
}

connector::Op<void> YoutubeConnector::add_chapters(std::string video_id, std::string chapters) {
  auto adding = youtube_add_chapters(api_, std::move(video_id), std::move(chapters));
  co_return co_await std::move(adding);
}

connector::Op<std::string> YoutubeConnector::upload_video(std::shared_ptr<connector::UploadSource> source,
                                                        connector::VideoUpload details,
                                                        connector::UploadProgress progress) {
  // source, details and progress are moved into the helper, which leaves this coroutine nothing to
  // use after the upload has started.
  auto uploading = youtube_upload_video(api_, std::move(source), std::move(details), std::move(progress));
  co_return co_await std::move(uploading);
}

connector::Op<std::optional<connector::LiveBroadcast>> YoutubeConnector::current_broadcast(std::int64_t since_ms) {
  auto finding = youtube_current_broadcast(api_, since_ms);
  co_return co_await std::move(finding);
}

connector::Op<std::string> YoutubeConnector::ingest_url() {
  auto asking = youtube_ingest_url(api_);
  co_return co_await std::move(asking);
}

connector::Op<std::string> YoutubeConnector::vertical_ingest_url() {
  auto asking = youtube_vertical_ingest_url(api_);
  co_return co_await std::move(asking);
}

connector::Op<connector::IngestTarget> YoutubeConnector::prepare_ingest() {
  // The client stays alive with the task, whatever happens to the connector.
  const std::shared_ptr<Api> api = api_;
  auto preparing = prepare_youtube_ingest(*api);
  auto target = co_await std::move(preparing);
  if (!target) co_return std::unexpected(connector_error_from_youtube(std::move(target.error())));
  co_return std::move(*target);
}

void YoutubeConnector::set_name_list(std::vector<std::string> keys) {
  // The set drops duplicate keys. The move iterators take the strings out of keys, which is this
  // method's own copy, so the caller's list is untouched.
  api_->set_reserved_names(std::set<std::string>(std::make_move_iterator(keys.begin()),
                                                 std::make_move_iterator(keys.end())));
}

connector::Op<connector::BroadcastLink> YoutubeConnector::schedule_broadcast(core::StreamInfo info,
                                                                           std::int64_t start_ms) {
  auto scheduling = youtube_schedule_broadcast(api_, std::move(info), start_ms);
  co_return co_await std::move(scheduling);
}

connector::Op<connector::IngestTarget> YoutubeConnector::vertical_ingest() {
  const std::shared_ptr<Api> api = api_;
  auto preparing = ensure_vertical_broadcast(*api);
  auto target = co_await std::move(preparing);
  if (!target) co_return std::unexpected(connector_error_from_youtube(std::move(target.error())));
  co_return std::move(*target);
}

// An empty optional is a success that means no broadcast gave a count. Errors are kept for failed
// requests and for a running quota pause, which comes back as RateLimited.
connector::Op<std::optional<std::uint64_t>> YoutubeConnector::viewer_count() {
  auto count = youtube_viewer_count(api_);
  co_return co_await std::move(count);
}

// A paid total is refused before the quota pause is looked at, so that kind gets NotSupported even
// while the pause runs.
connector::Op<core::TotalAnswer> YoutubeConnector::channel_totals(connector::TotalKind kind) {
  auto totals = youtube_channel_totals(api_, kind);
  co_return co_await std::move(totals);
}

// Worked out from the live chat state alone; the client is not involved and nothing is awaited.
connector::Op<std::optional<connector::PlatformPollCapability>> YoutubeConnector::poll_capability() {
  co_return std::optional<connector::PlatformPollCapability>(youtube_poll_capability(*live_));
}

// Takes live_ as well as the client, unlike end_poll, which finds its poll by id.
connector::Op<connector::NativePollState> YoutubeConnector::start_poll(connector::NativePollSpec spec) {
  auto starting = youtube_start_poll(api_, live_, std::move(spec));
  co_return co_await std::move(starting);
}

// Reports the poll as the client last knew it, without awaiting a request. An unknown id gives an
// empty optional, not an error.
connector::Op<std::optional<connector::NativePollState>> YoutubeConnector::poll_status(std::string poll_id) {
  auto known = api_->latest_poll(poll_id);
  if (!known) co_return std::optional<connector::NativePollState>();
  co_return std::optional<connector::NativePollState>(poll_state_of(*known));
}

connector::Op<std::optional<connector::NativePollState>> YoutubeConnector::end_poll(std::string poll_id) {
  auto ending = youtube_end_poll(api_, std::move(poll_id));
  co_return co_await std::move(ending);
}

}  // namespace corvalith::youtube
