// The Studio's session note, "session.json" in the "studio" folder: what the
// Studio was doing (recording, replay buffer, stream), rewritten while it runs
// and removed by a clean quit. A note found at start means the last run did
// not close normally; its record is parked for the next Studio start.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kStudioFolder = "studio";
inline constexpr std::string_view kSessionNoteFile = "session.json";

struct Recovered {
  bool record = false;
  bool replay = false;
  bool live = false;
  std::vector<std::string> again;   // written empty; carried through
  std::vector<std::string> failed;  // written empty; carried through
  bool operator==(const Recovered&) const = default;
};
CORVALITH_JSON_RECORD(Recovered);

[[nodiscard]] std::filesystem::path session_note_path(const std::filesystem::path& data_folder);
// The note's pretty text, every member written.
[[nodiscard]] std::string session_note_text(const Recovered& note);
// The note from the file or its ".bak" copy; none when neither reads.
[[nodiscard]] std::optional<Recovered> read_session_note(const std::filesystem::path& path);

// The record parked by the start-up for the first Studio start of the run.
class RecoverySlot {
 public:
  void put(Recovered note);
  // The parked record, once: later calls get none.
  [[nodiscard]] std::optional<Recovered> take();

 private:
  std::mutex mutex_;
  std::optional<Recovered> note_;
};

// The start-up's part: reads a note left by an unclean exit into `slot` (with
// the warning that the next Start puts the Studio back), then removes the note
// and its ".bak" copy whatever it held, so a broken note doesn't outlive this
// run.
void take_left_session_note(const std::filesystem::path& data_folder, RecoverySlot& slot);

}  // namespace corvalith::studio
