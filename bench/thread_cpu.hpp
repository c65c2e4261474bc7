// Benchmarks only: the CPU time of each of this process's threads, summed by
// thread name, so a benchmark can tell which threads a piece of work ran on.
// A thread's CPU clock is read from its id (the kernel's per-thread clock), at
// nanosecond resolution where /proc's tick counts have 10 ms.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Name -> CPU seconds; threads that ended since the last reading are missing.
using ThreadCpu = std::map<std::string, double>;

inline double thread_cpu_seconds(pid_t tid) {
  const clockid_t clock = (~static_cast<clockid_t>(tid) << 3) | 6;  // the thread's scheduler clock
  timespec ts{};
  if (::clock_gettime(clock, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Names lose their trailing digits, so a pool's workers add up under one name.
inline std::string thread_group(std::string name) {
  while (!name.empty() && (name.back() == '\n' || (name.back() >= '0' && name.back() <= '9'))) name.pop_back();
  while (!name.empty() && (name.back() == '-' || name.back() == ':' || name.back() == '_')) name.pop_back();
  return name.empty() ? "(unnamed)" : name;
}

// Per thread id, so two readings can be subtracted thread by thread.
struct ThreadReading {
  std::map<pid_t, std::pair<std::string, double>> threads;
};

inline ThreadReading read_threads() {
  ThreadReading out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    const auto tid = static_cast<pid_t>(std::stol(entry.path().filename().string()));
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    out.threads[tid] = {thread_group(name), thread_cpu_seconds(tid)};
  }
  return out;
}

// What each group spent between the two readings; threads that began in
// between count from zero.
inline ThreadCpu thread_cpu_between(const ThreadReading& before, const ThreadReading& after) {
  ThreadCpu out;
  for (const auto& [tid, now] : after.threads) {
    const auto was = before.threads.find(tid);
    const double start = was == before.threads.end() ? 0 : was->second.second;
    out[now.first] += now.second - start;
  }
  return out;
}

// What the threads `pick(tid, group)` chooses spent between the two readings.
template <class Pick>
double thread_cpu_where(const ThreadReading& before, const ThreadReading& after, Pick pick) {
  double sum = 0;
  for (const auto& [tid, now] : after.threads) {
    if (!pick(tid, now.first)) continue;
    const auto was = before.threads.find(tid);
    sum += now.second - (was == before.threads.end() ? 0 : was->second.second);
  }
  return sum;
}

inline void add_into(ThreadCpu& sum, const ThreadCpu& more) {
  for (const auto& [name, s] : more) sum[name] += s;
}

}  // namespace bench
