/*
 * Carries out the connector operations for one Page by calling Graph and translating its errors
 * into the connector's own. Chat and stream details need a target video, which
 * current_live_video_id supplies: the one remembered in live_ first, otherwise whatever Graph
 * reports as live. Only prepare_ingest sets live_, so after it has run, chat goes to the video it
 * created. The mutex guards live_ alone and is never held across a wait.
 */
#include "facebook/facebook_connector.hpp"

#include <utility>

#include "base/overload.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::facebook {

namespace {
using CE = core::ConnectorError;
constexpr auto kFacebook = core::Platform::Facebook;

connector::Result<void> done(std::expected<void, GraphError> r) {
  if (!r) return std::unexpected(connector_error_from_graph(std::move(r.error())));
  return {};
}
}  // namespace

// Takes the error by value so that the handlers can move its text out. Unexpected and Other have
// no counterpart here and become Refused, so their text is shown after "Facebook refused: ". Each
// handler names CE as its return type because std::visit needs one common type.
core::ConnectorError connector_error_from_graph(GraphError e) {
  return std::visit(base::Overload{
                        [](GraphError::Unreachable& v) -> CE { return CE::Unreachable{kFacebook, std::move(v.text)}; },
                        [](GraphError::SignInNeeded&) -> CE { return CE::SignInNeeded{kFacebook}; },
                        [](GraphError::RateLimited& v) -> CE { return CE::RateLimited{kFacebook, v.seconds}; },
                        [](GraphError::Refused& v) -> CE { return CE::Refused{kFacebook, std::move(v.text)}; },
                        [](GraphError::Unexpected& v) -> CE { return CE::Refused{kFacebook, std::move(v.text)}; },
                        [](GraphError::Other& v) -> CE { return CE::Refused{kFacebook, std::move(v.text)}; },
                    },
                    static_cast<GraphError::variant&>(e));
}

std::string FacebookConnector::fmt() const {
  std::lock_guard lock(live_mutex_);
  return "FacebookConnector { graph: " + graph_->fmt() + ", live: " + (live_ ? "Some(\"" + *live_ + "\")" : "None") + " }";
}

// A remembered video is returned without a request and stays in use until prepare_ingest replaces
// it. Otherwise Graph is asked on each call, and its answer isn't stored. A Page that isn't live
// is an error here, unlike in Graph, where it is an empty answer.
connector::Op<std::string> FacebookConnector::current_live_video_id() {
  {
    // The inner block releases the lock before the co_await below, since a suspended coroutine
    // must not keep a mutex that other callers need.
    std::lock_guard lock(live_mutex_);
    if (live_) co_return *live_;
  }
  auto asking = graph_->live_video_id();
  auto found = co_await std::move(asking);
  if (!found) co_return std::unexpected(connector_error_from_graph(std::move(found.error())));
  if (!*found) co_return std::unexpected(CE::Refused{kFacebook, "the Page isn't live on Facebook"});
  co_return std::move(**found);
}

// The second argument, the message to reply to, is ignored: the text is posted as a comment on the
// video itself.
connector::Op<void> FacebookConnector::send_chat(std::string text, std::optional<std::string>) {
  auto finding = current_live_video_id();
  auto video = co_await std::move(finding);
  if (!video) co_return std::unexpected(std::move(video.error()));
  auto posting = graph_->post_comment(std::move(*video), std::move(text));
  co_return done(co_await std::move(posting));
}

connector::Op<void> FacebookConnector::delete_message(std::string message_id) {
  auto deleting = graph_->delete_object(std::move(message_id));
  co_return done(co_await std::move(deleting));
}

connector::Op<void> FacebookConnector::timeout_user(std::string, std::uint32_t, std::optional<std::string>) {
  // The phrase finishes a sentence for the user, as in "Facebook doesn't let apps ban a viewer",
  // so it must start with a plain verb.
  co_return std::unexpected(not_supported("time out a viewer"));
}
connector::Op<void> FacebookConnector::ban_user(std::string, std::optional<std::string>) {
  co_return std::unexpected(not_supported("ban a viewer"));
}
connector::Op<void> FacebookConnector::unban_user(std::string) { co_return std::unexpected(not_supported("unban a viewer")); }
connector::Op<void> FacebookConnector::set_chat_modes(core::ChatModeChange) {
  co_return std::unexpected(not_supported("change chat modes"));
}

// Returns the names of the fields that were changed. Only title and description are handled;
// others, such as tags, are passed over and left out of the result. The video is looked up first,
// so a Page that isn't live fails even when there is nothing to change.
connector::Op<std::vector<std::string>> FacebookConnector::set_stream_info(core::StreamInfo info) {
  auto finding = current_live_video_id();
  auto video = co_await std::move(finding);
  if (!video) co_return std::unexpected(std::move(video.error()));
  json::Value fields = json::Value::object();
  std::vector<std::string> applied;
  if (info.title) {
    // The cut counts characters, not bytes, so a multi-byte character isn't split.
    fields["title"] = std::string(base::take_chars(*info.title, 255));
    applied.emplace_back("title");
  }
  if (info.description) {
    fields["description"] = *info.description;
    applied.emplace_back("description");
  }
  if (applied.empty()) co_return applied;
  auto updating = graph_->update_live_video(std::move(*video), std::move(fields));
  auto updated = co_await std::move(updating);
  if (!updated) co_return std::unexpected(connector_error_from_graph(std::move(updated.error())));
  co_return applied;
}

connector::Op<std::string> FacebookConnector::ingest_url() { co_return std::string(kFacebookIngest); }

// Without a start time Graph creates the video as live at once, and its server and key become the
// ingest target.
connector::Op<connector::IngestTarget> FacebookConnector::prepare_ingest() {
  auto creating = graph_->create_live_video("Live", std::nullopt, std::nullopt);
  auto made = co_await std::move(creating);
  if (!made) co_return std::unexpected(connector_error_from_graph(std::move(made.error())));
  {
    std::lock_guard lock(live_mutex_);
    // From here on chat and stream details go to this video, with no lookup.
    live_ = made->id;
  }
  co_return connector::IngestTarget{std::move(made->server), std::move(made->key), std::nullopt,
                                    std::string("Facebook \xC2\xB7 new live video")};
}

// Leaves live_ alone, so scheduling a later video doesn't redirect the current chat. A missing or
// blank title becomes "Live". Milliseconds turn into seconds by integer division, which rounds
// toward zero: -1500 gives -1.
connector::Op<connector::BroadcastLink> FacebookConnector::schedule_broadcast(core::StreamInfo info, std::int64_t start_ms) {
  std::string title = info.title && !base::trim(*info.title).empty() ? *info.title : std::string("Live");
  auto creating = graph_->create_live_video(std::move(title), info.description, start_ms / 1000);
  auto made = co_await std::move(creating);
  if (!made) co_return std::unexpected(connector_error_from_graph(std::move(made.error())));
  co_return connector::BroadcastLink{std::move(made->id), std::move(made->permalink_url)};
}

}  // namespace corvalith::facebook
