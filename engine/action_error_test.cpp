/*
 * Checks the error builders word for word and the two JSON number checks at their limits. The
 * first test compares whole ActionError records from a table, the second looks at how hints are
 * set and replaced, and the third feeds JSON texts to counter_value_from_json and
 * poll_duration_from_json. The expected sentences are mostly written out again here, so editing a
 * user-facing text in the implementation fails a test until both places agree.
 */
#include "engine/action_error.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

// Builds the expected record directly instead of through action_error_new, so a mistake in that
// builder can't hide on both sides of a comparison. The hint is optional here because some errors
// have none.
ActionError want(std::uint16_t status, std::string code, std::string message, std::optional<std::string> hint) {
  return ActionError{std::nullopt, std::move(message), std::move(hint), std::move(code), status};
}

TEST(ActionErrors, FixedErrorsCarryTheirExactTexts) {
  // Spelled out again, as the implementation's constant of this name sits in an unnamed namespace
  // and can't be reached from here.
  constexpr std::string_view kRelayHint =
      "Check your internet connection and try again. Everything else in Corvalith keeps working.";
  const std::string settings = "Everything else in Settings works from here.";
  struct Case {
    ActionError got, want;
  };
  // One row for each fixed error or enum case. The encode budget rows cover the three ways a
  // message is chosen: AddDestination without an explanation takes the fallback, QualityChange
  // keeps the one it is given, and MovesAnother uses its own.
  const Case cases[] = {
      {relay_unreachable_unreadable_answer(),
       want(502, "relay_unreachable", "Couldn't reach the Corvalith relay: it sent an answer Corvalith can't read",
            std::string(kRelayHint))},
      {relay_unreachable_from_transport_error("Couldn't connect to server"),
       want(502, "relay_unreachable", "Couldn't reach the Corvalith relay: Couldn't connect to server",
            std::string(kRelayHint))},
      {no_return_scene_error(), want(422, "no_return_scene", "Corvalith doesn't know which scene to go back to.",
                                     "Switch the scene yourself, or pick a live scene in Studio, Show.")},
      {key_not_saved_error(), want(409, "key_not_saved", "Save your recovery key first.",
                                   "The recovery key changed since you saved it. Download it again and confirm.")},
      {store_unsafe_package_error(), want(422, "store_unsafe_package", "Unsupported alert event.", "Try another item.")},
      {download_damaged_error(), want(502, "download_damaged", "The backup didn't arrive whole.",
                                      "Try again; nothing on this PC changed.")},
      {captions_model_missing_error(),
       want(409, "captions_model_missing", "The speech model isn't downloaded yet.",
            "Download it in Live captions first (it stays on this computer).")},
      {bad_upload_tag_error(),
       want(400, "bad_upload", "A tag can be up to 60 characters, without commas or < >.", "Fix that tag.")},
      {encode_budget_exceeded_error(EncodeBudgetCase::AddDestination),
       want(422, "encode_budget_exceeded", "This quality would exceed your computer's encode limit.",
            "Lower main quality, pick a shared quality preset, or turn off another destination.")},
      {encode_budget_exceeded_error(EncodeBudgetCase::QualityChange, "Needs 3 encoders; you have 2."),
       want(422, "encode_budget_exceeded", "Needs 3 encoders; you have 2.",
            "Lower main quality, pick a quality shared with another destination, or keep more destinations on "
            "Same as main.")},
      {encode_budget_exceeded_error(EncodeBudgetCase::MovesAnother),
       want(422, "encode_budget_exceeded",
            "Enabling that destination now would move or restart another live destination.",
            "Lower main quality, share an active preset, or stop and restart the stream.")},
      {pc_only_error(PcOnly::AlertCustomCode),
       want(403, "not_allowed_for_role", "Custom alert code can only be added or changed on the PC itself.",
            "Everything else about an alert works from here.")},
      {pc_only_error(PcOnly::CrashReports),
       want(403, "not_allowed_for_role", "Automatic crash reports can only be turned on on the PC itself.", settings)},
      {pc_only_error(PcOnly::LanAccess),
       want(403, "not_allowed_for_role", "LAN access can only change on the PC itself.", settings)},
      {unreadable_request_error(), want(400, "invalid", "That request couldn't be read.", std::nullopt)},
      {action_error_unsupported("bad_pack", "m", "h"), want(415, "bad_pack", "m", "h")},
  };
  // The defaulted == compares every field, so retry_after_s must be unset too. The expected
  // message is printed to tell which row failed.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.want.message;
}

