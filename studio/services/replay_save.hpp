// Saving a replay: the snapshot the replay output handed over is written to its
// file on a short-lived thread of its own ("corvalith-replay-save"), so neither the
// window's thread nor the engine's wait for the disk. Each replay output keeps one
// status that its saves share; whichever save finishes last shows there.
//
//   auto status = std::make_shared<ReplaySaveStatus>();
//   start_replay_save(std::move(snapshot), file, status);   // returns at once
//   status->saved();                                        // later: the file
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ziroraraz/encode/output_pipeline.hpp"

namespace corvalith::studio {

// A success leaves the last error as it was, and a failure the last file.
class ReplaySaveStatus {
 public:
  [[nodiscard]] std::optional<std::filesystem::path> saved() const;
  [[nodiscard]] std::optional<std::string> error() const;
  void set_saved(std::filesystem::path file);
  void set_error(std::string error);

 private:
  mutable std::mutex lock_;
  std::optional<std::filesystem::path> last_saved_;
  std::optional<std::string> last_error_;
};

// The thread's body: writes the file, then notes the outcome. A success is
// logged ("a replay was saved", with the file); a failure only lands in the status.
void run_replay_save(ziroraraz::ReplaySnapshot snapshot, std::filesystem::path file,
                     std::shared_ptr<ReplaySaveStatus> status);

// Starts the thread and returns; fails only when no thread could be started.
[[nodiscard]] std::expected<void, std::string> start_replay_save(ziroraraz::ReplaySnapshot snapshot,
                                                                 std::filesystem::path file,
                                                                 std::shared_ptr<ReplaySaveStatus> status);

}  // namespace corvalith::studio
