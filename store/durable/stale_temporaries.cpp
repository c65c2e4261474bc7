/*
 * Clears what interrupted writes left in a data folder, in three passes: temporaries of durable
 * writes, partial backups, then import folders. Only the first pass asks who owns a file: the
 * process id is read from its name, and the file goes when that process is gone or the file is
 * old. The other two go by name alone, so this has to run before a backup or an import can start.
 * File system errors aren't returned: a folder that can't be listed ends its pass, and a failed
 * removal is logged and left uncounted.
 */
#include "store/durable/stale_temporaries.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <limits>
#include <optional>

#include "base/log.hpp"
#include "base/text/ascii.hpp"
#include "store/db/backup.hpp"
#include "store/db/store_error.hpp"

namespace corvalith::store {

namespace {

constexpr base::LogTarget kLog{"corvalith_store::durable"};

// Far longer than any one durable write takes. Process ids are reused, after
// a restart most of all, so a running id alone can't keep a temporary for ever.
constexpr auto kAbandonedAfter = std::chrono::hours(1);

bool is_running(long pid) {
  if (pid == static_cast<long>(::getpid())) return true;
  // To kill, zero and negative ids mean process groups, and a value too large for pid_t would
  // change in the cast, so neither may reach it.
  if (pid <= 0 || pid > static_cast<long>(std::numeric_limits<pid_t>::max())) return false;
  // Signal 0 delivers nothing and only tests for existence. EPERM means the process exists but may
  // not be signalled, so it counts as running.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool is_abandoned(const std::filesystem::directory_entry& e) {
  std::error_code ec;
  const auto written = e.last_write_time(ec);
  // A time that can't be read counts as recent, which leaves the file in place while its id is
  // running.
  return !ec && std::filesystem::file_time_type::clock::now() - written > kAbandonedAfter;
}

bool remove_one(const std::filesystem::path& p) {
  std::error_code ec;
  // Takes an import's folder with its contents as well as a single file; a path that is already
  // gone is no error.
  std::filesystem::remove_all(p, ec);
  if (ec) {
    base::log_warn(kLog, "couldn't remove a stale temporary error={} file={}", io_error_text(ec), p.string());
    return false;
  }
  return true;
}

}  // namespace

std::optional<long> temporary_owner(std::string_view name) {
  if (!name.ends_with(".tmp")) return std::nullopt;
  name.remove_suffix(4);
  // Read from the right, because the file's own name may hold dots: "running.json.4242.7.tmp"
  // loses ".tmp", then "7", and "4242" is what follows the last dot left.
  const std::size_t n_dot = name.rfind('.');
  if (n_dot == std::string_view::npos || !base::is_ascii_digits(name.substr(n_dot + 1))) return std::nullopt;
  name = name.substr(0, n_dot);
  const std::size_t pid_dot = name.rfind('.');
  if (pid_dot == std::string_view::npos || pid_dot == 0) return std::nullopt;
  const std::string_view pid_text = name.substr(pid_dot + 1);
  long pid = 0;
  // Digits alone aren't enough: a number too large for long fails in from_chars, and the name then
  // counts as not ours.
  if (!base::is_ascii_digits(pid_text) || std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid).ec != std::errc{}) {
    return std::nullopt;
  }
  return pid;
}

std::uint64_t remove_stale_temporaries(const std::filesystem::path& data_folder) {
  std::uint64_t removed = 0;
  std::error_code ec;
  // The data folder and the folders in it: where durable files live.
  for (auto it = std::filesystem::recursive_directory_iterator(data_folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Entries of the data folder have depth 0, so its folders are entered; a folder found inside
    // one of those has depth 1 and isn't.
    if (it.depth() >= 1) it.disable_recursion_pending();
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    const std::string name = it->path().filename().string();
    const auto owner = temporary_owner(name);
    if (owner && (!is_running(*owner) || is_abandoned(*it)) && remove_one(it->path())) ++removed;
  }
  // An unfinished backup; none runs before the store is open.
  for (auto it = std::filesystem::directory_iterator(data_folder / kBackupsFolder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->path().filename().string().ends_with(".db.partial") && remove_one(it->path())) ++removed;
  }
  // An import's folder; imports run only once the engine has started.
  for (auto it = std::filesystem::directory_iterator(data_folder / "tmp", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if ((name.starts_with("import-") || name.starts_with("design-")) && remove_one(it->path())) ++removed;
  }
  if (removed > 0) base::log_info(kLog, "removed what unfinished writes left behind count={}", removed);
  return removed;
}

}  // namespace corvalith::store
