/*
 * Runs the bonding bookkeeping over real sockets. One task per link, one for the relay and one for
 * the ticks feed a shared queue, and a single loop takes from it, so the bonding state is touched
 * by one task and needs no lock. Datagrams from the relay go out on the link with the best score;
 * those from the links update the state and, where it says so, go back to the SRT socket. The
 * statistics are the part shared with other threads, and they have their own mutex.
 */
#include "golive/srt/srtla_sender.hpp"

#include <array>
#include <optional>
#include <variant>

#include "base/async/queue.hpp"
#include "base/log.hpp"

namespace corvalith::golive {
namespace {

constexpr base::LogTarget kTarget{"corvalith::golive::srtla"};
constexpr std::size_t kQueue = 1024;
constexpr std::size_t kDatagram = 1500;
constexpr auto kTick = std::chrono::milliseconds(250);
// Pause after a failed receive on a link; without it an error that persists would make the loop
// spin.
constexpr auto kReceivePause = std::chrono::milliseconds(200);

struct FromRelay {
  Bytes datagram;
  SocketAddress from;
};
// The index names the same link in the state's list and in the sender's sockets.
struct FromLink {
  std::size_t link = 0;
  Bytes datagram;
};
struct Tick {};
using Input = std::variant<FromRelay, FromLink, Tick>;

// Outlives receive errors, so a link that drops out can be heard again later; it ends when the
// queue no longer takes input.
async::Task<void> receive_link(std::shared_ptr<UdpSocket> socket, async::QueueSender<Input> out, std::size_t link) {
  std::array<std::uint8_t, kDatagram> buffer{};
  for (;;) {
    auto got = co_await socket->receive_from(buffer);
    if (!got) {
      co_await async::sleep_for(kReceivePause);
      continue;
    }
    // The bytes are copied out because the buffer is reused by the next receive.
    Input in = FromLink{link, Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got->first))};
    auto send = out.send(std::move(in));
    auto sent = co_await std::move(send);
    if (!sent) co_return;
  }
}

async::Task<void> receive_relay(std::shared_ptr<UdpSocket> relay, async::QueueSender<Input> out) {
  std::array<std::uint8_t, kDatagram> buffer{};
  for (;;) {
    auto got = co_await relay->receive_from(buffer);
    if (!got) continue;  // receive errors on the relay are ignored
    Input in = FromRelay{Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got->first)), got->second};
    auto send = out.send(std::move(in));
    auto sent = co_await std::move(send);
    if (!sent) co_return;
  }
}

async::Task<void> ticks(async::QueueSender<Input> out) {
  for (;;) {
    co_await async::sleep_for(kTick);
    auto send = out.send(Input(Tick{}));
    auto sent = co_await std::move(send);
    if (!sent) co_return;
  }
}

// Ends the helper tasks when the sender task ends or is dropped.
struct Helpers {
  // The helpers loop without an end of their own, so aborting them here stops them when the
  // sender's coroutine frame is destroyed.
  std::vector<async::AbortHandle> tasks;
  ~Helpers() {
    for (auto& t : tasks) t.abort();
  }
};

// Entry i of sockets belongs to entry i of state.links; both are filled in the same loop and not
// reordered.
struct Sender {
  SrtlaState state;
  std::shared_ptr<UdpSocket> relay;
  std::vector<std::shared_ptr<UdpSocket>> sockets;
  // Learned from the first datagram on the relay; empty until then.
  std::optional<SocketAddress> srt_peer;
  std::shared_ptr<SrtlaStats> stats;

  void send_all(const std::vector<LinkSend>& sends) {
    for (const auto& s : sends) (void)sockets[s.link]->try_send(s.datagram);  // repeated by the ticks
  }

  void tick() {
    const auto now = SrtlaClock::now();
    auto r = srtla_tick(state, now);
    for (const auto& name : r.went_quiet) {
      base::log_info(kTarget, "SRTLA: a connection went quiet, trying it again link={}", name);
    }
    send_all(r.sends);
    // Computed before the lock is taken, so readers wait for no more than the move.
    auto list = srtla_link_stats(state, now);
    std::lock_guard lock(stats->lock);
    stats->links = std::move(list);
  }

  void from_srt(const FromRelay& in) {
    // The first sender on the relay port is kept as the peer, and datagrams from other addresses
    // are dropped.
    if (srt_peer && *srt_peer != in.from) return;
    srt_peer = in.from;
    const auto now = SrtlaClock::now();
    const auto link = select_srtla_link(state, now);
    // With no live link the datagram is dropped, and recovery is left to SRT's retransmission.
    if (!link) return;
    if (sockets[*link]->try_send(in.datagram)) {
      note_srtla_sent(state, *link, in.datagram, now);
    } else {
      // The link leaves the selection until something is received on it again.
      note_srtla_send_failed(state, *link);
    }
  }

  void from_link(const FromLink& in) {
    auto r = handle_srtla_control(state, in.link, in.datagram, SrtlaClock::now());
    send_all(r.sends);
    // Until the SRT socket has sent something there is no address to answer to, so the datagram is
    // dropped.
    if (r.pass_on && srt_peer) (void)relay->try_send_to(in.datagram, *srt_peer);
  }
};

async::Task<void> srtla_sender(std::shared_ptr<Sender> s) {
  const auto executor = co_await async::asio::this_coro::executor;
  auto [tx, rx] = async::bounded_queue<Input>(kQueue);
  Helpers helpers;
  for (std::size_t i = 0; i < s->sockets.size(); ++i) {
    helpers.tasks.push_back(async::spawn_abortable(executor, "srtla link", receive_link(s->sockets[i], tx, i)));
  }
  helpers.tasks.push_back(async::spawn_abortable(executor, "srtla relay", receive_relay(s->relay, tx)));
  helpers.tasks.push_back(async::spawn_abortable(executor, "srtla ticks", ticks(tx)));
  { auto drop = std::move(tx); }
  // The loop's own queue sender was just given up, leaving the helpers' copies to hold the queue
  // open. This first tick publishes the statistics without waiting for the timer.
  s->tick();
  while (auto in = co_await rx.recv()) {
    if (auto* r = std::get_if<FromRelay>(&*in)) {
      s->from_srt(*r);
    } else if (auto* l = std::get_if<FromLink>(&*in)) {
      s->from_link(*l);
    } else {
      s->tick();
    }
  }
}

}  // namespace

std::vector<LinkStat> link_stats_snapshot(SrtlaStats& stats) {
  std::lock_guard lock(stats.lock);
  return stats.links;
}

SrtlaHandle start_srtla_sender(const async::Executor& executor, UdpSocket relay, std::vector<SrtlaLinkSocket> links,
                               SrtlaGroupId group_id) {
  auto s = std::make_shared<Sender>();
  const auto now = SrtlaClock::now();
  for (auto& l : links) {
    s->state.links.emplace_back(l.name, now);
    // Shared because both the receiving task and the sender use the socket.
    s->sockets.push_back(std::make_shared<UdpSocket>(std::move(l.socket)));
  }
  s->state.group_id = group_id;
  // Lets the first request to register be answered at once.
  s->state.next_reg = now;
  s->relay = std::make_shared<UdpSocket>(std::move(relay));
  s->stats = std::make_shared<SrtlaStats>();
  // Copied before s is moved into the task, since the handle needs it too.
  auto stats = s->stats;
  auto task = async::spawn_abortable(executor, "srtla sender", srtla_sender(std::move(s)));
  return SrtlaHandle(std::move(task), std::move(stats));
}

}  // namespace corvalith::golive
