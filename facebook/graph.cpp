/*
 * Talks to the Facebook Graph API for one Page and reads its replies into plain values. Every call
 * goes through graph_request, which adds the token, sends the request and sorts failures into
 * GraphError kinds; the other methods check ids, build the query or body and pick out the fields
 * they need. Ids are checked before they enter a request path. The free functions read stream
 * addresses, permalinks and sign-in data without any network access. The methods are coroutines
 * that use the object's members, so a Graph must outlive the calls it has started.
 */
#include "facebook/graph.hpp"

#include <algorithm>
#include <utility>

#include <boost/url/parse.hpp>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/overload.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"

namespace corvalith::facebook {

CORVALITH_JSON_RECORD_FORM(Page, "Page", json::field("id", &Page::id), json::field("name", &Page::name),
                           json::field("access_token", &Page::access_token), json::field("avatar_url", &Page::avatar_url));

namespace {

GraphError refused_id() { return GraphError::Refused{"that isn't a Facebook id"}; }

// Accepts visible ASCII, spaces and tabs. A Retry-After header with any other byte is ignored and
// the default wait applies.
bool printable(std::string_view v) {
  return std::all_of(v.begin(), v.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c >= 32 && c <= 126) || c == '\t';
  });
}

}  // namespace

// GraphError is cast to its variant base for std::visit. The fixed texts are wrapped in
// std::string because all handlers must return the same type.
std::string to_text(const GraphError& e) {
  return std::visit(base::Overload{
                        [](const GraphError::Unreachable& v) { return "couldn't reach Facebook: " + v.text; },
                        [](const GraphError::SignInNeeded&) { return std::string("Facebook needs you to sign in again"); },
                        [](const GraphError::RateLimited&) { return std::string("Facebook asked Corvalith to slow down"); },
                        [](const GraphError::Refused& v) { return "Facebook refused: " + v.text; },
                        [](const GraphError::Unexpected& v) { return "Facebook sent something unexpected: " + v.text; },
                        [](const GraphError::Other& v) { return v.text; },
                    },
                    static_cast<const GraphError::variant&>(e));
}

// Allows 1 to 128 ASCII letters, digits, hyphens and underscores. Ids are joined into URL paths
// without escaping, so a slash, dot or question mark here would change which address is called.
bool is_facebook_id(std::string_view id) noexcept {
  return !id.empty() && id.size() <= 128 &&
         std::all_of(id.begin(), id.end(), [](char c) { return base::is_ascii_alnum(c) || c == '-' || c == '_'; });
}

std::optional<std::pair<std::string, std::string>> split_stream_address(std::string_view address) {
  const auto slash = address.rfind('/');
  if (slash == std::string_view::npos || slash + 1 >= address.size()) return std::nullopt;
  const std::string_view before = address.substr(0, slash);
  if (!(before.starts_with("rtmp://") || before.starts_with("rtmps://"))) return std::nullopt;
  return std::make_pair(std::string(before) + "/", std::string(address.substr(slash + 1)));
}

std::optional<std::string> absolute_permalink(std::string_view text) {
  std::string candidate(text);
  // A single leading slash marks a path on Facebook's site, so "/page/videos/9" gets the site in
  // front. Text starting with two slashes would name another host; it stays as it is and then
  // fails below for lack of a scheme.
  if (text.starts_with('/') && !text.starts_with("//") && text.find('\\') == std::string_view::npos) {
    candidate = std::string(kFacebookSite) + candidate;
  }
  auto url = boost::urls::parse_absolute_uri(candidate);
  if (!url || url->scheme() != "https" || url->host().empty() || url->has_userinfo()) return std::nullopt;
  return std::string(url->buffer());
}

