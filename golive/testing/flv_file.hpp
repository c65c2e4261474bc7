// Tests only: the tags of an FLV file (FFmpeg's output of a short test clip),
// and the making of such a clip with FFmpeg's test sources.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive::testing {

struct FileTag {
  std::uint8_t type = 0;  // 8 audio, 9 video, 18 script
  std::uint32_t timestamp = 0;
  Bytes body;
};

inline std::vector<FileTag> read_flv_tags(const Bytes& file) {
  std::vector<FileTag> tags;
  if (file.size() < 13) return tags;
  std::size_t at = be32(file, 5) + 4;
  while (at + 11 <= file.size()) {
    const std::size_t size = be24(file, at + 1);
    if (at + 11 + size > file.size()) break;
    FileTag t;
    t.type = file[at];
    t.timestamp = be24(file, at + 4) | static_cast<std::uint32_t>(file[at + 7]) << 24;
    t.body.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 11),
                  file.begin() + static_cast<std::ptrdiff_t>(at + 11 + size));
    tags.push_back(std::move(t));
    at += 11 + size + 4;
  }
  return tags;
}

inline Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder under TMPDIR (or /tmp) for one test.
inline std::filesystem::path test_folder(const std::string& what) {
  std::error_code ec;
  const auto root = std::filesystem::temp_directory_path(ec);
  std::string name = ((ec ? std::filesystem::path("/tmp") : root) / ("corvalith-" + what + "-XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) std::abort();
  return name;
}

// A folder of test_folder's that is removed with everything in it when dropped.
class TempFolder {
 public:
  explicit TempFolder(const std::string& what) : path_(test_folder(what)) {}
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct ClipOptions {
  int seconds = 2;
  int width = 640;
  int height = 360;
  int fps = 30;
  int video_kbps = 1500;
  int sample_rate = 48000;
  int channels = 2;
  bool hevc = false;
};

// The 10 s clip the peer tests publish: small and light, so that it takes
// about the bytes (and the send time) of a larger 2 s one.
inline constexpr ClipOptions kPeerClip{.seconds = 10, .width = 320, .height = 180, .video_kbps = 250};

// Where clips are kept between the test processes of one build: beside the
// test program, so every test of a binary makes a clip once.
inline std::filesystem::path clip_cache_folder() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  const auto folder = ec ? std::filesystem::temp_directory_path() / "corvalith-test-clips"
                          : program.parent_path() / "test-clips";
  std::filesystem::create_directories(folder, ec);
  return folder;
}

// An H.264 (or HEVC) and AAC clip from FFmpeg's test sources, as FLV; empty
// when FFmpeg failed.
inline Bytes make_test_clip(const ClipOptions& o = {}) {
  const std::string video = o.hevc ? "-c:v libx265 -x265-params log-level=error -tag:v hvc1" : "-c:v libx264";
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + std::to_string(o.width) + "x" +
      std::to_string(o.height) + ":rate=" + std::to_string(o.fps) + " -f lavfi -i sine=frequency=440:sample_rate=" +
      std::to_string(o.sample_rate) + " -t " + std::to_string(o.seconds) + " " + video +
      " -preset ultrafast -tune zerolatency -pix_fmt yuv420p -g " + std::to_string(o.fps) + " -b:v " +
      std::to_string(o.video_kbps) + "k -c:a aac -ac " + std::to_string(o.channels) + " -b:a 128k -f flv";
  const auto kept = clip_cache_folder() / ("clip-" + std::to_string(std::hash<std::string>{}(command)) + ".flv");
  if (std::filesystem::exists(kept)) return read_file(kept);
  // Made under a name of this process's, then renamed: a clip is whole or absent.
  auto making = kept;
  making += "." + std::to_string(::getpid());
  if (std::system((command + " '" + making.string() + "' </dev/null").c_str()) != 0) return {};
  std::error_code ec;
  std::filesystem::rename(making, kept, ec);
  return read_file(ec ? making : kept);
}

}  // namespace corvalith::golive::testing
