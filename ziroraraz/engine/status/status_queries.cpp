// The polled reads of notices and statistics: each tries the engine's lock once and,
// when a long frame or an apply holds it, answers from the status board instead.
#include "ziroraraz/encode/output_hub.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz {

std::vector<std::pair<std::string, std::uint8_t>> MediaEngine::recent_source_notices(std::uint64_t max_age_ns) {
  const auto now = shared_->clock->now_ns();
  std::vector<SourceNotice> notices;
  if (std::unique_lock lock(shared_->lock, std::try_to_lock); lock.owns_lock()) {
    // Built from the live state, so it can be newer than the board's copy.
    notices = collect_source_notices(shared_->state);
  } else {
    std::lock_guard board(shared_->status_lock);
    notices = shared_->status_board.source_notices;
  }
  // Filtering by age works on a private list after both locks are released, the same way for
  // either path.
  return recent_notices(std::move(notices), now, max_age_ns);
}

std::vector<std::string> MediaEngine::engine_notices() {
  if (std::unique_lock lock(shared_->lock, std::try_to_lock); lock.owns_lock()) {
    return collect_engine_notices(shared_->state);
  }
  std::lock_guard board(shared_->status_lock);
  return shared_->status_board.engine_notices;
}

// Unlike the polled reads, this one waits for the engine: the notices must leave the live state,
// which the board can't do.
std::vector<EngineNotice> MediaEngine::take_engine_notices() {
  std::vector<EngineNotice> taken;
  std::lock_guard guard(shared_->lock);
  taken.swap(shared_->state.engine_notices);
  // Refreshed before unlocking, or a polled engine_notices() could still hand out notices that
  // were just taken.
  refresh_status_board(*shared_);
  return taken;
}

std::vector<std::pair<std::string, std::uint32_t>> MediaEngine::status_name_values() {
  std::lock_guard board(shared_->status_lock);
  return shared_->status_board.name_values;
}

// An unknown output is an error when the live state says so, but a success holding nothing when
// only the board could be asked. A known output gives its failure text, or nothing if it has none
// or isn't running.
EngineResult<std::optional<std::string>> MediaEngine::output_text_by_key(OutputId id) {
  bool known = false;
  if (std::unique_lock lock(shared_->lock, std::try_to_lock); lock.owns_lock()) {
    if (!shared_->state.outputs.contains(id)) {
      return std::unexpected(message_error("there's no output " + std::to_string(id)));
    }
    known = true;
  } else {
    std::lock_guard board(shared_->status_lock);
    known = shared_->status_board.outputs.contains(id);
  }
  if (!known) return std::optional<std::string>{};
  // The output's own record answers without the engine's lock.
  auto output = outputs_->find(id);
  return output ? output->failure_text() : std::nullopt;
}

FrameStatsMinute MediaEngine::frame_stats_last_minute() {
  const auto now = shared_->clock->now_ns();
  std::lock_guard board(shared_->status_lock);
  // Worked out on each call from the history on the board, so the engine's lock is never needed.
  return frame_stats_of(shared_->status_board.miss_history, now);
}

EngineStats MediaEngine::engine_stats_snapshot() {
  std::lock_guard board(shared_->status_lock);
  return shared_->status_board.stats;
}

}  // namespace corvalith::ziroraraz
