// Tests only: a known picture and a known sound to encode, FFmpeg's own tools to look
// at what was written (ffprobe, mkvinfo), and small programs that pose as FFmpeg.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "ziroraraz/encode/output_encoder.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::ziroraraz::testing {

struct CommandResult {
  int code = -1;
  std::string out;
};

// Runs a program to its end with its standard output read (error output dropped).
inline CommandResult run_command(const std::filesystem::path& program, std::vector<std::string> args) {
  ChildSpec spec{program, std::move(args), ChildStream::Null, ChildStream::Pipe, ChildStream::Null};
  auto child = ChildProcess::start(spec);
  if (!child) return {};
  auto fd = child->take_stdout();
  CommandResult r;
  std::uint8_t buf[8192];
  for (;;) {
    const auto n = read_some(fd.get(), buf);
    if (n <= 0) break;
    r.out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
  }
  r.code = child->wait();
  return r;
}

inline json::Value ffprobe(const std::filesystem::path& file, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"-v", "error", "-of", "json", "-show_format", "-show_streams", "-count_packets"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(file.string());
  auto r = run_command("/usr/bin/ffprobe", args);
  auto v = json::parse_value(r.out);
  return v ? *v : json::Value();
}

inline const json::Value* stream_of(const json::Value& probe, std::string_view type) {
  if (!probe.contains("streams")) return nullptr;
  for (const auto& s : probe["streams"]) {
    if (s.value("codec_type", "") == type) return &s;
  }
  return nullptr;
}

inline double number_of(const json::Value& v, const char* key) {
  if (!v.contains(key)) return -1;
  const auto& x = v[key];
  if (x.is_string()) return std::stod(x.get<std::string>());
  return x.get<double>();
}

// The packet numbers (from 0) of the video key frames.
inline std::vector<int> keyframe_positions(const std::filesystem::path& file) {
  auto r = run_command("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags",
                                            "-of", "csv=p=0", file.string()});
  std::vector<int> out;
  int i = 0;
  std::size_t pos = 0;
  while (pos < r.out.size()) {
    auto nl = r.out.find('\n', pos);
    if (nl == std::string::npos) nl = r.out.size();
    const auto line = r.out.substr(pos, nl - pos);
    if (!line.empty()) {
      if (line.find('K') != std::string::npos) out.push_back(i);
      ++i;
    }
    pos = nl + 1;
  }
  return out;
}

// The settings x264 wrote into the file's first picture, a word each ("rc=crf",
// "crf=16.0", "qp=0" ...); none when x264 didn't encode it.
inline std::vector<std::string> x264_options(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const auto core = bytes.find("x264 - core");
  const auto from = core == std::string::npos ? core : bytes.find("options: ", core);
  if (from == std::string::npos) return {};
  std::istringstream text(bytes.substr(from + 9, bytes.find('\0', from) - from - 9));
  std::vector<std::string> words;
  for (std::string word; text >> word;) words.push_back(word);
  return words;
}

// One frame decoded to RGB24 at its frame number.
inline std::vector<std::uint8_t> decode_rgb_frame(const std::filesystem::path& file, int frame, std::uint32_t w,
                                                  std::uint32_t h) {
  auto r = run_command("/usr/bin/ffmpeg", {"-v", "error", "-i", file.string(), "-vf",
                                           "select=eq(n\\," + std::to_string(frame) + ")", "-frames:v", "1", "-f",
                                           "rawvideo", "-pix_fmt", "rgb24", "-"});
  std::vector<std::uint8_t> out(r.out.begin(), r.out.end());
  if (out.size() != std::size_t{w} * h * 3) out.clear();
  return out;
}

// The known scene: four quadrants, red, green, blue and white (BT.709 limited
// range), with a band that moves a little each frame so the encoder has work.
struct Nv12Scene {
  std::uint32_t width = 320;
  std::uint32_t height = 180;
  std::vector<std::uint8_t> y, uv;

  void draw(std::uint64_t frame) {
    y.assign(std::size_t{width} * height, 0);
    uv.assign(std::size_t{width} * height / 2, 0);
    // (Y, Cb, Cr) of red, green, blue, white.
    const std::uint8_t colours[4][3] = {{63, 102, 240}, {173, 42, 26}, {32, 240, 118}, {235, 128, 128}};
    const auto band = static_cast<std::uint32_t>((frame * 4) % width);
    for (std::uint32_t r = 0; r < height; ++r) {
      for (std::uint32_t c = 0; c < width; ++c) {
        const int q = (r >= height / 2 ? 2 : 0) + (c >= width / 2 ? 1 : 0);
        const bool in_band = c >= band && c < band + 4 && r < 8;
        y[std::size_t{r} * width + c] = in_band ? 16 : colours[q][0];
        if (r % 2 == 0 && c % 2 == 0) {
          auto* p = &uv[std::size_t{r / 2} * width + c];
          p[0] = colours[q][1];
          p[1] = colours[q][2];
        }
      }
    }
  }
  [[nodiscard]] EncoderPicture picture() const { return Nv12PictureView{y, uv, width, width}; }
};

// Interleaved stereo sine, 1024 frames a block.
inline std::vector<float> sine_block(std::uint64_t block, double hz = 440.0, std::uint32_t rate = 48000) {
  std::vector<float> s(2048);
  for (std::size_t i = 0; i < 1024; ++i) {
    const double t = static_cast<double>(block * 1024 + i) / rate;
    s[2 * i] = s[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * hz * t));
  }
  return s;
}

// A directory of its own under the system's temporary folder, removed afterwards.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("corvalith-encode-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  [[nodiscard]] std::filesystem::path operator/(std::string_view name) const { return path / name; }
};

// A shell script that stands where FFmpeg would be.
inline std::filesystem::path write_script(const std::filesystem::path& path, std::string_view body) {
  std::ofstream f(path);
  f << "#!/bin/sh\n" << body << "\n";
  f.close();
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// Waits (briefly) while the encoder's frame queue is full, so a test that feeds
// faster than real time leaves no picture out.
inline void wait_for_room(const EncoderSlot& slot) {
  for (int i = 0; i < 5000 && queued_frames(slot.encoder->main) >= slot.encoder->main.capacity; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace corvalith::ziroraraz::testing
