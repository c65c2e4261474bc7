// The virtual camera's cost per 1080p frame: one NV12 frame published into the
// camera's shared memory (sequence lock, plane copies, header), against a bare
// copy of the same bytes into the same mapping. The goal is under 1 ms a frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_reporter.hpp"
#include "camshare/camera_layout.hpp"
#include "camshare/camera_memory.hpp"
#include "camshare/camera_reader.hpp"
#include "camshare/camera_writer.hpp"

namespace corvalith::camshare {
namespace {

// Measures what publishing a 1920x1080 frame costs beyond moving its bytes: one benchmark goes
// through the camera writer, the other copies as many bytes straight into a mapping made the same
// way. Each creates the shared memory before its timed loop and removes it by name afterwards.
constexpr std::uint32_t kW = 1920;
constexpr std::uint32_t kH = 1080;

// The process id keeps two runs at once apart, and the name stays the same between creating and
// removing.
std::string section() { return "Local\\CorvalithCameraBench" + std::to_string(::getpid()); }

void BM_CameraWrite1080p(benchmark::State& state) {
  auto memory = create_camera_memory(section());
  if (!memory) {
    state.SkipWithError(memory.error().c_str());
    return;
  }
  auto writer = camshare_open_writer(std::move(*memory), static_cast<std::uint32_t>(::getpid()));
  std::vector<std::uint8_t> y(std::size_t{kW} * kH, 90);
  // Half the size of the first plane: 2,073,600 + 1,036,800 = 3,110,400 bytes a frame, the same as
  // the bare copy's buffer.
  std::vector<std::uint8_t> uv(std::size_t{kW} * kH / 2, 128);
  std::uint64_t stamp = 0;
  for (auto _ : state) {
    auto status = camshare_write_frame(writer, kW, kH, 30, 1, ++stamp, y, uv, now_ms());
    benchmark::DoNotOptimize(status);
    // Changes one byte per frame so the source is never constant; the remainder keeps the index
    // inside the plane.
    y[stamp % y.size()] ^= 1;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (y.size() + uv.size())));
  // The writer took over the memory, so it is replaced before the name is removed.
  writer = CameraWriter();
  remove_camera_memory(section());
}

void BM_BareCopy1080p(benchmark::State& state) {
  auto memory = create_camera_memory(section());
  if (!memory) {
    state.SkipWithError(memory.error().c_str());
    return;
  }
  std::vector<std::uint8_t> frame(std::size_t{kW} * kH * 3 / 2, 90);
  // Aims at the last 3,110,400 bytes of the mapping, which must be at least that long.
  std::uint8_t* into = memory->view() + memory->length() - frame.size();
  std::size_t k = 0;
  for (auto _ : state) {
    std::memcpy(into, frame.data(), frame.size());
    // Makes the compiler treat the copied bytes as read, so the copy can't be dropped.
    benchmark::ClobberMemory();
    frame[++k % frame.size()] ^= 1;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
  memory->close();
  remove_camera_memory(section());
}

BENCHMARK(BM_CameraWrite1080p)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCopy1080p)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvalith::camshare

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv, {{"BM_CameraWrite1080p", "BM_BareCopy1080p"}});
}
