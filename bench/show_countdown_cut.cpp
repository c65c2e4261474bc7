// From the countdown's zero to the live scene on the program output, in frames:
// a show started on the desktop's Studio (its media engine composing 1080p30 on
// its own real clock), the show timer counting a 10 s countdown down on the
// engine's manual clock, as the show's tests do. The bench moves the clock to
// zero, noting the media engine's time as it does; the program's frames are
// read back through a frame tap and told apart by colour (the starting scene
// blue, the live scene red). The figure is the frames from the one on the
// program at zero to the first showing the live scene (1: the very next one).
// Beside it, the baseline: the same switch asked of the Studio straight, timed
// from the call.
//
//   bench_show_countdown_cut
#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/async/runtime.hpp"
#include "bench/bench_desktop_studio.hpp"
#include "core/show/show_config.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "engine/testing/manual_clock.hpp"
#include "show/sequence/show_end.hpp"
#include "show/sequence/show_start.hpp"
#include "show/sequence/show_timer.hpp"
#include "studio/host/studio_task.hpp"
#include "studio/lifecycle/studio_command.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/clock.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace {

using namespace corvalith;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr std::uint32_t kCountdownS = 10;
constexpr double kFrameMs = 1000.0 / 30;

// Two full-frame colour sources: blue (ABGR 0xFFFF0000) before, red (0xFF0000FF) live.
constexpr const char* kCollection =
    R"({"current_program_scene":"Live","current_scene":"Live","sources":[)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Blue",)"
    R"("settings":{"color":4294901760,"width":1920,"height":1080}},)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Red",)"
    R"("settings":{"color":4278190335,"width":1920,"height":1080}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Starting",)"
    R"("settings":{"id_counter":1,"items":[{"name":"Blue","id":1,"visible":true}]}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Live",)"
    R"("settings":{"id_counter":1,"items":[{"name":"Red","id":1,"visible":true}]}}],)"
    R"("scene_order":[{"name":"Starting"},{"name":"Live"}],"transitions":[],"current_transition":"Cut"})";

enum class Shown : std::uint8_t { Starting, Live, Other };

// The centre pixel's chroma: red has a high Cr, blue a high Cb.
Shown shown_in(const ziroraraz::Nv12Frame& f) {
  if (f.width == 0 || f.uv.size() < static_cast<std::size_t>(f.width) * f.height / 2) return Shown::Other;
  const std::size_t at = static_cast<std::size_t>(f.height / 4) * f.width + (f.width / 4) * 2;
  const int cb = f.uv[at], cr = f.uv[at + 1];
  if (cr > 180 && cb < 140) return Shown::Live;
  if (cb > 180 && cr < 160) return Shown::Starting;
  return Shown::Other;
}

// The program's frames as they come, kept from the frame thread.
struct Program {
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, Shown>> frames;  // frame time (ns), what it shows

  void clear() {
    std::lock_guard lock(mutex);
    frames.clear();
  }
  std::optional<Shown> last() {
    std::lock_guard lock(mutex);
    return frames.empty() ? std::nullopt : std::optional(frames.back().second);
  }
  // Frames from the one on air at `zero_ns` to the first showing the live scene.
  std::optional<std::pair<int, double>> late(std::uint64_t zero_ns) {
    std::lock_guard lock(mutex);
    std::optional<std::size_t> on_air;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].first <= zero_ns) on_air = i;
      if (frames[i].first > zero_ns && frames[i].second == Shown::Live) {
        if (!on_air) return std::nullopt;
        return std::pair{static_cast<int>(i - *on_air), static_cast<double>(frames[i].first - zero_ns) / 1e6};
      }
    }
    return std::nullopt;
  }
};

template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit = 10s) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

double median(std::vector<double> v) {
  std::ranges::sort(v);
  return v[v.size() / 2];
}

}  // namespace

