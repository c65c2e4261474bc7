// The "tips", "timers" and "commands" sections of a tool import: tips added to
// the imported tip history once each; timers and commands added, or matched
// by name to what is stored and replaced or kept as the user chose.
#pragma once

#include <string_view>

#include "core/bot/commands/chat_bot_records.hpp"
#include "store/db/sqlite.hpp"
#include "store/import/tool_export.hpp"

namespace corvalith::store {

// A stored `timer` or `command` column; a text that doesn't read is damaged
// data ("a saved timer", "a saved command").
[[nodiscard]] StoreResult<core::Timer> parse_saved_timer(std::string_view text);
[[nodiscard]] StoreResult<core::Command> parse_saved_command(std::string_view text);

[[nodiscard]] StoreStatus import_tips(Connection& c, const ToolExport& tool_export, bool write, ImportSection& section);
[[nodiscard]] StoreStatus import_timers(Connection& c, const ToolExport& tool_export, bool replace, bool write,
                          ImportSection& section);
[[nodiscard]] StoreStatus import_commands(Connection& c, const ToolExport& tool_export, bool replace, bool write,
                            ImportSection& section);

}  // namespace corvalith::store
