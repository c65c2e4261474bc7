/*
 * Runs one WHIP publish attempt as a chain of coroutines. whip_session binds a media socket on the
 * local IP that faces the server, builds an offer around that socket's address and hands it to
 * post_whip_offer. The SDP that comes back is applied to the same session before the media sender
 * gets it, and a resource URL goes to a WhipResource, whose destructor asks for the deletion. A
 * step that fails returns a LinkError at once, so each later step can rely on the ones before it.
 */
#include "golive/whip/whip_session.hpp"

#include <atomic>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "golive/conn/udp_socket.hpp"
#include "golive/webrtc/sdp.hpp"
#include "golive/webrtc/webrtc_session.hpp"
#include "golive/whip/http_response.hpp"
#include "golive/whip/whip_http.hpp"
#include "golive/whip/whip_media.hpp"
#include "golive/whip/whip_reach.hpp"

namespace corvalith::golive {
namespace {

constexpr base::LogTarget kTarget{"corvalith::golive::whip"};

LinkError refused(std::string text) { return LinkError{LinkErrorKind::Refused, std::move(text)}; }

// The session's resource, deleted in the background when the session ends
// however it ends, a drop at a waiting point included.
class WhipResource {
 public:
  WhipResource(async::Executor executor, WhipUrl url, std::string token)
      : executor_(std::move(executor)), url_(std::move(url)), token_(std::move(token)) {}
  // A copy would delete the same resource twice. With no move either, the object has to be built
  // in place, as optional::emplace does.
  WhipResource(const WhipResource&) = delete;
  WhipResource& operator=(const WhipResource&) = delete;
  // A destructor can't co_await, so the deletion is handed to the executor along with the URL and
  // token, which this object no longer needs.
  ~WhipResource() { delete_whip_resource(executor_, std::move(url_), std::move(token_)); }

