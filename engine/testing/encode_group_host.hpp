// Tests only: a Studio host that opens and closes encode groups as the test
// scripts them and keeps every call. A group that opens starts a stream in
// its hub, as the Studio's encoder would; an answer not scripted opens.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json/value.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/plan/encode_group.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine::testing {

class EncodeGroupHost final : public studio::StudioHost {
 public:
  // By group name: true opens, false declines, an error text fails; the
  // vertical group answers `vertical_answer` unless named here.
  std::map<std::string, studio::HostResult<json::Value>> open_answers;
  studio::HostResult<json::Value> vertical_answer = json::Value(true);
  // Asked first; none: the answers above. Set through set_answer_for while the
  // engine may be opening groups on its own threads.
  using AnswerFor = std::function<std::optional<studio::HostResult<json::Value>>(const golive::EncodeGroup&)>;
  AnswerFor answer_for;
  void set_answer_for(AnswerFor f) {
    std::lock_guard lock(mutex_);
    answer_for = std::move(f);
  }
  std::map<std::string, std::string> close_errors;
  studio::HostResult<json::Value> status = json::Value{{"active", true}, {"groups", true}};
  bool main_running = false;  // the main output runs from the start
  studio::HostResult<json::Value> budget = json::Value{{"level", "ok"}};

