// The save queue's front: queue a save or a removal of a durable file without
// waiting for the disk, the one "corvalith-save" worker that writes them, the
// waits for queued work (bounded at quit), and the listener told when a queued
// save fails and when the same file saves again.
//
//   enqueue_save(path, SaveJob{SaveJob::Save{bytes, default_save_writer()}});
//   ... a reader sees `bytes` at once through pending_save_contents ...
//   finish_saves_at_quit(std::chrono::seconds(6));
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "store/durable/save_queue.hpp"

namespace corvalith::store {

// The kinds of failure a listener tells apart.
enum class SaveErrorKind : std::uint8_t {
  NotFound,
  PermissionDenied,
  WouldBlock,
  ResourceBusy,
  StorageFull,
  QuotaExceeded,
  Other,
};
SaveErrorKind save_error_kind(const std::error_code& ec);

struct SaveNotice {
  struct Failed {
    std::optional<std::int32_t> os_error_code;
    SaveErrorKind kind = SaveErrorKind::Other;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  struct SavedAgain {
    friend bool operator==(const SavedAgain&, const SavedAgain&) = default;
  };
  std::filesystem::path path;
  std::variant<Failed, SavedAgain> outcome;
};

using SaveListener = std::function<void(const SaveNotice&)>;

// The error a writer that throws is turned into: "the save stopped unexpectedly".
std::error_code save_stopped_unexpectedly();

// save_file_with_bak on the real disk: what every queued save of the program uses.
SaveWriter default_save_writer();

// Queues `job` as the newest for `path`; starts the worker on first use.
// Never waits for the disk, except when no thread can be started, when the
// job is written on the calling thread.
void enqueue_save(const std::filesystem::path& path, SaveJob job);

// True only when the newest queued job for `path` is a removal.
bool queued_save_state(const std::filesystem::path& path);

// Waits until nothing is queued (true) or `limit` has passed (false).
bool wait_for_saves(std::chrono::nanoseconds limit);

// Like wait_for_queued_save, but gives up after `limit` (false then).
bool wait_for_queued_save_for(const std::filesystem::path& path, std::chrono::nanoseconds limit);

// Installs the listener, replacing and releasing any previous one; an empty
// function removes it.
void set_save_listener(SaveListener listener);

// One worker step: writes the newest job of the next queued path. False when
// nothing was queued.
bool run_next_queued_save();

// The documents whose newest save or removal is still queued, in no order.
std::vector<std::filesystem::path> queued_save_paths();

// The wait at quit: waits up to `limit` for every queued save and removal.
// A stuck disk must not hold the quit: whatever is still queued afterwards is
// logged, one line per file, and returned; it is lost with the process.
std::vector<std::filesystem::path> finish_saves_at_quit(std::chrono::nanoseconds limit);

}  // namespace corvalith::store
