/*
 * Replaces files by writing a temporary file beside the target, flushing it and renaming it over
 * the target, so readers see either the old or the new contents. Renames, removals and reads share
 * one retry loop for files that are briefly held. Saving with a backup runs the same replacement
 * twice, first for the ".bak" and then for the file. Disk work goes through FileOps, which lets
 * tests inject faults, while the save queue is consulted so that waiting saves are not overlooked.
 */
#include "store/durable/durable.hpp"

#include <unistd.h>

#include <atomic>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "store/db/store_error.hpp"
#include "store/durable/save_queue.hpp"

namespace corvalith::store {

namespace {

constexpr base::LogTarget kLogTarget{"corvalith_store::durable"};

// Shared by all threads. The atomic increment gives each write in this process its own temporary
// name, and the process id in the name keeps other running processes apart.
std::atomic<std::uint64_t> temporary_counter{0};

// Makes up to 8 attempts and doubles the wait after each: 15, 30, 60 and so on to 960 ms, at most
// 1905 ms in total. It doesn't sleep after the last attempt, and an error that isn't retryable
// returns at once.
template <class F>
std::error_code with_retry(FileOps& ops, F&& attempt) {
  std::uint32_t wait = kFirstRetryWaitMs;
  for (int i = 1;; ++i) {
    std::error_code ec = attempt();
    if (!ec || !is_retryable_io_error(ec) || i == kRetryAttempts) return ec;
    ops.sleep_ms(wait);
    wait *= 2;
  }
}

bool is_not_found(const std::error_code& ec) { return ec == std::errc::no_such_file_or_directory; }

std::string path_text(const std::filesystem::path& p) { return p.string(); }

}  // namespace

// Permission errors count as passing trouble too, so an operation that is truly forbidden fails
// only after all the retries.
bool is_retryable_io_error(const std::error_code& ec) {
  return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
         ec == std::errc::resource_unavailable_try_again || ec == std::errc::operation_would_block ||
         ec == std::errc::device_or_resource_busy;
}

std::filesystem::path bak_path(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  p += ".bak";
  return p;
}

// The name stays in the target's folder, so the final rename doesn't cross file systems. For
// "a.json", process 4242 and counter 0 it gives "a.json.4242.0.tmp".
std::filesystem::path next_temporary_path(const std::filesystem::path& path) {
  const std::uint64_t n = temporary_counter.fetch_add(1);
  std::filesystem::path p = path;
  p += fmt::format(".{}.{}.tmp", static_cast<long>(::getpid()), n);
  return p;
}

IoStatus rename_with_retry(const std::filesystem::path& from, const std::filesystem::path& to, FileOps& ops) {
  wait_for_queued_save(from);
  if (auto ec = with_retry(ops, [&] { return ops.rename(from, to); })) return std::unexpected(ec);
  // Without this a power cut can undo the rename on Linux.
  if (auto ec = ops.sync_folder(to.parent_path())) return std::unexpected(ec);
  return {};
}

IoStatus remove_file_with_retry(const std::filesystem::path& path, FileOps& ops) {
  auto ec = with_retry(ops, [&] { return ops.remove(path); });
  if (ec && !is_not_found(ec)) return std::unexpected(ec);
  return {};
}

IoResult<std::string> read_file_with_retry(const std::filesystem::path& path, FileOps& ops) {
  std::string out;
  // FileOps::read empties `out` after opening the file, so a retry doesn't append to what a failed
  // attempt had read.
  if (auto ec = with_retry(ops, [&] { return ops.read(path, out); })) return std::unexpected(ec);
  return out;
}

IoStatus write_file_atomic(const std::filesystem::path& path, std::string_view bytes, FileOps& ops) {
  const std::filesystem::path parent = path.parent_path();
  // A bare file name has an empty parent, and then there is no folder to create.
  if (!parent.empty()) {
    if (auto ec = ops.create_folders(parent)) return std::unexpected(ec);
  }
  const std::filesystem::path tmp = next_temporary_path(path);
  // The bytes must be flushed before the rename. Otherwise a power cut could leave the final name
  // pointing at incomplete data.
  std::error_code failure = ops.write_synced(tmp, bytes);
  if (!failure) {
    auto renamed = rename_with_retry(tmp, path, ops);
    if (renamed) return {};
    failure = renamed.error();
  }
  // Clean-up is best effort: the caller gets the error that stopped the write, not one from
  // removing the temporary file.
  wait_for_queued_save(tmp);
  (void)remove_file_with_retry(tmp, ops);
  return std::unexpected(failure);
}

IoStatus save_file_with_bak(const std::filesystem::path& path, std::string_view bytes, FileOps& ops) {
  auto current = read_file_with_retry(path, ops);
  // A damaged or empty file never replaces the last good copy.
  if (current && !current->empty() && json::parse_value(*current).has_value()) {
    // A failed backup is only logged and doesn't stop the save. The result returned is that of the
    // main write alone.
    if (auto bak = write_file_atomic(bak_path(path), *current, ops); !bak) {
      base::log_warn(kLogTarget, "couldn't update .bak before saving error={} file={}", io_error_text(bak.error()),
                     path_text(path));
    }
  }
  return write_file_atomic(path, bytes, ops);
}

void remove_file_and_bak(const std::filesystem::path& path, FileOps& ops) {
  // Both files are tried, even when removing the first one fails.
  for (const auto& p : {path, bak_path(path)}) {
    if (auto r = remove_file_with_retry(p, ops); !r) {
      base::log_warn(kLogTarget, "couldn't remove file error={} file={}", io_error_text(r.error()), path_text(p));
    }
  }
}

IoResult<std::string> pending_save_contents(const std::filesystem::path& path, FileOps& ops) {
  {
    SaveQueue& q = save_queue();
    const std::string key = save_path_key(path);
    // Held only for the lookup and released before the disk read below, so slow reads and retry
    // waits don't block the queue.
    std::lock_guard lock(q.mutex);
    if (auto it = q.pending.find(key); it != q.pending.end()) {
      if (const auto* save = std::get_if<SaveJob::Save>(&it->second.job.job)) return save->contents;
      // A queued job other than a save makes the file count as missing, even while it is still on
      // the disk.
      return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    }
  }
  return read_file_with_retry(path, ops);
}

}  // namespace corvalith::store
