/*
 * Opens, closes and reports direct outputs, which are attached to a StudioOutput that already
 * exists. Opening looks for the active main output and passes it the lighter stream's hub when the
 * destination asks for that stream and it runs, or a null hub otherwise. Closing and status go by
 * name over the stream output and the encode groups, and don't ask whether those are active.
 */
#include "studio/host/outputs/direct_output_tasks.hpp"

#include <memory>
#include <utility>

#include "base/log.hpp"
#include "studio/lifecycle/direct_outputs.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
constexpr std::string_view kLightGroup = "light";
constexpr std::string_view kMainGroup = "main";

std::expected<json::Value, std::string> run_on_main(StudioState& state, const std::string& dest,
                                                    const std::string& url, const std::string& key,
                                                    std::shared_ptr<golive::MediaHub> light) {
  StudioOutput* main = main_stream_output(state);
  if (main == nullptr) return std::unexpected(std::string(kStudioNotStreaming));
  auto opened = run_direct_output(*main, dest, url, key, std::move(light));
  if (!opened) return std::unexpected(std::move(opened.error()));
  return json::Value();
}

}  // namespace

// The pointer leads into the state, so it holds only until that output is replaced or its group
// leaves the table.
StudioOutput* main_stream_output(StudioState& state) {
  if (state.stream_output && state.stream_output->active()) return &*state.stream_output;
  if (auto it = state.encode_groups.find(std::string(kMainGroup));
      it != state.encode_groups.end() && it->second.output.active()) {
    return &it->second.output;
  }
  // Only vertical groups are passed over here. An active "light" group can be picked too, which is
  // why open_direct_output takes it out of the table first.
  for (auto& [name, group] : state.encode_groups) {
    if (!group.vertical() && group.output.active()) return &group.output;
  }
  return nullptr;
}

std::expected<json::Value, std::string> open_direct_output(StudioState& state, const std::string& dest,
                                                           const std::string& url, const std::string& key,
                                                           bool simulcast) {
  const bool light_output_active = state.lighter_stream_output && state.lighter_stream_output->active();
  auto light_group = state.encode_groups.find(std::string(kLightGroup));
  const bool light_group_active = light_group != state.encode_groups.end() && light_group->second.output.active();
  const bool lighter = simulcast && (light_output_active || light_group_active);

  if (lighter && state.lighter_stream_output) {
    return run_on_main(state, dest, url, key, state.lighter_stream_output->stream_hub());
  }
  // Without a lighter_stream_output, lighter can only be true through the active group, so
  // light_group isn't end() and may be extracted.
  if (lighter) {
    // Out of the table while the main output is looked for, so it can't be picked.
    auto group = state.encode_groups.extract(light_group);
    auto hub = group.mapped().output.stream_hub();
    auto opened = run_on_main(state, dest, url, key, std::move(hub));
    // Runs on failure too: run_on_main returns its error as a value, and the group has to be back
    // in the table before that is passed on.
    state.encode_groups.insert(std::move(group));
    return opened;
  }
  // Asked ahead of the log line, so a refused open isn't logged as sending; run_on_main looks the
  // output up again for its own use.
  if (main_stream_output(state) == nullptr) return std::unexpected(std::string(kStudioNotStreaming));
  base::log_info(kTarget, "the Studio sends straight to a server (SRT, RIST or WebRTC) dest={} simulcast={}", dest,
                 simulcast);
  return run_on_main(state, dest, url, key, nullptr);
}

// Goes on after the first hit, because the same name may sit on several outputs.
void close_direct_output(StudioState& state, const std::string& name) {
  if (state.stream_output) remove_direct_output(*state.stream_output, name);
  for (auto& [group_name, group] : state.encode_groups) remove_direct_output(group.output, name);
}

json::Value direct_output_status(StudioState& state, const std::string& name) {
  std::optional<DirectOutputState> found;
  if (state.stream_output) found = direct_output_state(*state.stream_output, name);
  if (!found) {
    if (auto it = state.encode_groups.find(std::string(kMainGroup)); it != state.encode_groups.end()) {
      found = direct_output_state(it->second.output, name);
    }
  }
  // Reached with found still empty when neither the stream output nor the "main" group knows the
  // name; the first hit ends the loop.
  for (auto it = state.encode_groups.begin(); !found && it != state.encode_groups.end(); ++it) {
    found = direct_output_state(it->second.output, name);
  }
  if (!found) return json::Value();
  return direct_output_state_json(*found);
}

}  // namespace corvalith::studio
