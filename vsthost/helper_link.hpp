// The program's end of one running VST helper process: started with the plug-in and
// the sound format on its command line, two pipe threads, the wait for its word that
// the plug-in is ready, and then one sound block at a time under an 8 ms budget. It
// notices a helper that crashed or fell silent and records why it is dead; starting
// a new one is its holder's business.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "vsthost/message_queue.hpp"
#include "vsthost/wire_protocol.hpp"

namespace corvalith::vsthost {

inline constexpr const char* kHelperCrashed = "the VST plugin stopped (it crashed)";
inline constexpr const char* kHelperSilent = "the VST plugin stopped answering, so it was closed";

class Helper {
 public:
  ~Helper();  // kills and reaps the process
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  [[nodiscard]] bool send(std::uint8_t kind, std::span<const std::uint8_t> payload, std::uint32_t timeout_s);
  [[nodiscard]] std::optional<Message> wait_reply(std::uint8_t wanted, std::chrono::steady_clock::duration timeout);
  // True when both buffers now hold the plug-in's output.
  [[nodiscard]] bool process_block(std::span<float> left, std::span<float> right);
  void note_late();
  [[nodiscard]] std::optional<VstState> get_state();
  [[nodiscard]] std::expected<void, std::string> set_state(const VstState& state);
  [[nodiscard]] std::expected<void, std::string> show_editor(bool show);

  [[nodiscard]] std::uint32_t latency() const { return latency_; }
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] bool changed() const { return changed_; }
  [[nodiscard]] const std::optional<std::string>& dead() const { return dead_; }
  [[nodiscard]] std::uint64_t late() const { return late_; }
  [[nodiscard]] int process_id() const { return pid_; }

 private:
  friend std::expected<std::unique_ptr<Helper>, std::string> start_helper(const std::string&, const std::string&,
                                                                          const std::string&, std::uint32_t,
                                                                          const std::optional<VstState>&);
  Helper(int pid, std::shared_ptr<MessageQueue> out, std::shared_ptr<MessageQueue> replies);
  [[nodiscard]] std::expected<void, std::string> request(std::uint8_t kind, std::span<const std::uint8_t> payload);
  void kill_process();

  int pid_;
  QueueSenderEnd to_helper_;
  QueueReceiverEnd replies_;
  std::thread writer_;
  std::thread reader_;
  std::uint32_t seq_ = 0;
  std::uint32_t latency_ = 0;
  std::string name_;
  bool changed_ = false;
  std::optional<std::string> dead_;
  std::uint64_t late_ = 0;
  std::optional<std::chrono::steady_clock::time_point> silent_since_;
  std::chrono::steady_clock::duration budget_ = std::chrono::milliseconds(8);
  bool reaped_ = false;
};

// Starts the helper executable for one plug-in at `rate` Hz and waits for it to be
// ready, restoring `state` when given.
[[nodiscard]] std::expected<std::unique_ptr<Helper>, std::string> start_helper(const std::string& executable,
                                                                               const std::string& plugin_path,
                                                                               const std::string& cid,
                                                                               std::uint32_t rate,
                                                                               const std::optional<VstState>& state);

}  // namespace corvalith::vsthost
