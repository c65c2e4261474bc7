/*
 * Gathers the state of an open Studio into one JSON document. studio_stats_document refuses
 * without a stage, then read_engine copies what it needs from the engine in one go, and
 * source_problems works from that copy after the engine is released. Each output has a helper that
 * answers null when there is nothing to report. The collection library is read only when the state
 * lacks a collection or profile name.
 */
#include "studio/host/reads/studio_stats_document.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/text/utf8.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/stage.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/host/outputs/replay_tasks.hpp"
#include "studio/host/outputs/stream_start_task.hpp"
#include "studio/host/reads/engine_stats_snapshot.hpp"
#include "studio/lifecycle/collection_files.hpp"
#include "studio/lifecycle/remux_job.hpp"
#include "studio/lifecycle/studio_texts.hpp"
#include "studio/services/replay_save.hpp"
#include "studio/services/system_usage.hpp"
#include "studio/system/singletons.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/graph/sound/sidechain.hpp"

namespace corvalith::studio {

namespace {

json::Value text_or_null(const std::optional<std::string>& text) { return text ? json::Value(*text) : json::Value(); }

// New entries go to the back of the stack, so the last one is the newest; an empty stack gives
// null.
json::Value newest_label(const std::vector<UndoEntry>& stack) {
  return stack.empty() ? json::Value() : json::Value(stack.back().label);
}

// The engine handle stays borrowed for the reads that need it.
struct EngineReads {
  // These defaults are the whole answer when no engine runs: an empty object and empty lists,
  // never null.
  json::Value engine = json::Value::object();
  json::Value sources = json::Value::array();
  std::vector<std::string> problems;
  std::vector<std::string> waiting;
};

// A capture may take a moment to show its first picture; only a longer gap is a problem.
constexpr std::uint64_t kPictureGraceNs = 3'000'000'000;

EngineReads read_engine(Stage& stage) {
  EngineReads out;
  // Held until the function returns, so that the engine reference below stays valid through all
  // the reads.
  auto held = stage.engine.read();
  if (!held || !**held) return out;
  auto& engine = ***held;
  out.engine =
      engine_stats_to_json(gpu_usage_snapshot(engine, stage.canvas.frame_rate, gpu_use_percent(), stage.fps_sample));
  for (const auto& s : engine.source_list()) {
    out.sources.push_back(json::Value{
        {"name", s.name}, {"sent", s.sent}, {"width", s.width}, {"height", s.height}, {"waiting", s.waiting}});
  }
  out.problems = engine.problem_sources(kPictureGraceNs);
  // The waiting names serve only to label the problems, so the status isn't asked for when there
  // are none.
  if (!out.problems.empty()) out.waiting = engine.status().waiting_sources;
  return out;
}

// The captures without a picture, by name, with their kinds: "waiting" while
// the device is being waited for, else "no_picture".
json::Value source_problems(Stage& stage, const EngineReads& reads) {
  json::Value list = json::Value::array();
  for (const auto& name : reads.problems) {
    // A name whose kind can't be found is still reported, with an empty kind. With problems A and
    // B and only B in the waiting list, A is labelled "no_picture" and B "waiting".
    auto kind = source_kind(stage, name);
    const bool waiting = std::ranges::find(reads.waiting, name) != reads.waiting.end();
    list.push_back(json::Value{
        {"source", name}, {"kind", kind ? *kind : std::string()}, {"problem", waiting ? "waiting" : "no_picture"}});
  }
  return list;
}

json::Value sidechain_cycles(Stage& stage) {
  json::Value list = json::Value::array();
  auto doc = stage.document.read();
  // A document that can't be read gives an empty list, and the caller then leaves the member out,
  // just as when there are no loops.
  if (!doc) return list;
  for (const auto& loop : ziroraraz::find_sidechain_cycles(**doc)) {
    list.push_back(json::Value{{"source", loop.source}, {"key", loop.sidechain}});
  }
  return list;
}

json::Value replay_member(const std::optional<StudioOutput>& replay, const std::shared_ptr<ReplaySaveStatus>& saves) {
  if (!replay) return json::Value();
  // A failure of the buffer itself makes it inactive. A failed save only fills the error, and the
  // buffer stays active.
  const auto failure = replay->failure_text();
  json::Value last;
  // The last file stays null until a save has succeeded; the save status may also be absent
  // altogether.
  if (auto file = saves ? saves->saved() : std::nullopt) last = file->string();
  // The buffer keeps running after a save that failed; the status still tells of it.
  const auto error = failure ? failure : (saves ? saves->error() : std::nullopt);
  return json::Value{{"active", !failure.has_value()}, {"last", std::move(last)}, {"error", text_or_null(error)}};
}

json::Value camera_member(const StudioState& state) {
  if (!state.virtual_camera) return json::Value();
  return json::Value{{"active", state.virtual_camera->running()},
                     {"every_app", state.virtual_camera->every_app()},
                     {"source", text_or_null(state.camera_source)}};
}

json::Value ndi_member(const std::optional<NdiOutput>& ndi) {
  // A missing flag and a flag that is false both give null, so a stopped NDI output is not
  // reported at all. The virtual camera differs: it is reported with "active" false while its
  // object exists.
  if (!ndi || !ndi->running || !ndi->running->load()) return json::Value();
  return json::Value{{"active", true}, {"name", ndi->name}};
}

// A status that isn't an object (nothing to report) is answered as null.
json::Value object_or_null(json::Value v) { return v.is_object() ? std::move(v) : json::Value(); }

// The output that stands for the Studio's stream, first match wins: the main
// stream whether it runs or not, the group "main" likewise, a running horizontal
// group, the vertical stream, any running group, the lighter stream.
json::Value stream_member(const StudioState& state) {
  using Start = std::optional<std::chrono::steady_clock::time_point>;
  const auto status = [](const StudioOutput& output, Start started) {
    return object_or_null(stream_output_status(output, started));
  };
  // Once an output matches, its answer stands even if the status turns out to be null; the search
  // doesn't go on to the next one.
  if (state.stream_output) return status(*state.stream_output, state.stream_started_at);
  if (auto main = state.encode_groups.find("main"); main != state.encode_groups.end()) {
    return status(main->second.output, main->second.started);
  }
  // Vertical groups are passed over here and get their turn after the vertical stream. With a
  // running vertical group and a running horizontal one, the horizontal one is answered, whichever
  // comes first in the map.
  for (const auto& [name, g] : state.encode_groups) {
    if (!g.vertical() && g.output.active()) return status(g.output, g.started);
  }
  if (state.vertical_stream_output && state.vertical_stream_output->active()) {
    // The vertical and lighter streams are timed from the Studio's own stream start, whereas each
    // group carries a start of its own.
    return status(*state.vertical_stream_output, state.stream_started_at);
  }
  for (const auto& [name, g] : state.encode_groups) {
    if (g.output.active()) return status(g.output, g.started);
  }
  if (state.lighter_stream_output && state.lighter_stream_output->active()) {
    return status(*state.lighter_stream_output, state.stream_started_at);
  }
  return json::Value();
}

}  // namespace

std::filesystem::path nearest_existing_folder(const std::filesystem::path& folder) {
  // The error code keeps exists from throwing; a folder that can't be examined counts as missing,
  // and the walk goes on upwards.
  std::error_code ec;
  for (auto at = folder; !at.empty(); at = at.parent_path()) {
    if (std::filesystem::exists(at, ec)) return at;
    // The root is its own parent, so without this stop a missing root would loop for ever. A
    // relative path ends the loop by itself, as its last parent is empty: "a/b" goes to "a", then
    // to nothing, and "a/b" is returned.
    if (at == at.parent_path()) break;
  }
  return folder;
}

std::expected<json::Value, std::string> studio_stats_document(const std::filesystem::path& data_folder,
                                                              StudioState& state) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  auto& stage = *state.stage;

