// The engine's small reads and writes of single parts of its state: one scene's items,
// an item's readiness, a source's waiting flag, opens in progress, an output's status
// and a frame-fed source's feed. The polled ones never wait on a busy engine.
#include <algorithm>

#include "ziroraraz/encode/output_hub.hpp"
#include "ziroraraz/engine/sound/audio_lists.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz {
namespace {



// With no running output, the counters and failure text stay as the caller's status already had
// them.
void add_counters(OutputStatus& status, const std::shared_ptr<RunningOutput>& output) {
  if (!output) return;
  status.pictures_encoded = output->pictures_encoded();
  status.pictures_left_out = output->pictures_left_out();
  status.failure = output->failure_text();
}

}  // namespace

// An unknown scene name creates the scene, since the map's operator[] inserts an empty slot first.
// Items are replaced as a whole, never merged.
void MediaEngine::put_scene_items(const std::string& scene, std::vector<SceneItem> items) {
  // Declared before the guard, so it is destroyed after the lock is released: the old items are
  // freed without holding up the engine.
  std::vector<SceneItem> replaced;
  std::lock_guard guard(shared_->lock);
  auto& slot = shared_->state.scenes[scene];
  replaced = std::exchange(slot, std::move(items));
  // Runs under the same hold of the lock as the swap, so no other holder can get in between the
  // new items and this sync.
  sync_audio_lists(*shared_);
}

// Returns a copy, so edits to it reach the engine only through put_scene_items. An unknown scene
// gives nullopt, while a known scene without items gives an empty vector.
std::optional<std::vector<SceneItem>> MediaEngine::scene_items(const std::string& scene) {
  std::lock_guard guard(shared_->lock);
  const auto it = shared_->state.scenes.find(scene);
  if (it == shared_->state.scenes.end()) return std::nullopt;
  return it->second;
}

MediaEngine::ItemReadiness MediaEngine::item_source_ready(const std::string& scene, ItemId item) {
  std::lock_guard guard(shared_->lock);
  const auto& st = shared_->state;
  const auto* found = find_item_path(st, scene, item);
  if (found == nullptr) return ItemReadiness::NoSuchItem;
  // A nested scene counts as ready without looking at the sources inside it.
  if (found->scene) return ItemReadiness::Ready;
  const auto it = st.sources.find(found->source_id);
  if (it == st.sources.end()) return ItemReadiness::NotReady;
  // A source not yet on the card still counts as ready when something is pending for it; with
  // neither, it is not ready.
  if (!it->second.on_card) return it->second.pending ? ItemReadiness::Ready : ItemReadiness::NotReady;
  return ItemReadiness::Ready;
}

bool MediaEngine::source_waiting_by_name(const std::string& name) {
  // One attempt, no waiting. If it succeeds, the live state decides and the board is not
  // consulted, even when the name is unknown.
  std::unique_lock lock(shared_->lock, std::try_to_lock);
  if (lock.owns_lock()) {
    const auto& st = shared_->state;
    const auto id = st.source_ids_by_name.find(name);
    if (id == st.source_ids_by_name.end()) return false;
    const auto e = st.sources.find(id->second.first);
    return e != st.sources.end() && source_is_waiting(e->second);
  }
  // Reached only when the engine's lock was taken elsewhere. The board holds the names of waiting
  // sources, so an unknown name and a source that isn't waiting both give false.
  std::lock_guard board(shared_->status_lock);
  return std::ranges::find(shared_->status_board.waiting_sources, name) != shared_->status_board.waiting_sources.end();
}

std::vector<std::string> MediaEngine::problem_sources(std::uint64_t grace_ns) {
  std::lock_guard guard(shared_->lock);
  return picture_problem_sources(shared_->state, shared_->clock->now_ns(), grace_ns);
}

std::uint64_t MediaEngine::opens_in_progress() {
  std::lock_guard guard(shared_->lock);
  return static_cast<std::uint64_t>(
      std::ranges::count_if(shared_->state.sources, [](const auto& kv) { return kv.second.reopen_in_flight; }));
}

