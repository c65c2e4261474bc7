/*
 * Decides whether this start becomes the running program or hands itself over.
 * claim_single_instance first connects to the path that instance_socket_path makes; when nobody
 * answers there, it binds the path and gives the socket to an InstanceListener. From then on the
 * listener's thread takes later starts one at a time: it checks whose they are, reads the
 * arguments, acknowledges them and calls the handler. send_args and receive_args are two halves of
 * one wire form and have to change together.
 */
#include "apps/desktop/start/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "apps/desktop/start/app_identity.hpp"
#include "base/log.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLog{"corvalith"};
constexpr int kIoTimeoutMs = 2000;

std::string system_error_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// 64-bit FNV-1a. Two starts have to get the same socket name from the same folder, and std::hash
// doesn't promise equal values in different processes.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 14695981039346656037ULL;
  for (const char c : text) {
    // Without the cast, a byte above 127 could be sign-extended and change the upper bits of the
    // hash too.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  return h;
}

// The kernel recorded these credentials, so the peer can't choose them in its message. If they
// can't be read, the peer counts as another user.
bool peer_is_same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == geteuid();
}

// Without these a peer that stops answering would block a start, or the listener's thread, for
// good. A call that times out fails with -1, which write_all and read_all report as false.
void set_timeouts(int fd) {
  timeval tv{kIoTimeoutMs / 1000, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool write_all(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    // MSG_NOSIGNAL makes a peer that hung up an ordinary error; otherwise SIGPIPE could end the
    // program.
    const auto w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool read_all(int fd, void* data, std::size_t n) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    const auto r = ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    // 0 means the peer closed the connection: a message cut short fails as a whole.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// The message: a count, then each argument as its length and bytes (32-bit,
// host order: both ends are this program on this machine).
bool send_args(int fd, const std::vector<std::string>& args) {
  // The sender cuts to the same limits the receiver refuses beyond, so a long command line still
  // gets through: of 70 arguments the first 64 are sent. The single argument "ab" travels as count
  // 1, length 2 and two bytes, 10 bytes in all.
  const auto count = static_cast<std::uint32_t>(std::min(args.size(), kForwardedArgsMax));
  if (!write_all(fd, &count, sizeof count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto len = static_cast<std::uint32_t>(std::min(args[i].size(), kForwardedArgBytesMax));
    if (!write_all(fd, &len, sizeof len) || !write_all(fd, args[i].data(), len)) return false;
  }
  return true;
}

std::optional<std::vector<std::string>> receive_args(int fd) {
  std::uint32_t count = 0;
  // Both numbers are checked before anything is allocated from them, so one message holds at most
  // 64 times 4096 bytes of arguments, 256 KiB.
  if (!read_all(fd, &count, sizeof count) || count > kForwardedArgsMax) return std::nullopt;
  std::vector<std::string> args;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t len = 0;
    if (!read_all(fd, &len, sizeof len) || len > kForwardedArgBytesMax) return std::nullopt;
    std::string a(len, '\0');
    if (len > 0 && !read_all(fd, a.data(), len)) return std::nullopt;
    args.push_back(std::move(a));
  }
  return args;
}

std::expected<sockaddr_un, InstanceError> address_of(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const auto& text = path.native();
  // A path as long as sun_path is refused too, because the last byte is needed for the closing
  // zero, which the zeroed addr already holds.
  if (text.size() >= sizeof addr.sun_path) return std::unexpected(InstanceError{"the instance socket's path is too long"});
  std::memcpy(addr.sun_path, text.data(), text.size());
  return addr;
}

// NobodyThere alone lets the caller go on to bind the path; the other two end the claim.
enum class Connect : std::uint8_t { Forwarded, NobodyThere, Failed };

Connect try_forward(const sockaddr_un& addr, const std::vector<std::string>& args, std::string& error) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = system_error_text(errno);
    return Connect::Failed;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    // Kept before close, which may change errno.
    const int err = errno;
    ::close(fd);
    // ECONNREFUSED is a socket file with no listener behind it, ENOENT no file at all.
    if (err == ECONNREFUSED || err == ENOENT) return Connect::NobodyThere;
    error = system_error_text(err);
    return Connect::Failed;
  }
  set_timeouts(fd);
  // Never hand our arguments (a link may carry a code) to another user's socket.
  if (!peer_is_same_user(fd)) {
    ::close(fd);
    error = "the instance socket belongs to another user";
    return Connect::Failed;
  }
  char ack = 0;
  // The acknowledgement says the listener has read the whole message, not that its handler has
  // run.
  const bool ok = send_args(fd, args) && read_all(fd, &ack, 1) && ack == 1;
  ::close(fd);
  if (!ok) {
    error = "the running Corvalith didn't take the start";
    return Connect::Failed;
  }
  return Connect::Forwarded;
}

}  // namespace

