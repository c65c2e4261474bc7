// The local speech models live captions and transcripts can use, and which of
// them are on this computer: a model counts once its file is a regular file in
// the data folder's "models" folder. No model is downloaded by this program yet,
// so each is ready or missing by its file alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/speech/speech_models_view.hpp"

namespace corvalith::core {

struct SpeechModel {
  std::string_view id;
  std::string_view label;
  std::string_view file;
  std::uint64_t bytes = 0;
};

// In the order the lists show them.
[[nodiscard]] std::span<const SpeechModel> speech_model_table();

// Megabytes of 1,000,000 bytes, rounded up.
[[nodiscard]] std::uint64_t size_in_mb(std::uint64_t bytes);

// The downloaded file of the model with that id; none when it is not a regular
// file in the models folder, for an id the table doesn't know, or without a data folder.
[[nodiscard]] std::optional<std::filesystem::path> speech_model_file(
    const std::optional<std::filesystem::path>& data_folder, std::string_view id);

// Removes the model's downloaded file; a file that isn't there, or won't go, is
// passed over. False, and nothing done, for an id the table doesn't know.
[[nodiscard]] bool delete_speech_model(const std::optional<std::filesystem::path>& data_folder, std::string_view id);

// Without a data folder no file counts as present.
[[nodiscard]] std::vector<SpeechModelEntry> list_speech_models(const std::optional<std::filesystem::path>& data_folder);

}  // namespace corvalith::core
