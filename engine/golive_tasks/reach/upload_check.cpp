/*
 * Measures how fast this computer can upload and sets that against what each enabled destination
 * needs. `upload_check` works out the needs from the live hubs and the encode plan, then goes
 * through the destinations one by one, timing a TCP connection to each RTMP server. The upload
 * itself is measured once: through Twitch's bandwidth-test mode if a Twitch destination gave a
 * key, otherwise with two HTTP posts. A destination's failure stays on its own row, while a failed
 * upload test fails the whole check. The result is stored in the go-live state only when the check
 * succeeds.
 */
#include "engine/golive_tasks/reach/upload_check.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <variant>
#include <vector>

#include "base/async/first_of.hpp"
#include "base/time.hpp"
#include "engine/env_config.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/changes/destination_changes.hpp"
#include "engine/golive_tasks/reach/push_target.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "golive/conn/tcp_sockets.hpp"
#include "golive/conn/udp_socket.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/push/publish_session.hpp"
#include "golive/push/push_error.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationCanvas;
using golive::DestinationKind;
using Steady = std::chrono::steady_clock;

// Applies to the name lookup and to each connection attempt separately, so one host that never
// answers can hold the check for about 5 + 3 × 5 = 20 s.
constexpr auto kProbeLimit = std::chrono::seconds(5);
constexpr int kProbeTries = 3;
constexpr std::uint64_t kFirstUploadBytes = 1'000'000;
constexpr auto kHttpRequestLimit = std::chrono::seconds(20);
constexpr auto kBandwidthTestLength = std::chrono::seconds(6);
constexpr auto kBandwidthWindowStart = std::chrono::seconds(1);
constexpr std::size_t kBandwidthTagBytes = 65'536;
// Media time moves on by this much per tag however fast the tags really go out; 33 ms is about 30
// frames a second.
constexpr std::uint32_t kBandwidthTagStepMs = 33;

// `text` ends the message's sentence, so callers pass a phrase or a sentence that reads on after
// the colon.
EngineError upload_failure(std::string text) {
  return {EngineError::Record{{ErrorKind::Unavailable, "golive_upload", "The upload test couldn't run: " + text,
                               "Check your internet connection, then try again."}}};
}

// Non-cryptographic: the bytes only have to defeat compression on the way.
std::vector<std::uint8_t> random_buffer(std::size_t size) {
  std::vector<std::uint8_t> out(size);
  std::mt19937_64 gen(std::random_device{}());
  // Each draw fills eight bytes, and the second condition cuts the last one short: a size of 10
  // takes eight bytes from the first word and two from the second.
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t word = gen();
    for (std::size_t k = 0; k < 8 && i + k < size; ++k) out[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  return out;
}

// The fastest of up to three TCP connections to the host's first address,
// in ms, or why none connected.
async::Task<std::expected<std::uint32_t, golive::PushError>> probe_host(std::string host, std::uint16_t port) {
  using golive::PushError;
  using golive::PushErrorKind;
  // The lookup is done before any clock starts, so slow DNS doesn't count as delay. The outer
  // result says whether the time ran out, the inner one whether the lookup itself worked.
  auto lookup = async::with_timeout(golive::resolve_host(host, port), kProbeLimit);
  auto found = co_await std::move(lookup);
  if (!found) co_return std::unexpected(PushError{PushErrorKind::Timeout, host, {}});
  if (!*found || (*found)->empty()) co_return std::unexpected(PushError{PushErrorKind::Unreachable, host, {}});
  const golive::SocketAddress first = (**found).front();
  std::optional<std::chrono::nanoseconds> best;
  PushError last{PushErrorKind::Unreachable, host, {}};
  for (int attempt = 0; attempt < kProbeTries; ++attempt) {
    const auto start = Steady::now();
    // The fixed address keeps all tries on one server, which makes their times comparable and
    // avoids another lookup.
    auto connecting = async::with_timeout(golive::connect_tcp(host, port, golive::TcpRoute{.fixed_address = first}),
                                          kProbeLimit);
    auto connected = co_await std::move(connecting);
    const auto took = Steady::now() - start;
    if (!connected) {
      // Each failure replaces the one before, so if no try connects the last reason is reported. A
      // single success is enough for a result, whatever the other tries did.
      last = PushError{PushErrorKind::Timeout, host, {}};
    } else if (!*connected) {
      last = golive::push_error_from_io((*connected).error(), host);
    } else {
      best = best ? std::min(*best, std::chrono::nanoseconds(took)) : std::chrono::nanoseconds(took);
    }
  }
  if (!best) co_return std::unexpected(last);
  // Part milliseconds are cut off: 23.9 ms gives 23, and anything under 1 ms gives 0, which is
  // still a successful probe.
  co_return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(*best).count());
}