std::expected<std::filesystem::path, InstanceError> instance_socket_path(const std::filesystem::path& data_dir) {
  std::filesystem::path folder;
  std::error_code ec;
  // An unset, empty or relative value, or one that names no folder, leads to the /tmp folder.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/' && std::filesystem::is_directory(run, ec)) {
    folder = run;
  } else {
    folder = fmt::format("/tmp/{}-{}", kAppIdentifier, geteuid());
    // EEXIST is fine here since an earlier start may have made the folder. The check below then
    // looks at what is really there, with lstat so that a symbolic link isn't followed.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(InstanceError{"couldn't make " + folder.string() + ": " + system_error_text(errno)});
    }
    // A folder someone else made in /tmp is not ours to listen in.
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 0077) != 0) {
      return std::unexpected(InstanceError{folder.string() + " is not a private folder of this user"});
    }
  }
  // Two spellings of one folder, through a link or "..", have to give the same socket. The weak
  // form also accepts a folder that doesn't exist yet.
  auto absolute = std::filesystem::weakly_canonical(data_dir, ec);
  if (ec) absolute = data_dir;
  return folder / fmt::format("{}-{:016x}.sock", kAppIdentifier, fnv1a(absolute.native()));
}

std::expected<InstanceClaim, InstanceError> claim_single_instance(const std::filesystem::path& socket_path,
                                                                  const std::vector<std::string>& args,
                                                                  SecondInstanceHandler on_second) {
  auto addr = address_of(socket_path);
  if (!addr) return std::unexpected(addr.error());
  // Two rounds: a start racing ours may take the socket between our look and our bind.
  for (int round = 0; round < 2; ++round) {
    std::string error;
    switch (try_forward(*addr, args, error)) {
      case Connect::Forwarded: return InstanceClaim{Forwarded{}};
      case Connect::Failed: return std::unexpected(InstanceError{std::move(error)});
      case Connect::NobodyThere: break;
    }
    struct stat st{};
    if (::lstat(socket_path.c_str(), &st) == 0) {
      // Only a socket of this user is removed; an ordinary file at that path stays and the claim
      // fails.
      if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
        return std::unexpected(InstanceError{socket_path.string() + " is not this user's instance socket"});
      }
      ::unlink(socket_path.c_str());  // left by a run that was killed
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(InstanceError{system_error_text(errno)});
    // bind creates the socket file with the mask applied, so group and others get no access from
    // its first moment. The mask belongs to the whole process and is put back right after.
    const mode_t old_mask = ::umask(0077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr);
    const int err = errno;
    ::umask(old_mask);
    if (bound == 0 && ::listen(fd, 8) == 0) {
      return InstanceClaim{std::make_unique<InstanceListener>(fd, socket_path, std::move(on_second))};
    }
    ::close(fd);
    if (bound == 0 || err != EADDRINUSE) return std::unexpected(InstanceError{system_error_text(err)});
  }
  return std::unexpected(InstanceError{"another start took the instance socket"});
}

// Takes over the socket and closes it in the destructor. The thread starts last because run() uses
// the pipe and the other members at once.
InstanceListener::InstanceListener(int socket, std::filesystem::path path, SecondInstanceHandler on_second)
    : socket_(socket), path_(std::move(path)), on_second_(std::move(on_second)) {
  if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
  thread_ = std::thread([this] { run(); });
}

// The byte wakes poll, and the join comes before any close because run() uses these descriptors
// until it returns. The join also waits for a handler that is still running, so the listener must
// not be destroyed from its own handler.
InstanceListener::~InstanceListener() {
  if (stop_[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] const auto w = ::write(stop_[1], &b, 1);
  }
  if (thread_.joinable()) thread_.join();
  ::close(socket_);
  for (int fd : stop_) {
    if (fd >= 0) ::close(fd);
  }
  ::unlink(path_.c_str());
}

void InstanceListener::run() {
  for (;;) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    // Without a stop pipe only the first entry is polled, and the second keeps the revents of 0 it
    // was set up with.
    if (::poll(fds, stop_[0] >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the socket, so a stop goes ahead of starts still waiting to be accepted.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    set_timeouts(client);
    if (!peer_is_same_user(client)) {
      base::log_warn(kLog, "refused a forwarded start from another user");
      ::close(client);
      continue;
    }
    // A malformed or unfinished message gets no acknowledgement, and the start that sent it
    // reports an error.
    if (auto args = receive_args(client)) {
      const char ack = 1;
      [[maybe_unused]] const bool sent = write_all(client, &ack, 1);
      // Runs after the acknowledgement, so the later start doesn't wait for it; the next start
      // isn't accepted until it returns.
      on_second_(std::move(*args));
    }
    ::close(client);
  }
}

}  // namespace corvalith::desktop
