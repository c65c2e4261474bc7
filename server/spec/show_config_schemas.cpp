// The show settings as their routes read and change them, and the chat bot's
// module settings.
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

namespace {

// Null is a valid value here, not the same as leaving the member out: in a patch, null clears the
// scene while a missing member keeps it. The length limit is given in words only.
Schema scene() { return or_null("string").desc("A scene name of 1 to 100 characters; blank or null: none."); }

// Adds the same 19 members to whichever object it is given, so ShowConfig and ShowConfigPatch
// can't drift apart. It sets no required list, because only the first of the two needs one. A
// bound such as `countdown_s` 0 to 3600 has to span both the off value and the working range: 0
// and 10 pass, and so does 5, which only the description rules out.
Schema show_members(Schema s) {
  return std::move(s)
      .prop("preset_id", or_null("string").desc("The stream info preset put on the platforms at the start; it must exist."))
      .prop("starting_scene", scene())
      .prop("countdown_s", integer().min(0).max(3600).desc("0 for no countdown, else 10 to 3600."))
      .prop("live_scene", scene())
      .prop("alerts_on", boolean())
      .prop("discord", boolean())
      .prop("bot_on", boolean())
      .prop("replay_buffer", boolean())
      .prop("start_stream", boolean())
      .prop("ending_scene", scene())
      .prop("stop_stream", boolean())
      .prop("stop_delay_s", integer().min(0).max(600))
      .prop("recap_message", or_null("string").desc("A message template of 1 to 400 characters; null: none."))
      .prop("mic_sources", array(text()).max_items(10))
      .prop("cam_sources", array(text()).max_items(10))
      .prop("min_disk_gb", integer().min(0).max(10000))
      .prop("platforms", array(text().one_of_texts({"twitch", "youtube", "kick", "facebook", "tips", "corvalith"})))
      .prop("at_zero", ref("ShowAtZero"))
      .prop("watch", ref("ShowWatch"));
}

// For modules with nothing to set but their switch. `enabled` is required, so an empty object
// doesn't pass as a module.
Schema module_toggle() { return object().prop("enabled", boolean()).req({"enabled"}); }

}  // namespace

SchemaMap show_config_schemas() {
  SchemaMap m;
  // show_members refers to this schema by its name, so renaming it means changing that ref too. No
  // member is required, in line with the description: a change of {"record": true} is valid and
  // puts the other five members at their defaults.
  m.add("ShowAtZero", object()
                          .desc("What happens when the countdown reaches zero. A change replaces it whole: members "
                                "left out take their defaults.")
                          .prop("switch", boolean())
                          .prop("unmute", boolean())
                          .prop("start_stream", boolean())
                          .prop("record", boolean())
                          .prop("chat", or_null("string").desc("One line of 1 to 400 characters posted to chat; null: none."))
                          .prop("marker", boolean()));
  // The minimum of 0 lets the off value through; each description gives the range for a threshold
  // that is on. For `mic_silent_s` that means 0, or 30 to 1800.
  m.add("ShowWatch", object()
                         .desc("The live watch's thresholds in seconds; 0 turns one off. A change replaces it "
                               "whole: members left out take their defaults.")
                         .prop("on", boolean())
                         .prop("mic_silent_s", integer().min(0).max(1800).desc("30 to 1800."))
                         .prop("camera_black_s", integer().min(0).max(600).desc("5 to 600."))
                         .prop("camera_frozen_s", integer().min(0).max(600).desc("10 to 600."))
                         .prop("destination_down_s", integer().min(0).max(600).desc("10 to 600.")));
  // The required list repeats every member of show_members, so a reader can count on all 19. A
  // member added there must be added here as well, or it is documented as optional.
  m.add("ShowConfig", show_members(object().desc("The show settings in force."))
                          .req({"preset_id", "starting_scene", "countdown_s", "live_scene", "alerts_on", "discord",
                                "bot_on", "replay_buffer", "start_stream", "ending_scene", "stop_stream",
                                "stop_delay_s", "recap_message", "mic_sources", "cam_sources", "min_disk_gb",
                                "platforms", "at_zero", "watch"}));
  // Without a required list any subset is valid. The members are merged at the top level only:
  // `at_zero` and `watch` are each replaced whole, as their own schemas say.
  m.add("ShowConfigPatch",
        show_members(object().desc("The members to change, each of the kind of its value in force; the others keep "
                                   "their value, unknown ones are ignored.")));

  // Gives each module its full shape, with the inner required lists making a module complete
  // wherever it appears. That `max_bet` is at least `min_bet` compares two members, which the
  // plain bounds can't express, so it stands in the description. `win_percent` stops at 1 and 99,
  // which leaves out a game that is always lost or always won.
  const auto modules = [](Schema s) {
    return std::move(s)
        .prop("eight_ball", module_toggle())
        .prop("roulette", object()
                              .prop("enabled", boolean())
                              .prop("min_bet", integer().int64().min(1).max(1'000'000'000))
                              .prop("max_bet", integer().int64().min(1).max(1'000'000'000).desc("At least min_bet."))
                              .prop("win_percent", integer().min(1).max(99))
                              .req({"enabled", "min_bet", "max_bet", "win_percent"}))
        .prop("duel", object()
                          .prop("enabled", boolean())
                          .prop("max_bet", integer().int64().min(1).max(1'000'000'000))
                          .prop("accept_s", integer().min(10).max(300))
                          .req({"enabled", "max_bet", "accept_s"}))
        .prop("dice", module_toggle())
        .prop("followage", module_toggle())
        .prop("watchtime", module_toggle())
        .prop("uptime", module_toggle())
        .prop("game_title", object()
                                .prop("enabled", boolean())
                                .prop("mods_can_change", boolean())
                                .req({"enabled", "mods_can_change"}))
        .prop("shoutout", object()
                              .prop("enabled", boolean())
                              .prop("template", text().desc("A message template of 1 to 300 characters."))
                              .req({"enabled", "template"}))
        .prop("quotes", module_toggle());
  };
  // All ten modules are required, so this list has to grow with the lambda above.
  m.add("ModulesConfig", modules(object().desc("The chat bot's built-in modules."))
                             .req({"eight_ball", "roulette", "duel", "dice", "followage", "watchtime", "uptime",
                                   "game_title", "shoutout", "quotes"}));
  // Doesn't reuse the lambda, because its inner required lists would refuse a partial change:
  // {"roulette": {"win_percent": 40}} lacks `enabled` and both bets. Here any key is accepted as
  // long as its value is an object, and the finer rules are left to the description.
  m.add("ModulesPatch", object()
                            .desc("Per module, the members to change, each of the kind of its value in force; "
                                  "modules and members left out keep their values, unknown ones are ignored.")
                            .more(object()));
  return m;
}

}  // namespace corvalith::server::spec