 private:
  async::Executor executor_;
  WhipUrl url_;
  std::string token_;
};

}  // namespace

async::Task<std::optional<IpAddress>> local_address_toward(std::string host, std::uint16_t port) {
  auto resolve = resolve_whip_server(std::move(host), port);
  const auto server = co_await std::move(resolve);
  if (!server) co_return std::nullopt;
  const auto executor = co_await async::asio::this_coro::executor;
  co_return local_ip_toward(executor, *server);
}

async::Task<std::expected<WhipAnswer, LinkError>> post_whip_offer(std::string offer, WhipUrl url, std::string key,
                                                                  std::string host) {
  using R = std::expected<WhipAnswer, LinkError>;
  // A token that can't stand in a header fails as the request can't be sent.
  if (!header_safe(key)) co_return R(std::unexpect, LinkError{LinkErrorKind::Unreachable, host});
  auto head_seen = std::make_shared<std::atomic<bool>>(false);
  auto task = whip_exchange(url, std::nullopt, whip_request_text("POST", url, key, offer), head_seen);
  auto bounded = async::with_timeout(std::move(task), kWhipExchangeLimit);
  // The result has two layers: the outer one is empty when the time limit passed, the inner one
  // holds either the HTTP answer or a WhipHttpFailure.
  auto answered = co_await std::move(bounded);
  if (!answered) co_return R(std::unexpect, LinkError{LinkErrorKind::TimedOut, host});
  if (!*answered) {
    // Only Broken keeps a kind of its own; every other exchange failure reads as Unreachable.
    const bool broken = answered->error() == WhipHttpFailure::Broken;
    co_return R(std::unexpect, LinkError{broken ? LinkErrorKind::Broken : LinkErrorKind::Unreachable, host});
  }
  const HttpResponseReader& answer = **answered;
  const unsigned status = answer.status();
  // Tested ahead of the range check below, which would also catch these two but would show only
  // the status.
  if (status == 401 || status == 403) co_return R(std::unexpect, refused(fmt::format("{} refused the token (the key).", host)));
  if (status < 200 || status > 299) {
    co_return R(std::unexpect, refused(fmt::format("{} answered {}.", host, http_status_text(status))));
  }
  WhipAnswer out;
  // A missing or unprintable Location doesn't fail the post: resource stays empty and there is
  // nothing to delete later.
  if (const std::string* location = answer.header("location"); location && printable_ascii(*location)) {
    // The Location may be relative, so it is resolved against the URL that was posted to.
    out.resource = resolve_whip_reference(url, *location);
  }
  // SDP is ASCII; whatever else arrives is kept readable rather than refused here.
  out.sdp = base::valid_utf8(answer.body()) ? answer.body() : base::to_valid_utf8(answer.body());
  co_return R(std::move(out));
}

// d, hub and status are held by reference across the waits, so the caller must keep them alive
// until the task is done.
async::Task<DirectOutcome> whip_session(const DirectDestination& d, MediaHub& hub, StatusWriter& status,
                                        std::uint64_t generation) {
  auto url = check_whip_address(d.address);
  if (!url) co_return url.error();
  const std::string host = url->host;
  const std::uint16_t port = url->port_or_default();

  auto toward = local_address_toward(host, port);
  const auto local_ip = co_await std::move(toward);
  if (!local_ip) co_return LinkError{LinkErrorKind::Unreachable, host};
  const auto executor = co_await async::asio::this_coro::executor;
  // Port 0 lets the system pick a free port, which is why the bound address is read back before it
  // can go into the offer.
  auto socket = UdpSocket::bind(executor, SocketAddress{*local_ip, 0});
  if (!socket) co_return LinkError{LinkErrorKind::Unreachable, host};
  const auto local = socket->local_address();
  if (!local) co_return LinkError{LinkErrorKind::Unreachable, host};

  auto created = WebRtcSession::create(
      WebRtcConfig{.h264 = true, .hevc = true, .opus = true, .stats_interval = std::chrono::seconds(1)},
      WebRtcClock::now());
  if (!created) co_return refused("The WebRTC offer couldn't be made.");
  WebRtcSession& session = *created;
  // The candidate goes in before create_offer so that the offer can carry the socket's address.
  if (auto added = session.add_local_candidate(*local, "udp"); !added) co_return refused(std::move(added.error()));

  MediaHub* lower = d.light_hub.get();
  std::vector<std::string> rids;
  // With a second hub the video is offered as two simulcast layers, h and l; otherwise the empty
  // list offers one stream.
  if (lower != nullptr) rids = {"h", "l"};
  const std::string video_mid = session.add_media(MediaKind::Video, "corvalith", "video", std::move(rids));
  const std::string audio_mid = session.add_media(MediaKind::Audio, "corvalith", "audio");
  const auto offer = session.create_offer();
  if (!offer) co_return refused("The WebRTC offer couldn't be made.");

  // Trimmed before the header check, so a key of two spaces counts as no key and the POST goes out
  // without an Authorization header.
  const std::string key(base::trim(d.key));
  auto post = post_whip_offer(*offer, *url, key, host);
  auto answered = co_await std::move(post);
  if (!answered) co_return std::move(answered.error());

  // A 2xx status alone proves little: a body such as "hello" ends the attempt here.
  const auto sdp = parse_sdp(answered->sdp);
  if (!sdp) co_return refused(fmt::format("{} answered something that isn't WebRTC.", host));
  if (auto accepted = session.accept_answer(*sdp); !accepted) {
    co_return refused(fmt::format("{}'s answer won't do: {}.", host, accepted.error()));
  }
  // Filled only once the answer is accepted, so the returns above send no DELETE. media is
  // declared later and so is destroyed before it.
  std::optional<WhipResource> resource;
  if (answered->resource) resource.emplace(executor, std::move(*answered->resource), key);

  // The second hub is used only if the server kept at least two layers; otherwise lower is passed
  // as null and the main stream goes alone.
  const bool simulcast = lower != nullptr && session.simulcast_layers(video_mid) >= 2;
  if (lower != nullptr && !simulcast) {
    base::log_info(kTarget, "WHIP: the server doesn't take simulcast; the stream alone goes dest={}", d.id);
  }
  auto media = run_whip_media(WhipMedia{.local = *local,
                                        .session = session,
                                        .socket = *socket,
                                        .hub = hub,
                                        .status = status,
                                        .host = host,
                                        .lower = simulcast ? lower : nullptr,
                                        .generation = generation,
                                        .video_mid = video_mid,
                                        .audio_mid = audio_mid});
  // Awaiting here keeps the session, socket and resource in this coroutine's frame until the media
  // ends; the deletion starts after that.
  co_return co_await std::move(media);
}

}  // namespace corvalith::golive
