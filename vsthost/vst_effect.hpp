// A VST filter's processor: it never loads the plug-in itself. Its shared state
// (`Live`) starts a helper process on a thread of its own, hands each block to the
// helper while it works, lets blocks pass untouched while it does not, tears a dead
// helper down and starts a new one after a growing pause (2, 4, 8 ... 60 s). Around
// it: the factory, a registry in which the Studio finds a running effect by slot,
// the Studio's status, editor and state requests, and where the helper lives.
//
// Hosting is switched off in this build (plug-ins would run unsandboxed): the
// factory gives no effect and the plug-in list is empty. The bridge itself is
// complete; `make_hosted_vst_effect` is the switched-on branch.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vsthost/helper_link.hpp"

namespace corvalith::vsthost {

using VstClock = std::function<std::chrono::steady_clock::time_point()>;

struct Live {
  std::uint32_t slot = 0;
  std::uint32_t rate = 0;
  std::mutex helper_lock;
  std::unique_ptr<Helper> helper;
  std::atomic<bool> starting{false};
  std::atomic<std::uint32_t> tries{0};
  std::mutex next_try_lock;
  std::chrono::steady_clock::time_point next_try{};
  std::atomic<std::uint32_t> latency{0};
  std::mutex problem_lock;
  std::optional<std::string> problem;
  VstClock now;
};

class VstEffect {
 public:
  explicit VstEffect(std::shared_ptr<Live> live) : live_(std::move(live)) {}
  [[nodiscard]] std::string debug_text() const;
  // True when both buffers now hold the plug-in's output; never waits for a start.
  [[nodiscard]] bool process(std::span<float> left, std::span<float> right);
  [[nodiscard]] std::uint32_t latency() const { return live_->latency.load(); }
  [[nodiscard]] const std::shared_ptr<Live>& live() const { return live_; }

 private:
  std::shared_ptr<Live> live_;
};

// The factory the effect units get: nothing while hosting is switched off.
[[nodiscard]] std::unique_ptr<VstEffect> make_vst_effect(std::uint32_t slot, std::uint32_t rate);
// The switched-on branch: a Live with no helper yet, registered for its slot.
[[nodiscard]] std::unique_ptr<VstEffect> make_hosted_vst_effect(std::uint32_t slot, std::uint32_t rate,
                                                                VstClock clock = {});

// The pause before start number t+1 after t failures: 2^min(t + 1, 6) s, at most 60.
[[nodiscard]] std::chrono::seconds vst_retry_pause(std::uint32_t tries);

[[nodiscard]] std::shared_ptr<Live> find_vst_effect(std::uint32_t slot);
[[nodiscard]] bool vst_is_running(Live& live);
[[nodiscard]] std::optional<std::string> vst_problem(Live& live);
[[nodiscard]] bool vst_changed(Live& live);
[[nodiscard]] std::expected<void, std::string> vst_show_editor(Live& live, bool show);
// The plug-in's state, also stored as its slot's saved state.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> vst_fetch_state(Live& live);

struct VstPlugin {
  std::string id;
  std::string name;
  std::string path;
};
[[nodiscard]] std::vector<VstPlugin> list_vst_plugins();
[[nodiscard]] std::optional<std::string> vst_unavailable_reason();
void add_vst_folders(std::vector<std::string> folders);
[[nodiscard]] std::vector<std::string> vst_folders();
// CORVALITH_VST_HELPER when set (even empty), else "corvalith-vst" beside the program.
[[nodiscard]] std::optional<std::string> find_vst_helper();

}  // namespace corvalith::vsthost
