// The test writer: the desktop program's camera writer on the DirectShow section,
// or with "windows11" on the Windows 11 camera's, sending the test pattern at 30
// frames per second for the given seconds.
#include "camshare/camera_writer.hpp"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <thread>

#include "camshare/camera_layout.hpp"
#include "camshare/camera_memory.hpp"
#include "camshare/camera_reader.hpp"
#include "wincam/testing/test_pattern.hpp"

using namespace corvalith;

int main(int argc, char** argv) {
  // With no argument the run lasts 60 seconds. atoi gives 0 for text that isn't a number, and the
  // loop then ends before its first frame with exit code 0.
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const bool windows11 = argc > 2 && std::string(argv[2]) == "windows11";
  auto memory = windows11 ? camshare::create_camera_memory(camshare::kWindows11Section, camshare::kWindows11Security)
                          : camshare::create_camera_memory(camshare::kDirectShowSection);
  if (!memory) {
    std::fprintf(stderr, "camera_test_writer: %s\n", memory.error().c_str());
    return 1;
  }
  auto writer = camshare::camshare_open_writer(std::move(*memory), GetCurrentProcessId());
  const auto frame = wincam::testing::test_pattern(wincam::testing::kPatternWidth, wincam::testing::kPatternHeight);
  // NV12 puts one luma byte per pixel first and half as many chroma bytes after them: at 640 ×
  // 360, 230,400 and then 115,200. The two spans below split the one picture there.
  const std::size_t luma = std::size_t{wincam::testing::kPatternWidth} * wincam::testing::kPatternHeight;
  const std::span<const std::uint8_t> all(frame);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool told = false;
  for (std::uint64_t n = 0; std::chrono::steady_clock::now() < end; ++n) {
    const auto status =
        camshare::camshare_write_frame(writer, wincam::testing::kPatternWidth, wincam::testing::kPatternHeight, 30, 1,
                                       n, all.first(luma), all.subspan(luma), camshare::now_ms());
    // A status other than Written ends the run with exit code 1; a refused frame is not tried
    // again.
    if (!std::holds_alternative<camshare::Written>(status)) {
      std::fprintf(stderr, "camera_test_writer: the frame was refused\n");
      return 1;
    }
    // Printed once, after the first accepted frame, and flushed because piped output is buffered:
    // whoever waits for this word then knows that a frame is in the section.
    if (!told) {
      std::printf("writing\n");
      std::fflush(stdout);
      told = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
  }
  return 0;
}
