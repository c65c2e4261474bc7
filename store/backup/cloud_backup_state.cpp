/*
 * Turns the cloud backup's state into JSON and back through one form for each record. Saved holds
 * an optional Outcome and an optional Pending, so reading or writing it runs through their forms
 * too. The order of the fields in a form is the order in the written text.
 */
#include "store/backup/cloud_backup_state.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "store/durable/json_document.hpp"

namespace corvalith::store {

using json::field;

// Outcome and Pending have no defaults for absent members, so {"at":1} is refused, while
// kAllDefault lets Saved accept "{}".
CORVALITH_JSON_RECORD_FORM(Outcome, "Outcome", field("at", &Outcome::at), field("ok", &Outcome::ok),
                           field("what", &Outcome::what), field("message", &Outcome::message))

CORVALITH_JSON_RECORD_FORM(Pending, "Pending", field("id", &Pending::id), field("part_size", &Pending::part_size),
                           field("bytes", &Pending::bytes), field("sha256", &Pending::sha256),
                           field("reason", &Pending::reason), field("content_hash", &Pending::content_hash),
                           field("parts_done", &Pending::parts_done))

CORVALITH_JSON_RECORD_FORM(Saved, "Saved", json::kAllDefault, field("saved_key", &Saved::saved_key),
                           field("wrapped_key", &Saved::wrapped_key), field("auto", &Saved::auto_backup),
                           field("last_hash", &Saved::last_hash), field("last_upload_at", &Saved::last_upload_at),
                           field("last", &Saved::last), field("upload", &Saved::upload),
                           field("key_used", &Saved::key_used))

std::string cloud_backup_state_to_json(const Saved& state) { return json::to_pretty_text(state); }

// A wrong value counts as unusable just as broken JSON does: {"auto":null} leads to the ".bak"
// copy.
std::optional<Saved> load_cloud_backup_state(const std::filesystem::path& data_folder) {
  return read_json_with_fallback<Saved>(data_folder / kCloudBackupFolder / kCloudBackupStateFile);
}

}  // namespace corvalith::store