  json::Value doc = json::Value::object();
  doc["canvas"] =
      json::Value{{"width", stage.canvas.width}, {"height", stage.canvas.height}, {"fps", stage.canvas.frame_rate}};

  auto reads = read_engine(stage);
  doc["engine"] = std::move(reads.engine);
  doc["sources"] = std::move(reads.sources);
  // Only the engine and sources members were moved out above; the problem and waiting lists are
  // still whole.
  doc["captures"] = source_problems(stage, reads);

  const auto scene = program_scene(stage);
  doc["scene"] = scene.empty() ? json::Value() : json::Value(scene);
  doc["history"] = json::Value{{"undo", newest_label(state.history.undo)}, {"redo", newest_label(state.history.redo)}};

  // Without loaded settings the default ones name the recording folder, so the free space is asked
  // for in either case.
  const auto settings = state.settings.value_or(studio_settings_default());
  const auto disk = nearest_existing_folder(default_recording_folder(settings));
  doc["disk_free_mb"] = free_disk_space_mb(disk.string());

  doc["stream"] = stream_member(state);
  doc["recording"] = object_or_null(recording_status(state));
  doc["replay"] = replay_member(state.replay_buffer, state.replay_saves);
  doc["virtualcam"] = camera_member(state);
  doc["ndi"] = ndi_member(state.ndi_output);
  json::Value records = json::Value::array();
  for (const auto& r : state.source_recordings) {
    // File names on Linux may hold any bytes, while JSON text has to be valid UTF-8, so both texts
    // are converted first.
    records.push_back(
        json::Value{{"name", base::to_valid_utf8(r.source)}, {"file", base::to_valid_utf8(r.output.file().string())}});
  }
  doc["source_records"] = std::move(records);
  doc["remux"] = remux_status();

  // This member is left out when there is nothing to tell, unlike the others, which stay as null
  // or an empty list.
  if (auto cycles = sidechain_cycles(stage); !cycles.empty()) doc["sidechain_cycles"] = std::move(cycles);

  // Copies, so that names found in the library don't get written back into the state.
  std::optional<std::string> collection = state.collection_name;
  std::optional<std::string> profile = state.profile_name;
  if (!collection || !profile) {
    // One read serves both names, and a name the state already has wins over the library's.
    const auto library = read_studio_library(data_folder);
    if (!collection) collection = collection_name_of(library);
    if (!profile) profile = profile_name_of(library);
  }
  doc["collection_id"] = *collection;
  doc["profile_id"] = *profile;
  return doc;
}

}  // namespace corvalith::studio
