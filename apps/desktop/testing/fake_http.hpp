// Tests only: an HTTP server on loopback that answers GET requests from a
// table of paths (404 for the rest) and keeps the paths it was asked for.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/testing/loopback_http.hpp"

namespace corvalith::desktop::testing {

class FakeHttp {
 public:
  void put(const std::string& path, std::string body, std::string type = "text/plain") {
    const std::lock_guard lock(mutex_);
    files_[path] = {std::move(body), std::move(type)};
  }
  std::string base() const { return server_.base(); }
  std::string url(std::string_view path) const { return server_.url(path); }
  std::vector<std::string> asked() const {
    const std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  struct File {
    std::string body;
    std::string type;
  };
  std::string answer(const std::string& head) {
    const std::string path = corvalith::base::testing::request_path(head);
    std::optional<File> file;
    {
      const std::lock_guard lock(mutex_);
      asked_.push_back(path);
      if (auto it = files_.find(path); it != files_.end()) file = it->second;
    }
    const std::string body = file ? file->body : "missing";
    return std::string(file ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
           "\r\nContent-Type: " + (file ? file->type : "text/plain") +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }
  mutable std::mutex mutex_;
  std::map<std::string, File> files_;
  std::vector<std::string> asked_;
  // Last, so that it stops answering before the table goes.
  corvalith::base::testing::LoopbackHttp server_{[this](const std::string& head) { return answer(head); }};
};

}  // namespace corvalith::desktop::testing
