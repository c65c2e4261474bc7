// One Studio edit or query as a value: what a route, the obs-websocket server, a
// shortcut or an automation asks of the built-in Studio. It is plain data, moved to
// the window's thread and answered there with a JSON value or an error text. The
// alternatives keep a fixed order: a command's tag is its index, and the dispatchers
// read the tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "studio/edits/item_actions.hpp"
#include "studio/scenes/scene_results.hpp"

namespace corvalith::studio {

// A transition kind and its length, as scene, item and Studio Mode transitions carry it.
struct SceneTransitionSpec {
  std::string kind;
  std::uint32_t ms = 0;
};
CORVALITH_JSON_RECORD(SceneTransitionSpec);

// A filter's owner: a source by name, or one scene item.
struct FilterTarget {
  std::string name;                  // the source, or the item's scene
  std::optional<std::int64_t> item;  // the scene item's id
};

enum class FilterChange : std::uint8_t { Enable, Disable, Up, Down, Top, Bottom };
enum class PictureChoice : std::uint8_t { Main, Vertical };

struct AudioPatch {
  std::optional<PictureChoice> picture;
  std::optional<float> volume_db;
  std::optional<bool> muted;
  std::optional<bool> mute_both;
  std::optional<float> balance;
  std::optional<std::int64_t> sync_ms;
  std::optional<bool> mono;
  std::optional<std::vector<std::uint32_t>> tracks;
  std::optional<bool> mic;
  std::optional<bool> push_to_talk;
  std::optional<std::uint32_t> push_to_talk_ms;
  std::optional<bool> push_to_mute;
  std::optional<std::uint32_t> push_to_mute_ms;
  std::optional<std::string> monitor;  // "off", "only_me" or "me_and_stream"
  std::optional<bool> global_main;
  std::optional<bool> global_vertical;
  std::optional<bool> vertical_linked;
};

struct ItemBoxValue {
  std::int64_t id = 0;
  float x = 0, y = 0, width = 0, height = 0;
};

namespace command {
struct ScenesState {};
struct AddScene { std::string scene; bool vertical = false; };
struct StartVertical { std::string scene; };
struct StopVertical {};
struct DuplicateScene { std::string scene; std::string new_name; };
struct RemoveScene { std::string scene; };
struct MoveScene { std::string scene; std::uint64_t to = 0; };
struct SwitchScene { std::string scene; };
struct SetCurrentTransition { std::string kind; std::uint32_t duration_ms = 0; };
struct SetTopLayer { std::optional<std::string> source; };
struct SetSceneTransition { std::string scene; std::optional<SceneTransitionSpec> transition; };
struct AddTransition { std::string name; std::string kind; json::Value settings; std::uint32_t duration_ms = 0; bool flag = false; };
struct UpdateTransition { std::string name; std::optional<std::string> kind; std::optional<std::uint32_t> duration_ms; std::optional<json::Value> settings; std::optional<bool> flag; };
struct RenameTransition { std::string name; std::string new_name; };
struct DuplicateTransition { std::string name; std::optional<std::string> new_name; };
struct RemoveTransition { std::string name; };
struct SetDefaultTransition { std::string name; };
struct SetTransitionMatrix { std::optional<std::string> from, to, transition; };
struct ListSceneItems { std::string scene; };
struct AddNewSource { std::string scene; std::string kind; std::string name; json::Value settings; bool flag = false; };
struct AddExistingSource { std::string scene; std::string source; };
struct EditSceneItem { std::string scene; std::int64_t item = 0; ItemAction action = ItemAction::Show; };
struct ListSources {};
struct RenameSource { std::string source; std::string new_name; };
struct SourceSettings { std::string source; };
struct SourceOptions { std::string source; };
struct UpdateSourceSettings { std::string source; json::Value settings; };
struct SceneAudio { std::string scene; bool vertical = false; };
struct SourceAudio { std::string source; };
struct SetSourceAudio { std::string source; AudioPatch patch; bool skip_history = false; std::optional<std::uint64_t> stamp; };
struct SetChannel { std::uint32_t channel = 0; std::optional<json::Value> binding; bool global_main = false; bool global_vertical = false; std::optional<PictureChoice> picture; };
struct SampleLevels { std::vector<std::string> sources; bool vertical = false; };
struct PushKey { std::string source; bool push_to_mute = false; bool pressed = false; std::optional<std::uint64_t> stamp; };
struct StudioSnapshot {};
struct HoldItem { std::string scene; std::int64_t item = 0; std::optional<bool> shown; std::optional<std::uint64_t> stamp; };
struct HoldFilter { std::string source; std::string filter; std::optional<bool> enabled; std::optional<std::uint64_t> stamp; };
struct CheckPictures { std::vector<std::string> sources; };
struct AudioCare {};
struct SetAudioCare { json::Value settings; };
struct Privacy {};
struct SetPrivacy { json::Value settings; };
struct ListFilters { FilterTarget target; };
struct AddFilter { FilterTarget target; std::string kind; std::string name; json::Value settings; };
struct RemoveFilter { FilterTarget target; std::string filter; };
struct EditFilter { FilterTarget target; std::string filter; FilterChange change = FilterChange::Enable; };
struct FilterSettings { FilterTarget target; std::string filter; };
struct FilterOptions { FilterTarget target; std::string filter; };
struct SetFilterSettings { FilterTarget target; std::string filter; json::Value settings; };
struct SetFilterScope { std::string scene; std::int64_t item = 0; std::uint8_t scope = 0; };
// For an item target, `source` is the source the item is expected to show (empty:
// whatever it shows).
struct Screenshot { FilterTarget target; std::string source; };
struct ShortcutScreenshot {};
struct ResyncStage {};
// `action`: one of the three below.
inline constexpr std::uint8_t kWebInteract = 0, kWebStop = 1, kWebReload = 2;
struct WebSourceAction { std::string source; std::uint8_t action = 0; };
// The filters of the source `from`, or of the item `from_item` of the scene `from_scene` when given.
struct PasteFilters {
  FilterTarget target;
  std::string from;
  std::string from_scene;
  std::optional<std::int64_t> from_item;
};
struct CopySource { std::string scene; std::int64_t item = 0; };
// With an item: the filters the scene's item shows, whatever `source` says.
struct CopyFilters {
  std::string source;
  std::optional<std::vector<std::string>> filters;
  std::string scene;
  std::optional<std::int64_t> item;
};
struct PasteSource { std::string scene; json::Value clipboard; };
// `source`, when not empty, is the source an item target must show.
struct PasteFiltersFromClipboard { FilterTarget target; json::Value clipboard; std::string source; };
struct SetItemBox { std::string scene; std::int64_t item = 0; float x = 0, y = 0, width = 0, height = 0; bool gesture_end = false; };
struct SetItemBoxes { std::string scene; std::vector<ItemBoxValue> boxes; std::uint8_t operation = 0; bool gesture_end = false; };
struct SetItemCrop { std::string scene; std::int64_t item = 0; std::int32_t left = 0, top = 0, right = 0, bottom = 0; bool gesture_end = false; };
struct GetItemTransform { std::string scene; std::int64_t item = 0; };
struct SetItemTransform { std::string scene; std::int64_t item = 0; ItemBox transform; };
struct TransitionKindSettings { std::string kind; };
struct SetTransitionKindSettings { std::string kind; json::Value settings; };
struct SetStudioMode { bool on = false; };
struct SetPreviewScene { std::string scene; };
struct StudioModeTransition { std::optional<SceneTransitionSpec> transition; };
struct SetQuickTransitions { json::Value entries; };
struct SetItemTransition { std::string scene; std::int64_t item = 0; bool show = true; std::optional<SceneTransitionSpec> transition; };
struct SetDeinterlace { std::string source; std::string mode; std::uint8_t field_order = 0; };
struct AddGroup { std::string scene; std::string group; };
struct SceneThumbnail { std::string scene; std::uint32_t size = 0; };
// For an item target, `source` is the source the item is expected to show (empty:
// whatever it shows).
struct Picture { FilterTarget target; std::uint32_t size = 0; bool flag = false; std::string source; };
struct SourceStatus { std::string source; };
struct ScreenStill { std::uint32_t id = 0; std::uint32_t w = 0; bool window = false; bool fresh = false; };
struct DeviceStill { std::string kind; std::string key; json::Value value; std::uint32_t w = 0; bool fresh = false; };
struct VstPlugins { bool rescan = false; };
// `what`: "status", "open", "close" or "save".
struct VstFilter { std::string source; std::string filter; std::string what; };
struct GroupItems { std::string scene; std::string group; std::vector<std::int64_t> items; };
struct MoveItem { std::string scene; std::int64_t item = 0; std::uint64_t to = 0; };
struct Ungroup { std::string scene; std::int64_t item = 0; };
struct SetItemGroup { std::string scene; std::int64_t item = 0; std::optional<std::int64_t> group; };
struct AddSourceCopy { std::string scene; std::string source; };
// `action`: one of the media action words; `seek`: milliseconds, before the action.
struct Media { std::string source; std::optional<std::string> action; std::optional<std::int64_t> seek; };
struct MissingFiles {};
// Which setting holds the file, as the missing-files list names it: a source, a
// transition (an empty name: the kind's own settings) or a filter of `parent`.
struct FileHolder { std::string source; std::optional<std::string> parent; std::string kind; std::string key; };
struct RelinkFile { std::string old_path; std::string new_path; FileHolder scope; };
struct SetStudioModeOptions { std::optional<bool> swap, duplicate_scene, duplicate_sources, double_click; };
struct SwapScenes {};
struct FadeToBlack {};
struct SetTBar { float position = 0; bool release = false; };
struct Undo {};
struct Redo {};
struct History {};
struct SelectItems { std::optional<std::string> scene; std::optional<std::int64_t> id; std::vector<std::int64_t> also; bool frames = false; bool guides = false; };
// The main canvas's scene names in its order, as the state document lists them:
// {"names": [...]}; with `only`, just that name when it is one of them, else none.
// With `items` and `only` listed, also "items", that scene's rows top first: "id",
// "name", "kind", "visible", "locked" and "group" as ListSceneItems gives them
// (left out when it can't be listed), so a caller resolving a scene and listing
// it asks once.
struct SceneNames { std::optional<std::string> only; bool items = false; };
}  // namespace command

using StudioCommandVariant = std::variant<
    command::ScenesState, command::AddScene, command::StartVertical, command::StopVertical, command::DuplicateScene,
    command::RemoveScene, command::MoveScene, command::SwitchScene, command::SetCurrentTransition,
    command::SetTopLayer, command::SetSceneTransition, command::AddTransition, command::UpdateTransition,
    command::RenameTransition, command::DuplicateTransition, command::RemoveTransition,
    command::SetDefaultTransition, command::SetTransitionMatrix, command::ListSceneItems, command::AddNewSource,
    command::AddExistingSource, command::EditSceneItem, command::ListSources, command::RenameSource,
    command::SourceSettings, command::SourceOptions, command::UpdateSourceSettings, command::SceneAudio,
    command::SourceAudio, command::SetSourceAudio, command::SetChannel, command::SampleLevels, command::PushKey,
    command::StudioSnapshot, command::HoldItem, command::HoldFilter, command::CheckPictures, command::AudioCare,
    command::SetAudioCare, command::Privacy, command::SetPrivacy, command::ListFilters, command::AddFilter,
    command::RemoveFilter, command::EditFilter, command::FilterSettings, command::FilterOptions,
    command::SetFilterSettings, command::SetFilterScope, command::Screenshot, command::ShortcutScreenshot,
    command::ResyncStage, command::WebSourceAction, command::PasteFilters, command::CopySource,
    command::CopyFilters, command::PasteSource, command::PasteFiltersFromClipboard, command::SetItemBox,
    command::SetItemBoxes, command::SetItemCrop, command::GetItemTransform, command::SetItemTransform,
    command::TransitionKindSettings, command::SetTransitionKindSettings, command::SetStudioMode,
    command::SetPreviewScene, command::StudioModeTransition, command::SetQuickTransitions,
    command::SetItemTransition, command::SetDeinterlace, command::AddGroup, command::SceneThumbnail,
    command::Picture, command::SourceStatus, command::ScreenStill, command::DeviceStill, command::VstPlugins,
    command::VstFilter, command::GroupItems, command::MoveItem, command::Ungroup, command::SetItemGroup,
    command::AddSourceCopy, command::Media, command::MissingFiles, command::RelinkFile,
    command::SetStudioModeOptions, command::SwapScenes, command::FadeToBlack, command::SetTBar, command::Undo,
    command::Redo, command::History, command::SelectItems, command::SceneNames>;

// The variant's copies, moves and destruction are compiled once, in
// studio_command.cpp: with 96 alternatives each costs thousands of functions,
// which every file that copies a command would otherwise compile again.
struct StudioCommand : StudioCommandVariant {
  using StudioCommandVariant::StudioCommandVariant;
  StudioCommand();
  StudioCommand(const StudioCommand&);
  StudioCommand(StudioCommand&&) noexcept;
  StudioCommand& operator=(const StudioCommand&);
  StudioCommand& operator=(StudioCommand&&) noexcept;
  ~StudioCommand();
};

static_assert(std::variant_size_v<StudioCommandVariant> == 96);
static_assert(std::is_same_v<std::variant_alternative_t<94, StudioCommandVariant>, command::SelectItems>);
static_assert(std::is_same_v<std::variant_alternative_t<95, StudioCommandVariant>, command::SceneNames>);
static_assert(std::is_same_v<std::variant_alternative_t<49, StudioCommandVariant>, command::Screenshot>);

}  // namespace corvalith::studio