// A missing user id or pages array rejects the whole sign-in, whereas a page without an id or
// token is only skipped. The result can therefore hold no pages at all. An avatar that isn't an
// https address is dropped and its page kept.
std::optional<FacebookSignIn> read_facebook_sign_in(const json::Value& data) {
  auto user_id = connector::text_at(data, "/user/id");
  if (!user_id) return std::nullopt;
  const auto* pages = connector::find_at(data, "/pages");
  if (!data.is_object() || pages == nullptr || !pages->is_array()) return std::nullopt;
  FacebookSignIn out{std::move(*user_id), connector::text_at(data, "/user/name").value_or("Facebook"), {}};
  for (const auto& p : *pages) {
    if (!p.is_object()) continue;
    auto id = connector::filled_text_at(p, "/id");
    auto token = connector::filled_text_at(p, "/access_token");
    if (!id || !token) continue;
    std::optional<std::string> avatar;
    if (auto a = connector::text_at(p, "/avatar_url"); a && a->size() > 7 && a->starts_with("https://")) avatar = std::move(a);
    out.pages.push_back({std::move(*id), connector::text_at(p, "/name").value_or("Page"), std::move(*token), std::move(avatar)});
  }
  return out;
}

// The user agent is filled in before the options are moved into the client. Trailing slashes come
// off the base because every path passed to graph_request starts with one.
Graph::Graph(std::string base, std::string page_id, std::string token, connector::http::ClientOptions options)
    : base_(std::move(base)),
      page_id_(std::move(page_id)),
      token_(std::move(token)),
      client_([&] {
        if (options.user_agent.empty()) options.user_agent = connector::http::product_user_agent();
        return connector::http::Client(std::move(options));
      }()) {
  while (base_.ends_with('/')) base_.pop_back();
}

// Any 2xx reply must hold valid JSON, or the call fails as Unreachable, just like a failed
// connection. Other replies are judged by Facebook's error code first and by the HTTP status only
// after that.
async::Task<std::expected<json::Value, GraphError>> Graph::graph_request(std::string method, std::string path,
                                                                       connector::http::QueryPairs query,
                                                                       std::optional<json::Value> body) const {
  connector::http::Request r{.method = std::move(method),
                             .url = connector::http::with_query(base_ + path, query),
                             .headers = {{"Authorization", "Bearer " + token_, true}}};
  if (body) {
    r.headers.push_back({"Content-Type", "application/json"});
    r.body = json::value_to_text(*body);
  }
  auto answer = co_await client_.send(std::move(r));
  if (!answer) co_return std::unexpected(GraphError::Unreachable{answer.error().text});
  if (answer->status >= 200 && answer->status <= 299) {
    auto parsed = json::parse_value(answer->body);
    if (!parsed) co_return std::unexpected(GraphError::Unreachable{json::to_text(parsed.error())});
    co_return std::move(*parsed);
  }
  // The wait starts at 60 seconds and is replaced only by a header of plain digits, held between 1
  // and 900: "120" stays 120, "0" becomes 1 and "86400" becomes 900.
  std::uint64_t retry = 60;
  if (auto h = answer->header("retry-after"); h && printable(*h)) {
    if (auto n = connector::parse_unsigned_digits(base::trim(*h))) retry = std::clamp<std::uint64_t>(*n, 1, 900);
  }
  auto doc = json::parse_value(answer->body);
  // A body that isn't JSON becomes a null value, so the lookups below find nothing: the code stays
  // 0 and the default message is used.
  const json::Value body_value = doc ? std::move(*doc) : json::Value();
  std::int64_t code = 0;
  if (const auto* c = connector::find_at(body_value, "/error/code"); c && c->is_number_integer()) code = c->get<std::int64_t>();
  const std::string message = connector::text_at(body_value, "/error/message").value_or("it said no without a reason");
  const bool has_error = body_value.is_object() && body_value.contains("error");
  // These checks come before the status because such codes can arrive with a plain 400.
  if (code == 4 || code == 17 || code == 32 || code == 341 || code == 613) co_return std::unexpected(GraphError::RateLimited{retry});
  if (code == 102 || code == 190) co_return std::unexpected(GraphError::SignInNeeded{});
  if (answer->status == 401) {
    // A 401 without an error entry didn't come in Facebook's usual form, so it doesn't ask the
    // user to sign in again.
    if (has_error) co_return std::unexpected(GraphError::SignInNeeded{});
    co_return std::unexpected(GraphError::Unexpected{"an unexpected reply (HTTP 401) that is not Facebook's"});
  }
  if (answer->status == 429) co_return std::unexpected(GraphError::RateLimited{retry});
  co_return std::unexpected(GraphError::Refused{std::string(base::take_chars(message, 300))});
}

