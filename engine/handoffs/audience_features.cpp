/*
 * Passes the pipeline's calls to whichever AudienceFeatures implementation sits in the engine's
 * slot. The slot is looked up on every call, so an owner put there later is used from the next
 * call on. Without one, a call does nothing beyond a possible debug line, and those with a result
 * return a neutral one.
 */
#include "engine/handoffs/audience_features.hpp"

#include <utility>

#include "engine/handoffs/handoffs.hpp"

namespace corvalith::engine {

namespace {
// The shared pointer keeps the owner alive through the call even if its slot is replaced
// meanwhile. The slot lock is already released when the owner runs.
std::shared_ptr<AudienceFeatures> owner_of(const EngineRef& engine) { return engine->handoffs().get<AudienceFeatures>(); }
}  // namespace

void wake_viewer_poll(EngineRef engine) {
  if (auto owner = owner_of(engine)) return owner->wake_viewer_poll(engine);
  handoff_skipped("wake the viewer poll");
}

void clear_chat_highlight(EngineRef engine) {
  if (auto owner = owner_of(engine)) return owner->clear_chat_highlight(engine);
  handoff_skipped("clear the chat highlight");
}

void queue_smart_moderation(EngineRef engine, const core::Event& event) {
  if (auto owner = owner_of(engine)) return owner->queue_smart_moderation(engine, event);
  handoff_skipped("smart moderation");
}

void offer_smart_reply(EngineRef engine, const core::Event& event) {
  if (auto owner = owner_of(engine)) return owner->offer_smart_reply(engine, event);
  handoff_skipped("smart reply");
}

// Without an owner, the answer is the same as for a line that is no vote.
ChatVote cast_chat_vote(EngineRef engine, const core::Event& event, const std::string& voter_key) {
  if (auto owner = owner_of(engine)) return owner->cast_chat_vote(engine, event, voter_key);
  handoff_skipped("chat vote");
  return ChatVote::NotAVote;
}

async::Task<void> end_poll(EngineRef engine, std::string poll_id) {
  if (auto owner = owner_of(engine)) {
    // `owner` lives in the coroutine frame, so it outlasts the awaited task.
    auto ending = owner->end_poll(engine, std::move(poll_id));
    co_await std::move(ending);
    co_return;
  }
  handoff_skipped("end the poll");
}

void publish_poll_widget(EngineRef engine) {
  if (auto owner = owner_of(engine)) return owner->publish_poll_widget(engine);
  handoff_skipped("publish the poll widget");
}

// True tells that an owner was there to take the design; the owner itself reports nothing back.
bool store_test_design(EngineRef engine, std::string test_design_id, core::Design design) {
  if (auto owner = owner_of(engine)) {
    owner->store_test_design(engine, std::move(test_design_id), std::move(design));
    return true;
  }
  handoff_skipped("keep the test alert's design");
  return false;
}

std::optional<core::Design> take_test_design(EngineRef engine, const core::Event& event) {
  if (auto owner = owner_of(engine)) return owner->take_test_design(engine, event);
  // Other events have no test design to miss, so they leave no debug line.
  if (event.origin == core::EventOrigin::Test) handoff_skipped("the test alert's design");
  return std::nullopt;
}

}  // namespace corvalith::engine
