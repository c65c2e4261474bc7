/*
 * Runs file work as blocking jobs that a coroutine can await. Each job moves or copies its
 * arguments into a closure, hands that to run_blocking and awaits the outcome, so the blocking
 * code works on values of its own. Where a result has two layers, the outer one tells whether the
 * job ran and the inner one whether the file step worked, and a caller has to check both. Moving a
 * model and loading the backup state fold the two layers into one.
 */
#include "engine/jobs/file_jobs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/overload.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/db/store_error.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/save_queue.hpp"
#include "studio/session/log_tail.hpp"
#include "base/try.hpp"

namespace corvalith::engine {

namespace {

constexpr std::string_view kModelNotSaved = "couldn't save the model: ";

}  // namespace

async::Task<EngineResult<std::expected<void, std::error_code>>> save_file_with_bak_job(std::filesystem::path path,
                                                                                      std::string bytes) {
  auto job = run_blocking([path = std::move(path), bytes = std::move(bytes)] {
    return store::save_file_with_bak(path, bytes);
  });
  co_return co_await std::move(job);
}

std::string to_text(const ModelNotSaved& problem) {
  // The cast visits the std::variant base by reference, without a copy. Both cases put the same
  // prefix before their reason, so the user sees one form of message whichever side failed.
  return std::visit(base::Overload{
                        [](const std::error_code& e) { return std::string(kModelNotSaved) + store::io_error_text(e); },
                        [](const EngineError& e) { return std::string(kModelNotSaved) + to_text(e); },
                    },
                    static_cast<const ModelNotSaved::variant&>(problem));
}

// The wait comes before the removal because a save still queued for the download could otherwise
// finish later and put the file back. The removal's own result is dropped: the caller gets the
// rename's error, which is the reason the model is missing.
std::expected<void, ModelNotSaved> move_downloaded_model(const std::filesystem::path& download,
                                                       const std::filesystem::path& model) {
  auto moved = store::rename_with_retry(download, model);
  if (moved) return {};
  // A half-kept download would be taken for a finished one on the next try.
  store::wait_for_queued_save(download);
  (void)store::remove_file_with_retry(download);
  return std::unexpected(moved.error());
}

async::Task<std::expected<void, ModelNotSaved>> move_downloaded_model_job(std::filesystem::path download,
                                                                          std::filesystem::path model) {
  auto job = run_blocking([download = std::move(download), model = std::move(model)] {
    return move_downloaded_model(download, model);
  });
  // A job that didn't run ends the coroutine here with its EngineError as the other alternative of
  // ModelNotSaved. Past this line `moved` is the rename's own outcome.
  CORVALITH_CO_TRY(auto moved, co_await std::move(job));
  co_return moved;
}

async::Task<EngineResult<std::expected<std::vector<std::string>, std::error_code>>> read_log_job(
    std::filesystem::path log, std::size_t wanted) {
  auto job = run_blocking([log = std::move(log), wanted] { return studio::read_log_lines(log, wanted); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::expected<store::SavedArchive, store::ArchiveSaveError>>> save_support_archive_job(
    std::filesystem::path folder, std::string file_name, std::string bytes) {
  auto job = run_blocking([folder = std::move(folder), file_name = std::move(file_name), bytes = std::move(bytes)] {
    return store::save_support_archive(folder, file_name, bytes);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::optional<std::vector<golive::MultistreamOutput>>>> read_multistream_config_job(
    std::vector<std::filesystem::path> candidates, std::string profile) {
  auto job = run_blocking([candidates = std::move(candidates), profile = std::move(profile)] {
    return golive::read_multistream_config(candidates, profile);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::expected<store::FileHash, std::error_code>>> hash_file_job(std::filesystem::path path) {
  auto job = run_blocking([path = std::move(path)] { return store::hash_file(path); });
  co_return co_await std::move(job);
}

async::Task<std::optional<store::Saved>> load_cloud_backup_state_job(std::filesystem::path data_folder) {
  auto job = run_blocking([data_folder = std::move(data_folder)] { return store::load_cloud_backup_state(data_folder); });
  auto loaded = co_await std::move(job);
  // A job that failed gives the same empty answer as a load that found nothing, so callers can't
  // tell the two apart.
  if (!loaded) co_return std::nullopt;
  co_return std::move(*loaded);
}

// Reads with pread until `length` bytes are in, since one call may return fewer than asked for.
// Errors break out of the loop instead of returning, so that they pass the close below. With
// `length` 0 the loop is skipped and the answer is an empty string, even for an offset past the
// end.
std::expected<std::string, std::error_code> read_file_part(int fd, std::uint64_t offset, std::size_t length) {
  std::string bytes(length, '\0');
  std::size_t got = 0;
  std::error_code failed;
  while (got < length) {
    const ssize_t n = ::pread(fd, bytes.data() + got, length - got, static_cast<off_t>(offset + got));
    // A signal interrupted the call before it read anything; `got` is unchanged, so the same range
    // is asked for again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is kept now because the close after the loop may overwrite it.
      failed = std::error_code(errno, std::system_category());
      break;
    }
    // The loop asks for at least one byte, so zero means end of file. For 4 bytes at offset 8 of a
    // 10-byte file, the first call gives 2 and the next, at offset 10, gives 0.
    if (n == 0) {
      failed = std::make_error_code(std::errc::io_error);  // the file ended before the part did
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (failed) return std::unexpected(failed);
  return bytes;
}

// The descriptor is closed inside the job, so the caller must neither use nor close it after this
// call: its number may by then belong to another file.
async::Task<EngineResult<std::expected<std::string, std::error_code>>> read_file_part_job(int fd, std::uint64_t offset,
                                                                                         std::size_t length) {
  auto job = run_blocking([fd, offset, length] { return read_file_part(fd, offset, length); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
