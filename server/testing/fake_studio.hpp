// Tests only: a Studio host with a small Studio of its own (scenes, a
// recording, Studio Mode), so that the requests and events can be driven
// without the desktop Studio.
#pragma once

#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "studio/host/studio_host.hpp"

namespace corvalith::server::testing {

class FakeStudio final : public studio::StudioHost {
 public:
  std::vector<std::string> scenes{"Intro", "Live", "Outro"};
  std::string current = "Intro";
  std::optional<std::string> preview;
  bool recording = false;
  bool paused = false;
  std::optional<std::string> refuse;  // the next command's failure

  // For a test's thread, while the server's workers may be changing it.
  bool recording_now() {
    std::lock_guard lock(mutex_);
    return recording;
  }

  std::string debug_form() const override { return "fake Studio"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }

  studio::HostTask<json::Value> run_command(studio::StudioCommand command) override {
    std::lock_guard lock(mutex_);
    if (refuse) co_return std::unexpected(*std::exchange(refuse, std::nullopt));
    if (std::holds_alternative<studio::command::ScenesState>(command)) co_return state_locked();
    if (auto* c = std::get_if<studio::command::SwitchScene>(&command)) current = c->scene;
    if (auto* c = std::get_if<studio::command::SetPreviewScene>(&command)) preview = c->scene;
    if (auto* c = std::get_if<studio::command::AddScene>(&command)) scenes.push_back(c->scene);
    if (auto* c = std::get_if<studio::command::RemoveScene>(&command)) std::erase(scenes, c->scene);
    co_return nullptr;
  }
  studio::HostTask<json::Value> stats() override {
    std::lock_guard lock(mutex_);
    co_return json::Value{{"engine", {{"cpu", 1.5}, {"fps", 30}, {"frames", 900}, {"lagged", 2}}},
                          {"record", {{"active", recording}, {"paused", paused}, {"seconds", 3725.5},
                                      {"bytes", 1000}, {"file", "/rec/take.mkv"}}},
                          {"stream", {{"active", false}}}};
  }
  studio::HostTask<json::Value> obsws_state() override {
    std::lock_guard lock(mutex_);
    json::Value names = json::Value::array();
    for (const auto& s : scenes) names.push_back(s);
    co_return json::Value{{"program", current}, {"preview", preview ? json::Value(*preview) : json::Value(nullptr)},
                          {"scenes", names}, {"record", {{"active", recording}, {"paused", paused}}}};
  }
  studio::HostTask<json::Value> set_recording(bool on) override {
    std::lock_guard lock(mutex_);
    recording = on;
    co_return nullptr;
  }
  studio::HostTask<json::Value> set_recording_paused(bool p) override {
    std::lock_guard lock(mutex_);
    paused = p;
    co_return nullptr;
  }

 private:
  json::Value state_locked() const {
    json::Value list = json::Value::array();
    for (const auto& s : scenes) list.push_back(json::Value{{"name", s}});
    json::Value out{{"scenes", list}, {"current", current}};
    if (preview) out["preview"] = *preview;
    return out;
  }
  std::mutex mutex_;
};

}  // namespace corvalith::server::testing
