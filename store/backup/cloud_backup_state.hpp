// The cloud backup's memory between runs, "state.json" in the "cloud-backup"
// folder: the recovery key the user confirmed saving, the key sealed with the
// passphrase, the automatic switch, the last upload, the last attempt and an
// upload to resume. Every member is written, null when it has no value; a
// reader gives absent members their defaults, so "{}" is the fresh state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"

namespace corvalith::store {

inline constexpr std::string_view kCloudBackupFolder = "cloud-backup";
inline constexpr std::string_view kCloudBackupStateFile = "state.json";

// How the latest backup attempt ended.
struct Outcome {
  std::int64_t at = 0;  // Unix ms
  bool ok = false;
  std::string what;  // "upload"
  std::optional<std::string> message;
  bool operator==(const Outcome&) const = default;
};
CORVALITH_JSON_RECORD(Outcome);

// An upload the relay accepted and that has not finished.
struct Pending {
  std::string id;
  std::uint64_t part_size = 0;
  std::uint64_t bytes = 0;
  std::string sha256;
  std::string reason;  // "manual" or "automatic"
  std::string content_hash;
  std::vector<std::uint64_t> parts_done;  // in the order the relay took them
  bool operator==(const Pending&) const = default;
};
CORVALITH_JSON_RECORD(Pending);

struct Saved {
  std::optional<std::string> saved_key;    // the age recipient of the confirmed key
  std::optional<std::string> wrapped_key;  // Base64 of the passphrase-sealed key
  bool auto_backup = true;                 // "auto"
  std::optional<std::string> last_hash;
  std::optional<std::int64_t> last_upload_at;
  std::optional<Outcome> last;
  std::optional<Pending> upload;
  bool key_used = false;
  bool operator==(const Saved&) const = default;
};
CORVALITH_JSON_RECORD(Saved);

// The pretty text of the state file, members in their fixed order.
[[nodiscard]] std::string cloud_backup_state_to_json(const Saved& state);

// Blocking: the state from the file, or from its ".bak" copy when the file is
// unusable and no newer save of it waits in the queue; none otherwise, and the
// caller starts from the fresh state. Never writes.
[[nodiscard]] std::optional<Saved> load_cloud_backup_state(const std::filesystem::path& data_folder);

}  // namespace corvalith::store