// A hint must be absent, not merely blank, unless a caller asks for one.
TEST(ActionErrors, HintsAreSetOnlyOnRequestAndReplaced) {
  EXPECT_EQ(invalid_error_from_str("x").hint, std::nullopt);
  EXPECT_EQ(not_allowed_for_role_error("x").hint, std::nullopt);
  // Starts with a hint already set, to show that the second one takes its place and isn't
  // appended.
  auto e = action_error_with_hint(action_error_new(409, "c", "m", "first"), "second");
  EXPECT_EQ(e.hint, "second");
  EXPECT_EQ(e.retry_after_s, std::nullopt);
  EXPECT_EQ(vst_unavailable_text(true), "VST plugins are disabled in Safe Mode.");
  EXPECT_EQ(vst_unavailable_text(false), "VST plugins come to this system with their sandbox (Mac only for now).");
}

TEST(ActionErrors, CounterValueAndPollDuration) {
  struct Case {
    // A missing value and the JSON text "null" are different inputs: the first reaches the check
    // as a null pointer, the second as a pointer to a JSON null. Both must be refused.
    std::optional<std::string_view> value;  // JSON text; none: missing
    std::optional<std::int64_t> counter;
  };
  // The limits pass and one step beyond them fails. The last number is the largest 64-bit unsigned
  // value, which would read as -1 if it were cast before being compared.
  const Case counters[] = {{"1000000000", 1000000000}, {"-1000000000", -1000000000}, {"0", 0},
                           {"1000000001", std::nullopt}, {"-1000000001", std::nullopt}, {"2.5", std::nullopt},
                           {"\"5\"", std::nullopt}, {"null", std::nullopt}, {std::nullopt, std::nullopt},
                           {"18446744073709551615", std::nullopt}};
  for (const auto& c : counters) {
    std::optional<json::Value> v;
    // The parse result is dereferenced without a check, so each text in the table has to be valid
    // JSON.
    if (c.value) v = *json::parse_value(*c.value);
    auto got = counter_value_from_json(v ? &*v : nullptr);
    // Tests whether a number is expected, not what it is, so the row expecting 0 counts as
    // accepted.
    if (c.counter) {
      EXPECT_EQ(got, *c.counter) << c.value.value_or("(missing)");
    } else {
      // ASSERT stops the test here, because calling error() on a result that holds a value is
      // undefined.
      ASSERT_FALSE(got) << c.value.value_or("(missing)");
      EXPECT_EQ(got.error(), want(400, "invalid", std::string(kCounterValueText), std::nullopt));
    }
  }
  struct Duration {
    std::string_view value;
    std::optional<std::uint32_t> want;
  };
  // 5000000000 is a valid 64-bit number but lies above the 32-bit maximum of 4294967295.
  const Duration durations[] = {{"60", 60}, {"-5", std::nullopt}, {"5000000000", std::nullopt}, {"1.5", std::nullopt}};
  for (const auto& d : durations) {
    auto got = poll_duration_from_json(*json::parse_value(d.value));
    if (d.want) {
      EXPECT_EQ(got, *d.want) << d.value;
    } else {
      ASSERT_FALSE(got) << d.value;
      EXPECT_EQ(got.error().message, kPollDurationText);
    }
  }
  // Covers a value built from a C++ int instead of parsed from text; 60 must come out whichever
  // integer branch takes it.
  EXPECT_EQ(poll_duration_from_json(json::Value(60)), 60u);
}

}  // namespace
}  // namespace corvalith::engine
