// Recording single sources on their own, beside the program recording: each source
// into a file of its own, framed alone at its own picture size by the Studio's
// engine, any number at once. A source shown in no scene still records; its sound
// stays out of the mixes, so the file carries the program's mix tracks.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// {"file": the file}; a source already recording answers its file and starts
// nothing. Names are told apart byte for byte.
[[nodiscard]] std::expected<json::Value, std::string> start_source_recording(StudioState& state,
                                                                            const std::string& source);
// {"file": null}, also for a source that wasn't recording; the file is closed when
// it returns, and a held canvas change follows.
[[nodiscard]] json::Value stop_source_recording(StudioState& state, const std::string& source);

// The Studio's upkeep: a source recording that reached a limit of the settings, or
// whose encoder needs a new file, goes on in a new file named as its first.
void check_source_recording_splits(StudioState& state, std::chrono::steady_clock::time_point now);

// The name part a source gives its files: what a file name can't hold made a hyphen.
[[nodiscard]] std::string source_file_stem(std::string_view source);
// A picture side an encoder takes: at least 2, and even.
[[nodiscard]] std::uint32_t even_side(std::uint32_t side);

}  // namespace corvalith::studio