struct BandwidthTarget {
  golive::RtmpTarget server;
  std::string key;
};

// Twitch's bandwidth-test mode takes the publish without going live; random
// video tags are sent as fast as the connection takes them for 6 s, and the
// rate counts from the first second on, once the connection has settled.
async::Task<std::expected<std::uint32_t, std::string>> bandwidth_test(BandwidthTarget target) {
  // Nothing stops the test midway; the sender is kept so the flag stays open.
  auto channel = async::watch(false);
  auto& stop = channel.second;
  // The publish takes its arguments by reference: they live in this frame.
  const std::string test_key = target.key + "?bandwidthtest=true";
  auto opening = golive::open_rtmp_publish(target.server, test_key, std::nullopt, stop);
  auto opened = co_await std::move(opening);
  if (auto* failed = std::get_if<golive::PushError>(&opened)) co_return std::unexpected(golive::describe_push_failure(*failed));
  auto* connection = std::get_if<golive::PushConnection>(&opened);
  // Neither an error nor a connection is left when the stop flag ended the opening.
  if (connection == nullptr) co_return std::unexpected(std::string("the test was stopped"));

  // One buffer serves for all tags, so making random bytes doesn't slow the sending. The five
  // header bytes overwrite its start, and the tag stays at 65,536 bytes.
  auto body = random_buffer(kBandwidthTagBytes);
  // An AVC inter frame, one NAL unit, composition time 0.
  const std::uint8_t head[] = {0x27, 0x01, 0x00, 0x00, 0x00};
  std::copy(std::begin(head), std::end(head), body.begin());
  const auto start = Steady::now();
  // The moment and the byte count at which the measured stretch begins; empty until the first
  // second has passed.
  std::optional<std::pair<Steady::time_point, std::uint64_t>> window;
  std::uint64_t sent = 0;
  std::uint32_t timestamp = 0;
  // The time is checked between tags, not during a send, so a slow send can carry the test past
  // its 6 s.
  while (Steady::now() - start < kBandwidthTestLength) {
    golive::rtmp::ClientResult packet =
        connection->session.publish_video(timestamp, golive::ByteView(body.data(), body.size()));
    // Awaiting each send before building the next tag lets the connection set the pace, rather
    // than piling up tags in memory.
    auto sending = golive::send_session_result(*connection, std::move(packet));
    if (auto done = co_await std::move(sending); !done) {
      co_return std::unexpected(golive::describe_push_failure(done.error()));
    }
    sent += body.size();
    timestamp += kBandwidthTagStepMs;
    // Taken after `sent` has grown, so the tag just sent falls outside the stretch. With 5 MB sent
    // at 1 s and 30 MB at 6 s, the rate is 25 MB over 5 s, or 40,000 kbps.
    if (!window && Steady::now() - start >= kBandwidthWindowStart) window.emplace(Steady::now(), sent);
  }
  auto closing = golive::close_push_stream(std::move(connection->stream));
  co_await std::move(closing);
  if (!window) co_return golive::upload_kbps(sent, std::chrono::duration<double>(Steady::now() - start).count());
  co_return golive::upload_kbps(sent - window->second,
                                std::chrono::duration<double>(Steady::now() - window->first).count());
}

