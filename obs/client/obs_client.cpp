/*
 * Signs in to OBS over a websocket and hands each answer to the task that asked for it.
 * obs_connect runs the resolve, connect, upgrade and sign-in steps under one deadline and starts
 * read_loop only once they succeed. A request hops onto the connection's strand, registers a
 * one-shot sender under a fresh id, writes its message, then waits for read_loop to deliver the
 * answer. When reading fails, whoever still waits gets NotConnected. The state is held by
 * shared_ptr, so the read loop and posted handlers can outlive the ObsClient.
 */
#include "obs/client/obs_client.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <charconv>
#include <map>
#include <utility>

#include "base/async/oneshot.hpp"
#include "base/async/semaphore.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/text/base64.hpp"
#include "core/chat/term_lists.hpp"

namespace corvalith::obs {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using K = ClientFailure::Kind;

namespace detail {

using Stream = beast::websocket::stream<beast::tcp_stream>;
using Strand = asio::strand<async::Executor>;

// Everything below runs on the strand: the reader, every request's write and
// the bookkeeping of the answers waited for.
struct ClientState {
  explicit ClientState(Strand s) : strand(s), stream(s) {}
  Strand strand;
  Stream stream;
  std::atomic<bool> open{true};  // read by connected() from any thread
  // The strand alone doesn't keep writes apart: a coroutine gives the strand up while it awaits,
  // and a Beast stream takes only one async_write at a time.
  async::Mutex write_lock;
  // Used only on the strand, so it needs no atomic. The first request gets the id "1".
  std::uint64_t next_id = 1;
  // Senders by request id. An entry is added before its request is written and leaves when an
  // answer comes, the write fails or the connection ends.
  std::map<std::string, async::OneShotSender<ObsAnswer>> waiting;
};

}  // namespace detail

namespace {

using detail::ClientState;
// Makes an awaited operation return its error code as the first tuple element instead of throwing
// it.
constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);

// major.minor.patch, numbers only; pre-release and build parts are read past.
struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  // Compares the members in the order they are declared, so 27.2.4 is less than 28.0.0 whatever
  // its minor and patch.
  auto operator<=>(const Version&) const = default;
};

// Only an unreadable major number gives nullopt; parts that are missing or unreadable after it
// stay 0. "28" gives 28.0.0, "29.1-beta" gives 29.1.0 and "abc" gives nullopt.
std::optional<Version> parse_version(std::string_view text) {
  Version v;
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    auto [next, ec] = std::from_chars(at, end, *parts[i]);
    if (ec != std::errc()) return i == 0 ? std::nullopt : std::optional(v);
    at = next;
    if (at == end || *at != '.') return v;
    ++at;
  }
  return v;
}

