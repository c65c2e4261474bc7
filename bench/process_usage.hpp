// Benchmarks only: the CPU and memory of this process and of the child
// processes a benchmark runs beside it (FFmpeg servers, relays, encoders).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; spawn_quiet passes it on so a child gets this
// process's environment.
extern char** environ;

namespace bench {

inline double seconds_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

inline double self_cpu() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return seconds_of(r.ru_utime) + seconds_of(r.ru_stime);
}

// The field is matched as a line prefix and the number is read straight after it, so pass the
// colon too: with "VmRSS:", a line of 20480 kB gives 20.0. No matching line gives 0.
inline double resident_mib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + std::strlen(field), nullptr) / 1024.0;
  }
  return 0;
}

inline pid_t spawn_quiet(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // These pointers borrow the strings in argv, which must hold at least the program's name and
  // stay unchanged until the spawn returns.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

struct Ended {
  double cpu_s = 0;
  double maxrss_mib = 0;
  int status = -1;
};

// Blocks until the child ends and reaps it, so a pid can be waited for once. A status of -1 means
// either that the wait failed or that the child didn't exit normally, for example when a signal
// killed it.
inline Ended wait_child(pid_t pid) {
  Ended e;
  rusage r{};
  int status = 0;
  if (::wait4(pid, &status, 0, &r) == pid) {
    e.cpu_s = seconds_of(r.ru_utime) + seconds_of(r.ru_stime);
    e.maxrss_mib = static_cast<double>(r.ru_maxrss) / 1024.0;
    e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return e;
}

}  // namespace bench
