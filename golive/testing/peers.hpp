// Tests only: the real programs the transports are tested against (FFmpeg as
// a server, nginx with its RTMP module, SRT and RIST receivers, WHIP endpoints),
// started as child processes that end with the test, and ffprobe to read what
// they received.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

extern char** environ;

namespace corvalith::golive::testing {

// A program run for the length of a test; ended (TERM, then KILL) when dropped.
class Peer {
 public:
  Peer() = default;
  // Output and errors go to `log` (or nowhere).
  Peer(const std::vector<std::string>& argv, const std::filesystem::path& log = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = log.empty() ? "/dev/null" : log.string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (::posix_spawnp(&pid_, args[0], &actions, &attr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  Peer(Peer&& o) noexcept : pid_(std::exchange(o.pid_, -1)) {}
  Peer& operator=(Peer&& o) noexcept {
    stop();
    pid_ = std::exchange(o.pid_, -1);
    return *this;
  }
  ~Peer() { stop(); }

  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }

  // Sends a signal to it and its children (SIGSTOP freezes a server mid-stream).
  void signal(int sig) const {
    if (pid_ > 0) ::kill(-pid_, sig);
  }

  // Waits up to `limit` for the program to end by itself; its exit status, or -1.
  int wait_exit(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > until) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  // Asks it to end (SIGINT lets FFmpeg finish its file), then waits for it.
  int interrupt(std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    if (pid_ > 0) ::kill(-pid_, SIGINT);
    return wait_exit(limit);
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    if (wait_exit(std::chrono::milliseconds(2000)) == -1 && pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// A port that was free a moment ago (TCP or UDP).
inline std::uint16_t free_port(bool udp = false) {
  const int fd = ::socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Whether something listens on 127.0.0.1:port within `limit`.
inline bool wait_for_listener(std::uint16_t port, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Whether a TCP socket listens on the port, read from /proc/net/tcp so that no
// connection is spent on asking (FFmpeg's -listen takes exactly one). `net`:
// another network namespace's tables, such as /proc/<pid>/net of a program in it.
inline bool wait_for_listen_socket(std::uint16_t port,
                                   std::chrono::milliseconds limit = std::chrono::milliseconds(5000),
                                   const std::filesystem::path& net = "/proc/net") {
  char hex[8];
  std::snprintf(hex, sizeof hex, ":%04X", port);
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    for (const auto& table : {net / "tcp", net / "tcp6"}) {
      std::ifstream in(table);
      std::string line;
      while (std::getline(in, line)) {
        // "  sl  local_address rem_address   st ...": listening is state 0A.
        const auto local = line.find(hex);
        if (local != std::string::npos && line.find(" 0A ", local) != std::string::npos) return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Runs a command line to its end; its standard output.
inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// What ffprobe reads of a file: its streams (with their frame counts) and format.
struct Probe {
  json::Value value;
  [[nodiscard]] const json::Value* stream(std::string_view type) const {
    if (!value.contains("streams")) return nullptr;
    for (const auto& s : value["streams"]) {
      if (s.value("codec_type", "") == type) return &s;
    }
    return nullptr;
  }
  [[nodiscard]] std::string codec(std::string_view type) const {
    const auto* s = stream(type);
    return s ? s->value("codec_name", "") : "";
  }
  [[nodiscard]] long frames(std::string_view type) const {
    const auto* s = stream(type);
    if (!s || !s->contains("nb_read_frames")) return -1;
    return std::stol((*s)["nb_read_frames"].get<std::string>());
  }
  [[nodiscard]] double duration() const {
    if (!value.contains("format") || !value["format"].contains("duration")) return -1;
    return std::stod(value["format"]["duration"].get<std::string>());
  }
};

inline Probe ffprobe(const std::filesystem::path& file) {
  const std::string out = command_output("ffprobe -v error -of json -count_frames -show_format -show_streams '" +
                                         file.string() + "' 2>/dev/null");
  auto v = json::parse_value(out);
  return Probe{v ? *v : json::Value()};
}

// The longest step between two successive video packets of a file, in its own
// timestamps (ms): frames lost on the way show as a step well above one frame.
inline long longest_video_step_ms(const std::filesystem::path& file) {
  const std::string out =
      command_output("ffprobe -v error -select_streams v -show_entries packet=dts_time -of csv=p=0 '" + file.string() +
                     "' 2>/dev/null");
  long longest = -1;
  std::optional<double> last;
  std::size_t start = 0;
  while (start < out.size()) {
    const auto end = out.find('\n', start);
    const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? out.size() : end + 1;
    if (line.empty() || line == "N/A") continue;
    const double t = std::stod(line);
    if (last) longest = std::max(longest, std::lround((t - *last) * 1000));
    last = t;
  }
  return longest;
}

inline void write_text_file(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace corvalith::golive::testing