std::optional<std::string> text_member(const json::Value& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::int64_t> integer_member(const json::Value& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

std::string sha256_base64(std::string_view bytes) {
  const auto digest = core::sha256(bytes);
  return base::encode_base64(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string message_text(int op, json::Value d) {
  json::Value m = json::Value::object();
  m["op"] = op;
  m["d"] = std::move(d);
  return json::value_to_text(m);
}

// Ends the waiting of everyone still registered. Clearing open first makes send_request refuse
// newcomers, which no reader would ever answer. Moving the map out first means the loop walks a
// private copy and leaves s.waiting empty.
void fail_all(ClientState& s) {
  s.open = false;
  auto waiting = std::move(s.waiting);
  for (auto& [id, tx] : waiting) (void)tx.send(std::unexpected(ClientFailure::of(K::NotConnected)));
}

// Delivers one answer to its asker. An answer with no id, or with an id nobody waits for, is
// dropped. The id can only have come from an object, so the later d.find calls need no type check
// of their own.
void take_answer(ClientState& s, const json::Value& d) {
  auto id = text_member(d, "requestId");
  if (!id) return;
  auto it = s.waiting.find(*id);
  if (it == s.waiting.end()) return;
  auto tx = std::move(it->second);
  // The entry goes before the rest is checked, so a malformed answer also ends the wait, and a
  // second answer with the same id finds nobody.
  s.waiting.erase(it);
  const auto status = d.find("requestStatus");
  if (status == d.end() || !status->is_object()) {
    (void)tx.send(std::unexpected(ClientFailure::of(K::Deserialize)));
    return;
  }
  const auto result = status->find("result");
  if (result == status->end() || !result->is_boolean()) {
    (void)tx.send(std::unexpected(ClientFailure::of(K::Deserialize)));
    return;
  }
  if (!result->get<bool>()) {
    // A status without an integer code is still reported as an API failure, with code 0.
    const auto code = integer_member(*status, "code").value_or(0);
    (void)tx.send(std::unexpected(ClientFailure::api(static_cast<std::uint16_t>(code))));
    return;
  }
  const auto data = d.find("responseData");
  (void)tx.send(data == d.end() ? json::Value::object() : *data);
}

// The connection's only reader after the sign-in. It holds its own reference to the state and runs
// until a read fails, which is also how closing the socket in ~ObsClient stops it.
async::Task<void> read_loop(std::shared_ptr<ClientState> s) {
  for (;;) {
    beast::flat_buffer buffer;
    auto [ec, n] = co_await s->stream.async_read(buffer, kAwait);
    (void)n;
    if (ec) break;
    auto message = json::parse_value(beast::buffers_to_string(buffer.data()));
    // One unreadable message is skipped rather than ending the connection, since other requests
    // may still get their answers.
    if (!message || !message->is_object()) continue;
    const auto op = integer_member(*message, "op");
    const auto d = message->find("d");
    // Op 7 carries the answer to a request; messages with another op, such as events, fall through
    // and are dropped.
    if (op == 7 && d != message->end()) take_answer(*s, *d);
  }
  fail_all(*s);
}

// On the strand: sends one request and registers who waits for its answer.
async::Task<std::optional<async::OneShotReceiver<ObsAnswer>>> send_request(std::shared_ptr<ClientState> s,
                                                                            std::string type, json::Value data,
                                                                            ClientFailure& failure) {
  if (!s->open) {
    failure = ClientFailure::of(K::NotConnected);
    co_return std::nullopt;
  }
  const std::string id = std::to_string(s->next_id++);
  json::Value d = json::Value::object();
  d["requestType"] = type;
  d["requestId"] = id;
  if (!data.is_null()) d["requestData"] = std::move(data);
  auto text = message_text(6, std::move(d));
  auto [tx, rx] = async::oneshot<ObsAnswer>();
  // Registered before the write, because the answer can be read while this coroutine is still
  // suspended in async_write. Registered later, take_answer could find no such id and drop it,
  // leaving the asker waiting.
  s->waiting.emplace(id, std::move(tx));
  // One write at a time on the socket; the others wait their turn here.
  auto guard = co_await s->write_lock.lock();
  s->stream.text(true);
  auto [ec, n] = co_await s->stream.async_write(asio::buffer(text), kAwait);
  (void)n;
  // Lets the next writer go ahead before the result is dealt with.
  guard = {};
  if (ec) {
    // If fail_all has already emptied the map, this erase does nothing. The flag then tells the
    // two cases apart: Send when the connection still counted as open, SendClosed when it had
    // already been marked as ended.
    s->waiting.erase(id);
    failure = ClientFailure::of(s->open ? K::Send : K::SendClosed);
    co_return std::nullopt;
  }
  co_return std::move(rx);
}

// A hop onto the client's strand keeps no cancellation handler in the caller's
// slot: Asio 1.81 can run that handler after the hop completed on the strand's
// thread and freed it (an abort at shut-down racing an answer). Each hop is
// short and bounded by its own limit, so the caller waits for it instead.
auto no_cancel_across() { return asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable); }

// Only the sending runs on the strand; the wait for the answer happens in the caller's own
// context. send_request writes to failure by reference, which works because this coroutine's frame
// stays alive while it awaits the hop.
async::Task<ObsAnswer> run_request(std::shared_ptr<ClientState> s, std::string type, json::Value data) {
  ClientFailure failure;
  auto sending = asio::co_spawn(s->strand, send_request(s, std::move(type), std::move(data), failure),
                                no_cancel_across());
  auto rx = co_await std::move(sending);
  if (!rx) co_return std::unexpected(std::move(failure));
  auto got = co_await rx->recv();
  // No value here means the sender went away without delivering an answer, and is reported like a
  // lost connection.
  if (!got) co_return std::unexpected(ClientFailure::of(K::NotConnected));
  co_return std::move(*got);
}

// Reads the next text message as JSON with the wanted op code; the server's
// close (with its code) or a broken socket is a failed handshake.
async::Task<std::expected<json::Value, ClientFailure>> read_op(ClientState& s, int want) {
  for (;;) {
    beast::flat_buffer buffer;
    auto [ec, n] = co_await s.stream.async_read(buffer, kAwait);
    (void)n;
    if (ec) {
      std::optional<std::uint16_t> code;
      // The close code is kept only when the peer closed the websocket and gave one, because the
      // error's classification depends on it: 4009 means a sign-in is needed, while no code means
      // unreachable.
      if (ec == beast::websocket::error::closed && s.stream.reason().code != beast::websocket::close_code::none) {
        code = static_cast<std::uint16_t>(s.stream.reason().code);
      }
      co_return std::unexpected(ClientFailure::handshake(code));
    }
    auto message = json::parse_value(beast::buffers_to_string(buffer.data()));
    // Stricter than read_loop: during the handshake an unreadable message fails the whole attempt.
    if (!message || !message->is_object()) co_return std::unexpected(ClientFailure::handshake(std::nullopt));
    // Messages with another op, or with no integer op at all, are passed over. The deadline in
    // open_on_strand bounds how long this can go on.
    if (integer_member(*message, "op") != want) continue;
    auto d = message->find("d");
    if (d == message->end() || !d->is_object()) co_return std::unexpected(ClientFailure::handshake(std::nullopt));
    co_return *d;
  }
}

// Returns the reason to refuse the peer, or nullopt to go on. A Hello without OBS's own version
// passes that check, but one without a websocket version becomes "", fails to parse and is
// refused. So 27.2.4 for OBS or 4.9.1 for obs-websocket is refused, while 5.5.0 passes.
std::optional<ClientFailure> check_hello(const json::Value& hello) {
  if (auto obs = text_member(hello, "obsStudioVersion")) {
    const auto found = parse_version(*obs);
    if (!found || *found < Version{28, 0, 0}) {
      return ClientFailure::version(K::ObsVersion, *obs, kObsStudioRequirement);
    }
  }
  const auto ws = text_member(hello, "obsWebSocketVersion").value_or("");
  const auto found = parse_version(ws);
  if (!found || found->major != 5) return ClientFailure::version(K::WebsocketVersion, ws, kObsWebsocketRequirement);
  return std::nullopt;
}

// The connection steps in protocol order, stopping at the first failure. Nothing here watches the
// clock: open_on_strand cuts a pending step short by cancelling the resolver and closing the
// stream.
async::Task<std::expected<void, ClientFailure>> open_steps(std::shared_ptr<ClientState> s, tcp::resolver& resolver,
                                                           std::string host, std::uint16_t port,
                                                           std::optional<std::string> password) {
  auto [resolve_error, endpoints] = co_await resolver.async_resolve(host, std::to_string(port), kAwait);
  if (resolve_error) co_return std::unexpected(ClientFailure::of(K::Connect));
  auto [connect_error, at] = co_await beast::get_lowest_layer(s->stream).async_connect(endpoints, kAwait);
  (void)at;
  if (connect_error) co_return std::unexpected(ClientFailure::of(K::Connect));
  // Must be set before async_handshake, which sends the upgrade request this changes. The
  // subprotocol asks for JSON in text frames.
  s->stream.set_option(beast::websocket::stream_base::decorator([](beast::websocket::request_type& req) {
    req.set(beast::http::field::sec_websocket_protocol, "obswebsocket.json");
  }));
  // Caps an incoming message at 16 MiB (16,777,216 bytes). A larger one makes the read fail, which
  // after the sign-in ends read_loop and with it the connection.
  s->stream.read_message_max(16 * 1024 * 1024);
  auto [upgrade_error] = co_await s->stream.async_handshake(host + ":" + std::to_string(port), "/", kAwait);
  if (upgrade_error) co_return std::unexpected(ClientFailure::handshake(std::nullopt));
  auto hello = co_await read_op(*s, 0);
  if (!hello) co_return std::unexpected(std::move(hello.error()));
  if (auto bad = check_hello(*hello)) co_return std::unexpected(std::move(*bad));
  json::Value identify = json::Value::object();
  identify["rpcVersion"] = 1;
  const auto auth = hello->find("authentication");
  // Answers the challenge only when the Hello carries one and a password was given. Without a
  // password Identify still goes out, and the server's reaction to it decides the result.
  if (auth != hello->end() && auth->is_object() && password) {
    identify["authentication"] = obs_auth_response(*password, text_member(*auth, "salt").value_or(""),
                                                   text_member(*auth, "challenge").value_or(""));
  }
  s->stream.text(true);
  // asio::buffer only points at the characters, so the text has to live in this frame until the
  // write completes.
  const std::string text = message_text(1, std::move(identify));
  auto [write_error, n] = co_await s->stream.async_write(asio::buffer(text), kAwait);
  (void)n;
  if (write_error) co_return std::unexpected(ClientFailure::handshake(std::nullopt));
  auto identified = co_await read_op(*s, 2);
  if (!identified) co_return std::unexpected(std::move(identified.error()));
  // A reply without the negotiated version counts as 0 and is refused like any other value than 1.
  const auto rpc = integer_member(*identified, "negotiatedRpcVersion").value_or(0);
  if (rpc != 1) co_return std::unexpected(ClientFailure::rpc_version(rpc));
  co_return std::expected<void, ClientFailure>{};
}

// Runs open_steps against a single deadline that covers all its steps together, not each one
// separately. The timer, the resolver and the stream share the strand, so the timeout handler
// never runs at the same moment as a step.
async::Task<std::expected<void, ClientFailure>> open_on_strand(std::shared_ptr<ClientState> s, std::string host,
                                                               std::uint16_t port, std::optional<std::string> password,
                                                               std::chrono::milliseconds limit) {
  bool timed_out = false;
  asio::steady_timer deadline(s->strand);
  deadline.expires_after(limit);
  tcp::resolver resolver(s->strand);
  deadline.async_wait([&timed_out, &resolver, s](const boost::system::error_code& ec) {
    // A cancelled wait also calls this handler, with an error, and must then leave the stream
    // alone.
    if (ec) return;
    timed_out = true;
    // The attempt may be stuck in the name lookup or on the socket, so both are ended; whichever
    // step is pending then fails and open_steps returns.
    resolver.cancel();
    beast::get_lowest_layer(s->stream).close();
  });
  auto steps = open_steps(s, resolver, std::move(host), port, std::move(password));
  auto got = co_await std::move(steps);
  deadline.cancel();
  // Checked before the steps' own result, because the forced close makes a step fail with an
  // ordinary connect or handshake error that would hide the timeout.
  if (timed_out) co_return std::unexpected(ClientFailure::of(K::ConnectTimeout));
  co_return got;
}

}  // namespace

ObsClient::ObsClient(std::shared_ptr<detail::ClientState> state) : state_(std::move(state)) {}
ObsClient::ObsClient(ObsClient&&) noexcept = default;
ObsClient& ObsClient::operator=(ObsClient&& other) noexcept {
  if (this != &other) {
    ObsClient old(std::move(*this));  // closes the connection held so far
    state_ = std::move(other.state_);
  }
  return *this;
}

ObsClient::~ObsClient() {
  // A client that was moved from holds no state and has nothing to close.
  if (!state_) return;
  auto s = std::move(state_);
  // The destructor may run on any thread while the stream belongs to the strand, so the closing is
  // posted there. The captured pointer keeps the state alive until it has run.
  asio::post(s->strand, [s] {
    // Cleared before the socket closes, so a write that fails because of it is reported as
    // SendClosed. The pending read fails too, and read_loop then answers those still waiting.
    s->open = false;
    boost::system::error_code ignored;
    beast::get_lowest_layer(s->stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(s->stream).close();
  });
}

// The null value tells send_request to leave requestData out. Both overloads need a client that
// hasn't been moved from, since the state is used without the null check that connected() makes.
async::Task<ObsAnswer> ObsClient::request(std::string_view type) const {
  return run_request(state_, std::string(type), json::Value());
}

async::Task<ObsAnswer> ObsClient::request(std::string_view type, json::Value data) const {
  return run_request(state_, std::string(type), std::move(data));
}

// Wraps the vendor's request in an ordinary one, so the answer is nested too: the outer
// responseData is unwrapped by take_answer, the vendor's own one here. Data that isn't an object
// is refused before anything is sent.
async::Task<ObsAnswer> ObsClient::vendor_request(std::string_view vendor, std::string_view type,
                                                 json::Value data) const {
  if (!data.is_object()) co_return std::unexpected(ClientFailure::of(K::CustomNotObject));
  json::Value d = json::Value::object();
  d["vendorName"] = std::string(vendor);
  d["requestType"] = std::string(type);
  d["requestData"] = std::move(data);
  auto answer = co_await request("CallVendorRequest", std::move(d));
  if (!answer) co_return answer;
  const auto inner = answer->find("responseData");
  if (inner == answer->end()) co_return json::Value::object();
  co_return *inner;
}

bool ObsClient::connected() const { return state_ && state_->open; }

std::string obs_auth_response(std::string_view password, std::string_view salt, std::string_view challenge) {
  const std::string secret = sha256_base64(std::string(password) + std::string(salt));
  return sha256_base64(secret + std::string(challenge));
}

async::Task<std::expected<ObsClient, ClientFailure>> obs_connect(std::string host, std::uint16_t port,
                                                                 std::optional<std::string> password,
                                                                 std::chrono::milliseconds limit) {
  if (host.empty() || host.find_first_of(" /@") != std::string::npos) {
    co_return std::unexpected(ClientFailure::of(K::BadAddress));
  }
  const auto executor = co_await asio::this_coro::executor;
  auto s = std::make_shared<ClientState>(asio::make_strand(executor));
  auto opening = asio::co_spawn(s->strand, open_on_strand(s, std::move(host), port, std::move(password), limit),
                                no_cancel_across());
  auto opened = co_await std::move(opening);
  if (!opened) {
    // Posted because the stream may only be touched on its strand, and this coroutine is back on
    // the caller's executor.
    asio::post(s->strand, [s] { beast::get_lowest_layer(s->stream).close(); });
    co_return std::unexpected(std::move(opened.error()));
  }
  // Started only now, because read_op reads the same stream during the sign-in and a Beast stream
  // allows one pending read at a time. It is detached, as it ends by itself when the socket fails
  // or closes.
  asio::co_spawn(s->strand, read_loop(s), asio::detached);
  co_return ObsClient(std::move(s));
}

async::Task<std::expected<ObsClient, ObsError>> obs_open_client(std::string host, std::uint16_t port,
                                                                std::optional<std::string> password,
                                                                std::chrono::milliseconds limit) {
  auto got = co_await obs_connect(std::move(host), port, std::move(password), limit);
  if (!got) {
    // The deadline always ends the attempt as unreachable.
    if (got.error().kind == K::ConnectTimeout) co_return std::unexpected(ObsError(obs_error::Unreachable{}));
    co_return std::unexpected(classify_obs_error(std::move(got.error())));
  }
  co_return std::move(*got);
}

// Asks one thing after the other, and a failed or incomplete version answer ends the probe before
// the scene is asked for.
async::Task<std::expected<ObsProbe, ObsError>> obs_probe(const ObsClient& client) {
  auto version = co_await client.request("GetVersion");
  if (!version) co_return std::unexpected(classify_obs_error(std::move(version.error())));
  auto obs = text_member(*version, "obsVersion");
  auto ws = text_member(*version, "obsWebSocketVersion");
  if (!obs || !ws) co_return std::unexpected(classify_obs_error(ClientFailure::of(K::Deserialize)));
  auto scene = co_await client.request("GetCurrentProgramScene");
  if (!scene) co_return std::unexpected(classify_obs_error(std::move(scene.error())));
  auto name = text_member(*scene, "currentProgramSceneName");
  // Accepts the scene's name under either member, preferring the first; an answer with neither
  // counts as unreadable.
  if (!name) name = text_member(*scene, "sceneName");
  if (!name) co_return std::unexpected(classify_obs_error(ClientFailure::of(K::Deserialize)));
  co_return ObsProbe{std::move(*obs), std::move(*ws), std::move(*name)};
}

}  // namespace corvalith::obs
