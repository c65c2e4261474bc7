/*
 * Posts one message to several platforms in turn and reports for each whether it was sent or why
 * not. Every part is awaited before the next one starts, so the parts arrive in order, and a
 * failing platform doesn't keep the later ones from being tried. Only an empty message fails the
 * call as a whole.
 */
#include "engine/chat/send_chat_to_platforms.hpp"

#include <utility>

#include "base/text/whitespace.hpp"
#include "core/chat/chat_split.hpp"
#include "engine/handoffs/handoffs.hpp"
#include "engine/handoffs/platform_actions.hpp"

namespace corvalith::engine {

namespace {

constexpr std::size_t kYoutubePartChars = 200;
constexpr std::size_t kPartChars = 500;

std::string not_connected(core::Platform p) { return std::string(core::platform_label(p)) + " isn't connected"; }

}  // namespace

async::Task<EngineResult<ChatSendReport>> send_chat_to_platforms(EngineRef engine, std::string text,
                                                                 std::vector<core::Platform> platforms,
                                                                 std::optional<ReplyTo> reply_to) {
  // Control characters out and trimmed, nothing cut: a long message goes out
  // in parts rather than shortened.
  const std::string cleaned(base::trim(base::controls_to_spaces(text)));
  if (cleaned.empty()) co_return std::unexpected(EngineError::invalid("The message is empty."));
  // An empty list means all three platforms, not none.
  if (platforms.empty()) platforms = {core::Platform::Twitch, core::Platform::Youtube, core::Platform::Kick};

  ChatSendReport report;
  for (const core::Platform platform : platforms) {
    // Without the connectors' owner no platform has a connector.
    const auto actions = engine->handoffs().get<PlatformActions>();
    if (!actions || !actions->connected(platform)) {
      report.failed.push_back({platform, not_connected(platform)});
      continue;
    }
    std::optional<std::string> reply;
    // A message id means something only on its own platform, so elsewhere the text goes out as a
    // plain message.
    if (reply_to && reply_to->platform == platform) reply = reply_to->message_id;
    // A text of 450 characters needs at least three parts on YouTube but fits in one elsewhere.
    const auto parts =
        core::split_chat_text(cleaned, platform == core::Platform::Youtube ? kYoutubePartChars : kPartChars);
    std::optional<std::string> failure;
    for (const std::string& part : parts) {
      auto sending = actions->send_chat_part(engine, platform, part, reply);
      failure = co_await std::move(sending);
      // The remaining parts are dropped. Those already posted stay in the chat, yet the platform
      // counts as failed.
      if (failure) break;
    }
    if (failure) {
      report.failed.push_back({platform, std::move(*failure)});
    } else {
      report.sent.push_back(platform);
    }
  }
  co_return report;
}

}  // namespace corvalith::engine
