// One running program per data folder. The first start listens on a Unix
// socket in the user's runtime folder; a later start hands its arguments to it
// and ends. Both ends check the other's credentials (SO_PEERCRED): only the
// same user may forward a start, and a start forwards only to a program of its
// own user.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace corvalith::desktop {

inline constexpr std::size_t kForwardedArgsMax = 64;
inline constexpr std::size_t kForwardedArgBytesMax = 4096;

struct InstanceError {
  std::string message;
};
[[nodiscard]] inline const std::string& to_text(const InstanceError& e) { return e.message; }

// $XDG_RUNTIME_DIR when it is a folder, else /tmp/corvalith-<uid> made for the
// user alone; the socket's name is taken from the data folder.
[[nodiscard]] std::expected<std::filesystem::path, InstanceError> instance_socket_path(
    const std::filesystem::path& data_dir);

// Called on the listener's thread with the arguments of a later start.
using SecondInstanceHandler = std::function<void(std::vector<std::string>)>;

class InstanceListener {
 public:
  InstanceListener(int socket, std::filesystem::path path, SecondInstanceHandler on_second);
  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

 private:
  void run();
  int socket_;
  int stop_[2]{-1, -1};
  std::filesystem::path path_;
  SecondInstanceHandler on_second_;
  std::thread thread_;
};

struct Forwarded {};
using InstanceClaim = std::variant<std::unique_ptr<InstanceListener>, Forwarded>;

// Forwards `args` when a program of this user already listens at `socket_path`;
// otherwise listens there itself (a stale socket left by a killed run is
// replaced).
[[nodiscard]] std::expected<InstanceClaim, InstanceError> claim_single_instance(
    const std::filesystem::path& socket_path, const std::vector<std::string>& args, SecondInstanceHandler on_second);

}  // namespace corvalith::desktop
