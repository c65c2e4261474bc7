#include "ziroraraz/process/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace corvalith::ziroraraz {
namespace {

// A write into a pipe whose reader has gone must come back as EPIPE, not end the
// whole program: the encoders find out that FFmpeg died from exactly that.
void ignore_broken_pipes() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

int decode_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  if (this != &o) {
    reset();
    fd_ = o.release();
  }
  return *this;
}

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

long read_some(int fd, std::span<std::uint8_t> buffer) {
  for (;;) {
    const auto n = ::read(fd, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

bool read_exact(int fd, std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const auto n = read_some(fd, buffer.subspan(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool write_all(int fd, std::span<const std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const auto n = ::write(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::expected<ChildProcess, std::string> ChildProcess::start(const ChildSpec& spec) {
  ignore_broken_pipes();
  FileActions fa;
  // [0] the child's end, [1] the parent's end.
  int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  const ChildStream kinds[3] = {spec.in, spec.out, spec.err};
  auto close_all = [&] {
    for (auto& p : pipes)
      for (int& fd : p)
        if (fd >= 0) ::close(std::exchange(fd, -1));
  };
  for (int i = 0; i < 3; ++i) {
    if (kinds[i] == ChildStream::Pipe) {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) {
        const std::string why = std::strerror(errno);
        close_all();
        return std::unexpected(why);
      }
      // stdin: the child reads fds[0]; stdout/stderr: the child writes fds[1].
      pipes[i][0] = i == 0 ? fds[0] : fds[1];
      pipes[i][1] = i == 0 ? fds[1] : fds[0];
      posix_spawn_file_actions_adddup2(&fa.actions, pipes[i][0], i);
    } else {
      posix_spawn_file_actions_addopen(&fa.actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
    }
  }
  // [0] the child's end (written), [1] the parent's end (read); duplicated last, once
  // every standard stream has taken its own.
  int extra[2] = {-1, -1};
  if (spec.extra_out) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      const std::string why = std::strerror(errno);
      close_all();
      return std::unexpected(why);
    }
    extra[0] = fds[1];
    extra[1] = fds[0];
    posix_spawn_file_actions_adddup2(&fa.actions, extra[0], 3);
  }
  // The child gets its streams and nothing else, also what a library left open
  // without close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&fa.actions, spec.extra_out ? 4 : 3);
  if (spec.cwd) posix_spawn_file_actions_addchdir_np(&fa.actions, spec.cwd->c_str());
  std::vector<std::string> argv_text;
  argv_text.push_back(spec.program.string());
  argv_text.insert(argv_text.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv_text[0].c_str(), &fa.actions, nullptr, argv.data(), environ);
  for (auto& p : pipes)
    if (p[0] >= 0) ::close(std::exchange(p[0], -1));
  if (extra[0] >= 0) ::close(extra[0]);
  if (rc != 0) {
    close_all();
    if (extra[1] >= 0) ::close(extra[1]);
    return std::unexpected(std::string(std::strerror(rc)));
  }
  ChildProcess child;
  child.pid_ = pid;
  child.in_ = UniqueFd(pipes[0][1]);
  child.out_ = UniqueFd(pipes[1][1]);
  child.err_ = UniqueFd(pipes[2][1]);
  child.extra_ = UniqueFd(extra[1]);
  return child;
}

ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : pid_(std::exchange(o.pid_, -1)),
      status_(std::exchange(o.status_, std::nullopt)),
      in_(std::move(o.in_)),
      out_(std::move(o.out_)),
      err_(std::move(o.err_)),
      extra_(std::move(o.extra_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
  if (this != &o) {
    release();
    pid_ = std::exchange(o.pid_, -1);
    status_ = std::exchange(o.status_, std::nullopt);
    in_ = std::move(o.in_);
    out_ = std::move(o.out_);
    err_ = std::move(o.err_);
    extra_ = std::move(o.extra_);
  }
  return *this;
}

ChildProcess::~ChildProcess() { release(); }

void ChildProcess::release() {
  in_.reset();
  out_.reset();
  err_.reset();
  extra_.reset();
  if (pid_ > 0 && !status_) {
    kill();
    (void)wait();
  }
  pid_ = -1;
}

std::optional<int> ChildProcess::try_wait() {
  if (status_) return status_;
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    status_ = decode_status(status);
  } else if (r < 0 && errno == ECHILD) {
    status_ = -1;  // reaped elsewhere; it is gone either way
  }
  return status_;
}

std::optional<int> ChildProcess::wait_for(std::chrono::milliseconds limit) {
  if (auto s = try_wait()) return s;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A process fd wakes us at its exit; without one, short naps.
  UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  for (;;) {
    if (auto s = try_wait()) return s;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    if (pidfd) {
      pollfd p{pidfd.get(), POLLIN, 0};
      (void)::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 5)));
    }
  }
}

int ChildProcess::wait() {
  if (status_) return *status_;
  if (pid_ <= 0) return -1;
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid_, &status, 0);
    if (r == pid_) {
      status_ = decode_status(status);
      break;
    }
    if (r < 0 && errno != EINTR) {
      status_ = -1;
      break;
    }
  }
  return *status_;
}

void ChildProcess::kill() {
  if (pid_ > 0 && !status_) (void)::kill(pid_, SIGKILL);
}

}  // namespace corvalith::ziroraraz