EngineResult<OutputStatus> MediaEngine::output_status(OutputId id) {
  OutputStatus status;
  {
    // The inner block drops whichever lock was taken before the running output is asked for its
    // counters.
    std::unique_lock lock(shared_->lock, std::try_to_lock);
    if (lock.owns_lock()) {
      const auto it = shared_->state.outputs.find(id);
      if (it == shared_->state.outputs.end()) {
        return std::unexpected(message_error("there's no output " + std::to_string(id)));
      }
      status = output_status_of(it->second);
    } else {
      std::lock_guard board(shared_->status_lock);
      const auto it = shared_->status_board.outputs.find(id);
      if (it == shared_->status_board.outputs.end()) return std::unexpected(message_error("no such output"));
      status = it->second;
    }
  }
  // These values overwrite the ones copied from the state or the board, so they are current even
  // when the board answered.
  add_counters(status, outputs_->find(id));
  return status;
}

std::shared_ptr<ExternalFeed> MediaEngine::frame_feed_of(SourceId id) {
  std::lock_guard guard(shared_->lock);
  const auto it = shared_->state.sources.find(id);
  if (it == shared_->state.sources.end() || it->second.kind != SourceKind::ExternalPicture) return nullptr;
  // Gives null when the feed is absent or of another type. The returned pointer shares ownership,
  // so the feed outlives the lock and even the source's entry.
  return std::dynamic_pointer_cast<ExternalFeed>(it->second.feed);
}

}  // namespace corvalith::ziroraraz

namespace corvalith::ziroraraz {

std::optional<MediaEngine::SourceEntryInfo> MediaEngine::source_entry_by_name(const std::string& name) {
  std::lock_guard guard(shared_->lock);
  const auto& st = shared_->state;
  const auto id = st.source_ids_by_name.find(name);
  if (id == st.source_ids_by_name.end()) return std::nullopt;
  // The size stays empty until the source is on the card, so a caller can tell a known source
  // without a picture from an unknown name.
  SourceEntryInfo info{id->second.first, std::nullopt};
  if (const auto e = st.sources.find(info.id); e != st.sources.end() && e->second.on_card) {
    info.picture_size = std::make_pair(e->second.picture_width, e->second.picture_height);
  }
  return info;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> MediaEngine::group_size_by_name(const std::string& group) {
  std::lock_guard guard(shared_->lock);
  const auto& st = shared_->state;
  if (std::ranges::find(st.group_names, group) == st.group_names.end()) return std::nullopt;
  for (const auto& [name, items] : st.scenes) {
    for (const auto& item : items) {
      // Hidden items and sizes with a zero side are passed over; the first item left, across all
      // scenes, decides. A size of 0 by 1080 is skipped, for example.
      if (item.scene == group && item.visible && item.group_size && item.group_size->first != 0 &&
          item.group_size->second != 0) {
        return item.group_size;
      }
    }
  }
  return std::nullopt;
}

void MediaEngine::remove_scene(const std::string& scene) {
  // Outlives the guard, so the items moved into it are freed after unlocking.
  std::vector<SceneItem> dropped;
  std::lock_guard guard(shared_->lock);
  const auto it = shared_->state.scenes.find(scene);
  if (it == shared_->state.scenes.end()) return;
  dropped = std::move(it->second);
  shared_->state.scenes.erase(it);
  sync_audio_lists(*shared_);
}

std::optional<LevelReadout> MediaEngine::source_levels(SourceId id, std::size_t set) {
  // The reference is copied under the lock and the levels are read after it, so metering never
  // holds the engine for longer than the lookup.
  SourceMeterRef meter;
  {
    std::lock_guard guard(shared_->lock);
    const auto it = shared_->state.source_meters.find(id);
    if (it == shared_->state.source_meters.end()) return std::nullopt;
    meter = it->second;
  }
  const auto written = meter->time.load();
  // A meter never written, or written too long ago, gives a default readout; nullopt is kept for a
  // source without a meter.
  if (written == 0 || elapsed_ns(written, shared_->clock->now_ns()) > kLevelsFreshNs) return LevelReadout{};
  switch (set) {
    case 0: return meter->main_long.load();
    case 1: return meter->main_short.load();
    case 2: return meter->vertical_long.load();
    // Any set above 2 lands here too, so 3 and 7 read the same levels.
    default: return meter->vertical_short.load();
  }
}

}  // namespace corvalith::ziroraraz