  std::string debug_form() const override { return "EncodeGroupHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  // What the Studio's output settings read (its reconnect members among them); set before going live.
  studio::StudioSettings settings_answer;
  studio::HostTask<studio::StudioSettings> settings() override { co_return settings_answer; }
  studio::HostTask<std::optional<studio::StreamOutputInfo>> stream_output_info() override { co_return std::nullopt; }

  studio::HostTask<json::Value> group_status() override {
    std::lock_guard lock(mutex_);
    // The main output reads as running only while a group or the stream runs.
    if (!main_running && running_.empty() && streams_.size() <= static_cast<std::size_t>(stops_)) {
      co_return json::Value();
    }
    co_return status;
  }
  studio::HostTask<json::Value> open_encode_group(golive::EncodeGroup group,
                                                  std::shared_ptr<golive::MediaHub> hub) override {
    std::lock_guard lock(mutex_);
    opened_.push_back(group);
    hubs_.push_back(hub);
    auto it = open_answers.find(group.name);
    auto answer = it != open_answers.end()        ? it->second
                  : golive::vertical_group(group) ? vertical_answer
                                                  : studio::HostResult<json::Value>(json::Value(true));
    if (answer_for) {
      if (auto scripted = answer_for(group)) answer = std::move(*scripted);
    }
    if (answer && answer->is_boolean() && answer->get<bool>()) {
      golive::hub_begin_stream(*hub);
      running_.insert(group.name);
    }
    co_return answer;
  }
  studio::HostTask<json::Value> close_encode_group(std::string name) override {
    std::lock_guard lock(mutex_);
    closed_.push_back(name);
    running_.erase(name);
    if (auto it = close_errors.find(name); it != close_errors.end()) co_return std::unexpected(it->second);
    co_return json::Value();
  }
  studio::HostTask<json::Value> close_switch_encode_group(std::string name) override {
    std::lock_guard lock(mutex_);
    switch_closed_.push_back(std::move(name));
    co_return json::Value();
  }
  studio::HostTask<json::Value> start_stream(std::string server, std::string key,
                                             std::vector<ziroraraz::ExtraQuality>) override {
    std::lock_guard lock(mutex_);
    streams_.emplace_back(std::move(server), std::move(key));
    co_return json::Value{{"active", true}, {"direct", true}};
  }
  // Every cap asked for, refused or not; a refusal answers this text.
  std::optional<std::string> cap_error;
  studio::HostTask<void> apply_stream_cap(std::optional<studio::StreamCap> cap) override {
    std::lock_guard lock(mutex_);
    caps_.push_back(cap);
    if (cap_error) co_return std::unexpected(*cap_error);
    co_return studio::HostResult<void>{};
  }
  std::vector<std::optional<studio::StreamCap>> caps() {
    std::lock_guard lock(mutex_);
    return caps_;
  }
  studio::HostTask<json::Value> encode_budget(std::optional<json::Value>, bool, bool) override {
    std::lock_guard lock(mutex_);
    ++budget_asks_;
    co_return budget;
  }
  // Every Studio command runs and answers null.
  studio::HostTask<json::Value> run_command(studio::StudioCommand) override { co_return json::Value(); }
  // The answer to every start of the vertical stream; each start and stop is kept.
  studio::HostResult<json::Value> vertical_stream_answer = json::Value(true);
  std::optional<std::string> vertical_stop_error;
  studio::HostTask<json::Value> start_vertical_stream(std::string server, std::string key) override {
    std::lock_guard lock(mutex_);
    vertical_starts_.emplace_back(std::move(server), std::move(key));
    co_return vertical_stream_answer;
  }
  studio::HostTask<json::Value> stop_vertical_stream() override {
    std::lock_guard lock(mutex_);
    ++vertical_stops_;
    if (vertical_stop_error) co_return std::unexpected(*vertical_stop_error);
    co_return json::Value();
  }
  studio::HostResult<json::Value> light_stream_answer = json::Value();
  studio::HostTask<json::Value> start_light_stream(std::string server, std::string key) override {
    std::lock_guard lock(mutex_);
    light_starts_.emplace_back(std::move(server), std::move(key));
    co_return light_stream_answer;
  }
  studio::HostTask<json::Value> stop_light_stream() override {
    std::lock_guard lock(mutex_);
    ++light_stops_;
    co_return json::Value();
  }
  studio::HostTask<json::Value> stop_stream() override {
    std::lock_guard lock(mutex_);
    ++stops_;
    running_.clear();
    co_return json::Value();
  }

  std::vector<golive::EncodeGroup> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  std::vector<std::string> opened_names() {
    std::vector<std::string> names;
    for (const auto& g : opened()) names.push_back(g.name);
    return names;
  }
  std::vector<std::shared_ptr<golive::MediaHub>> hubs() {
    std::lock_guard lock(mutex_);
    return hubs_;
  }
  std::vector<std::string> closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  std::vector<std::string> switch_closed() {
    std::lock_guard lock(mutex_);
    return switch_closed_;
  }
  std::vector<std::pair<std::string, std::string>> streams() {
    std::lock_guard lock(mutex_);
    return streams_;
  }
  std::vector<std::pair<std::string, std::string>> vertical_starts() {
    std::lock_guard lock(mutex_);
    return vertical_starts_;
  }
  std::vector<std::pair<std::string, std::string>> light_starts() {
    std::lock_guard lock(mutex_);
    return light_starts_;
  }
  int light_stops() {
    std::lock_guard lock(mutex_);
    return light_stops_;
  }
  int vertical_stops() {
    std::lock_guard lock(mutex_);
    return vertical_stops_;
  }
  int stops() {
    std::lock_guard lock(mutex_);
    return stops_;
  }
  int budget_asks() {
    std::lock_guard lock(mutex_);
    return budget_asks_;
  }

 private:
  std::mutex mutex_;
  std::vector<golive::EncodeGroup> opened_;
  std::set<std::string> running_;
  std::vector<std::shared_ptr<golive::MediaHub>> hubs_;
  std::vector<std::string> closed_;
  std::vector<std::string> switch_closed_;
  std::vector<std::pair<std::string, std::string>> streams_;
  std::vector<std::optional<studio::StreamCap>> caps_;
  std::vector<std::pair<std::string, std::string>> vertical_starts_;
  int vertical_stops_ = 0;
  std::vector<std::pair<std::string, std::string>> light_starts_;
  int light_stops_ = 0;
  int stops_ = 0;
  int budget_asks_ = 0;
};

}  // namespace corvalith::engine::testing
