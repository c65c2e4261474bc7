/*
 * Runs a plug-in in a helper process and lets the caller carry on when that helper is absent, busy
 * or dead. A call to process either hands the block to the helper or, with none, sets off a start
 * on a detached thread, which puts a new helper into the shared Live or records the problem and a
 * later retry time. There is no timer: a retry happens only when a further block arrives after the
 * pause. Where helper_lock and problem_lock are held together, helper_lock is taken first.
 */
#include "vsthost/vst_effect.hpp"

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "vsthost/safe_mode.hpp"
#include "vsthost/vst_slots.hpp"

namespace corvalith::vsthost {
namespace {

constexpr base::LogTarget kTarget{"vsthost"};
constexpr const char* kHelperName = "corvalith-vst";
constexpr bool kHostingSwitchedOn = false;

struct Registry {
  std::mutex lock;
  // Weak, so the registry doesn't keep a closed effect's Live, and with it the helper, alive.
  std::vector<std::weak_ptr<Live>> entries;
};

Registry& registry() {
  static Registry r;
  return r;
}

struct Folders {
  std::mutex lock;
  std::vector<std::string> list;
};

Folders& folders() {
  static Folders f;
  return f;
}

std::chrono::steady_clock::time_point now_of(const Live& live) {
  return live.now ? live.now() : std::chrono::steady_clock::now();
}

void set_problem(Live& live, std::optional<std::string> text) {
  std::lock_guard g(live.problem_lock);
  live.problem = std::move(text);
}

// One failure or death: the next start waits longer.
std::chrono::seconds note_failure(Live& live) {
  // fetch_add gives the count before this failure, so the first failure waits 2 s and the second 4
  // s.
  const std::uint32_t t = live.tries.fetch_add(1);
  const std::chrono::seconds pause = vst_retry_pause(t);
  std::lock_guard g(live.next_try_lock);
  live.next_try = now_of(live) + pause;
  return pause;
}

void run_vst_start(const std::shared_ptr<Live>& live) {
  std::expected<std::unique_ptr<Helper>, std::string> started = std::unexpected(std::string());
  if (std::optional<VstSlot> slot = vst_slot_info(live->slot); !slot) {
    started = std::unexpected(std::string("this filter has no plugin"));
  } else if (std::optional<std::string> exe = find_vst_helper(); !exe) {
    started = std::unexpected(std::string("the VST helper isn't in this build"));
  } else {
    std::optional<VstState> state;
    // An empty saved state means none, and one that doesn't decode is likewise passed as none, so
    // the start goes ahead without it.
    if (!slot->state.empty()) state = decode_vst_state(slot->state);
    started = start_helper(*exe, slot->path, slot->cid, live->rate, state);
  }
  if (started) {
    live->latency = (*started)->latency();
    live->tries = 0;
    set_problem(*live, std::nullopt);
    base::log_info(kTarget, "a VST plugin is running slot={} plugin={}", live->slot, (*started)->name());
    // Declared outside the locked block so that a replaced helper is destroyed after helper_lock
    // is released; otherwise process would have to skip blocks meanwhile.
    std::unique_ptr<Helper> old;
    {
      std::lock_guard g(live->helper_lock);
      old = std::exchange(live->helper, std::move(*started));
    }
  } else {
    const std::chrono::seconds pause = note_failure(*live);
    base::log_warn(kTarget, "a VST plugin didn't start error={} wait={}s", started.error(), pause.count());
    set_problem(*live, started.error());
  }
  // Cleared last, once the helper or the next retry time is in place; earlier, another block could
  // set off a second start.
  live->starting = false;
}

void start_if_due(const std::shared_ptr<Live>& live) {
  {
    std::lock_guard g(live->next_try_lock);
    if (now_of(*live) < live->next_try) return;
  }
  // The exchange lets one caller through; others return while a start is under way.
  if (live->starting.exchange(true)) return;
  try {
    std::thread([live] {
      async::name_current_thread("corvalith-vst-start");
      run_vst_start(live);
    }).detach();
  } catch (const std::system_error&) {
    // No thread could be created, so the flag is given back and a later block can try again.
    live->starting = false;
  }
}

}  // namespace

std::chrono::seconds vst_retry_pause(std::uint32_t tries) {
  const std::uint32_t e = std::min<std::uint32_t>(tries + 1, 6);
  // The exponent is capped before the shift: tries 4 gives 2^5 = 32 s, tries 5 gives 64, cut to
  // 60.
  return std::chrono::seconds(std::min<std::uint64_t>(1ULL << e, 60));
}

std::string VstEffect::debug_text() const { return "VstEffect { live: slot " + std::to_string(live_->slot) + " }"; }

bool VstEffect::process(std::span<float> left, std::span<float> right) {
  Live& live = *live_;
  std::unique_lock lock(live.helper_lock, std::try_to_lock);
  if (!lock.owns_lock()) return false;  // a start or a Studio request holds it
  if (!live.helper) {
    lock.unlock();
    start_if_due(live_);
    return false;
  }
  if (!live.helper->dead()) {
    const bool ok = live.helper->process_block(left, right);
    // The helper can die during this very block; its teardown is left to the next call.
    if (live.helper->dead()) base::log_warn(kTarget, "{}: it starts again", *live.helper->dead());
    return ok;
  }
  (void)note_failure(live);
  std::unique_ptr<Helper> gone = std::move(live.helper);
  // Copied out before the reset, as the text is read from the helper being destroyed. It stays as
  // the problem until the next start succeeds or fails with its own.
  set_problem(live, *gone->dead());
  gone.reset();
  lock.unlock();
  start_if_due(live_);
  return false;
}

std::unique_ptr<VstEffect> make_vst_effect(std::uint32_t slot, std::uint32_t rate) {
  if (!kHostingSwitchedOn) {
    (void)vst_unavailable_reason();
    return nullptr;
  }
  return make_hosted_vst_effect(slot, rate);
}

std::unique_ptr<VstEffect> make_hosted_vst_effect(std::uint32_t slot, std::uint32_t rate, VstClock clock) {
  auto live = std::make_shared<Live>();
  live->slot = slot;
  live->rate = rate;
  live->now = std::move(clock);
  // Due at once, so the first block can set off a start.
  live->next_try = now_of(*live);
  {
    Registry& r = registry();
    std::lock_guard g(r.lock);
    r.entries.push_back(live);
  }
  return std::make_unique<VstEffect>(live);
}

std::shared_ptr<Live> find_vst_effect(std::uint32_t slot) {
  Registry& r = registry();
  std::lock_guard g(r.lock);
  // Newest first: when several live effects share a slot, the latest one made is returned.
  for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it) {
    if (std::shared_ptr<Live> live = it->lock(); live && live->slot == slot) return live;
  }
  return nullptr;
}

