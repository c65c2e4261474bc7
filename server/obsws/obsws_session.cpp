/*
 * Serves one obs-websocket client from the upgrade of its socket to the close. Four feeder tasks
 * put frames, events, a generation change and the login deadline into one bounded inbox, and a
 * single loop takes them out and answers, so the session's state is changed in one place. The
 * client must identify with an answer to the challenge in the Hello before requests are run or
 * events are sent. The session ends when a handler returns false, and that also ends the feeders.
 * Batches watch the generation themselves, because the loop reads nothing while one is running.
 */
#include "server/obsws/obsws_session.hpp"

#include <chrono>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "base/async/first_of.hpp"
#include "base/async/notify.hpp"
#include "base/async/queue.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/text/base64.hpp"
#include "base/version.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "engine/obsws/obsws_password.hpp"
#include "engine/obsws/obsws_random.hpp"
#include "server/obsws/obsws_messages.hpp"
#include "server/obsws/obsws_requests.hpp"

namespace corvalith::server {

namespace {

using namespace std::chrono_literals;

constexpr auto kIdentifyLimit = 10s;
constexpr auto kWrongPasswordPause = 1s;
constexpr std::size_t kBatchLimit = 100;
// A full inbox makes the feeders wait, so a client that sends faster than it is served is no
// longer read from.
constexpr std::size_t kInbox = 16;
constexpr base::LogTarget kLog{"corvalith_engine::obsws"};

struct Deadline {};
struct GenerationMoved {};
struct EventsLagged {};
struct EventsClosed {};
using EventItem = std::shared_ptr<const engine::ObswsEvent>;
using Inbox = std::variant<ObswsFrame, EventItem, EventsLagged, EventsClosed, GenerationMoved, Deadline>;
using InboxSender = async::QueueSender<Inbox>;

// A feeder that has said all it will say parks here until the session ends.
async::Task<void> park_forever() {
  // The feeders run under `first_of`, which ends with the first of them to return. Returning right
  // after a last item would end the session before the loop had handled it.
  for (;;) co_await async::sleep_for(24h);
}

async::Task<void> feed_frames(ObswsSocket& socket, InboxSender tx) {
  for (;;) {
    auto reading = socket.read();
    ObswsFrame frame = co_await std::move(reading);
    // Looked at before the frame is moved into the inbox. The end itself is passed on too, as it
    // is what makes the loop stop.
    const bool ended = frame.kind == ObswsFrame::Kind::Ended;
    auto sending = tx.send(Inbox(std::move(frame)));
    auto sent = co_await std::move(sending);
    if (ended || !sent) break;
  }
  co_await park_forever();
}

// Events wait in the session's receiver until the client has identified.
async::Task<void> feed_events(async::BroadcastReceiver<engine::ObswsEvent>& events, async::Notify& identified,
                              InboxSender tx) {
  // Until then the unread events pile up in the receiver, not in the inbox, where they would crowd
  // out the Identify message.
  co_await identified.wait();
  for (;;) {
    auto got = co_await events.recv();
    if (got) {
      auto sending = tx.send(Inbox(std::move(*got)));
      auto sent = co_await std::move(sending);
      if (!sent) break;
    } else if (std::holds_alternative<async::Lagged>(got.error())) {
      continue;  // the lost events are not reported
    } else {
      auto sending = tx.send(Inbox(EventsClosed{}));
      (void)co_await std::move(sending);
      break;
    }
  }
  co_await park_forever();
}

// Ends when the generation differs from the session's, or nobody can change it any more.
async::Task<void> generation_moved(async::WatchReceiver<std::uint64_t>& rx, std::uint64_t generation) {
  for (;;) {
    // Compared before waiting, so a change made between the accept and this subscription is
    // noticed at once.
    if (rx.get() != generation) co_return;
    auto changed = co_await rx.changed();
    if (!changed) co_return;
  }
}

async::Task<void> feed_generation(async::WatchReceiver<std::uint64_t>& rx, std::uint64_t generation,
                                  InboxSender tx) {
  co_await generation_moved(rx, generation);
  auto sending = tx.send(Inbox(GenerationMoved{}));
  (void)co_await std::move(sending);
  co_await park_forever();
}

async::Task<void> feed_deadline(InboxSender tx) {
  // Runs its course even when the client has identified; `handle` then ignores the deadline.
  co_await async::sleep_for(kIdentifyLimit);
  auto sending = tx.send(Inbox(Deadline{}));
  (void)co_await std::move(sending);
  co_await park_forever();
}

// The feeders hold references to the members, so the object has to stay in place until `run` has
// returned.
class Session {
 public:
  explicit Session(ObswsSessionStart start) : s_(std::move(start)), hub_(s_.engine->obsws()) {}