// Has three outcomes: an error, success with no id when nothing is live, and success with the id.
// Callers must test both layers before using it.
async::Task<std::expected<std::optional<std::string>, GraphError>> Graph::live_video_id() const {
  if (!is_facebook_id(page_id_)) co_return std::unexpected(refused_id());
  auto call = graph_request("GET", "/" + page_id_ + "/live_videos",
                            {{"broadcast_status", "[\"LIVE\"]"}, {"fields", "id,status"}, {"limit", "1"}}, std::nullopt);
  auto answer = co_await std::move(call);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return connector::text_at(*answer, "/data/0/id");
}

// The presence of start_s alone decides between a scheduled video and one that is live now. The
// reply must contain an id and a stream address that can be split, or the call fails even though
// Facebook answered with success.
async::Task<std::expected<LiveVideo, GraphError>> Graph::create_live_video(std::string title,
                                                                         std::optional<std::string> description,
                                                                         std::optional<std::int64_t> start_s) const {
  json::Value body = json::Value::object();
  body["title"] = std::string(base::take_chars(title, 255));
  if (description) body["description"] = *description;
  if (start_s) {
    body["status"] = "SCHEDULED_UNPUBLISHED";
    body["planned_start_time"] = *start_s;
  } else {
    body["status"] = "LIVE_NOW";
  }
  if (!is_facebook_id(page_id_)) co_return std::unexpected(refused_id());
  auto call = graph_request("POST", "/" + page_id_ + "/live_videos",
                            {{"fields", "id,secure_stream_url,stream_url,permalink_url"}}, std::move(body));
  auto answer = co_await std::move(call);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  // Stands in when the reply isn't an object. It is a named value because the reference below may
  // bind to it and is used until the end.
  const json::Value empty = json::Value::object();
  const json::Value& a = answer->is_object() ? *answer : empty;
  auto id = connector::filled_text_at(a, "/id");
  // The secure address is preferred, with stream_url as the fallback. If neither is present the
  // text is empty, and the split fails.
  std::string address = connector::text_at(a, "/secure_stream_url").value_or(connector::text_at(a, "/stream_url").value_or(""));
  auto split = split_stream_address(address);
  if (!split) co_return std::unexpected(GraphError::Unexpected{"a live video without a stream address"});
  if (!id) co_return std::unexpected(GraphError::Unexpected{"a live video without an id"});
  // A missing or unusable permalink doesn't fail the call; the video is returned without a link.
  std::optional<std::string> permalink;
  if (auto p = connector::text_at(a, "/permalink_url")) permalink = absolute_permalink(*p);
  co_return LiveVideo{std::move(*id), std::move(split->first), std::move(split->second), std::move(permalink)};
}

async::Task<std::expected<void, GraphError>> Graph::post_comment(std::string video_id, std::string message) const {
  if (!is_facebook_id(video_id)) co_return std::unexpected(refused_id());
  // The nested braces build a JSON object with one key, sent as {"message":"hello"} for the text
  // "hello".
  auto call = graph_request("POST", "/" + video_id + "/comments", {}, json::Value{{"message", std::move(message)}});
  auto answer = co_await std::move(call);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return std::expected<void, GraphError>{};
}

// Takes the id of any object, and the connector uses it for comments. The reply's content is
// ignored beyond having to be valid JSON.
async::Task<std::expected<void, GraphError>> Graph::delete_object(std::string id) const {
  if (!is_facebook_id(id)) co_return std::unexpected(refused_id());
  auto call = graph_request("DELETE", "/" + id, {}, std::nullopt);
  auto answer = co_await std::move(call);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return std::expected<void, GraphError>{};
}

// Sends the fields exactly as given. Limits such as the 255-character title are the caller's task
// here, unlike in create_live_video.
async::Task<std::expected<void, GraphError>> Graph::update_live_video(std::string video_id, json::Value fields) const {
  if (!is_facebook_id(video_id)) co_return std::unexpected(refused_id());
  auto call = graph_request("POST", "/" + video_id, {}, std::move(fields));
  auto answer = co_await std::move(call);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return std::expected<void, GraphError>{};
}

}  // namespace corvalith::facebook
