// Tests only: a running `node ws_session.js` whose lines are read as they come.
#pragma once

#include <cstdio>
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
    const std::string cmd = "NODE_PATH='" + modules + "' node '" + node_script("ws_session.js") + "' '" +
                            quoted + "' 2>&1";
    pipe_ = ::popen(cmd.c_str(), "r");
  }
  ~NodeSession() {
    if (pipe_) ::pclose(pipe_);
  }
  // The next line; empty at the end.
  std::string line() {
    char buf[8192];
    if (!pipe_ || !std::fgets(buf, sizeof buf, pipe_)) return {};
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
  std::vector<std::string> lines_;
};

}  // namespace corvalith::server::testing