// The first post of 1 MB only gives a rough speed, from which the size of the second is chosen;
// the second post's speed is the answer. If either fails, so does the test.
async::Task<std::expected<std::uint32_t, std::string>> http_test(const EnvConfig& env) {
  // Checked before a client exists, so nothing is sent to an address that isn't allowed.
  if (!relay_url_allowed(env.upload_test) || env.upload_test.empty()) {
    co_return std::unexpected(std::string("the speed test's address isn't a secure one"));
  }
  connector::http::Client client({.user_agent = "Corvalith", .total_timeout = kHttpRequestLimit,
                                  .ca_bundle = env.ca_bundle});
  auto first_run = measure_upload_speed(kFirstUploadBytes, client, env.upload_test);
  auto first = co_await std::move(first_run);
  if (!first) co_return std::unexpected(std::move(first.error()));
  auto second_run = measure_upload_speed(golive::second_upload_bytes(*first), client, env.upload_test);
  auto second = co_await std::move(second_run);
  if (!second) co_return std::unexpected(std::move(second.error()));
  // Clamped before the cast, because converting a double that doesn't fit into the integer type is
  // undefined behaviour.
  co_return static_cast<std::uint32_t>(std::clamp(*second, 0.0, double(std::numeric_limits<std::uint32_t>::max())));
}

}  // namespace

// Returns kbps for one post of `bytes` random bytes. The clock starts once the buffer is filled
// and stops when the answer is in, so connecting and waiting for the server count as well.
async::Task<std::expected<double, std::string>> measure_upload_speed(std::uint64_t bytes,
                                                                    const connector::http::Client& client,
                                                                    std::string base) {
  const auto buffer = random_buffer(static_cast<std::size_t>(bytes));
  const auto start = Steady::now();
  auto sending = client.send({.method = "POST",
                              .url = base + "/__up",
                              .headers = {{"content-type", "application/octet-stream"}},
                              .body = std::string(buffer.begin(), buffer.end())});
  auto answer = co_await std::move(sending);
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  if (!answer) co_return std::unexpected(std::move(answer.error().text));
  if (answer->status < 200 || answer->status > 299) {
    co_return std::unexpected("the speed test answered " + std::to_string(answer->status));
  }
  // 1,000,000 bytes in 2 s are 8,000 kilobits over 2, or 4,000 kbps. The floor of 1 ms keeps a
  // time of zero from dividing by zero.
  co_return static_cast<double>(bytes) * 8.0 / 1000.0 / std::max(seconds, 0.001);
}

