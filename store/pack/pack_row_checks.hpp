// The checks a pack's row must pass before it is merged: the checks the
// program runs before it saves such a record itself (alert rules, designs,
// overlays, commands, timers, auto-replies, goals, quotes, settings
// documents), and the rules the pack tables keep (a media row needs its
// file, a balance its viewer, points their range). A row that passes may be
// rewritten into the form the program itself writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/error.hpp"
#include "base/json/value.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/audience/loyalty.hpp"
#include "core/bot/commands/bot_modules.hpp"
#include "core/bot/commands/chatbot.hpp"
#include "core/bot/replies/autoreply_error.hpp"
#include "core/bot/replies/welcome.hpp"
#include "core/chat/filter.hpp"
#include "core/chat/panic.hpp"
#include "core/design/overlay.hpp"
#include "core/labels/counters.hpp"
#include "core/links/link_fields.hpp"
#include "core/moments/moments_config.hpp"
#include "core/moments/scenes_config.hpp"
#include "core/show/show_config.hpp"
#include "core/speech/tts.hpp"
#include "store/db/sqlite.hpp"
#include "store/tables/audience/goals.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::store {

// A media file found in the pack, as the file itself describes it.
struct PackMediaEntry {
  MediaKind kind = MediaKind::Image;
  std::string mime;
  std::uint64_t bytes = 0;
  std::string sha256;
};

// A pack row left out, for the import summary.
struct SkippedPackRow {
  std::string table;
  std::string name;    // the row's id, key or name, else "row {n}"
  std::string reason;  // why, for the user
  friend bool operator==(const SkippedPackRow&, const SkippedPackRow&) = default;
};

// The check a settings document failed.
struct SettingsDocumentProblem
    : std::variant<core::FilterProblem, core::PanicProblem, core::WelcomeProblem, core::LoyaltyProblem,
                   core::ChatTtsProblem, core::LinkProblem, core::CounterProblem, core::ModulesProblem,
                   core::ScenesConfigProblem, core::MomentsProblem, core::ShowConfigProblem> {
  using variant::variant;
};

// Why a pack's row is left out; its text is the reason the import summary
// shows ("its rule can't be read: ...").
namespace pack_row_reason {
enum class Fixed : std::uint8_t {
  NoKeyOrDocument,  // "it has no key or no document"
  OverlayFields,    // "it lacks its id, name, token or widgets"
  OverlaySize,      // "its size can't be read"
  NoQuoteText,      // "it has no text"
  MediaFile,        // "its file is neither in the pack nor on this computer, or isn't a picture, sound or video"
  PendingPoints,    // "its points must be a whole number from 1 to 1000000000000"
  TipAmount,        // "its amount must be a whole number of 0 or more"
  BalancePoints,    // "its points must be a whole number from 0 to 1000000000000"
  NoViewer,         // "its viewer is neither in the pack nor on this computer"
};
struct NoRecord { std::string_view what; };  // "it has no rule"
struct UnreadableRecord {                    // "its rule can't be read: ..."
  std::string_view what;
  json::Error error;
};
struct OtherId { std::string_view what; };   // "its rule belongs to another id"
struct UnreadableDocument { json::Error error; };  // "it can't be read: ..."
struct DesignLink { StoreError error; };     // "its design link can't be read: ..."
struct Rule { core::RuleError error; };
struct Stored { StoreError error; };         // a design or quote the store refuses: the store error's text
struct Overlay { core::OverlayError error; };
struct Command { core::CommandError error; };
struct AutoReply { core::AutoReplyRuleError error; };
struct Goal { StoredGoalProblem problem; };
struct Setting { SettingsDocumentProblem problem; };
}  // namespace pack_row_reason

struct PackRowProblem
    : std::variant<pack_row_reason::Fixed, pack_row_reason::NoRecord, pack_row_reason::UnreadableRecord,
                   pack_row_reason::OtherId, pack_row_reason::UnreadableDocument, pack_row_reason::DesignLink,
                   pack_row_reason::Rule, pack_row_reason::Stored, pack_row_reason::Overlay,
                   pack_row_reason::Command, pack_row_reason::AutoReply, pack_row_reason::Goal,
                   pack_row_reason::Setting> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const PackRowProblem& problem);

// Nothing when the row may be merged, else why not. Runs on the merge's
// connection, inside its transaction, so that rows merged before count.
[[nodiscard]] StoreResult<std::optional<PackRowProblem>> pack_row_problem(
    Connection& c, std::string_view table, json::Value& row, const std::map<std::string, PackMediaEntry>& media);

// How a row is named to the user: its id, key, source id, login or name, else "row
// {index + 1}".
std::string pack_row_name(const json::Value& row, std::size_t index);

// Nothing when `value` reads as the document stored under `key` and passes
// the check that document gets before it is saved, else why not.
[[nodiscard]] std::optional<PackRowProblem> settings_document_problem(std::string_view key, std::string_view value);

}  // namespace corvalith::store
