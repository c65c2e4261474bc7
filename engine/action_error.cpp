/*
 * Turns refusals and failures into ActionError records for the user and checks two JSON request
 * values. Errors that carry a hint from the start go through action_error_new; the 403 and 400
 * builders leave the hint unset, and action_error_with_hint can fill it in afterwards. The JSON
 * checks return the converted number or a 400 "invalid" error inside std::expected, so a bad value
 * comes back as a result the caller has to look at. No state is kept between calls.
 */
#include "engine/action_error.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/json/value.hpp"

namespace corvalith::engine {

namespace {

constexpr std::string_view kRelayPrefix = "Couldn't reach the Corvalith relay: ";
constexpr std::string_view kRelayHint =
    "Check your internet connection and try again. Everything else in Corvalith keeps working.";
constexpr std::string_view kSettingsHint = "Everything else in Settings works from here.";

}  // namespace

// The braces fill ActionError by position: retry_after_s, message, hint, code, status. Message,
// hint and code are all text, so swapping two of them here, or reordering the struct, could still
// compile and show the user the wrong sentence.
ActionError action_error_new(std::uint16_t status, std::string_view code, std::string message, std::string hint) {
  return ActionError{std::nullopt, std::move(message), std::move(hint), std::string(code), status};
}

ActionError action_error_unprocessable(std::string_view code, std::string message, std::string hint) {
  return action_error_new(422, code, std::move(message), std::move(hint));
}

ActionError action_error_unsupported(std::string_view code, std::string message, std::string hint) {
  return action_error_new(415, code, std::move(message), std::move(hint));
}

ActionError not_allowed_for_role_error(std::string message) {
  return ActionError{std::nullopt, std::move(message), std::nullopt, "not_allowed_for_role", 403};
}

ActionError invalid_error_from_str(std::string message) {
  return ActionError{std::nullopt, std::move(message), std::nullopt, "invalid", 400};
}

// Works on its own copy, so an error passed as an lvalue keeps its old hint.
ActionError action_error_with_hint(ActionError error, std::string hint) {
  error.hint = std::move(hint);
  return error;
}

// Both parts are copied into strings the error owns, so `cause` only has to live until the call
// returns.
ActionError relay_unreachable(std::string_view cause) {
  return action_error_new(502, "relay_unreachable", std::string(kRelayPrefix) + std::string(cause),
                          std::string(kRelayHint));
}

ActionError relay_unreachable_unreadable_answer() {
  return relay_unreachable("it sent an answer Corvalith can't read");
}

ActionError relay_unreachable_from_transport_error(std::string_view client_error) {
  return relay_unreachable(client_error);
}

ActionError no_return_scene_error() {
  return action_error_unprocessable("no_return_scene", "Corvalith doesn't know which scene to go back to.",
                                    "Switch the scene yourself, or pick a live scene in Studio, Show.");
}

ActionError key_not_saved_error() {
  return action_error_new(409, "key_not_saved", "Save your recovery key first.",
                          "The recovery key changed since you saved it. Download it again and confirm.");
}

ActionError store_unsafe_package_error() {
  return action_error_unprocessable("store_unsafe_package", "Unsupported alert event.", "Try another item.");
}

ActionError download_damaged_error() {
  return action_error_new(502, "download_damaged", "The backup didn't arrive whole.",
                          "Try again; nothing on this PC changed.");
}

ActionError captions_model_missing_error() {
  return action_error_new(409, "captions_model_missing", "The speech model isn't downloaded yet.",
                          "Download it in Live captions first (it stays on this computer).");
}

ActionError bad_upload_tag_error() {
  return action_error_new(400, "bad_upload",
                          fmt::format("A tag can be up to {} characters, without commas or < >.", kUploadTagLimit),
                          "Fix that tag.");
}

// The message starts as the explanation, or as the fallback when there is none, and the switch
// then adjusts the texts for the case. `hint` can stay a view because it only points at string
// literals; it becomes an owned string in the return.
ActionError encode_budget_exceeded_error(EncodeBudgetCase which, std::optional<std::string> explanation) {
  std::string message = explanation ? std::move(*explanation) : std::string(kEncodeBudgetFallback);
  std::string_view hint = "Lower main quality, pick a shared quality preset, or turn off another destination.";
  switch (which) {
    case EncodeBudgetCase::AddDestination: break;
    case EncodeBudgetCase::MovesAnother:
      // Replaces an explanation the caller passed in as well, since this case has its own
      // sentence.
      message = "Enabling that destination now would move or restart another live destination.";
      hint = "Lower main quality, share an active preset, or stop and restart the stream.";
      break;
    case EncodeBudgetCase::QualityChange:
      hint = "Lower main quality, pick a quality shared with another destination, or keep more destinations on "
             "Same as main.";
      break;
  }
  return action_error_unprocessable("encode_budget_exceeded", std::move(message), std::string(hint));
}

ActionError pc_only_error(PcOnly what) {
  switch (what) {
    case PcOnly::AlertCustomCode:
      return action_error_with_hint(
          not_allowed_for_role_error("Custom alert code can only be added or changed on the PC itself."),
          "Everything else about an alert works from here.");
    case PcOnly::CrashReports:
      return action_error_with_hint(
          not_allowed_for_role_error("Automatic crash reports can only be turned on on the PC itself."),
          std::string(kSettingsHint));
    // Leaves the switch so that the LAN error is the last statement; a value outside the enum also
    // ends there instead of running off the end without a return.
    case PcOnly::LanAccess: break;
  }
  return action_error_with_hint(not_allowed_for_role_error("LAN access can only change on the PC itself."),
                                std::string(kSettingsHint));
}

ActionError unreadable_request_error() { return invalid_error_from_str("That request couldn't be read."); }

std::string_view vst_unavailable_text(bool safe_mode) { return safe_mode ? kVstSafeModeText : kVstMissingText; }

// A null pointer stands for a missing value and gets the same refusal as a wrong type.
std::expected<std::int64_t, ActionError> counter_value_from_json(const json::Value* value) {
  auto refuse = [] { return std::unexpected(invalid_error_from_str(std::string(kCounterValueText))); };
  if (value == nullptr) return refuse();
  std::int64_t v = 0;
  if (value->is_number_integer() && value->is_number_unsigned()) {
    // Compared while still unsigned: 18446744073709551615 cast to int64 would become -1 and slip
    // through the range check below.
    const auto u = value->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(kCounterValueLimit)) return refuse();
    v = static_cast<std::int64_t>(u);
  } else if (value->is_number_integer()) {
    v = value->get<std::int64_t>();
  } else {
    return refuse();  // fractions, texts, null
  }
  // Both limits themselves are allowed. For signed input this is the only range check: -1000000000
  // passes, -1000000001 doesn't.
  if (v < -kCounterValueLimit || v > kCounterValueLimit) return refuse();
  return v;
}

// A number out of range falls through its branch to the shared error at the end, as does a value
// of another type. 4294967295 passes and 5000000000 doesn't; 1.5 enters neither branch.
std::expected<std::uint32_t, ActionError> poll_duration_from_json(const json::Value& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(u);
  } else if (value.is_number_integer()) {
    const auto i = value.get<std::int64_t>();
    // The sign is tested before the cast, because -5 as a uint32 would turn into 4294967291.
    if (i >= 0 && i <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(i);
  }
  return std::unexpected(invalid_error_from_str(std::string(kPollDurationText)));
}

}  // namespace corvalith::engine
