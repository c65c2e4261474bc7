// Tests only: a running `node ws_session.js` whose lines are read as they come.
#pragma once

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "server/testing/peers.hpp"

namespace corvalith::server::testing {

// A running node ws_session.js whose lines are read as they come.
class NodeSession {
 public:
  NodeSession(const std::string& modules, const json::Value& options) {
    const std::string opts = json::value_to_text(options);
    std::string quoted;
    for (char c : opts) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    // The shell tells node's pid first, so that a session the test is done with
    // ends at once rather than at its quiet or overall limit.
    const std::string cmd = "NODE_PATH='" + modules + "' node '" + node_script("ws_session.js") + "' '" +
                            quoted + "' 2>&1 & echo $!; wait";
    pipe_ = ::popen(cmd.c_str(), "r");
    char buf[32];
    if (pipe_ && std::fgets(buf, sizeof buf, pipe_)) pid_ = std::atoi(buf);
  }
  ~NodeSession() {
    if (pid_ > 0 && !ended_) ::kill(pid_, SIGTERM);
    if (pipe_) ::pclose(pipe_);
  }
  NodeSession(const NodeSession&) = delete;
  NodeSession& operator=(const NodeSession&) = delete;
  // The next line; empty at the end.
  std::string line() {
    char buf[8192];
    if (!pipe_ || !std::fgets(buf, sizeof buf, pipe_)) {
      ended_ = true;
      return {};
    }
    std::string s(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    lines_.push_back(s);
    return s;
  }
  // Reads up to and with `want`; false at the end.
  bool until(std::string_view want) {
    for (std::string s = line(); !s.empty(); s = line()) {
      if (s == want) return true;
    }
    return false;
  }
  std::vector<std::string> rest() {
    while (!line().empty()) {
    }
    return lines_;
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  FILE* pipe_ = nullptr;
  int pid_ = 0;
  bool ended_ = false;  // node closed its output: its pid may no longer be its own
  std::vector<std::string> lines_;
};

}  // namespace corvalith::server::testing
