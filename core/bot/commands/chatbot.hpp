// The chat bot's settings checks: a custom command (names and aliases, the
// reply, no name used twice) and a timer before the store saves them.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <variant>

#include "core/bot/commands/chat_bot_records.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

namespace command_error {
struct InvalidName {};
struct EmptyReply {};
struct ReplyTemplate {
  TemplateError error;
};
struct NameTaken {
  std::string name;  // as written in the command being checked
};
}  // namespace command_error

struct CommandError : std::variant<command_error::InvalidName, command_error::EmptyReply,
                                   command_error::ReplyTemplate, command_error::NameTaken> {
  using variant::variant;
  using InvalidName = command_error::InvalidName;
  using EmptyReply = command_error::EmptyReply;
  using ReplyTemplate = command_error::ReplyTemplate;
  using NameTaken = command_error::NameTaken;
};

// "the reply can't be empty", "'!so' is already used by another command", ...
std::string command_error_text(const CommandError& error);

// A stored command with the same id is the one being edited and never
// conflicts with it.
[[nodiscard]] std::expected<void, CommandError> validate_command(const Command& command, std::span<const Command> stored);

[[nodiscard]] std::expected<void, CommandError> validate_timer(const Timer& timer);

}  // namespace corvalith::core
