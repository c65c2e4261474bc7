// The engine's recording controls of the built-in Studio: start and stop, pause,
// a new file, a chapter mark, the replay buffer and its save, and the preview's
// pause. Each fetches the host, calls it and turns a failure sentence into the
// program's error. Starting a recording waits for the Studio switch lock, so a
// change of collection or profile never runs between the checks and the start.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

// The recording's status as the Studio reports it.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_set_recording(const Engine& engine, bool on);
[[nodiscard]] async::Task<EngineResult<void>> studio_set_recording_paused(const Engine& engine, bool paused);
// One source recorded on its own: {"file": its path} while it records, null after a
// stop. A start waits behind the other output starts; a stop is never held up.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_record_source(Engine& engine, std::string source, bool on);
[[nodiscard]] async::Task<EngineResult<void>> studio_split_recording(const Engine& engine);
// An empty name: the Studio numbers the chapter.
[[nodiscard]] async::Task<EngineResult<void>> studio_add_record_chapter(const Engine& engine, std::string name);
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_save_replay(const Engine& engine);
// The Studio's answer, {"active": flag}. Turning on waits behind the other
// encoder starts; turning off is never held up.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_set_replay_buffer(const Engine& engine, bool on);
[[nodiscard]] async::Task<EngineResult<bool>> studio_preview_paused(const Engine& engine);
// The paused state read back after the change.
[[nodiscard]] async::Task<EngineResult<bool>> studio_set_preview_paused(const Engine& engine, bool paused);

inline constexpr std::string_view kRecordSourceNameRule = "name: a scene or source's name.";
// 1 to 100 characters, none a control character; spaces at the ends are allowed.
[[nodiscard]] bool record_source_name_allowed(std::string_view name);
inline constexpr std::string_view kChapterNameRule = "name: up to 100 characters, or empty for a number.";
// Up to 100 characters, none a control character.
[[nodiscard]] bool chapter_name_allowed(std::string_view name);

}  // namespace corvalith::engine
