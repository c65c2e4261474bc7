// Tests only: the Studio routes' fixture, the real server at 127.0.0.1 called
// with curl, over a Studio host that answers what the test sets and keeps what
// it was asked, and the remote gateway a paired phone's requests come through.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/access/remote_gateway.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::server {

// What a test scripts for the Studio and what the Studio was asked. The server's
// threads answer from it while the test runs, and a curl in between is no hand-off
// the thread checker sees, so both sides use it only under the host's lock.
struct StudioScript {
  json::Value answer = nullptr;
  std::optional<std::string> refuse;
  std::optional<json::Value> meters;          // none: the host has no meter table
  std::vector<std::size_t> commands;           // the index of each command run
  std::optional<studio::StudioCommand> last;   // the last command itself
  std::vector<std::string> calls;              // the host operations asked, with their argument
  studio::StudioStatus state;
  std::optional<std::string> refuse_recording;  // set_recording's failure alone
  std::optional<std::string> refuse_close;      // close's failure alone
  std::optional<studio::StreamOutputInfo> output_info;  // none: the Studio gives no report
  studio::StudioSettings settings = studio::studio_settings_default();
};

// Answers `answer`, or fails with `refuse`, and keeps the last request.
class ScriptedStudio final : public studio::StudioHost {
 public:
  // Changes the script; `change` runs under the lock.
  template <class F>
  void script(F&& change) {
    std::lock_guard lock(mutex_);
    std::forward<F>(change)(script_);
  }
  // A copy of the script with what was asked so far.
  StudioScript seen() {
    std::lock_guard lock(mutex_);
    return script_;
  }
  std::vector<std::string> asked() { return seen().calls; }

  std::string debug_form() const override { return "scripted Studio"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }

