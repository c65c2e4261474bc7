/*
 * Decides whether one row of a data pack may be merged, and rewrites some rows that pass.
 * pack_row_problem picks the check by table name. For tables that keep a record as JSON, the check
 * parses the column, compares ids, runs the validator and then puts the serialised record back
 * into the row, so a refused row keeps its content. Settings rows go on to
 * settings_document_problem, which picks by key and leaves the row as it is. A refusal travels as
 * a PackRowProblem, which to_text turns into the user's sentence, while a failed database query is
 * returned separately as the StoreResult's error.
 */
#include "store/pack/pack_row_checks.hpp"

#include <limits>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "base/json/codec.hpp"
#include "base/json/json.hpp"
#include "base/json/value_reader.hpp"
#include "base/overload.hpp"
#include "core/alerts/rules/alert_rule_check.hpp"
#include "core/audience/loyalty.hpp"
#include "core/bot/replies/autoreply.hpp"
#include "core/bot/commands/bot_modules.hpp"
#include "core/bot/commands/chatbot.hpp"
#include "core/bot/replies/welcome.hpp"
#include "core/chat/filter.hpp"
#include "core/chat/panic.hpp"
#include "core/design/design.hpp"
#include "core/design/overlay.hpp"
#include "core/labels/counters.hpp"
#include "core/labels/goals.hpp"
#include "core/links/links.hpp"
#include "core/moments/moments_config.hpp"
#include "core/moments/scenes_config.hpp"
#include "core/show/show_config.hpp"
#include "core/speech/tts.hpp"
#include "core/speech/tts_settings.hpp"
#include "base/try.hpp"
#include "store/tables/json_columns.hpp"
#include "store/tables/chat/ban_list.hpp"
#include "store/tables/design/designs.hpp"
#include "store/tables/audience/goals.hpp"
#include "store/tables/chat/quotes.hpp"

