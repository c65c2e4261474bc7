/*
 * Gives the hand-off interface its working side by looking up a platform's connector at each call.
 * Moderation steps and chat answers are turned into an operation and started as a task, with only
 * a yes or no for the caller, while a chat part is awaited and its error text returned. The
 * installer sets the engine pointer before it puts the owner in the slot, so whoever fetches it
 * from there finds it ready.
 */
#include "engine/chat/platform_actions_owner.hpp"

#include <memory>
#include <utility>

#include "base/overload.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/actions/platform_action_task.hpp"
#include "engine/handoffs/handoffs.hpp"
#include "engine/handoffs/platform_actions.hpp"

namespace corvalith::engine {

namespace {

// Runs the operation while holding the connector, which outlives the platform call.
PlatformOperation hold_while(connector::ConnectorHandle c, PlatformOperation operation) {
  // The local lives in the coroutine's frame, so the connector is let go only after the awaited
  // operation has ended.
  auto held = std::move(c);
  co_return co_await std::move(operation);
}

class ConnectorActions final : public PlatformActions {
 public:
  bool spawn_platform_action(EngineRef engine, core::Platform platform, PlatformCall call,
                             std::string label) override {
    auto c = engine->connectors().connector_for(platform);
    // False means nothing was started: no task exists and the call is dropped.
    if (!c) return false;
    // The call was taken by value, so each branch may move its fields out. An empty reason is
    // passed on as no reason at all.
    PlatformOperation operation = std::visit(
        base::Overload{
            [&](platform_call::BanUser& v) {
              return c->ban_user(std::move(v.user_id), v.reason.empty() ? std::nullopt : std::optional(std::move(v.reason)));
            },
            [&](platform_call::DeleteMessage& v) { return c->delete_message(std::move(v.message_id)); },
            [&](platform_call::TimeoutUser& v) {
              return c->timeout_user(std::move(v.user_id), v.seconds,
                                     v.reason.empty() ? std::nullopt : std::optional(std::move(v.reason)));
            },
            [&](platform_call::SendChat& v) { return c->send_chat(std::move(v.text), std::move(v.reply_to)); },
        },
        call);
    spawn_platform_action_task(std::move(engine), platform, std::move(label), hold_while(c, std::move(operation)));
    return true;
  }

  bool connected(core::Platform platform) const override {
    // Only the platforms whose connector is installed; the engine lives as long as this owner.
    return engine_ != nullptr && engine_->connectors().connector_for(platform) != nullptr;
  }

  async::Task<std::optional<std::string>> send_chat_part(EngineRef engine, core::Platform platform, std::string text,
                                                         std::optional<std::string> reply_to) override {
    auto c = engine->connectors().connector_for(platform);
    // A missing connector is answered as text like any other failure; an empty optional is the
    // only sign of success.
    if (!c) co_return std::string(core::platform_label(platform)) + " isn't connected";
    auto sending = c->send_chat(std::move(text), std::move(reply_to));
    auto sent = co_await std::move(sending);
    if (sent) co_return std::nullopt;
    co_return core::connector_error_text(sent.error());
  }

  const Engine* engine_ = nullptr;
};

}  // namespace

void install_platform_actions(Engine& engine) {
  auto owner = std::make_shared<ConnectorActions>();
  // A plain pointer is enough, since the engine itself holds the owner. While it is null,
  // connected() answers false for every platform.
  owner->engine_ = &engine;
  engine.handoffs().put<PlatformActions>(std::move(owner));
}

}  // namespace corvalith::engine
