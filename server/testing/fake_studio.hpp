// Tests only: a Studio host with a small Studio of its own (scenes, a
// recording, Studio Mode), so that the requests and events can be driven
// without the desktop Studio.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "engine/jobs/library_job.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::server::testing {

// Stands in for the desktop Studio with plain in-memory fields: a request locks the mutex, reads
// or changes the fields and returns its reply as JSON, except for library requests, which run on a
// real folder without the lock. Commands pass through a fixed chain: a one-time refusal, the state
// reads, the record of what was sent, prepared failures, prepared answers, and last the small
// effects on the scenes. A test can set the public fields directly before requests run; once the
// server's workers may be using them, it has to go through the locking helpers.
class FakeStudio final : public studio::StudioHost {
 public:
  std::vector<std::string> scenes{"Intro", "Live", "Outro"};
  std::string current = "Intro";
  std::optional<std::string> preview;
  bool recording = false;
  bool paused = false;
  // State reads use this up too, since it is tested before the command's kind; the statistics and
  // the output setters ignore it.
  std::optional<std::string> refuse;  // the next command's failure
  std::optional<std::string> refuse_stats;  // the statistics' failure, every time
  json::Value transition;  // the state's "transition", left out while null
  bool replay = false;
  bool camera = false;
  json::Value replay_last;                          // the statistics' "replay"."last"
  std::vector<studio::StudioCommand> sent;          // every command but the state's reads
  // An answer stays for every later command of that kind and replaces its effect: with one set for
  // SwitchScene, `current` does not move.
  std::map<std::size_t, json::Value> answers;       // by the command's index in the variant
  std::map<std::size_t, std::string> failures;      // likewise: the command fails so
  std::vector<std::string> outputs;                 // "replay on", "camera off", "replay saved"
  std::vector<std::string> chapters;                // the names of the chapters marked

  // Gives the key for `answers` and `failures` from a command's type, so tests need no hard-coded
  // numbers; C must be default-constructible.
  template <class C>
  static std::size_t index_of() {
    return studio::StudioCommand(C{}).index();
  }

  // For a test's thread, while the server's workers may be changing it.
  bool recording_now() {
    std::lock_guard lock(mutex_);
    return recording;
  }
  std::vector<studio::StudioCommand> sent_now() {
    std::lock_guard lock(mutex_);
    return sent;
  }
  void set_answer(std::size_t index, json::Value answer) {
    std::lock_guard lock(mutex_);
    answers[index] = std::move(answer);
  }

  std::string debug_form() const override { return "fake Studio"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }

