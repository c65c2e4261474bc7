/*
 * Answers obs-websocket requests from the built-in Studio: the entry point at the end picks a
 * handler by the request's type, and the handler reads a Studio document, checks the request
 * against it, then runs a command or host operation. Scene and Studio Mode requests work from the
 * state document, stream and recording requests from the statistics document. Types outside these
 * groups go to the first family in a table that claims them. Failures travel back unchanged as
 * request errors, and a null value is a success with no data to report.
 */
#include "server/obsws/obsws_studio_requests.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "base/text/whitespace.hpp"
#include "engine/obsws/obsws_names.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "server/obsws/obsws_messages.hpp"
#include "server/obsws/obsws_filter_requests.hpp"
#include "server/obsws/obsws_input_requests.hpp"
#include "server/obsws/obsws_library_requests.hpp"
#include "server/obsws/obsws_media_requests.hpp"
#include "server/obsws/obsws_output_requests.hpp"
#include "server/obsws/obsws_output_switch.hpp"
#include "server/obsws/obsws_requests.hpp"
#include "server/obsws/obsws_scene_item_requests.hpp"
#include "server/obsws/obsws_studio.hpp"
#include "server/obsws/obsws_transition_requests.hpp"

namespace corvalith::server {

namespace {

using Result = engine::ObswsResult<json::Value>;

// Used where a document just read already rules the request out, so the refusal is given before
// the Studio is asked to act.
constexpr std::uint16_t kOutputNotRunning = 501;
constexpr std::uint16_t kOutputPaused = 502;
constexpr std::uint16_t kOutputNotPaused = 503;
constexpr std::uint16_t kStudioModeNotActive = 506;

// A member that is absent, null or not a boolean reads as false, so an incomplete document shows
// an output as inactive instead of failing the request.
bool flag(const json::Value& v, std::string_view key) {
  const auto& m = data_member(v, key);
  return m.is_boolean() && m.get<bool>();
}

// Keeps "no text there" apart from an empty text: scene requests take a missing preview as Studio
// Mode being off.
std::optional<std::string> text(const json::Value& v, std::string_view key) {
  const auto& m = data_member(v, key);
  if (!m.is_string()) return std::nullopt;
  return m.get<std::string>();
}

// The check must come before the conversion; whatever is_whole_count turns down is reported as 0.
std::uint64_t count(const json::Value& v, std::string_view key) {
  const auto& m = data_member(v, key);
  return is_whole_count(m) ? m.get<std::uint64_t>() : 0;
}

double seconds(const json::Value& v, std::string_view key) {
  const auto& m = data_member(v, key);
  return m.is_number() ? m.get<double>() : 0.0;
}

// Fractions of a millisecond are cut off, not rounded: 1.9996 s gives 1999. The negated comparison
// also sends NaN to 0, which a plain `ms <= 0` would let through. The upper limit rounds to 2^64
// as a double, so every value reaching the cast fits; casting a larger one would be undefined.
std::uint64_t milliseconds(double s) {
  const double ms = s * 1000.0;
  if (!(ms > 0)) return 0;
  if (ms >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(ms);
}

engine::ObswsRequestError failure(std::uint16_t code, std::string_view comment) {
  return engine::obsws_request_error(code, comment);
}

// Gives one scene under two prefixes: "scene" and "currentProgramScene" yield sceneName,
// sceneUuid, currentProgramSceneName and currentProgramSceneUuid. Both uuids are computed from the
// name, so the pairs always agree.
json::Value scene_pair(std::string_view first, std::string_view second, const std::string& name) {
  json::Value out = json::Value::object();
  out[std::string(first) + "Name"] = name;
  out[std::string(first) + "Uuid"] = engine::uuid_from_name(name);
  out[std::string(second) + "Name"] = name;
  out[std::string(second) + "Uuid"] = engine::uuid_from_name(name);
  return out;
}

// `type` and `data` are references held across suspensions, so the caller must keep both alive
// until the task ends; run_studio_request does so by awaiting it with them in its own frame.
// CreateScene is handled first because its name must not resolve to an existing scene, as the
// other requests' names must.
async::Task<Result> scene_request(engine::EngineRef engine, const std::string& type, const json::Value& data) {
  if (type == "CreateScene") {
    auto name = require_string(data, "sceneName");
    if (!name) co_return std::unexpected(std::move(name.error()));
    // The trimmed name is used for the duplicate check, the command and the uuid alike. "  Live "
    // therefore collides with "Live", while "live" does not, since the comparison is exact.
    const std::string trimmed(base::trim(*name));
    auto reading = studio_state(engine);
    auto state = co_await std::move(reading);
    if (!state) co_return std::unexpected(std::move(state.error()));
    const auto names = scene_names(*state);
    if (std::find(names.begin(), names.end(), trimmed) != names.end()) {
      co_return std::unexpected(engine::obsws_scene_exists());
    }
    auto adding = run_studio_command(engine, studio::command::AddScene{trimmed, false});
    auto added = co_await std::move(adding);
    if (!added) co_return std::unexpected(std::move(added.error()));
    co_return json::Value{{"sceneUuid", engine::uuid_from_name(trimmed)}};
  }
  auto reading = studio_state(engine);
  auto state = co_await std::move(reading);
  if (!state) co_return std::unexpected(std::move(state.error()));
  const std::string current = text(*state, "current").value_or("");
  const auto preview = text(*state, "preview");
  if (type == "GetSceneList") {
    json::Value out = json::Value::object();
    out["currentProgramSceneName"] = current;
    out["currentProgramSceneUuid"] = engine::uuid_from_name(current);
    out["currentPreviewSceneName"] = preview ? json::Value(*preview) : json::Value(nullptr);
    out["currentPreviewSceneUuid"] = preview ? json::Value(engine::uuid_from_name(*preview)) : json::Value(nullptr);
    out["scenes"] = engine::scene_list_entries(scene_names(*state));
    co_return out;
  }
  if (type == "GetCurrentProgramScene") co_return scene_pair("scene", "currentProgramScene", current);
  if (type == "GetCurrentPreviewScene") {
    if (!preview) co_return std::unexpected(failure(kStudioModeNotActive, "Studio mode is not active."));
    co_return scene_pair("scene", "currentPreviewScene", *preview);
  }
  // Checked before the scene is resolved, so with Studio Mode off even a request without any scene
  // field gets 506, not 300.
  if (type == "SetCurrentPreviewScene" && data_member(*state, "preview").is_null()) {
    co_return std::unexpected(failure(kStudioModeNotActive, "Studio mode is not active."));
  }
  // Resolves against the state already read, which saves a second Studio call.
  auto scene = resolve_scene_in(*state, data);
  if (!scene) co_return std::unexpected(std::move(scene.error()));
  // SwitchScene is the fallback, meant for SetCurrentProgramScene. A type newly routed here
  // without a branch of its own would end up switching the program scene.
  studio::StudioCommand command = studio::command::SwitchScene{*scene};
  if (type == "SetCurrentPreviewScene") command = studio::command::SetPreviewScene{*scene};
  if (type == "RemoveScene") command = studio::command::RemoveScene{*scene};
  auto running = run_studio_command(engine, std::move(command));
  auto done = co_await std::move(running);
  if (!done) co_return std::unexpected(std::move(done.error()));
  co_return nullptr;
}

// A start or stop answered with no data.
async::Task<Result> switched(engine::EngineRef engine, std::string kind, bool start) {
  auto switching = obsws_set_output(std::move(engine), std::move(kind), start);
  auto done = co_await std::move(switching);
  // Passes the output's own refusal on, such as 500 when a start finds it already running.
  if (!done) co_return std::unexpected(std::move(done.error()));
  co_return nullptr;
}

// Toggle, start and stop return before the statistics are read; whatever type is left is answered
// as a status request.
async::Task<Result> stream_request(engine::EngineRef engine, const std::string& type) {
  if (type == "ToggleStream") {
    auto toggling = obsws_toggle_output(engine, "stream");
    co_return co_await std::move(toggling);
  }
  if (type == "StartStream" || type == "StopStream") {
    auto switching = switched(engine, "stream", type == "StartStream");
    co_return co_await std::move(switching);
  }
  auto reading = obsws_studio_stats(engine);
  auto doc = co_await std::move(reading);
  if (!doc) co_return std::unexpected(std::move(doc.error()));
  co_return output_status_data(*doc, "stream");
}

// The order of the branches matters: toggle and start need no document, status and stop are
// answered whether or not a recording runs, and everything after the `active` check needs a
// running one. Like scene_request, it holds references to the caller's `type` and `data`.
async::Task<Result> record_request(engine::EngineRef engine, const std::string& type, const json::Value& data) {
  if (type == "ToggleRecord") {
    auto toggling = obsws_toggle_output(engine, "record");
    co_return co_await std::move(toggling);
  }
  if (type == "StartRecord") {
    auto switching = switched(engine, "record", true);
    co_return co_await std::move(switching);
  }
  auto reading = obsws_studio_stats(engine);
  auto doc = co_await std::move(reading);
  if (!doc) co_return std::unexpected(std::move(doc.error()));
  // This points into `doc`, which therefore has to stay untouched while `record` is in use,
  // including the read of the file name below.
  const auto& record = data_member(*doc, "record");
  const bool active = flag(record, "active");
  const bool paused = flag(record, "paused");
  if (type == "GetRecordStatus") co_return output_status_data(*doc, "record");
  // Placed ahead of the `active` check, so stopping an idle recording is refused by
  // obsws_set_output, in its words, rather than by this function.
  if (type == "StopRecord") {
    // The file the document showed before the stop.
    const std::string path = text(record, "file").value_or("");
    auto switching = obsws_set_output(engine, "record", false);
    auto done = co_await std::move(switching);
    if (!done) co_return std::unexpected(std::move(done.error()));
    co_return json::Value{{"outputPath", path}};
  }
  if (!active) co_return std::unexpected(failure(kOutputNotRunning, "The record output is not running."));
  if (type == "SplitRecordFile") {
    auto splitting = with_studio_host(engine, [](studio::StudioHost& host) { return host.split_recording_file(); });
    auto done = co_await std::move(splitting);
    if (!done) co_return std::unexpected(std::move(done.error()));
    co_return nullptr;
  }
  // A chapterName that is missing or not a text is passed on as an empty name, which the engine
  // accepts.
  if (type == "CreateRecordChapter") {
    // The engine's own rule holds the name to 100 characters.
    auto adding = engine::studio_add_record_chapter(*engine, text(data, "chapterName").value_or(""));
    auto done = co_await std::move(adding);
    // This call fails with an engine error rather than a request error, so it needs translating;
    // the host operations around it arrive already translated by with_studio_host.
    if (!done) co_return std::unexpected(obsws_status_from_error(done.error()));
    co_return nullptr;
  }
  if (type == "PauseRecord" && paused) co_return std::unexpected(failure(kOutputPaused, "The record output is already paused."));
  if (type == "ResumeRecord" && !paused) co_return std::unexpected(failure(kOutputNotPaused, "The record output is not paused."));
  // True means pause. PauseRecord gives true, ResumeRecord false, and ToggleRecordPause the
  // opposite of the state just read: a paused recording gives false, which is also the
  // outputPaused it answers.
  const bool target = type == "PauseRecord" || (type == "ToggleRecordPause" && !paused);
  auto op = [target](studio::StudioHost& host) { return host.set_recording_paused(target); };
  auto pausing = with_studio_host(engine, op);
  auto done = co_await std::move(pausing);
  if (!done) co_return std::unexpected(std::move(done.error()));
  // Reports the state that was requested and accepted; the statistics aren't read again.
  if (type == "ToggleRecordPause") co_return json::Value{{"outputPaused", target}};
  co_return nullptr;
}

// Studio Mode is on exactly while the state document names a preview scene.
async::Task<Result> studio_mode_request(engine::EngineRef engine, const std::string& type, const json::Value& data) {
  if (type == "GetStudioModeEnabled") {
    auto reading = studio_state(engine);
    auto state = co_await std::move(reading);
    if (!state) co_return std::unexpected(std::move(state.error()));
    co_return json::Value{{"studioModeEnabled", !data_member(*state, "preview").is_null()}};
  }
  // The field is validated before the Studio is called: missing or null is 300, a type other than
  // boolean 401.
  auto on = require_bool(data, "studioModeEnabled");
  if (!on) co_return std::unexpected(std::move(on.error()));
  auto running = run_studio_command(engine, studio::command::SetStudioMode{*on});
  auto done = co_await std::move(running);
  if (!done) co_return std::unexpected(std::move(done.error()));
  co_return nullptr;
}

bool one_of(std::string_view type, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), type) != names.end();
}

// The request families answered by files of their own, asked in this order.
struct Family {
  // Handlers take `type` and `data` by value, so unlike the handlers above they don't depend on
  // the caller's copies.
  bool (*is)(std::string_view);
  async::Task<engine::ObswsResult<json::Value>> (*handle)(engine::EngineRef, std::string, json::Value);
};
// The first predicate that accepts a type wins, so the order decides if two families ever claim
// the same one.
constexpr Family kFamilies[] = {
    {is_input_request, handle_input_request},           {is_filter_request, handle_filter_request},
    {is_transition_request, handle_transition_request}, {is_media_request, handle_media_request},
    {is_output_request, handle_output_request},         {is_scene_item_request, handle_scene_item_request},
    {is_library_request, handle_library_request},
};

}  // namespace

