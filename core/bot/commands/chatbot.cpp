/*
 * Checks custom commands and timers before they are saved and turns a refusal into text. A command
 * passes through its own names first, then its reply, then a comparison with the stored commands,
 * and the first failure is the one returned. Timers share the reply check. Nothing here changes
 * the command or the stored list.
 */
#include "core/bot/commands/chatbot.hpp"

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {
namespace {

bool valid_command_name(std::string_view name) {
  if (name.size() < 2 || name.size() > 33 || name[0] != '!') return false;
  // The leading '!' is skipped, so a second one is refused like any other punctuation.
  for (char32_t c : base::Utf8Chars{name.substr(1)}) {
    if (!base::is_alphanumeric(c) && c != U'-' && c != U'_') return false;
  }
  return true;
}

std::expected<void, CommandError> check_reply(std::string_view reply) {
  if (base::trim(reply).empty()) return std::unexpected(CommandError::EmptyReply{});
  // The untrimmed reply is parsed, so error positions count any leading spaces.
  if (auto parts = parse_template(reply); !parts) return std::unexpected(CommandError::ReplyTemplate{parts.error()});
  return {};
}

}  // namespace

std::string command_error_text(const CommandError& error) {
  struct Text {
    std::string operator()(const CommandError::InvalidName&) const {
      return "command names start with ! and have no spaces, like !discord";
    }
    std::string operator()(const CommandError::EmptyReply&) const { return "the reply can't be empty"; }
    std::string operator()(const CommandError::ReplyTemplate& e) const { return "reply: " + template_error_text(e.error); }
    std::string operator()(const CommandError::NameTaken& e) const {
      return "'" + e.name + "' is already used by another command";
    }
  };
  // The cast hands std::visit the variant base itself. A new alternative without an overload in
  // Text does not compile.
  return std::visit(Text{}, static_cast<const CommandError::variant&>(error));
}

std::expected<void, CommandError> validate_command(const Command& command, std::span<const Command> stored) {
  if (!valid_command_name(command.name)) return std::unexpected(CommandError::InvalidName{});
  for (const auto& alias : command.aliases) {
    if (!valid_command_name(alias)) return std::unexpected(CommandError::InvalidName{});
  }
  if (auto reply = check_reply(command.response); !reply) return reply;
  for (const auto& other : stored) {
    if (other.id == command.id) continue;
    // Compares one name with the other command's name and aliases, so a name clashes with an alias
    // as well as with a name.
    auto taken = [&](std::string_view name) {
      if (base::eq_ignore_ascii_case(name, other.name)) return true;
      for (const auto& a : other.aliases) {
        if (base::eq_ignore_ascii_case(name, a)) return true;
      }
      return false;
    };
    // Only other commands are compared; a command may repeat its own name among its aliases.
    if (taken(command.name)) return std::unexpected(CommandError::NameTaken{command.name});
    for (const auto& alias : command.aliases) {
      if (taken(alias)) return std::unexpected(CommandError::NameTaken{alias});
    }
  }
  return {};
}

std::expected<void, CommandError> validate_timer(const Timer& timer) { return check_reply(timer.message); }

}  // namespace corvalith::core