  // The library's requests on the files of this folder, as the desktop does; none: not here.
  std::optional<std::filesystem::path> library_folder;
  // Takes no lock, so `library_folder` has to be set before requests can arrive.
  studio::HostTask<json::Value> library_request(std::string kind, studio::ShelfOp request) override {
    if (!library_folder) co_return std::unexpected(std::string(studio::kOperationNotHere));
    co_return engine::library_answer_json(
        engine::run_library_operation(*library_folder, engine::library_operation_of(std::move(kind), std::move(request))));
  }
  studio::HostTask<json::Value> run_command(studio::StudioCommand command) override {
    // Nothing is awaited under this lock, so the coroutine cannot suspend while holding it and
    // unlocks on the thread that locked it.
    std::lock_guard lock(mutex_);
    if (refuse) co_return std::unexpected(*std::exchange(refuse, std::nullopt));
    if (std::holds_alternative<studio::command::ScenesState>(command)) co_return state_locked();
    // With `only` set to "Live" the reply is {"names":["Live"]}; a name not among the scenes gives
    // an empty array, not an error.
    if (const auto* asked = std::get_if<studio::command::SceneNames>(&command)) {
      json::Value names = json::Value::array();
      for (const auto& s : scenes) {
        if (!asked->only || s == *asked->only) names.push_back(s);
      }
      co_return json::Value{{"names", std::move(names)}};
    }
    // Recorded before the prepared failures are looked up, so a command that fails through them
    // still shows in `sent`, while one stopped by `refuse` does not.
    sent.push_back(command);
    if (auto f = failures.find(command.index()); f != failures.end()) co_return std::unexpected(f->second);
    if (auto a = answers.find(command.index()); a != answers.end()) co_return a->second;
    // Scene names are not checked against `scenes`, and removing a scene leaves `current` and
    // `preview` as they were. Commands with no branch here change nothing and succeed with null.
    if (auto* c = std::get_if<studio::command::SwitchScene>(&command)) current = c->scene;
    if (auto* c = std::get_if<studio::command::SetPreviewScene>(&command)) preview = c->scene;
    if (auto* c = std::get_if<studio::command::AddScene>(&command)) scenes.push_back(c->scene);
    if (auto* c = std::get_if<studio::command::RemoveScene>(&command)) std::erase(scenes, c->scene);
    co_return nullptr;
  }
  studio::HostTask<json::Value> stats() override {
    std::lock_guard lock(mutex_);
    if (refuse_stats) co_return std::unexpected(*refuse_stats);
    // Only the active and paused flags of the recording, replay and camera, and the replay's
    // "last", follow the fields; the other figures are constants that tests can compare against.
    co_return json::Value{{"engine", {{"cpu", 1.5}, {"fps", 30}, {"frames", 900}, {"lagged", 2}}},
                          {"record", {{"active", recording}, {"paused", paused}, {"seconds", 3725.5},
                                      {"bytes", 1000}, {"file", "/rec/take.mkv"}}},
                          {"stream", {{"active", false}}},
                          {"replay", {{"active", replay}, {"last", replay_last}}},
                          {"virtualcam", {{"active", camera}}}};
  }
  studio::HostTask<json::Value> obsws_state() override {
    std::lock_guard lock(mutex_);
    json::Value names = json::Value::array();
    for (const auto& s : scenes) names.push_back(s);
    // An unset preview is sent as an explicit null here, whereas state_locked leaves the key out.
    co_return json::Value{{"program", current}, {"preview", preview ? json::Value(*preview) : json::Value(nullptr)},
                          {"scenes", names}, {"record", {{"active", recording}, {"paused", paused}}}};
  }
  studio::HostTask<json::Value> set_recording(bool on) override {
    std::lock_guard lock(mutex_);
    recording = on;
    co_return nullptr;
  }
  studio::HostTask<json::Value> set_replay_buffer(bool on) override {
    std::lock_guard lock(mutex_);
    replay = on;
    // Each call is logged, even one that repeats the present setting, so tests can count requests
    // as well as see the final state.
    outputs.push_back(on ? "replay on" : "replay off");
    co_return json::Value{{"active", on}};
  }
  studio::HostTask<json::Value> save_replay_buffer() override {
    std::lock_guard lock(mutex_);
    // Succeeds whether or not the replay is on, and leaves `replay_last` alone: a test wanting a
    // saved file in the statistics sets that itself.
    outputs.push_back("replay saved");
    co_return json::Value{{"file", nullptr}};
  }
  studio::HostTask<json::Value> set_virtual_camera(bool on, std::optional<std::string> /*source*/) override {
    std::lock_guard lock(mutex_);
    camera = on;
    outputs.push_back(on ? "camera on" : "camera off");
    co_return json::Value{{"active", on}};
  }
  studio::HostTask<json::Value> add_chapter(std::string name) override {
    std::lock_guard lock(mutex_);
    chapters.push_back(std::move(name));
    co_return nullptr;
  }
  studio::HostTask<json::Value> set_recording_paused(bool p) override {
    std::lock_guard lock(mutex_);
    paused = p;
    co_return nullptr;
  }

 private:
  // The caller must already hold `mutex_`: locking it again here would be undefined, as std::mutex
  // is not recursive.
  json::Value state_locked() const {
    json::Value list = json::Value::array();
    for (const auto& s : scenes) list.push_back(json::Value{{"name", s}});
    json::Value out{{"scenes", list}, {"current", current}};
    if (preview) out["preview"] = *preview;
    if (!transition.is_null()) out["transition"] = transition;
    return out;
  }
  std::mutex mutex_;
};

}  // namespace corvalith::server::testing