async::Task<EngineResult<golive::UploadMeasurement>> upload_check(EngineRef engine) {
  GoLiveState& state = engine->golive();
  // Taken without waiting, so a second check is turned away rather than queued. The permit lives
  // in this frame and holds the gate through all the awaits below, until the check returns.
  auto permit = state.obs_setup_gate.try_acquire();
  if (!permit) {
    co_return std::unexpected(
        EngineError{EngineError::RateLimited{"An upload check or OBS change is already running."}});
  }
  const auto config = golive_config_clone(state);
  const auto input = plan_input_for_config(*engine, config, encode_budget_input(*engine));
  const auto plan = golive::plan_encode_groups(input);
  // What a hub carries now, by its name; 0 when it carries nothing or isn't there.
  const auto hubs = list_hubs(state);
  const auto hub_kbps = [&](std::string_view name) -> std::uint32_t {
    for (const auto& h : hubs) {
      if (h.name == name) return golive::hub_stream_stats(*h.hub).kbps;
    }
    return 0;
  };
  // The main picture's need: what its hub carries, else what the main stream
  // brought in last, else a 6 Mbps video with its sound; the vertical one's:
  // what its hub carries, else its canvas's video and sound.
  const std::uint32_t seen = state.main_incoming_kbps.load();
  std::uint32_t main_need = hub_kbps(kMainHub);
  if (main_need == 0) main_need = seen != 0 ? seen : kUploadMainNeedKbps;
  std::uint32_t vertical_need = hub_kbps(kVerticalHub);
  if (vertical_need == 0) {
    vertical_need = input.vertical_profile ? input.vertical_profile->quality.kbps + kUploadSoundKbps : kUploadVerticalNeedKbps;
  }
  // What the plan gives a destination counts once the Studio's encodes are known.
  const bool encodes_known = state.studio_outputs_on.load();
  // The most certain figure comes first: what the destination's group hub carries now, then the
  // cut's own bitrate for a vertical picture cut from the main one, then the planned video and
  // sound. Empty means none applies, and the caller falls back to the canvas's general need.
  const auto need_of = [&](const golive::DestinationConfig& d) -> std::optional<std::uint32_t> {
    const auto it = plan.destinations.find(d.id);
    if (it != plan.destinations.end()) {
      if (const auto live = hub_kbps(it->second.group_id); live != 0) return live;
    }
    if (d.canvas == DestinationCanvas::Vertical && config.vertical_source == golive::VerticalSource::Cut) {
      return config.cut.kbps + kUploadSoundKbps;
    }
    if (!encodes_known || it == plan.destinations.end()) return std::nullopt;
    // A planned 6000 kbps video with 160 kbps sound needs 6160.
    return it->second.quality.kbps + it->second.quality.audio_kbps;
  };

  golive::UploadMeasurement out;
  std::optional<BandwidthTarget> bandwidth;
  for (const auto& d : config.destinations) {
    if (!d.enabled) continue;
    golive::UploadProbeRow row{.id = d.id, .name = destination_platform_label(d)};
    row.need_kbps = need_of(d).value_or(d.canvas == DestinationCanvas::Vertical ? vertical_need : main_need);
    // Destinations with a direct address get a row with their server and need but no delay: they
    // aren't resolved as RTMP targets or probed over TCP.
    if (d.url && golive::direct_kind_of(*d.url)) {
      row.server = golive::direct_server_text(*d.url);
      out.rows.push_back(std::move(row));
      continue;
    }
    std::expected<golive::RtmpTarget, std::string> target;
    std::string key;
    // These two go through `resolve_push_target`, which brings the stream key along with the
    // server; the bandwidth test needs Twitch's. The other kinds are asked for their server alone.
    if (d.kind == DestinationKind::Twitch || d.kind == DestinationKind::Custom) {
      auto resolving = resolve_push_target(engine, d);
      auto resolved = co_await std::move(resolving);
      if (resolved) {
        key = std::move(resolved->stream_key);
        target = std::move(resolved->main);
      } else {
        target = std::unexpected(std::move(resolved.error()));
      }
    } else {
      auto asking = destination_rtmp_target(engine, d);
      target = co_await std::move(asking);
    }
    if (!target) {
      row.problem = std::move(target.error());
      out.rows.push_back(std::move(row));
      continue;
    }
    // The first Twitch destination with a key is taken, before its server is probed, so a failed
    // probe doesn't rule it out. The target is copied because the lines below still read it.
    if (!bandwidth && d.kind == DestinationKind::Twitch && !key.empty()) bandwidth = BandwidthTarget{*target, key};
    row.server = target->host;
    // Awaited one at a time and before the upload test, so that neither another probe nor the
    // test's own traffic adds to the delay.
    auto probing = probe_host(target->host, target->port);
    auto probed = co_await std::move(probing);
    if (probed) {
      row.delay_ms = *probed;
    } else {
      row.problem = golive::describe_push_failure(probed.error());
    }
    out.rows.push_back(std::move(row));
  }

  std::expected<std::uint32_t, std::string> upload;
  if (bandwidth) {
    out.measured_by = "twitch";
    auto testing = bandwidth_test(std::move(*bandwidth));
    upload = co_await std::move(testing);
  } else {
    out.measured_by = "cloudflare";
    auto testing = http_test(engine->env());
    upload = co_await std::move(testing);
  }
  // Returning here drops the finished rows too and leaves the last stored measurement as it was.
  if (!upload) co_return std::unexpected(upload_failure(std::move(upload.error())));

  // Read afresh because the awaits above can take many seconds: a share changed meanwhile counts
  // for the verdict, while the rows keep to the configuration the check began with.
  const auto keep_free = golive_config_clone(state).advanced.keep_free_pct;
  out.verdict = golive::upload_check_verdict(*upload, out.rows, keep_free);
  out.at = static_cast<std::uint64_t>(base::now_unix_ms());
  state.upload_measurement.set(out);
  co_return out;
}

}  // namespace corvalith::engine
