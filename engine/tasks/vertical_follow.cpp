/*
 * Works out where a portrait crop should sit over time. FFmpeg feeds sampled frames through a
 * pipe, blocking reads cut them into batches, and the Studio host gives a position for each frame.
 * The positions are smoothed into a few keyframes, which are written as an FFmpeg expression in t.
 * An empty result means no crop path, and the caller then uses the blurred layout. The index of a
 * position stands for its time, so the order of frames and answers must be kept throughout.
 */
#include "engine/tasks/vertical_follow.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <variant>

#include "base/async/blocking.hpp"
#include "base/async/first_of.hpp"
#include "base/log.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/vertical_clip_args.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::vertical_clip"};
constexpr std::chrono::seconds kAnalysisLimit{120};
constexpr float kMoveAtLeast = 0.08f;
constexpr float kPanSeconds = 0.6f;
// The list starts with one key and grows by two per move, so this allows 59 moves: 1 + 2 * 59 =
// 119. It bounds the length of the expression.
constexpr std::size_t kKeysMax = 119;

using Frames = std::vector<std::vector<std::uint8_t>>;
using Positions = std::vector<std::optional<float>>;

struct Batch {
  Frames frames;
  bool ended = false;  // the output ended or failed; a partial frame is dropped
};

Batch read_batch(int fd) {
  Batch batch;
  batch.frames.reserve(kFollowBatch);
  while (batch.frames.size() < kFollowBatch) {
    std::vector<std::uint8_t> frame(kSampleFrameBytes);
    // A short read is the normal end of the output as well as an error; whole frames read before
    // it are still returned.
    if (!ziroraraz::read_exact(fd, std::span(frame))) {
      batch.ended = true;
      break;
    }
    batch.frames.push_back(std::move(frame));
  }
  return batch;
}

struct HostRefused {
  std::string text;
};
using Reading = std::variant<Positions, HostRefused>;

async::Task<Reading> read_and_ask(std::shared_ptr<studio::StudioHost> host, std::shared_ptr<ziroraraz::UniqueFd> out) {
  Positions all;
  for (;;) {
    // The lambda holds its own share of the pipe, so the descriptor stays open for a read still
    // running after the wait was given up.
    auto job = [out] { return read_batch(out->get()); };
    auto reading = async::spawn_blocking(std::move(job));
    auto batch = co_await std::move(reading);
    if (!batch) co_return all;  // counts as the end of the output
    // Empty when the output ended exactly on a batch boundary; the host isn't asked about nothing.
    if (!batch->frames.empty()) {
      auto asking = host->clip_reframe_assist(std::move(batch->frames), kSampleWidth, kSampleHeight);
      auto answer = co_await std::move(asking);
      if (!answer) co_return HostRefused{std::move(answer.error())};
      all.insert(all.end(), answer->begin(), answer->end());
    }
    if (batch->ended) co_return all;
  }
}

// The middle of three values, so a single outlier vanishes: 0.2, 0.9, 0.3 gives max(0.2, min(0.9,
// 0.3)) = 0.3.
float median3(float a, float b, float c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

}  // namespace

async::Semaphore& follow_analysis_gate() {
  // One permit for the whole process, so clips saved close together are analysed one after
  // another.
  static async::Semaphore gate{1};
  return gate;
}

