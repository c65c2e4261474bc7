// ActionError: the error record of an engine action that names its own HTTP
// status, code, sentence and hint, and the fixed errors the engine's modules
// raise with it. The local server answers it as it is (a status outside 100 to
// 999 as 502).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/value_fwd.hpp"
#include "golive/plan/budget_texts.hpp"

namespace corvalith::engine {

struct ActionError {
  std::optional<std::uint64_t> retry_after_s;  // no constructor here sets it
  std::string message;
  std::optional<std::string> hint;
  std::string code;  // snake_case
  std::uint16_t status = 500;
  friend bool operator==(const ActionError&, const ActionError&) = default;
};

// Messages and hints are taken by value: callers copy a view or hand over text
// they own.
[[nodiscard]] ActionError action_error_new(std::uint16_t status, std::string_view code, std::string message,
                                           std::string hint);
[[nodiscard]] ActionError action_error_unprocessable(std::string_view code, std::string message, std::string hint);
[[nodiscard]] ActionError action_error_unsupported(std::string_view code, std::string message, std::string hint);
[[nodiscard]] ActionError not_allowed_for_role_error(std::string message);
[[nodiscard]] ActionError invalid_error_from_str(std::string message);
// The same error with only the new hint.
[[nodiscard]] ActionError action_error_with_hint(ActionError error, std::string hint);

// ---- the relay ----
// "Couldn't reach the Corvalith relay: " and the cause.
[[nodiscard]] ActionError relay_unreachable(std::string_view cause);
[[nodiscard]] ActionError relay_unreachable_unreadable_answer();
// The HTTP client's failure, of which only its text is kept.
[[nodiscard]] ActionError relay_unreachable_from_transport_error(std::string_view client_error);

// ---- fixed errors ----
[[nodiscard]] ActionError no_return_scene_error();
[[nodiscard]] ActionError key_not_saved_error();
[[nodiscard]] ActionError store_unsafe_package_error();
[[nodiscard]] ActionError download_damaged_error();
[[nodiscard]] ActionError captions_model_missing_error();
inline constexpr std::size_t kUploadTagLimit = 60;
[[nodiscard]] ActionError bad_upload_tag_error();

// Where an encode budget refused a change.
enum class EncodeBudgetCase : std::uint8_t {
  AddDestination,    // adding or enabling a destination while live
  MovesAnother,      // enabling it would move or restart another live destination
  QualityChange,     // the go-live quality change while live
};
inline constexpr std::string_view kEncodeBudgetFallback = golive::quality_over_encode_limit_text();
// `explanation`: the encode planner's, when it has one.
[[nodiscard]] ActionError encode_budget_exceeded_error(EncodeBudgetCase which,
                                                       std::optional<std::string> explanation = std::nullopt);

// A remote device asked for what only the PC itself may change.
enum class PcOnly : std::uint8_t { AlertCustomCode, CrashReports, LanAccess };
[[nodiscard]] ActionError pc_only_error(PcOnly what);
[[nodiscard]] ActionError unreadable_request_error();

// The texts a Studio command gets when VST effects can't be used.
inline constexpr std::string_view kVstSafeModeText = "VST plugins are disabled in Safe Mode.";
inline constexpr std::string_view kVstMissingText = "VST plugins come to this system with their sandbox (Mac only for now).";
[[nodiscard]] std::string_view vst_unavailable_text(bool safe_mode);

// ---- small checks of request values ----
inline constexpr std::int64_t kCounterValueLimit = 1'000'000'000;
inline constexpr std::string_view kCounterValueText = "value: a whole number up to ±1,000,000,000.";
// A counter's new "value": a whole number within ±1,000,000,000.
[[nodiscard]] std::expected<std::int64_t, ActionError> counter_value_from_json(const json::Value* value);

inline constexpr std::string_view kPollDurationText = "duration_s: polls run for 10 seconds to 30 minutes.";
// A poll's "duration_s" when it is a number: a non-negative whole number
// within 32 bits (the poll's own range check comes after).
[[nodiscard]] std::expected<std::uint32_t, ActionError> poll_duration_from_json(const json::Value& value);

}  // namespace corvalith::engine
