/*
 * Stores the Studio's session note as JSON and, at start-up, moves a note left by the last run
 * into a RecoverySlot. The slot's mutex lets one thread park the record while another takes it.
 */
#include "studio/session/session_note.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/json_document.hpp"
#include "store/durable/save_queue.hpp"

namespace corvalith::studio {

using json::field;
using json::kDefault;

// The two lists may be absent from the text and then stay empty; the three flags have no default,
// so a note lacking one doesn't read.
CORVALITH_JSON_RECORD_FORM(Recovered, "Recovered", field("record", &Recovered::record),
                           field("replay", &Recovered::replay), field("live", &Recovered::live),
                           field("again", &Recovered::again, kDefault), field("failed", &Recovered::failed, kDefault))

namespace {
constexpr base::LogTarget kLog{"corvalith_desktop::studio"};
}  // namespace

std::filesystem::path session_note_path(const std::filesystem::path& data_folder) {
  return data_folder / kStudioFolder / kSessionNoteFile;
}

std::string session_note_text(const Recovered& note) { return json::to_pretty_text(note); }

std::optional<Recovered> read_session_note(const std::filesystem::path& path) {
  return store::read_json_with_fallback<Recovered>(path);
}

void RecoverySlot::put(Recovered note) {
  std::lock_guard lock(mutex_);
  note_ = std::move(note);
}

std::optional<Recovered> RecoverySlot::take() {
  std::lock_guard lock(mutex_);
  // Emptying the slot under the same lock as the read means two callers can't both get the record.
  return std::exchange(note_, std::nullopt);
}

void take_left_session_note(const std::filesystem::path& data_folder, RecoverySlot& slot) {
  const auto path = session_note_path(data_folder);
  if (auto note = read_session_note(path)) {
    // The record is logged before the move below empties it.
    base::log_warn(kLog, "Corvalith didn't close normally last time; the next Start puts the Studio back record={}",
                   json::to_text(*note));
    slot.put(std::move(*note));
  }
  // A save of this path still in the queue could write the note again after the removal, so it is
  // waited for first.
  store::wait_for_queued_save(path);
  store::remove_file_and_bak(path);
}

}  // namespace corvalith::studio
