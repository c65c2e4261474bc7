// The compositor at 1080p on this machine's card (lavapipe when there is none):
// compose + NV12 conversion + read-back of 1, 4 and 8 items and of a blur chain,
// median and 99th percentile, the time of each stage (the scene's draw, the NV12
// pass, the copy out of the read-back memory), the pipeline warm-up at start, and
// OBS Studio's render time on the same scenes through tools/obs-baseline in the
// same run (20 s each, after a wait for a quiet machine), drawn from the harness's
// own pictures (kept by its first run); the title is left to bench_ziroraraz_frame_stages.
//
//   bench_compositor_frame [--wait-idle-max S]   # OBS (grid4, grid8), then ours
//   CORVALITH_BENCH_NO_OBS=1 bench_compositor_frame
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>


#include "bench/obs_baseline.hpp"
#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/gpu/compositor_state.hpp"
#include "ziroraraz/picture/picture_file.hpp"

namespace {

using namespace corvalith::ziroraraz;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kW = 1920, kH = 1080;
constexpr int kFrames = 120;
constexpr int kWarmupFrames = 10;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

RgbaPicture pattern(std::uint32_t w, std::uint32_t h, int seed) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = bytes->data() + (std::size_t{y} * w + x) * 4;
      p[0] = static_cast<std::uint8_t>((x * (seed + 1)) & 0xFF);
      p[1] = static_cast<std::uint8_t>(((x / 32 + y / 32) % 2) * 200);
      p[2] = static_cast<std::uint8_t>((y * (seed + 2)) & 0xFF);
      p[3] = 255;
    }
  return RgbaPicture{bytes, w, h};
}

DrawItem texture_item(std::uint64_t key, std::uint32_t w, std::uint32_t h, float x, float y, float scale) {
  DrawItem item;
  item.content = Texture{key, w, h, false};
  item.placement.x = x;
  item.placement.y = y;
  item.placement.scale_x = item.placement.scale_y = scale;
  if (scale != 1) item.scale_filter = ScaleFilter::Bilinear;
  return item;
}

struct Figures {
  double median = 0, p99 = 0;
};

Figures run_scene(Compositor& c, const std::vector<DrawItem>& items) {
  std::vector<double> times;
  for (int i = 0; i < kWarmupFrames + kFrames; ++i) {
    const auto t = Clock::now();
    auto pending = compose_canvas_frame(c, CanvasRequest{items, kW, kH});
    if (!pending) {
      std::fprintf(stderr, "compose failed: %s\n", engine_error_text(pending.error()).c_str());
      std::exit(1);
    }
    auto frame = map_and_wait_readback(c, std::move(*pending));
    if (!frame) {
      std::fprintf(stderr, "read-back failed: %s\n", engine_error_text(frame.error()).c_str());
      std::exit(1);
    }
    if (i >= kWarmupFrames) times.push_back(ms_since(t));
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)]};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Each stage on its own: the scene drawn and waited for, then the NV12 pass on the
// same canvas, then the copy of both planes out of the read-back memory.
struct Stages {
  double draw = 0, nv12 = 0, copy = 0;
};

Stages run_stages(Compositor& c, const std::vector<DrawItem>& items) {
  std::vector<double> draw, nv12, copy;
  for (int i = 0; i < kWarmupFrames + kFrames / 2; ++i) {
    FrameScope scope;
    auto canvas = take_canvas_target(c, kW, kH);
    auto t = Clock::now();
    Encoder enc(c.device);
    if (draw_items(c, enc, *canvas->canvas, items, Affine{}, TargetStart::Clear)) std::exit(1);
    if (!c.device->wait(c.device->submit(std::move(enc)))) std::exit(1);
    const double d = ms_since(t);
    t = Clock::now();
    PendingReadback pending = start_nv12_readback(c, Encoder(c.device), std::move(canvas));
    if (!c.device->wait(pending.state->serial)) std::exit(1);
    const double n = ms_since(t);
    t = Clock::now();
    if (!map_and_wait_readback(c, std::move(pending))) std::exit(1);
    if (i >= kWarmupFrames) draw.push_back(d), nv12.push_back(n), copy.push_back(ms_since(t));
  }
  return {median(draw), median(nv12), median(copy)};
}

// A picture file as the compositor takes it; none when it doesn't decode.
std::optional<RgbaPicture> picture_of(const std::filesystem::path& file) {
  auto decoded = open_picture_file(file, AlphaForm::Straight);
  if (!decoded) return std::nullopt;
  auto& p = decoded->frames.front().picture;
  return RgbaPicture{std::make_shared<std::vector<std::uint8_t>>(std::move(p.bytes)), p.width, p.height};
}

}  // namespace

