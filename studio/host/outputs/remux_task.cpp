#include "studio/host/outputs/remux_task.hpp"

#include <filesystem>

#include "studio/lifecycle/remux_job.hpp"
#include "studio/lifecycle/studio_texts.hpp"

namespace corvalith::studio {

namespace {

// A file the recording may be writing: the recording's own, or one of its folder
// with its extension (an earlier part).
bool may_be_recording(const std::filesystem::path& asked, const std::filesystem::path& recording) {
  const auto a = asked.lexically_normal();
  const auto r = recording.lexically_normal();
  if (a == r) return true;
  if (a.parent_path() != r.parent_path()) return false;
  return a.extension() == r.extension();
}

}  // namespace

std::expected<json::Value, std::string> remux_task(const StudioState& state, const std::string& path) {
  if (!state.stage) return std::unexpected(std::string(texts::kStartStudioFirst));
  if (state.recording && may_be_recording(path, state.recording->file())) {
    return std::unexpected(std::string(texts::kRemuxWhileRecording));
  }
  auto target = start_remux({std::filesystem::path(path)});
  if (!target) return std::unexpected(std::move(target.error()));
  json::Value answer = json::Value::object();
  answer["to"] = target->string();
  return answer;
}

}  // namespace corvalith::studio