int main() {
  auto manual = std::make_shared<engine::testing::ManualClock>();
  const auto profile = [](const std::filesystem::path&) {
    return std::string(R"({"width":1920,"height":1080,"fps":30})");
  };
  auto studio = bench::open_bench_studio("countdown-cut", profile, 2, kCollection, manual, bench::program_services());
  if (!studio) return 1;
  auto& s = *studio;
  const auto exec = s.runtime->executor();

  auto find_engine = [](studio::StudioState& st) -> std::shared_ptr<ziroraraz::MediaEngine> {
    if (!st.stage) return nullptr;
    auto engine = studio::running_engine(*st.stage);
    return engine ? *engine : nullptr;
  };
  auto media = async::block_on(exec, studio::run_studio_task(s.window->loop, std::move(find_engine)));
  if (!media || !*media || !**media) {
    fmt::print(stderr, "no media engine\n");
    return 1;
  }
  const std::shared_ptr<ziroraraz::MediaEngine> program_engine = **media;
  auto program = std::make_shared<Program>();
  ziroraraz::OutputRequest request;
  request.width = 1920;
  request.height = 1080;
  const auto tap = program_engine->start_frame_tap(request, [program](const ziroraraz::Nv12Frame& f, std::uint64_t t) {
    const auto shown = shown_in(f);
    std::lock_guard lock(program->mutex);
    program->frames.emplace_back(t, shown);
  });
  if (!tap) {
    fmt::print(stderr, "frame tap: {}\n", ziroraraz::engine_error_text(tap.error()));
    return 1;
  }

  core::ShowConfig show;
  show.alerts_on = false;
  show.discord = false;
  show.bot_on = false;
  show.starting_scene = "Starting";
  show.live_scene = "Live";
  show.countdown_s = kCountdownS;
  s.engine->studio().set_show(show);
  auto timer = async::spawn_abortable(exec, "show timer", show::run_show_timer(s.engine));

  std::vector<double> show_frames, show_ms, direct_frames, direct_ms;
  for (int round = 0; round < kRounds; ++round) {
    auto started = async::block_on(exec, show::start_show(s.engine, true, false));
    if (!started || !*started) {
      fmt::print(stderr, "the show didn't start: {}\n", started ? engine::to_text(started->error()) : "");
      return 1;
    }
    // The starting scene on the program, steadily, before the count begins.
    program->clear();
    if (!wait_until([&] { return program->last() == Shown::Starting; })) {
      fmt::print(stderr, "the starting scene never showed\n");
      return 1;
    }
    std::this_thread::sleep_for(300ms);
    std::uint64_t zero_ns = 0;
    // A second at a time, each counted before the next: seconds piled up past the
    // timer's gap would count as a held-up program, one second in all.
    for (std::uint32_t second = 0; second < kCountdownS; ++second) {
      const auto counted = [&, left = std::chrono::seconds(kCountdownS - second)] {
        return s.engine->show().with(
            [&](const engine::ShowState& st) { return st.countdown && st.countdown->remaining == left; });
      };
      if (!wait_until(counted) || !manual->wait_for_sleepers(1)) {
        fmt::print(stderr, "the show timer isn't counting\n");
        return 1;
      }
      if (second + 1 == kCountdownS) zero_ns = ziroraraz::monotonic_now_ns();
      manual->advance(1000);
    }
    if (!wait_until([&] { return program->late(zero_ns).has_value(); })) {
      fmt::print(stderr, "the live scene never showed\n");
      return 1;
    }
    const auto [frames, ms] = *program->late(zero_ns);
    show_frames.push_back(frames);
    show_ms.push_back(ms);
    const auto stage = s.engine->show().with([](const engine::ShowState& st) { return st.stage; });
    if (!wait_until([&] {
          return s.engine->show().with([](const engine::ShowState& st) { return st.stage == core::ShowStage::Live; });
        })) {
      fmt::print(stderr, "the show never went live (stage {})\n", static_cast<int>(stage));
      return 1;
    }
    (void)async::block_on(exec, show::end_show(s.engine, false, false));

    // The baseline: back to the starting scene, then the live scene asked for straight.
    (void)async::block_on(exec, engine::run_studio_command(*s.engine, studio::command::SwitchScene{"Starting"}));
    program->clear();
    if (!wait_until([&] { return program->last() == Shown::Starting; })) return 1;
    std::this_thread::sleep_for(300ms);
    const auto asked_ns = ziroraraz::monotonic_now_ns();
    (void)async::block_on(exec, engine::run_studio_command(*s.engine, studio::command::SwitchScene{"Live"}));
    if (!wait_until([&] { return program->late(asked_ns).has_value(); })) return 1;
    const auto [d_frames, d_ms] = *program->late(asked_ns);
    direct_frames.push_back(d_frames);
    direct_ms.push_back(d_ms);
  }
  timer.abort();
  (void)program_engine->stop_frame_tap(*tap);
  bench::close_bench_studio(*studio);

  const double late = median(show_frames), base = median(direct_frames);
  fmt::print("countdown of {} s on the engine's manual clock, 1080p30 program read back, {} rounds\n", kCountdownS,
             kRounds);
  fmt::print("countdown zero to the live scene on the program: median {:.0f} frames late ({:.1f} ms), worst {:.0f}\n",
             late, median(show_ms), *std::ranges::max_element(show_frames));
  fmt::print(
      "  baseline, the switch asked of the Studio straight: median {:.0f} frames ({:.1f} ms), worst {:.0f} "
      "(ratio {:.2f})\n",
      base, median(direct_ms), *std::ranges::max_element(direct_frames), late / base);
  fmt::print("  (1 frame late: the frame after the one on air at zero shows the live scene; a frame is {:.1f} ms)\n",
             kFrameMs);
  return 0;
}
