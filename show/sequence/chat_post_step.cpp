/*
 * Gathers the platforms that have a connector, sends the text to them in one call and folds the
 * report into a single step row. Sent and failed platforms are read separately, so a partial
 * success still ends as "done", with the failures as its detail.
 */
#include "show/sequence/chat_post_step.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "core/model/platform.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/chat/send_chat_to_platforms.hpp"
#include "show/sequence/show_steps.hpp"

namespace corvalith::show {

async::Task<core::ShowStep> chat_post_step(const engine::Engine& engine, std::string id, std::string label,
                                           std::string text) {
  std::vector<core::Platform> targets;
  for (auto p : {core::Platform::Twitch, core::Platform::Youtube, core::Platform::Kick}) {
    if (engine.connectors().connector_for(p)) targets.push_back(p);
  }
  if (targets.empty()) co_return core::ShowStep{std::move(id), std::move(label), "skipped", "No chat is connected."};
  // The send takes an owning, non-const engine pointer, while a const engine only yields a pointer
  // to const. The engine must already be held by a shared_ptr, or shared_from_this throws.
  auto self = std::const_pointer_cast<engine::Engine>(engine.shared_from_this());
  auto sending = engine::send_chat_to_platforms(std::move(self), text, targets, std::nullopt);
  auto report = co_await std::move(sending);
  if (!report) co_return core::ShowStep{std::move(id), std::move(label), "failed", engine::to_text(report.error())};
  std::vector<std::string> failures;
  for (const auto& f : report->failed)
    failures.push_back(std::string(core::platform_label(f.platform)) + ": " + f.reason);
  // With Twitch and Kick both refused, the detail holds both reasons, joined by a space.
  if (report->sent.empty())
    co_return core::ShowStep{std::move(id), std::move(label), "failed", join_texts(failures, " ")};
  if (failures.empty()) co_return core::ShowStep{std::move(id), std::move(label), "done", std::move(text)};
  co_return core::ShowStep{std::move(id), std::move(label), "done", join_texts(failures, " ")};
}

}  // namespace corvalith::show
