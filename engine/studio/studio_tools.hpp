// The Studio tools' settings as the engine keeps them: the chat counters and
// their live values, the chat-bot modules, the scene automations, the moments,
// the show and the last encoder benchmark, each replaced whole under its own
// lock; and the be-right-back break's memory, the Studio clipboard, the
// automatic encoder configuration's record, the event rules under way, the
// moments lane and the chat-rate window, kept in memory only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/audience/chat_spikes.hpp"
#include "core/bot/commands/bot_modules.hpp"
#include "core/labels/counters.hpp"
#include "core/moments/moments_config.hpp"
#include "core/moments/scenes_config.hpp"
#include "core/show/show_config.hpp"
#include "engine/locked_value.hpp"
#include "engine/studio/auto_config_control.hpp"
#include "engine/studio/lane_item.hpp"
#include "engine/studio/studio_clip.hpp"
#include "studio/settings/auto_config_journal.hpp"
#include "studio/settings/studio_bench.hpp"

namespace corvalith::engine {

using CounterValues = std::map<std::string, std::int64_t>;

class StudioTools {
 public:
  [[nodiscard]] std::vector<core::CounterDef> counters() const { return counters_.get(); }
  void set_counters(std::vector<core::CounterDef> v) { counters_.set(std::move(v)); }
  [[nodiscard]] core::ModulesConfig modules() const { return modules_.get(); }
  void set_modules(core::ModulesConfig v) { modules_.set(std::move(v)); }
  [[nodiscard]] core::ScenesConfig scenes() const { return scenes_.get(); }
  void set_scenes(core::ScenesConfig v) { scenes_.set(std::move(v)); }
  [[nodiscard]] core::MomentsConfig moments() const { return moments_.get(); }
  void set_moments(core::MomentsConfig v) { moments_.set(std::move(v)); }
  [[nodiscard]] core::ShowConfig show() const { return show_.get(); }
  void set_show(core::ShowConfig v) { show_.set(std::move(v)); }
  [[nodiscard]] std::optional<studio::PersistedStudioBench> bench() const { return bench_.get(); }
  void set_bench(std::optional<studio::PersistedStudioBench> v) { bench_.set(std::move(v)); }

  // The scene a BRB break goes back to, and what holds the break on (code 0: the
  // manual switch). Each under its own lock, never taken together.
  [[nodiscard]] std::optional<std::string> brb_return_scene() const { return brb_return_scene_.get(); }
  void set_brb_return_scene(std::optional<std::string> v) { brb_return_scene_.set(std::move(v)); }
  [[nodiscard]] std::optional<std::string> take_brb_return_scene() { return brb_return_scene_.exchange({}); }
  template <class F>
  auto update_brb_reasons(F&& f) {
    return brb_reasons_.update(std::forward<F>(f));
  }

  // The Studio clipboard ("engine/studio/studio_clip.hpp"); empty at start, never saved.
  // The automatic encoder configuration ("engine/studio/auto_config_control.hpp").
  [[nodiscard]] AutoConfigControl& auto_config() { return auto_config_; }
  // An unconfirmed configuration the start put back into the saved settings
  // that the running Studio has not been given yet.
  [[nodiscard]] LockedValue<std::optional<studio::PendingApply>>& pending_startup_rollback() {
    return pending_startup_rollback_;
  }

  [[nodiscard]] std::optional<StudioClip> clipboard() const { return clipboard_.get(); }
  void set_clipboard(std::optional<StudioClip> v) { clipboard_.set(std::move(v)); }

  // The event rules whose run is under way, by position in `event_rules`: a
  // rule is not started again until its run ends. False when it runs already.
  [[nodiscard]] bool mark_event_rule_running(std::size_t position) {
    return running_event_rules_.update([&](std::set<std::size_t>& s) { return s.insert(position).second; });
  }
  void event_rule_finished(std::size_t position) {
    running_event_rules_.update([&](std::set<std::size_t>& s) { s.erase(position); });
  }

  // The moments lane, front first; `f` changes it in place under its mutex
  // and must not wait.
  [[nodiscard]] std::deque<LaneItem> lane() const { return lane_.get(); }
  template <class F>
  auto update_lane(F&& f) {
    return lane_.update(std::forward<F>(f));
  }

  // One live chat message counted into the chat-rate window of the chat-spike
  // moments; whether it makes a spike.
  [[nodiscard]] core::ChatSpike count_chat_message(std::int64_t now, std::uint32_t spike_factor,
                                                   std::uint32_t spike_min) {
    return chat_rate_.update(
        [&](core::ChatSpikeState& s) { return core::record_chat_message(s, now, spike_factor, spike_min); });
  }

  [[nodiscard]] CounterValues counter_values() const { return counter_values_.get(); }
  void set_counter_values(CounterValues v) { counter_values_.set(std::move(v)); }
  // `f` changes the values in place under their mutex; it must not wait.
  template <class F>
  auto update_counter_values(F&& f) {
    return counter_values_.update(std::forward<F>(f));
  }

 private:
  LockedValue<std::vector<core::CounterDef>, std::shared_mutex> counters_;
  LockedValue<core::ModulesConfig, std::shared_mutex> modules_;
  LockedValue<core::ScenesConfig, std::shared_mutex> scenes_;
  LockedValue<core::MomentsConfig, std::shared_mutex> moments_;
  LockedValue<core::ShowConfig, std::shared_mutex> show_;
  LockedValue<std::optional<studio::PersistedStudioBench>, std::shared_mutex> bench_;
  LockedValue<CounterValues> counter_values_;
  LockedValue<std::optional<std::string>> brb_return_scene_;
  LockedValue<std::set<std::uint8_t>> brb_reasons_;
  LockedValue<std::optional<StudioClip>> clipboard_;
  LockedValue<std::set<std::size_t>> running_event_rules_;
  LockedValue<std::deque<LaneItem>> lane_;
  LockedValue<core::ChatSpikeState> chat_rate_;
  AutoConfigControl auto_config_;
  LockedValue<std::optional<studio::PendingApply>> pending_startup_rollback_;
};

}  // namespace corvalith::engine
