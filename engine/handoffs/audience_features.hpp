// What the event pipeline hands to the audience features: the viewer poller,
// the chat highlight, smart moderation and smart replies, chat votes and the
// end of a poll, and the designs the test-alert route set aside.
#pragma once

#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "core/design/design.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// What became of a chat line as a poll vote.
enum class ChatVote : std::uint8_t { NotAVote, Counted, Ended, NoSuchOption, Full };

class AudienceFeatures {
 public:
  virtual ~AudienceFeatures() = default;
  virtual void wake_viewer_poll(EngineRef engine) = 0;
  virtual void clear_chat_highlight(EngineRef engine) = 0;
  virtual void queue_smart_moderation(EngineRef engine, const core::Event& event) = 0;
  virtual void offer_smart_reply(EngineRef engine, const core::Event& event) = 0;
  virtual ChatVote cast_chat_vote(EngineRef engine, const core::Event& event, const std::string& voter_key) = 0;
  // Ends the running poll when its id matches; the pipeline drops the answer.
  virtual async::Task<void> end_poll(EngineRef engine, std::string poll_id) = 0;
  virtual void publish_poll_widget(EngineRef engine) = 0;
  // Keeps a test's design under its test design id until that test's alert takes it.
  virtual void store_test_design(EngineRef engine, std::string test_design_id, core::Design design) = 0;
  virtual std::optional<core::Design> take_test_design(EngineRef engine, const core::Event& event) = 0;
};

void wake_viewer_poll(EngineRef engine);
void clear_chat_highlight(EngineRef engine);
void queue_smart_moderation(EngineRef engine, const core::Event& event);
void offer_smart_reply(EngineRef engine, const core::Event& event);
[[nodiscard]] ChatVote cast_chat_vote(EngineRef engine, const core::Event& event, const std::string& voter_key);
[[nodiscard]] async::Task<void> end_poll(EngineRef engine, std::string poll_id);
void publish_poll_widget(EngineRef engine);
// False when no owner keeps test designs yet.
[[nodiscard]] bool store_test_design(EngineRef engine, std::string test_design_id, core::Design design);
[[nodiscard]] std::optional<core::Design> take_test_design(EngineRef engine, const core::Event& event);

}  // namespace corvalith::engine