bool vst_is_running(Live& live) {
  std::lock_guard g(live.helper_lock);
  return live.helper && !live.helper->dead();
}

std::optional<std::string> vst_problem(Live& live) {
  {
    std::lock_guard g(live.helper_lock);
    // A dead helper that no block has torn down yet reports its own text before the recorded
    // problem.
    if (live.helper && live.helper->dead()) return live.helper->dead();
  }
  std::lock_guard g(live.problem_lock);
  return live.problem;
}

bool vst_changed(Live& live) {
  std::lock_guard g(live.helper_lock);
  return live.helper && live.helper->changed();
}

std::expected<void, std::string> vst_show_editor(Live& live, bool show) {
  std::lock_guard g(live.helper_lock);
  if (!live.helper) {
    std::lock_guard p(live.problem_lock);
    return std::unexpected(live.problem.value_or("it's still starting"));
  }
  return live.helper->show_editor(show);
}

std::optional<std::vector<std::uint8_t>> vst_fetch_state(Live& live) {
  std::lock_guard g(live.helper_lock);
  if (!live.helper) return std::nullopt;
  std::optional<VstState> state = live.helper->get_state();
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> encoded = encode_vst_state(state->first, state->second);
  store_vst_state(live.slot, encoded);
  return encoded;
}

std::vector<VstPlugin> list_vst_plugins() { return {}; }

std::optional<std::string> vst_unavailable_reason() {
  if (vsts_disabled()) return std::string("VST plugins are disabled in Safe Mode.");
  if (!kHostingSwitchedOn) return std::string("VST plugins come to this system with their sandbox (Mac only for now).");
  return std::nullopt;
}

void add_vst_folders(std::vector<std::string> list) {
  Folders& f = folders();
  std::lock_guard g(f.lock);
  for (std::string& s : list) f.list.push_back(std::move(s));
}

std::vector<std::string> vst_folders() {
  Folders& f = folders();
  std::lock_guard g(f.lock);
  return f.list;
}

std::optional<std::string> find_vst_helper() {
  if (const char* env = std::getenv("CORVALITH_VST_HELPER")) return std::string(env);
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !self.has_parent_path()) return std::nullopt;
  const std::filesystem::path beside = self.parent_path() / kHelperName;
  struct stat st {};
  // lstat doesn't follow links, so a symbolic link beside the program is refused like a missing
  // file.
  if (::lstat(beside.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return beside.string();
}

}  // namespace corvalith::vsthost