  studio::HostTask<studio::StudioStatus> status() override {
    note("status");
    co_return seen().state;
  }
  studio::HostTask<studio::StudioStatus> open(bool restore) override {
    note(restore ? "open restore" : "open held");
    std::lock_guard lock(mutex_);
    script_.state.open = true;
    co_return script_.state;
  }
  studio::HostTask<studio::StudioStatus> close() override {
    note("close");
    if (auto refused = seen().refuse_close) co_return std::unexpected(std::move(*refused));
    std::lock_guard lock(mutex_);
    script_.state.open = false;
    co_return script_.state;
  }
  studio::HostTask<json::Value> run_command(studio::StudioCommand command) override {
    {
      std::lock_guard lock(mutex_);
      script_.commands.push_back(command.index());
      script_.last = std::move(command);
    }
    co_return reply();
  }
  studio::HostTask<json::Value> kind_options(std::string kind) override {
    note("kind_options " + kind);
    co_return reply();
  }
  studio::HostTask<json::Value> kind_defaults(std::string kind) override {
    note("kind_defaults " + kind);
    co_return reply();
  }
  std::optional<json::Value> meter_levels(const std::vector<std::string>& names, bool fast) override {
    note("meter_levels " + std::to_string(names.size()) + (fast ? " fast" : " slow"));
    return seen().meters;
  }
  std::optional<json::Value> meter_levels_alt(const std::vector<std::string>& names, bool fast) override {
    note("meter_levels_alt " + std::to_string(names.size()) + (fast ? " fast" : " slow"));
    return seen().meters;
  }
  studio::HostTask<json::Value> set_recording(bool on) override {
    note(on ? "set_recording on" : "set_recording off");
    if (auto refused = seen().refuse_recording) co_return std::unexpected(std::move(*refused));
    co_return reply();
  }
  studio::HostTask<void> restart_program() override {
    note("restart_program");
    if (auto refused = seen().refuse) co_return std::unexpected(std::move(*refused));
    co_return studio::HostResult<void>{};
  }
  studio::HostTask<json::Value> record_source(std::string source, bool on) override {
    note("record_source " + source + (on ? " on" : " off"));
    co_return reply();
  }
  studio::HostTask<json::Value> set_replay_buffer(bool on) override {
    note(on ? "set_replay_buffer on" : "set_replay_buffer off");
    co_return reply();
  }
  studio::HostTask<json::Value> read_log(std::uint32_t lines) override {
    note("read_log " + std::to_string(lines));
    co_return reply();
  }
  // Asked as "encode_budget <settings or none> <enhanced> <light>".
  studio::HostTask<json::Value> encode_budget(std::optional<json::Value> settings, bool enhanced, bool light) override {
    note("encode_budget " + (settings ? json::value_to_text(*settings) : std::string("none")) +
         (enhanced ? " enhanced" : " plain") + (light ? " light" : " full"));
    co_return reply();
  }
  studio::HostTask<std::optional<studio::StreamOutputInfo>> stream_output_info() override {
    co_return seen().output_info;
  }
  studio::HostTask<json::Value> remux(std::string path) override {
    note("remux " + path);
    co_return reply();
  }
  studio::HostTask<studio::StudioSettings> settings() override {
    note("settings");
    co_return seen().settings;
  }
  studio::HostTask<json::Value> kinds() override {
    note("kinds");
    co_return reply();
  }
  studio::HostTask<json::Value> screens() override {
    note("screens");
    co_return reply();
  }
  studio::HostTask<json::Value> running_apps(bool windows) override {
    note(windows ? "running_apps windows" : "running_apps front");
    co_return reply();
  }
  studio::HostTask<json::Value> set_vertical_follow(json::Value follow) override {
    note("set_vertical_follow " + json::value_to_text(follow));
    co_return reply();
  }
  studio::HostTask<json::Value> stats() override {
    note("stats");
    co_return reply();
  }
  studio::HostTask<json::Value> captions(json::Value request) override {
    note("captions " + json::value_to_text(request));
    co_return reply();
  }
  void capture_hotkey(bool waiting) override { note(waiting ? "capture_hotkey on" : "capture_hotkey off"); }
  studio::HostTask<json::Value> open_projector(studio::ProjectorReq request) override {
    note("open_projector " + json::to_text(request));
    co_return reply();
  }
  studio::HostTask<json::Value> close_projectors() override {
    note("close_projectors");
    co_return reply();
  }
  studio::HostTask<json::Value> pick_file(studio::FilePick request) override {
    note("pick_file " + json::to_text(request));
    co_return reply();
  }
  studio::HostTask<void> open_web_window(std::string title, std::string url) override {
    note("open_web_window " + title + " " + url);
    auto answer = reply();
    if (!answer) co_return std::unexpected(std::move(answer.error()));
    co_return studio::HostResult<void>{};
  }
  studio::HostTask<json::Value> screen_access() override {
    note("screen_access");
    co_return reply();
  }
  studio::HostTask<json::Value> fix_screen_access() override {
    note("fix_screen_access");
    co_return reply();
  }
  studio::HostTask<json::Value> monitoring_devices() override {
    note("monitoring_devices");
    co_return reply();
  }
  studio::HostTask<json::Value> save_replay_buffer() override {
    note("save_replay_buffer");
    co_return reply();
  }
  studio::HostTask<void> show_log() override {
    note("show_log");
    auto answer = reply();
    if (!answer) co_return std::unexpected(std::move(answer.error()));
    co_return studio::HostResult<void>{};
  }

 private:
  void note(std::string call) {
    std::lock_guard lock(mutex_);
    script_.calls.push_back(std::move(call));
  }
  studio::HostResult<json::Value> reply() {
    std::lock_guard lock(mutex_);
    if (script_.refuse) return std::unexpected(*script_.refuse);
    return script_.answer;
  }
  std::mutex mutex_;
  StudioScript script_;
};

class StudioRoutesTest : public CoreRoutesTest {
 protected:
  // The Studio is there unless a test takes it away.
  void SetUp() override {
    CoreRoutesTest::SetUp();
    engine::set_studio_host(*engine_, host_);
  }
  void without_studio() { engine::set_studio_host(*engine_, nullptr); }

  // A paired phone's request, through the remote gateway.
  RemoteReply remote(std::string method, std::string path, std::string body = "") {
    RemoteCall c{std::move(method), "/api/v1" + path, {{"content-type", "application/json"}}, std::move(body), "phone",
                 "owner"};
    return run(server_.remote_gateway->call(std::move(c)));
  }
  // A key that may read the alerts but not drive the Studio.
  std::string key_without_studio() { return api_key({core::ApiKeyScope::Alerts}); }

  std::shared_ptr<ScriptedStudio> host_ = std::make_shared<ScriptedStudio>();
};

}  // namespace corvalith::server