int main(int argc, char** argv) {
  double wait_idle_max = 600;  // s, for at most 3 busy cores before each run
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--wait-idle-max") wait_idle_max = std::atof(argv[++i]);
  }
  // OBS first: its first run keeps the scene, whose pictures ours then draws.
  const bool with_obs = std::getenv("CORVALITH_BENCH_NO_OBS") == nullptr;
  const auto harness = with_obs ? bench::obs_harness() : std::nullopt;
  if (with_obs && !harness) std::printf("OBS Studio: no harness (CORVALITH_OBS_BASELINE, or ../shared/tools/obs-baseline)\n");
  bench::Scratch scratch;
  std::map<std::string, double> obs_ms;
  std::vector<std::filesystem::path> files;
  if (harness) {
    for (const std::string scene : {"grid4", "grid8"}) {
      bench::ObsOptions o;
      o.scene = scene;
      o.wait_idle = 3.0;
      o.wait_idle_max = wait_idle_max;
      o.keep = files.empty();
      if (auto v = bench::run_obs(*harness, scratch, o)) {
        obs_ms[scene] = bench::number(*v, "render_ms_median");
        std::printf("OBS %s 1080p30: render %.2f ms, other load %.2f cores\n", scene.c_str(), obs_ms[scene],
                    bench::number(*v, "other_busy_cores"));
      }
      if (o.keep) {
        if (auto c = bench::kept_collection(scratch)) files = bench::scene_picture_files(*c);
      }
    }
  }
  (void)bench::wait_for_quiet(3.0, wait_idle_max);
  const auto t0 = Clock::now();
  auto made = create_compositor(CompositorOptions{.validation = false});
  if (!made) {
    std::fprintf(stderr, "%s\n", engine_error_text(made.error()).c_str());
    return 1;
  }
  Compositor& c = **made;
  const double start_ms = ms_since(t0);
  const auto status = compositor_status(c);
  std::printf("card: %s%s\n", status.card.c_str(), status.on_cpu ? " (drawn on the CPU)" : "");
  std::printf("compositor start with every pipeline built: %.1f ms\n\n", start_ms);

  // The OBS harness's scenes: a background, four 960x540 pictures in a 2x2 grid,
  // grid8 adds four half-size copies.
  (void)upload_picture(c, 1, pattern(kW, kH, 0));
  int theirs = 0;
  for (int i = 0; i < 4; ++i) {
    auto picture = static_cast<std::size_t>(i) < files.size() ? picture_of(files[static_cast<std::size_t>(i)]) : std::nullopt;
    if (picture && picture->width == 960 && picture->height == 540) {
      ++theirs;
    } else {
      picture = pattern(960, 540, i + 1);
    }
    (void)upload_picture(c, 10 + static_cast<std::uint64_t>(i), *picture);
  }
  std::printf("pictures: %s\n\n", theirs == 4 ? "the harness's own" : "our own patterns");
  std::vector<DrawItem> one{texture_item(1, kW, kH, 0, 0, 1)};
  std::vector<DrawItem> four{texture_item(1, kW, kH, 0, 0, 1)};
  for (int i = 0; i < 4; ++i) {
    four.push_back(texture_item(10 + static_cast<std::uint64_t>(i), 960, 540, 960.0F * (i % 2), 540.0F * (i / 2), 1));
  }
  std::vector<DrawItem> eight = four;
  for (int i = 0; i < 4; ++i) {
    eight.push_back(texture_item(10 + static_cast<std::uint64_t>(i), 960, 540, 960.0F * (i % 2) + 240,
                                 540.0F * (i / 2) + 135, 0.5F));
  }
  std::vector<DrawItem> blur = four;
  for (std::size_t i = 1; i < blur.size(); ++i) {
    blur[i].effects = {corvalith::ziroraraz::effects::BlurArea{false, 24},
                       corvalith::ziroraraz::effects::RoundedCorners{24}};
  }

  struct Row {
    const char* name;
    const std::vector<DrawItem>* items;
    const char* obs_scene;
  };
  const Row rows[] = {{"1 item", &one, nullptr},
                      {"4 items (grid4)", &four, "grid4"},
                      {"8 items (grid8)", &eight, "grid8"},
                      {"4 items + blur chain", &blur, nullptr}};
  std::vector<Figures> figures;
  std::printf("%-24s %12s %12s %10s %10s %10s\n", "1080p compose+NV12+read-back", "median ms", "p99 ms",
              "draw ms", "nv12 ms", "copy ms");
  for (const Row& r : rows) {
    figures.push_back(run_scene(c, *r.items));
    const Stages st = run_stages(c, *r.items);
    std::printf("%-24s %12.2f %12.2f %10.2f %10.2f %10.2f\n", r.name, figures.back().median, figures.back().p99,
                st.draw, st.nv12, st.copy);
  }
  if (harness) {
    std::printf("\n%-24s %12s %12s %s\n", "scene", "ours ms", "OBS ms", "ratio (OBS / ours)");
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      if (rows[i].obs_scene == nullptr) continue;
      const auto found = obs_ms.find(rows[i].obs_scene);
      const auto obs = found == obs_ms.end() ? std::nullopt : std::optional(found->second);
      if (!obs) {
        std::printf("%-24s %12.2f %12s\n", rows[i].name, figures[i].median, "(no run)");
        continue;
      }
      std::printf("%-24s %12.2f %12.2f %.2fx\n", rows[i].name, figures[i].median, *obs,
                  *obs / figures[i].median);
    }
  }
  return 0;
}
