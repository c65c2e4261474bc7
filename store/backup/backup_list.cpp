/*
 * Finds backups by looking at the folder itself: the file name gives the id, and the id gives the
 * time and the reason, while an optional JSON file beside it gives the version. There is no index
 * to keep in step. `list_backups` does the reading and sorts newest first; the newest time and the
 * check before a restore both build on its result. Staging a restore writes only a marker with the
 * chosen id and replaces no data here.
 */
#include "store/backup/backup_list.hpp"

#include <algorithm>
#include <charconv>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "store/db/backup.hpp"
#include "store/durable/durable.hpp"

namespace corvalith::store {

namespace {

struct Sidecar {
  std::string version;
};
CORVALITH_JSON_RECORD(Sidecar);
CORVALITH_JSON_RECORD_FORM(Sidecar, "Sidecar", json::field("version", &Sidecar::version))

}  // namespace

CORVALITH_JSON_RECORD_FORM(BackupInfo, "BackupInfo", json::field("id", &BackupInfo::id),
                           json::field("bytes", &BackupInfo::bytes), json::field("created_at", &BackupInfo::created_at),
                           json::field("reason", &BackupInfo::reason), json::field("version", &BackupInfo::version))

namespace {

// The part before the first "-", as a signed decimal; 0 for anything else.
std::int64_t created_at_of(std::string_view id) {
  // "1700000000-daily" gives 1700000000, and an id without a dash is parsed whole. `from_chars`
  // takes no plus sign, so one is dropped first. Trailing letters, as in "12x", and numbers too
  // large for 64 bits give 0.
  std::string_view digits = id.substr(0, id.find('-'));
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '-') return 0;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return 0;
  return v;
}

// Splits at the first dash only, so "1700000000-before-v12" keeps "before-v12" whole.
std::string_view label_of(std::string_view id) {
  const auto dash = id.find('-');
  return dash == std::string_view::npos ? std::string_view{} : id.substr(dash + 1);
}

std::optional<std::string> sidecar_version(const std::filesystem::path& path) {
  std::string text;
  // A true result is an error. A missing, unreadable or malformed sidecar costs only the version;
  // the backup is still listed.
  if (system_file_ops().read(path, text)) return std::nullopt;
  auto sidecar = json::from_text<Sidecar>(text);
  if (!sidecar) return std::nullopt;
  return std::move(sidecar->version);
}

BackupInfo backup_info(const std::filesystem::path& folder, std::string id, std::uint64_t bytes) {
  BackupInfo info;
  info.created_at = created_at_of(id);
  info.reason = std::string(backup_reason(label_of(id)));
  info.version = sidecar_version(folder / (id + ".json"));
  info.bytes = bytes;
  // Moved last, because the lines above still read `id`.
  info.id = std::move(id);
  return info;
}

bool is_migration_label(std::string_view label) {
  // 8 is the length of "before-v", so "before-v12" leaves "12" to be checked as digits.
  return label.starts_with("before-v") && base::is_ascii_digits(label.substr(8));
}

}  // namespace

std::string_view backup_reason(std::string_view label) {
  if (label == "daily") return "daily";
  if (label == "manual") return "manual";
  if (label == "replaced") return "restore";
  if (label == "before-update") return "update";
  // Matches by ending, so "before-import" counts as an import too; the labels above must match in
  // full.
  if (label.ends_with("import")) return "import";
  if (is_migration_label(label)) return "migration";
  return "other";
}

StoreResult<std::vector<BackupInfo>> list_backups(const std::filesystem::path& data_folder) {
  const std::filesystem::path folder = data_folder / kBackupsFolder;
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  // No backups folder yet is an ordinary state and gives an empty list, not an error.
  if (ec || !std::filesystem::exists(status)) return std::vector<BackupInfo>{};

  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::unexpected(StoreError::file(ec));
  std::vector<BackupInfo> out;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return std::unexpected(StoreError::file(ec));
    const std::string name = base::to_valid_utf8(it->path().filename().string());
    if (name.size() < 3 || !name.ends_with(".db")) continue;
    std::error_code size_ec;
    const std::uintmax_t size = it->file_size(size_ec);
    // Cuts off the 3 characters of ".db" to get the id. A size that cannot be read is given as 0,
    // so that one file does not fail the whole list.
    out.push_back(backup_info(folder, name.substr(0, name.size() - 3), size_ec ? 0 : size));
  }
  // A failed increment turns the iterator into the end iterator, which stops the loop, so its
  // error has to be picked up here.
  if (ec) return std::unexpected(StoreError::file(ec));
  // Newest first, which `newest_backup_time` relies on. Equal times are ordered by id, so the
  // result does not depend on the folder's own order.
  std::sort(out.begin(), out.end(), [](const BackupInfo& a, const BackupInfo& b) {
    if (a.created_at != b.created_at) return a.created_at > b.created_at;
    return a.id > b.id;
  });
  return out;
}

StoreResult<std::optional<std::int64_t>> newest_backup_time(const std::filesystem::path& data_folder) {
  auto list = list_backups(data_folder);
  if (!list) return std::unexpected(std::move(list.error()));
  if (list->empty()) return std::optional<std::int64_t>{};
  // Ids without a readable time count as 0 and sort behind positive times, so a list of only such
  // backups gives 0, while an empty list gives none.
  return std::optional<std::int64_t>(list->front().created_at);
}

StoreStatus stage_restore(const std::filesystem::path& data_folder, std::string_view id) {
  auto list = list_backups(data_folder);
  if (!list) return std::unexpected(std::move(list.error()));
  // Only an id equal to a listed one is accepted, so the marker names a backup that was in the
  // folder at this moment.
  const bool known = std::any_of(list->begin(), list->end(), [&](const BackupInfo& b) { return b.id == id; });
  if (!known) return std::unexpected(StoreError::not_found("backup"));
  if (auto written = write_file_atomic(data_folder / kRestoreMarkerFile, id); !written) {
    return std::unexpected(StoreError::file(written.error()));
  }
  return {};
}

}  // namespace corvalith::store