  async::Task<void> run() {
    auto bytes = engine::obsws_random_bytes();
    // Without random bytes there is no challenge to send, so the session ends before the Hello.
    if (!bytes) co_return;
    challenge_ = base::encode_base64(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    const std::string hello =
        obsws_message_text(ObswsOp::Hello, hello_data(base::version(), challenge_, s_.salt));
    auto greeting = s_.socket->send_text(hello);
    const bool greeted = co_await std::move(greeting);
    if (!greeted) co_return;

    events_ = hub_.subscribe_events();
    generation_rx_ = hub_.subscribe_generation();
    auto [tx, rx] = async::bounded_queue<Inbox>(kInbox);
    rx_ = std::move(rx);
    auto feeders = async::first_of(
        feed_frames(*s_.socket, tx),
        async::first_of(feed_events(events_, identified_signal_, tx),
                        async::first_of(feed_generation(generation_rx_, s_.generation, tx), feed_deadline(tx))));
    // The feeders have their own copies of the sender. Dropping this one lets the queue close when
    // they are gone.
    tx = InboxSender{};
    // The feeders park instead of returning, so in practice it is `loop` that finishes first and
    // takes them down with it.
    auto both = async::first_of(loop(), std::move(feeders));
    co_await std::move(both);
    // Pairs with `session_identified` in `subscribe`; a client that never identified was not
    // counted there.
    if (identified_) hub_.identified_session_ended();
  }

 private:
  // Ends when the session is over; the connection is shut so nothing of it lingers.
  async::Task<void> loop() {
    // One item is handled to its end before the next, so replies leave in the order of the
    // requests.
    for (;;) {
      auto item = co_await rx_.recv();
      if (!item) break;
      auto handling = handle(std::move(*item));
      const bool go_on = co_await std::move(handling);
      if (!go_on) break;
    }
    s_.socket->shut();
  }

  // The result is always false, so `co_return co_await close(...)` both tells the client why and
  // ends the loop.
  async::Task<bool> close(ObswsClose why) {
    const auto frame = close_frame(why);
    auto closing = s_.socket->send_close(frame.code, frame.reason);
    co_await std::move(closing);
    co_return false;
  }

  async::Task<bool> handle(Inbox item) {
    if (std::holds_alternative<Deadline>(item)) {
      if (identified_) co_return true;
      co_return co_await close(ObswsClose::IdentifyTimeout);
    }
    if (std::holds_alternative<GenerationMoved>(item)) co_return co_await close(ObswsClose::SettingsChanged);
    if (std::holds_alternative<EventsClosed>(item)) co_return false;
    if (std::holds_alternative<EventsLagged>(item)) co_return true;
    if (auto* event = std::get_if<EventItem>(&item)) {
      // Categories are bits: with mask 5 an event of category 4 passes (4 & 5 = 4), with mask 1 it
      // is dropped. A mask of 0 lets nothing through.
      if (((*event)->category & mask_) == 0) co_return true;
      // A failed send gives false and so ends the session, as with the replies below.
      auto sending = s_.socket->send_text((*event)->text);
      co_return co_await std::move(sending);
    }
    auto& frame = std::get<ObswsFrame>(item);
    if (frame.kind == ObswsFrame::Kind::Ended) co_return false;
    if (frame.kind == ObswsFrame::Kind::Binary) co_return co_await close(ObswsClose::NotText);
    auto envelope = read_envelope(frame.data);
    if (!envelope) co_return co_await close(envelope.error());
    auto handling = message(std::move(*envelope));
    co_return co_await std::move(handling);
  }

  async::Task<bool> message(ObswsEnvelope m) {
    const auto op = m.op;
    if (!identified_) {
      if (op != static_cast<std::uint64_t>(ObswsOp::Identify)) co_return co_await close(ObswsClose::IdentifyFirst);
      co_return co_await identify(m.d);
    }
    switch (static_cast<ObswsOp>(op)) {
      case ObswsOp::Identify: co_return co_await close(ObswsClose::AlreadyIdentified);
      case ObswsOp::Reidentify: co_return co_await subscribe(m.d);
      case ObswsOp::Request: {
        auto running = obsws_run_request(s_.engine, std::move(m.d));
        json::Value response = co_await std::move(running);
        auto sending = s_.socket->send_text(obsws_message_text(ObswsOp::RequestResponse, std::move(response)));
        co_return co_await std::move(sending);
      }
      case ObswsOp::RequestBatch: {
        auto running = run_obsws_batch(s_.engine, m.d, s_.generation);
        auto results = co_await std::move(running);
        // No value means that the generation moved during the batch; results already gathered are
        // not sent.
        if (!results) co_return co_await close(ObswsClose::SettingsChanged);
        auto sending = s_.socket->send_text(obsws_message_text(ObswsOp::RequestBatchResponse, std::move(*results)));
        co_return co_await std::move(sending);
      }
      // Also reached by ops that only the server sends, such as Hello.
      default: co_return co_await close(ObswsClose::UnknownOp);
    }
  }

  async::Task<bool> identify(const json::Value& d) {
    auto answer = read_identify(d);
    if (!answer) co_return co_await close(answer.error());
    // Built from this session's challenge, so an answer worked out for another challenge does not
    // match.
    const std::string expected = engine::obsws_secret_hash(s_.secret, challenge_);
    if (!engine::obsws_answer_matches(*answer, expected)) {
      // Counted before the pause, so a client that hangs up during it has still used up a try.
      const bool blocked = hub_.with_wrong_passwords([&](engine::WrongPasswordTable& t) {
        return engine::obsws_note_wrong_password(t, s_.peer_ip, std::chrono::steady_clock::now());
      });
      if (blocked) {
        base::log_warn(kLog, "obs-websocket: too many wrong passwords, this device waits a minute ip={}", s_.peer_ip);
      }
      // The loop waits here as well, and the unidentified slot stays taken, so each wrong password
      // costs the client a second on a scarce slot.
      co_await async::sleep_for(kWrongPasswordPause);
      co_return co_await close(ObswsClose::AuthenticationFailed);
    }
    hub_.with_wrong_passwords([&](engine::WrongPasswordTable& t) { engine::obsws_clear_wrong_passwords(t, s_.peer_ip); });
    // The Identify message carries the subscriptions too, so the same data is read a second time
    // for them.
    co_return co_await subscribe(d);
  }

  // Serves Identify and Reidentify alike; the block for the first time runs once, and both get an
  // Identified reply. A mask that can't be read closes the connection before anything has changed.
  async::Task<bool> subscribe(const json::Value& d) {
    auto mask = read_subscriptions(d);
    if (!mask) co_return co_await close(mask.error());
    if (!identified_) {
      identified_ = true;
      s_.unidentified.release();
      hub_.session_identified();
      hub_.wake();
      // Lets `feed_events` start. Its events reach `handle` only after this call has returned, so
      // they follow the Identified reply and meet the new mask.
      identified_signal_.raise();
    }
    mask_ = *mask;
    json::Value answer = json::Value::object();
    answer["negotiatedRpcVersion"] = 1;
    std::string identified = obsws_message_text(ObswsOp::Identified, std::move(answer));
    auto sending = s_.socket->send_text(std::move(identified));
    co_return co_await std::move(sending);
  }

  // Declared before `hub_`, whose initialiser reads the engine out of it.
  ObswsSessionStart s_;
  engine::ObswsHub& hub_;
  std::string challenge_;
  bool identified_ = false;
  std::uint64_t mask_ = 0;
  async::Notify identified_signal_;
  async::BroadcastReceiver<engine::ObswsEvent> events_;
  async::WatchReceiver<std::uint64_t> generation_rx_;
  async::QueueReceiver<Inbox> rx_;
};

}  // namespace

// Runs the requests one by one and gathers their responses, or gives no value as soon as the
// generation differs. Data that is no object, or has no `requests` array, yields an empty result
// list instead of an error.
async::Task<std::optional<json::Value>> run_obsws_batch(engine::EngineRef engine, const json::Value& d,
                                                        std::uint64_t generation) {
  json::Value id = nullptr;
  bool halt = false;
  const json::Value* requests = nullptr;
  if (d.is_object()) {
    if (auto it = d.find("requestId"); it != d.end()) id = *it;
    if (auto it = d.find("haltOnFailure"); it != d.end() && it->is_boolean()) halt = it->get<bool>();
    // Points into `d`, so the caller has to keep the data alive until the batch is done.
    if (auto it = d.find("requests"); it != d.end() && it->is_array()) requests = &*it;
  }
  json::Value results = json::Value::array();
  auto generation_rx = engine->obsws().subscribe_generation();
  // With 250 requests the first 100 are run and answered; the other 150 are left out without a
  // word.
  const std::size_t count = requests ? std::min(requests->size(), kBatchLimit) : 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (generation_rx.get() != generation) co_return std::nullopt;
    // The watch comes first: a change ready with the result abandons the batch.
    auto racing = async::first_of(generation_moved(generation_rx, generation),
                                  obsws_run_request(engine, (*requests)[k]));
    auto got = co_await std::move(racing);
    if (got.index() == 0) co_return std::nullopt;
    json::Value response = std::move(std::get<1>(got));
    // Refers into `response`, so `ok` is worked out before the response is moved away. A missing
    // or non-boolean result counts as a failure.
    const json::Value& result = response["requestStatus"]["result"];
    const bool ok = result.is_boolean() && result.get<bool>();
    results.push_back(std::move(response));
    if (halt && !ok) break;
  }
  co_return json::Value{{"requestId", std::move(id)}, {"results", std::move(results)}};
}

async::Task<void> obsws_session(ObswsSessionStart start) {
  Session session(std::move(start));
  co_await session.run();
}

async::Task<void> obsws_session_task(boost::asio::ip::tcp::socket socket, std::string peer_ip,
                                     engine::EngineRef engine, std::string salt, std::string secret,
                                     std::uint64_t generation, async::SemaphorePermit unidentified,
                                     async::SemaphorePermit connection) {
  auto upgrading = obsws_upgrade(std::move(socket));
  auto upgraded = co_await std::move(upgrading);
  // A failed upgrade leaves nothing to serve, and only the connection slot is given back.
  if (upgraded) {
    auto session = obsws_session(ObswsSessionStart{std::move(upgraded), std::move(peer_ip), std::move(engine),
                                                   std::move(salt), std::move(secret), generation,
                                                   std::move(unidentified)});
    co_await std::move(session);
  }
  // Held through the upgrade and the whole session, so the slot counts connections and not just
  // clients that have identified.
  connection.release();
}

}  // namespace corvalith::server