namespace corvalith::store {

namespace {

using Problem = std::optional<PackRowProblem>;
namespace reason = pack_row_reason;
using Fixed = pack_row_reason::Fixed;

// Upper bound, inclusive, for both pending points and loyalty balances. The sentences for
// PendingPoints and BalancePoints in to_text spell the number out, so a change here has to be made
// there too.
constexpr std::int64_t kMaxPoints = 1'000'000'000'000;

// A missing member and one that isn't a string both give nullopt. An empty string counts as
// present, so a caller that tests for presence alone lets "" through to the next check.
std::optional<std::string> text_member(const json::Value& row, const char* name) {
  const auto v = row.find(name);
  if (v == row.end() || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::int64_t> whole_number(const json::Value& row, const char* member) {
  const auto v = row.find(member);
  if (v == row.end()) return std::nullopt;
  return json::whole_number_of(*v);
}

// Both ends are included, and no value counts as out of range. Callers may therefore dereference
// the number once this returns true, as overlay_problem does with width and height.
bool in_range(std::optional<std::int64_t> v, std::int64_t lo, std::int64_t hi) { return v && *v >= lo && *v <= hi; }

// A JSON column's text: the merge writes an object or array member as its
// JSON text, so it is read that way here too.
std::optional<std::string> json_member(const json::Value& row, const char* name) {
  const auto v = row.find(name);
  if (v == row.end()) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_object() || v->is_array()) return json::value_to_text(*v);
  // A number, boolean or null ends up here, so record_member reports it as a missing record, not
  // an unreadable one. For an overlay's design it simply means there is no link.
  return std::nullopt;
}

// The record a JSON column of the row holds.
template <class T>
std::expected<T, PackRowProblem> record_member(const json::Value& row, const char* member, std::string_view what) {
  const auto text = json_member(row, member);
  // The problem keeps `what` as a view and is turned into text later, so pass a string literal
  // here; a view of a temporary string would dangle by then.
  if (!text) return std::unexpected(reason::NoRecord{what});
  auto doc = json::from_text<T>(*text);
  if (!doc) return std::unexpected(reason::UnreadableRecord{what, std::move(doc.error())});
  return std::move(*doc);
}

// The record of an "id" + JSON column table, which must carry the row's id.
template <class T>
std::expected<T, PackRowProblem> keyed_record(const json::Value& row, const char* member, std::string_view what) {
  auto record = record_member<T>(row, member, what);
  if (!record) return record;
  // Without this a row could be stored under one id while its document names another: row id "a1"
  // with a record id of "b2" is refused. A row with no text id gives nullopt, which equals no
  // string, so it is refused here as well.
  if (record->id != text_member(row, "id")) return std::unexpected(reason::OtherId{what});
  return record;
}

Problem alert_rule_problem(json::Value& row) {
  auto rule = keyed_record<core::AlertRule>(row, "rule", "rule");
  if (!rule) return rule.error();
  // This validator returns the problem itself, so a value means failure. Those for timers and
  // commands return a result that is false on failure, hence the opposite test there.
  if (auto problem = core::validate_alert_rule(*rule)) return reason::Rule{std::move(*problem)};
  row["rule"] = json::to_text(*rule);
  return std::nullopt;
}

// Its data, kind and name then come from the document.
Problem design_problem(json::Value& row) {
  auto design = keyed_record<core::Design>(row, "data", "design");
  if (!design) return design.error();
  if (auto storable = check_design_storable(*design); !storable) return reason::Stored{std::move(storable.error())};
  row["data"] = json::to_text(*design);
  // Taking both columns from the parsed design keeps them from disagreeing with it: a row named
  // "A" whose document says "B" leaves here as "B".
  row["kind"] = std::string(json::enum_name(core::design_kind(*design)));
  row["name"] = design->name;
  return std::nullopt;
}

// An overlay is spread over several columns, so they are gathered into a core::Overlay first, for
// validate_overlay to judge as a whole. Missing fields are reported before a bad size, and a bad
// size before unreadable widgets.
Problem overlay_problem(json::Value& row) {
  core::Overlay o;
  const auto id = text_member(row, "id");
  const auto name = text_member(row, "name");
  const auto token = text_member(row, "token");
  const auto widgets = json_member(row, "widgets");
  const auto width = whole_number(row, "width");
  const auto height = whole_number(row, "height");
  if (!id || !name || !token || !widgets) return Fixed::OverlayFields;
  // The range must be settled before the casts below: 4294967297 would otherwise become a width of
  // 1. A missing width or height fails here too.
  if (!in_range(width, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()) ||
      !in_range(height, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())) {
    return Fixed::OverlaySize;
  }
  o.id = *id;
  o.name = *name;
  o.token = *token;
  o.width = static_cast<std::int32_t>(*width);
  o.height = static_cast<std::int32_t>(*height);
  auto list = json::from_text<std::vector<core::Widget>>(*widgets);
  if (!list) return reason::UnreadableRecord{"widgets", std::move(list.error())};
  o.widgets = std::move(*list);
  // The link is optional. Without one o.design keeps its default, but a text that is there and
  // can't be read refuses the overlay.
  if (const auto design = json_member(row, "design")) {
    auto ref = design_ref_column(*design);
    if (!ref) return reason::DesignLink{std::move(ref.error())};
    o.design = std::move(*ref);
  }
  if (auto problem = core::validate_overlay(o)) return reason::Overlay{std::move(*problem)};
  // The widgets are the one column written back; the design link stays as the pack wrote it, even
  // though it was parsed for the check.
  row["widgets"] = json::to_text(o.widgets);
  return std::nullopt;
}

// Checked against the commands stored so far, the pack's merged ones among them.
StoreResult<Problem> command_problem(Connection& c, json::Value& row) {
  auto command = keyed_record<core::Command>(row, "command", "command");
  if (!command) return Problem(command.error());
  // A failure here is the outer error of the result and says nothing about the row; a refused
  // command is a Problem inside a successful result. The query runs again for each command, which
  // is what lets a pack command be checked against one merged just before it.
  CORVALITH_TRY(auto texts, query_rows(c, "SELECT command FROM commands", {}, col0_text));
  std::vector<core::Command> stored;
  for (const auto& t : texts) {
    // A stored command that can't be read is passed over, so it takes no part in the comparison
    // and doesn't block the pack's commands.
    if (auto other = json::from_text<core::Command>(t)) stored.push_back(std::move(*other));
  }
  if (auto checked = core::validate_command(*command, stored); !checked) {
    return Problem(reason::Command{std::move(checked.error())});
  }
  row["command"] = json::to_text(*command);
  return Problem();
}

Problem timer_problem(json::Value& row) {
  auto timer = keyed_record<core::Timer>(row, "timer", "timer");
  if (!timer) return timer.error();
  // Timers share reason::Command with commands, so command_error_text words the refusals of both.
  if (auto checked = core::validate_timer(*timer); !checked) return reason::Command{std::move(checked.error())};
  row["timer"] = json::to_text(*timer);
  return std::nullopt;
}

Problem auto_reply_problem(json::Value& row) {
  // The column is "rule", as for alert rules, but the label is "auto-reply", so the user reads
  // "its auto-reply can't be read" and can tell the two apart.
  auto rule = keyed_record<core::AutoReply>(row, "rule", "auto-reply");
  if (!rule) return rule.error();
  if (auto problem = core::validate_autoreply_rule(*rule)) return reason::AutoReply{std::move(*problem)};
  row["rule"] = json::to_text(*rule);
  return std::nullopt;
}

Problem goal_row_problem(json::Value& row) {
  auto goal = keyed_record<core::Goal>(row, "goal", "goal");
  if (!goal) return goal.error();
  if (auto problem = goal_problem(*goal)) return reason::Goal{*problem};
  row["goal"] = json::to_text(*goal);
  return std::nullopt;
}

// Quotes hold plain text and no JSON record, so there is no id to compare. checked_quote_text
// hands back the text to keep, and that replaces the pack's.
Problem quote_problem(json::Value& row) {
  const auto text = text_member(row, "text");
  if (!text) return Fixed::NoQuoteText;
  auto kept = checked_quote_text(*text);
  if (!kept) return reason::Stored{std::move(kept.error())};
  row["text"] = std::move(*kept);
  return std::nullopt;
}

// The document under `key` read as T and passed through `check`, which
// gives nothing or its typed problem.
template <class T, class Check>
Problem document_problem(std::string_view value, Check check) {
  auto doc = json::from_text<T>(value);
  if (!doc) return reason::UnreadableDocument{std::move(doc.error())};
  // The problem is wrapped twice: into SettingsDocumentProblem, then into Setting. A check with a
  // new problem type therefore needs an alternative in SettingsDocumentProblem and a to_text for
  // it.
  if (auto problem = check(*doc)) return reason::Setting{SettingsDocumentProblem(std::move(*problem))};
  return std::nullopt;
}

// For documents with no further check: the text must read as T, and the parsed result is dropped.
template <class T>
Problem form_only(std::string_view value) {
  if (auto doc = json::from_text<T>(value); !doc) return reason::UnreadableDocument{std::move(doc.error())};
  return std::nullopt;
}

}  // namespace

std::string to_text(const PackRowProblem& problem) {
  return std::visit(
      base::Overload{
          [](Fixed f) -> std::string {
            switch (f) {
              case Fixed::NoKeyOrDocument: return "it has no key or no document";
              case Fixed::OverlayFields: return "it lacks its id, name, token or widgets";
              case Fixed::OverlaySize: return "its size can't be read";
              case Fixed::NoQuoteText: return "it has no text";
              case Fixed::MediaFile:
                return "its file is neither in the pack nor on this computer, or isn't a picture, sound or video";
              case Fixed::PendingPoints: return "its points must be a whole number from 1 to 1000000000000";
              case Fixed::TipAmount: return "its amount must be a whole number of 0 or more";
              case Fixed::BalancePoints: return "its points must be a whole number from 0 to 1000000000000";
              case Fixed::NoViewer: return "its viewer is neither in the pack nor on this computer";
            }
            // Reached only by a value that is none of the enumerators, since the switch returns
            // for each of them. A new enumerator without a case would give an empty reason.
            return {};
          },
          [](const reason::NoRecord& p) { return fmt::format("it has no {}", p.what); },
          [](const reason::UnreadableRecord& p) {
            return fmt::format("its {} can't be read: {}", p.what, json::to_text(p.error));
          },
          [](const reason::OtherId& p) { return fmt::format("its {} belongs to another id", p.what); },
          [](const reason::UnreadableDocument& p) { return fmt::format("it can't be read: {}", json::to_text(p.error)); },
          [](const reason::DesignLink& p) { return fmt::format("its design link can't be read: {}", to_text(p.error)); },
          [](const reason::Rule& p) { return core::rule_validation_error_fmt(p.error); },
          [](const reason::Stored& p) { return to_text(p.error); },
          [](const reason::Overlay& p) { return core::core_validation_error_fmt(p.error); },
          [](const reason::Command& p) { return core::command_error_text(p.error); },
          [](const reason::AutoReply& p) { return core::autoreply_rule_error_text(p.error); },
          [](const reason::Goal& p) { return std::string(to_text(p.problem)); },
          [](const reason::Setting& p) {
            // Setting holds a variant of its own, so a second visit is needed to reach the problem
            // and its text.
            return std::visit([](const auto& s) { return std::string(to_text(s)); },
                              static_cast<const SettingsDocumentProblem::variant&>(p.problem));
          },
      },
      static_cast<const PackRowProblem::variant&>(problem));
}

// Whether a key may come from a pack at all is settled by settings_row_importable, not here. A key
// without a branch of its own passes with any valid JSON: "music" with "{}" is accepted, with "{"
// it is unreadable.
std::optional<PackRowProblem> settings_document_problem(std::string_view key, std::string_view value) {
  // Keys whose document has a check before it is saved get that check;
  // ban lists are checked by their form alone. Every other document must
  // at least be JSON.
  if (key == "filter") return document_problem<core::FilterConfig>(value, core::validate_filter_config);
  if (key == "panic") return document_problem<core::PanicConfig>(value, core::validate_panic_config);
  if (key == "welcome") return document_problem<core::WelcomeConfig>(value, core::validate_welcome_config);
  if (key == "loyalty") return document_problem<core::LoyaltyConfig>(value, core::validate_loyalty_config);
  if (key == "tts") {
    // Only the chat part has a check; the rest of the policy just has to read as a TtsPolicy.
    return document_problem<core::TtsPolicy>(value, [](const core::TtsPolicy& p) { return core::validate_chat_tts(p.chat); });
  }
  if (key == "creator_links") {
    return document_problem<core::CreatorLinks>(value, [](const core::CreatorLinks& links) -> std::optional<core::LinkProblem> {
      // This validator returns a result where document_problem wants an optional problem, so the
      // lambda converts it and drops the success value.
      auto checked = core::validate_creator_links(links);
      if (!checked) return std::move(checked.error());
      return std::nullopt;
    });
  }
  if (key == "studio_counters") {
    return document_problem<std::vector<core::CounterDef>>(value, [](const std::vector<core::CounterDef>& defs) {
      // The first bad counter decides, and an empty list passes. Both returns must have the same
      // type, as the lambda's return type is deduced.
      for (const auto& d : defs) {
        if (auto problem = core::validate_counter_def(d)) return problem;
      }
      return std::optional<core::CounterProblem>();
    });
  }
  if (key == "studio_modules") return document_problem<core::ModulesConfig>(value, core::validate_modules_config);
  if (key == "studio_scenes") return document_problem<core::ScenesConfig>(value, core::validate_scenes_config);
  if (key == "studio_moments") return document_problem<core::MomentsConfig>(value, core::validate_moments_config);
  if (key == "studio_show") return document_problem<core::ShowConfig>(value, core::validate_show_config);
  if (key == "ban_list") return form_only<BanList>(value);
  if (auto any = json::parse_value(value); !any) return reason::UnreadableDocument{std::move(any.error())};
  return std::nullopt;
}

StoreResult<std::optional<PackRowProblem>> pack_row_problem(Connection& c, std::string_view table, json::Value& row,
                                                             const std::map<std::string, PackMediaEntry>& media) {
  if (table == "settings") {
    const auto key = text_member(row, "key");
    const auto value = text_member(row, "value");
    if (!key || !value) return Problem(Fixed::NoKeyOrDocument);
    return settings_document_problem(*key, *value);
  }
  if (table == "alert_rules") return alert_rule_problem(row);
  if (table == "designs") return design_problem(row);
  if (table == "overlays") return overlay_problem(row);
  if (table == "commands") return command_problem(c, row);
  if (table == "timers") return timer_problem(row);
  if (table == "autoreplies") return auto_reply_problem(row);
  if (table == "goals") return goal_row_problem(row);
  if (table == "quotes") return quote_problem(row);
  if (table == "media") {
    const auto id = text_member(row, "id");
    // A row without a text id can't be matched to a file and is refused the same way.
    if (id && media.contains(*id)) return Problem();
    return Problem(Fixed::MediaFile);
  }
  if (table == "pending_points") {
    // Zero is refused here, while a loyalty balance below may be 0.
    if (in_range(whole_number(row, "points"), 1, kMaxPoints)) return Problem();
    return Problem(Fixed::PendingPoints);
  }
  if (table == "imported_tips") {
    // With the type's largest value as the upper bound, this tests only that the amount can be
    // read and isn't negative: 0 passes, -1 doesn't.
    if (in_range(whole_number(row, "amount_minor"), 0, std::numeric_limits<std::int64_t>::max())) return Problem();
    return Problem(Fixed::TipAmount);
  }
  if (table == "loyalty_balances") {
    if (!in_range(whole_number(row, "points"), 0, kMaxPoints)) {
      return Problem(Fixed::BalancePoints);
    }
    const auto viewer = whole_number(row, "viewer_id");
    // A missing, unreadable or negative id becomes -1, so a viewer_id of -5 takes the same lookup
    // as none at all and needs no branch of its own.
    const std::int64_t id = viewer && *viewer >= 0 ? *viewer : -1;
    // Viewers have to be merged before balances for this to find those the pack brings;
    // kPackTables lists them in that order. EXISTS yields one row, 0 or 1, so there is always a
    // row to read.
    CORVALITH_TRY(const std::int64_t exists, query_one(c, "SELECT EXISTS (SELECT 1 FROM viewers WHERE id = ?1)", {id}, col0_i64));
    if (exists == 0) return Problem(Fixed::NoViewer);
  }
  // Counters, viewers and viewer identities have no check here and pass unchanged, as would any
  // table name not matched above.
  return Problem();
}

std::string pack_row_name(const json::Value& row, std::size_t index) {
  // The first member holding a string or an integer wins, so the order is the preference. One of
  // another type, such as a null id, is skipped: a balance with only a viewer_id of 42 is named
  // "42", and a row with none of these at index 0 is "row 1".
  for (const char* member : {"id", "key", "source_id", "login", "name", "viewer_id"}) {
    const auto v = row.find(member);
    if (v == row.end()) continue;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number_integer() || v->is_number_unsigned()) return json::value_to_text(*v);
  }
  return fmt::format("row {}", index + 1);
}

}  // namespace corvalith::store