async::Task<std::optional<std::string>> find_follow_path(const Engine& engine, std::filesystem::path ffmpeg,
                                                         std::filesystem::path source) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return std::nullopt;
  auto acquiring = follow_analysis_gate().acquire();
  // Held until this coroutine ends, and taken before FFmpeg starts, so waiting jobs have no
  // process running.
  auto permit = co_await std::move(acquiring);
  auto started = ziroraraz::ChildProcess::start({.program = std::move(ffmpeg),
                                                 .args = frame_sample_args(source),
                                                 .in = ziroraraz::ChildStream::Null,
                                                 .out = ziroraraz::ChildStream::Pipe,
                                                 .err = ziroraraz::ChildStream::Null});
  if (!started) co_return std::nullopt;
  ziroraraz::ChildProcess child = std::move(*started);
  // Shared with the blocking reads, which may outlive a timed-out wait.
  auto out = std::make_shared<ziroraraz::UniqueFd>(child.take_stdout());
  auto reading = async::with_timeout(read_and_ask(*host, out), kAnalysisLimit);
  auto read = co_await std::move(reading);
  if (!read) {
    base::log_warn(kLog, "looking at the clip took too long: the whole clip, blurred behind");
    child.kill();
    co_return std::nullopt;
  }
  if (auto* refused = std::get_if<HostRefused>(&*read)) {
    base::log_info(kLog, "the frame can't follow anything here: the whole clip, blurred behind error={}",
                   refused->text);
    child.kill();
    co_return std::nullopt;
  }
  // The output has been read to its end here, so the child is only waited for, on the blocking
  // pool because wait() blocks. Its exit code isn't used.
  auto waiting = async::spawn_blocking([child = std::move(child)]() mutable { (void)child.wait(); });
  (void)co_await std::move(waiting);
  auto keys = follow_keyframes(std::get<Positions>(*read), kFollowInterval);
  if (!keys) co_return std::nullopt;
  co_return follow_x_expression(*keys);
}

std::optional<std::vector<FollowKey>> follow_keyframes(const std::vector<std::optional<float>>& positions,
                                                       float interval) {
  const auto first = std::ranges::find_if(positions, [](const auto& p) { return p.has_value(); });
  if (first == positions.end()) return std::nullopt;
  const std::size_t n = positions.size();
  std::vector<float> s(n);
  // Gaps before the first find take its position; later gaps keep the last one seen.
  float carried = **first;
  for (std::size_t i = 0; i < n; ++i) {
    if (positions[i]) carried = std::clamp(*positions[i], 0.0f, 1.0f);
    s[i] = carried;
  }
  std::vector<float> m(n);
  for (std::size_t i = 0; i < n; ++i) m[i] = median3(s[i == 0 ? 0 : i - 1], s[i], s[i + 1 < n ? i + 1 : n - 1]);

  std::vector<FollowKey> keys{{0.0f, m[0]}};
  float c = m[0];
  auto far = [&](float v) { return std::fabs(v - c) >= kMoveAtLeast; };
  for (std::size_t i = 1; i < n; ++i) {
    // A move counts only if the next sample is far from the current centre too; the last sample
    // has no next one and decides alone.
    if (!far(m[i]) || (i + 1 < n && !far(m[i + 1]))) continue;
    const float t = static_cast<float>(i) * interval;
    // Skips samples that fall within the pan still under way, since key times must keep rising.
    if (!(t > keys.back().time)) continue;
    if (keys.size() >= kKeysMax) break;
    // The first key holds the old centre until the move starts, the second ends the pan. With
    // samples 0.3, 0.3, 0.6, 0.6 at 0.5 s apart, the keys are (0, 0.3), (1.0, 0.3) and (1.6, 0.6).
    keys.push_back({t, c});
    keys.push_back({t + kPanSeconds, m[i]});
    c = m[i];
  }
  return keys;
}

std::string follow_x_expression(const std::vector<FollowKey>& keys) {
  if (keys.empty()) return "0.5";
  const FollowKey& a0 = keys.front();
  const FollowKey& z = keys.back();
  // A sum in which the lt and gte factors switch terms on and off: these two hold the first
  // position before the first key and the last one from the last key on. Each term below covers
  // one span, start included and end excluded, so neighbours don't add up at a key.
  std::string e = fmt::format("lt(t,{:.3f})*{:.4f}+gte(t,{:.3f})*{:.4f}", a0.time, a0.position, z.time, z.position);
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    const FollowKey& a = keys[i];
    const FollowKey& b = keys[i + 1];
    // Also keeps a zero length out of the division.
    if (!(a.time < b.time)) continue;
    const float dp = b.position - a.position;
    const float dt = b.time - a.time;
    e += fmt::format("+gte(t,{:.3f})*lt(t,{:.3f})*({:.4f}+({:.4f})*(t-{:.3f})/{:.3f})", a.time, b.time, a.position, dp,
                     a.time, dt);
  }
  return e;
}

}  // namespace corvalith::engine
