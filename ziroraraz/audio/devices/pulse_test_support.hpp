// Tests only: a sound server of the test's own, with a null sink as its speakers, in
// a temporary folder; the test process and the tools it runs talk to it through
// PULSE_SERVER. Stopped when the fixture goes.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvalith::ziroraraz::testing {

inline constexpr const char* kNullSink = "corvalith_null";

class PulseServer {
 public:
  PulseServer() {
    char tmpl[] = "/tmp/corvalith-pulse-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    const std::string socket = dir_ + "/native";
    ::setenv("HOME", dir_.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    ::setenv("PULSE_RUNTIME_PATH", (dir_ + "/run").c_str(), 1);
    ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    std::vector<std::string> args = {"pulseaudio",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "-n",
                                     "--system=false",
                                     "--use-pid-file=false",
                                     "--disable-shm=true",
                                     "--log-target=stderr",
                                     std::string("--load=module-null-sink sink_name=") + kNullSink + " rate=48000 channels=2",
                                     "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    started_ = ::posix_spawnp(&pid_, "pulseaudio", &fa, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    for (int i = 0; i < 500 && started_ && !std::filesystem::exists(socket); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ready_ = started_ && std::filesystem::exists(socket);
  }
  ~PulseServer() {
    if (started_) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  pid_t pid_ = 0;
  bool started_ = false;
  bool ready_ = false;
};

// Runs a shell command and gives what it printed (stdout and stderr).
inline std::string run_and_read(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  ::pclose(p);
  return out;
}

// Starts `command` under the shell as a process of its own ("exec" keeps its id).
inline pid_t start_command(const std::string& command) {
  std::string shell = "exec " + command;
  char sh[] = "/bin/sh";
  char dash_c[] = "-c";
  char* argv[] = {sh, dash_c, shell.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

inline void stop_command(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGINT);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// A number that follows `label` in sox's statistics.
inline double sox_stat(const std::string& stats, const std::string& label) {
  const std::size_t at = stats.find(label);
  if (at == std::string::npos) return -1;
  return std::strtod(stats.c_str() + at + label.size(), nullptr);
}

}  // namespace corvalith::ziroraraz::testing
