// Tests only: the outside programs the server's tests talk to (curl, Node with
// the npm peers of testing/package.json, Chromium), and a raw TCP client.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace corvalith::server::testing {

struct CommandResult {
  int status = -1;
  std::string output;
};

inline CommandResult run_command(const std::string& command) {
  CommandResult r;
  // Without a redirection of its own, the command's errors are read with its output.
  const std::string full = command.find("2>") == std::string::npos ? command + " 2>&1" : command;
  FILE* pipe = ::popen(full.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.output.append(buffer.data(), n);
  const int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// A request to the local API by curl, with a session's token: the answer's body,
// a space, then its status code. A body goes as JSON, exactly as given.
inline std::string curl_api(const std::string& base_url, const std::string& token, const std::string& method,
                            const std::string& path, const std::string& body = "") {
  std::string command = "curl -s -S --max-time 30 -o - -w ' %{http_code}' -X " + method +
                        " -H 'Authorization: Bearer " + token + "'";
  if (!body.empty()) command += " -H 'Content-Type: application/json' --data-raw '" + body + "'";
  return run_command(command + " '" + base_url + "/api/v1" + path + "'").output;
}

inline std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

inline bool have_program(const std::string& name) { return run_command("command -v " + name).status == 0; }

// The npm peers, installed by the test set-up on first use into the build
// folder (one install at a time across test processes); empty on failure.
inline std::string node_modules() {
  const std::string cache = CORVALITH_NODE_CACHE;
  const std::string source = CORVALITH_NODE_PEERS;
  if (!have_program("node") || !have_program("npm")) {
    ADD_FAILURE() << "Node and npm are needed for this test; scripts/install-deps installs them";
    return {};
  }
  const std::string script = "mkdir -p '" + cache + "' && cd '" + cache + "' && " +
                             "if ! cmp -s '" + source + "/package-lock.json' package-lock.json || [ ! -d node_modules ]; then " +
                             "cp '" + source + "/package.json' '" + source + "/package-lock.json' . && " +
                             "npm ci --no-audit --no-fund --loglevel=error; fi";
  auto r = run_command("flock '" + cache + ".lock' sh -c \"" + script + "\"");
  if (r.status != 0) {
    ADD_FAILURE() << "npm ci of the test peers failed: " << r.output;
    return {};
  }
  return cache + "/node_modules";
}

inline std::string node_script(const std::string& name) { return std::string(CORVALITH_NODE_PEERS) + "/" + name; }

inline std::string chromium() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (have_program(name)) return name;
  }
  ADD_FAILURE() << "Chromium is needed for this test; scripts/install-deps installs it";
  return {};
}

// Headless Chromium with a fresh profile; --no-sandbox only as root.
inline std::string chromium_command(const std::string& profile) {
  std::string cmd = chromium() +
                    " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking "
                    "--disable-component-update --disable-sync --user-data-dir='" + profile + "'";
  if (::geteuid() == 0) cmd += " --no-sandbox";
  return cmd;
}

// A plain TCP client on 127.0.0.1 for what curl won't send.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return fd_ >= 0; }
  bool send(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  void shutdown_send() { ::shutdown(fd_, SHUT_WR); }

  struct Read {
    std::string data;
    bool closed = false;  // the server ended the connection (end of stream)
    bool reset = false;   // ... with a reset
  };
  // The first bytes that come within `wait`.
  std::string read_some(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return {};
    char buf[16384];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }

  // Reads until the server closes or `wait` passes without data.
  Read read_until_closed(std::chrono::milliseconds wait) {
    Read r;
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return r;
      char buf[8192];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n == 0) {
        r.closed = true;
        return r;
      }
      if (n < 0) {
        r.reset = errno == ECONNRESET;
        r.closed = true;
        return r;
      }
      r.data.append(buf, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_ = -1;
};

}  // namespace corvalith::server::testing