// A document without `kind` gives an inactive output with zero counts. Duration and timecode come
// from the same reading, so 3725.5 seconds gives 3725500 and "01:02:05.500".
json::Value output_status_data(const json::Value& stats, std::string_view kind) {
  const auto& o = data_member(stats, kind);
  const double s = seconds(o, "seconds");
  json::Value out{{"outputActive", flag(o, "active")},
                  {"outputBytes", count(o, "bytes")},
                  {"outputDuration", milliseconds(s)},
                  {"outputTimecode", timecode_text(s)}};
  // Only "record" gets the pause member; any other kind is given the stream's members.
  if (kind == "record") {
    out["outputPaused"] = flag(o, "paused");
  } else {
    // A constant, not taken from the statistics.
    out["outputCongestion"] = 0.0;
    out["outputReconnecting"] = flag(o, "reconnecting");
    out["outputSkippedFrames"] = count(o, "dropped");
    out["outputTotalFrames"] = count(o, "frames");
  }
  return out;
}

async::Task<Result> run_studio_request(engine::EngineRef engine, std::string type, json::Value data) {
  // Comes before any look at the type, so without a host even an unknown request gets NotReady.
  // The host isn't kept: with_studio_host fetches it again for its operation, and a host gone by
  // then is reported the same way.
  if (!obsws_studio_host(*engine)) co_return std::unexpected(no_studio_host());
  if (type == "GetStats") {
    auto reading = obsws_studio_stats(engine);
    auto doc = co_await std::move(reading);
    if (!doc) co_return std::unexpected(std::move(doc.error()));
    co_return stats_data(*doc);
  }
  if (one_of(type, {"GetSceneList", "GetCurrentProgramScene", "SetCurrentProgramScene", "GetCurrentPreviewScene",
                    "SetCurrentPreviewScene", "CreateScene", "RemoveScene"})) {
    auto running = scene_request(engine, type, data);
    co_return co_await std::move(running);
  }
  if (one_of(type, {"GetRecordStatus", "StartRecord", "StopRecord", "ToggleRecord", "PauseRecord", "ResumeRecord",
                    "ToggleRecordPause", "SplitRecordFile", "CreateRecordChapter"})) {
    auto running = record_request(engine, type, data);
    co_return co_await std::move(running);
  }
  if (one_of(type, {"GetStreamStatus", "StartStream", "StopStream", "ToggleStream"})) {
    auto running = stream_request(engine, type);
    co_return co_await std::move(running);
  }
  if (type == "GetStudioModeEnabled" || type == "SetStudioModeEnabled") {
    auto running = studio_mode_request(engine, type, data);
    co_return co_await std::move(running);
  }
  // Moving `type` and `data` inside the loop is sound because a match always returns; the
  // predicates of passed-over families have only looked at `type`.
  for (const auto& family : kFamilies) {
    if (!family.is(type)) continue;
    auto running = family.handle(engine, std::move(type), std::move(data));
    co_return co_await std::move(running);
  }
  // The Studio's side of this request isn't built: the host's own answer for it.
  co_return std::unexpected(studio_failure(std::string(studio::kOperationNotHere)));
}

}  // namespace corvalith::server
