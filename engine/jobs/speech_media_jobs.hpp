// Generated speech kept in the media library for the overlays to play, and a
// library picture looked up for a stream thumbnail. Speech is stored under the
// names "speech.ogg" and "speech.wav" as the program's own, which is what the
// housekeeping prunes; an upload of that name is stored under another.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::engine {

// None when the audio couldn't be stored, whatever the reason (a type that
// isn't recognised, over the size limit, a failed write): the speech then has
// no stored audio.
[[nodiscard]] async::Task<std::optional<store::MediaItem>> store_ogg_speech_job(const Engine& engine,
                                                                              std::vector<std::uint8_t> audio);
[[nodiscard]] async::Task<std::optional<store::MediaItem>> store_wav_speech_job(const Engine& engine,
                                                                              std::vector<std::uint8_t> audio);

// The row with the path of its file, or none when no row has the id.
[[nodiscard]] async::Task<EngineResult<std::optional<std::pair<store::MediaItem, std::filesystem::path>>>>
thumbnail_media_job(const Engine& engine, std::string media_id);

}  // namespace corvalith::engine
