/*
 * Finds, removes and lists the local speech models of a fixed table. The file system holds the
 * only state, so each call looks at the disk again. A path is built from the data folder, "models"
 * and the table's file name; the caller's id only picks the entry and is not part of the path.
 */
#include "core/speech/speech_models.hpp"

#include <array>
#include <string>
#include <system_error>

namespace corvalith::core {

namespace {

constexpr std::array kModels = {
    SpeechModel{"base", "Fast", "ggml-base-q5_1.bin", 59'707'625},
    SpeechModel{"small", "Better for Hindi and other languages", "ggml-small-q5_1.bin", 190'085'487},
};

}  // namespace

std::span<const SpeechModel> speech_model_table() { return kModels; }

// Dividing first leaves no sum that could overflow: 59'707'625 gives 59 and a remainder, so 60,
// while exactly 1'000'000 gives 1.
std::uint64_t size_in_mb(std::uint64_t bytes) { return bytes / 1'000'000 + (bytes % 1'000'000 != 0 ? 1 : 0); }

std::optional<std::filesystem::path> speech_model_file(const std::optional<std::filesystem::path>& data_folder,
                                                      std::string_view id) {
  if (!data_folder) return std::nullopt;
  for (const auto& model : kModels) {
    if (model.id != id) continue;
    auto file = *data_folder / "models" / model.file;
    // With an error code the check doesn't throw on a file system error; it answers false, and the
    // model counts as absent.
    std::error_code failed;
    if (std::filesystem::is_regular_file(file, failed)) return file;
    return std::nullopt;
  }
  return std::nullopt;
}

bool delete_speech_model(const std::optional<std::filesystem::path>& data_folder, std::string_view id) {
  for (const auto& model : kModels) {
    if (model.id != id) continue;
    std::error_code failed;
    // The outcome is dropped on purpose: true tells the caller that the id is known, not that a
    // file went away.
    if (data_folder) std::filesystem::remove(*data_folder / "models" / model.file, failed);
    return true;
  }
  return false;
}

std::vector<SpeechModelEntry> list_speech_models(const std::optional<std::filesystem::path>& data_folder) {
  std::vector<SpeechModelEntry> out;
  for (const auto& model : kModels) {
    bool present = false;
    if (data_folder) {
      std::error_code failed;
      present = std::filesystem::is_regular_file(*data_folder / "models" / model.file, failed);
    }
    SpeechModelState state = model_state::Missing{};
    if (present) state = model_state::Ready{};
    out.push_back({std::string(model.id), std::string(model.label), size_in_mb(model.bytes), std::move(state)});
  }
  return out;
}

}  // namespace corvalith::core
