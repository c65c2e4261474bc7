// The external OBS as its settings, health, stream and switcher routes read
// and change it.
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

namespace {

// An array of strings with the description on the array, not on its items. A limit written in the
// description, such as "50 at most", is prose for the reader and adds no keyword to the schema.
Schema names(std::string_view what) { return array(text()).desc(what); }

// Builds the members common to ScenesConfig and ScenesConfigPatch. The outer object gets no req
// list here, but the entries of game_scenes and event_rules carry their own, which holds for a
// patch too: {"event_rules":[{"when":"raid","min":10,"scene":"Raid"}]} doesn't fit, because the
// entry lacks seconds.
Schema scenes_members(Schema s) {
  return std::move(s)
      .prop("chat_enabled", boolean().desc("Moderators may switch scenes from chat."))
      .prop("chat_allowed", names("The scenes moderators may pick; 50 at most."))
      .prop("hotkeys", names("The scenes of Alt+1 to Alt+9; 9 at most."))
      .prop("brb_scene", or_null("string").desc("The be-right-back scene; null: none."))
      .prop("brb_on_ads", boolean())
      .prop("brb_when_black", boolean())
      .prop("brb_mute", names("The inputs muted while BRB is on; 10 at most."))
      .prop("clip_command", boolean())
      .prop("clip_on_big_moments", boolean())
      .prop("vertical_clips", boolean())
      .prop("vertical_fill", boolean())
      .prop("away_minutes", integer().min(0).max(60).desc("0 (off) to 60."))
      .prop("clip_by_voice", boolean())
      .prop("clip_captions", boolean())
      .prop("voice_commands", boolean())
      .prop("keep_transcript", boolean())
      .prop("game_scenes", array(object().prop("app", text()).prop("scene", text()).req({"app", "scene"})))
      .prop("event_rules", array(object()
                                     .prop("when", text().one_of_texts({"follow", "sub", "gift", "raid", "money"}))
                                     .prop("min", integer().min(0))
                                     .prop("scene", text().desc("Left out when the rule shows a source."))
                                     .prop("source", text().desc("Left out when the rule switches the scene."))
                                     .prop("seconds", integer().min(1).max(600))
                                     .req({"when", "min", "seconds"})));
}

}  // namespace

// The larger schemas are put together from smaller ones by name: ThemePlanProposal holds a
// ThemePlan, which holds ScreenPlans, which hold a ThemePlace; ObsHealthAnswer holds ObsHealth,
// which holds ObsHealthWarnings. The name passed to ref has to match the one passed to add letter
// for letter, as neither is checked when this compiles.
SchemaMap obs_link_schemas() {
  SchemaMap m;
  // All three members are required, so a probe is either whole or missing altogether;
  // ObsLinkStatus shows the latter as a null status.
  m.add("ObsProbe", object()
                        .prop("obs_version", text())
                        .prop("scene", text().desc("OBS's program scene."))
                        .prop("websocket_version", text())
                        .req({"obs_version", "scene", "websocket_version"}));
  // Every member is required, the nullable ones too, so a client can tell "nothing to say" from a
  // member it doesn't know. The three words for state stand in its description only; unlike a
  // one_of_texts member, the schema doesn't list them as the permitted values.
  m.add("ObsLinkStatus",
        object()
            .desc("The link to OBS, checked now. The password itself is never sent.")
            .prop("auto", boolean().desc("The link follows OBS's own settings file on this computer."))
            .prop("detail", or_null("string").desc("Why the link isn't connected; null when it is."))
            .prop("has_password", boolean())
            .prop("host", text())
            .prop("port", integer().min(1).max(65535))
            .prop("scene", or_null("string").desc("OBS's program scene, as in status."))
            .prop("state", text().desc("connected, disconnected or off"))
            .prop("status", ref_or_null("ObsProbe").desc("Null unless OBS answered."))
            .prop("version", or_null("string").desc("OBS's version, as in status."))
            .req({"auto", "detail", "has_password", "host", "port", "scene", "state", "status", "version"}));
  // password stays out of req because leaving it out has a meaning of its own. The status never
  // sends the saved password, so a client that only changes the port couldn't repeat it:
  // {"host":"localhost","port":4455} keeps it, while adding "password": null removes it.
  m.add("ObsLinkSettings",
        object()
            .desc("OBS's address typed by hand.")
            .prop("host", text().desc("A host name or an IP address, trimmed; no spaces, slashes or at signs; 253 "
                                      "bytes at most."))
            .prop("port", integer().min(0).max(65535).desc("1 to 65535; OBS's own default is 4455."))
            .prop("password", or_null("string").desc("Left out: the saved one stays. Null: removed. A text of 256 "
                                                     "characters at most replaces it (an empty one too)."))
            .req({"host", "port"}));
  m.add("ObsOverlayPlacement",
        object()
            .desc("Where an overlay went in OBS.")
            .prop("created", boolean().desc("A new browser source; false: the one OBS had was pointed at the page."))
            .prop("scene", text().desc("OBS's program scene, which holds the source."))
            .prop("source", text().desc("The browser source: \"Corvalith: \" and the overlay's name."))
            .req({"created", "scene", "source"}));
  // port and reason may be null but not absent. The other four are plain booleans, so they need a
  // value even when no settings file was found.
  m.add("ObsDetection",
        object()
            .desc("What OBS's own WebSocket settings file on this computer says; its password is never sent.")
            .prop("found", boolean())
            .prop("has_password", boolean())
            .prop("in_use", boolean().desc("The link already goes where the file says."))
            .prop("port", or_null("integer"))
            .prop("reason", or_null("string").desc("Why OBS's settings can't be used; null when they can."))
            .prop("server_enabled", boolean())
            .req({"found", "has_password", "in_use", "port", "reason", "server_enabled"}));
  // id and level are closed lists. A new kind of warning has to be added to id here, or the
  // answers that carry it no longer fit the published schema.
  m.add("ObsHealthWarning", object()
                                .prop("id", text().one_of_texts({"reconnecting", "dropped", "encoder", "render", "cpu",
                                                                 "disk"}))
                                .prop("level", text().one_of_texts({"warn", "error"}))
                                .prop("message", text())
                                .prop("hint", text())
                                .req({"id", "level", "message", "hint"}));
  // The time needs 64 bits: a signed 32-bit count of milliseconds ends at 2,147,483,647, less than
  // 25 days after the start of 1970.
  m.add("ObsHealth",
        object()
            .desc("One reading of OBS's statistics, measured against the reading before it.")
            .prop("at", integer().int64().desc("Unix milliseconds."))
            .prop("streaming", boolean())
            .prop("cpu", number())
            .prop("memory_mb", number())
            .prop("disk_gb", number().desc("Free where OBS records."))
            .prop("fps", number())
            .prop("render_skipped_pct", number())
            .prop("encoder_skipped_pct", number())
            .prop("dropped_pct", number())
            .prop("bitrate_kbps", number().desc("0 when it can't be measured yet."))
            .prop("warnings", array(ref("ObsHealthWarning")))
            .req({"at", "streaming", "cpu", "memory_mb", "disk_gb", "fps", "render_skipped_pct",
                  "encoder_skipped_pct", "dropped_pct", "bitrate_kbps", "warnings"}));
  // The reading is wrapped in a member, so the answer is an object even before the first reading:
  // {"health":null}.
  m.add("ObsHealthAnswer", object()
                               .prop("health", ref_or_null("ObsHealth").desc("Null before OBS was read."))
                               .req({"health"}));
  // This list repeats every member that scenes_members adds. A member added there has to be added
  // here as well, or the document calls it optional in the settings in force.
  m.add("ScenesConfig", scenes_members(object().desc("The scene automations in force."))
                            .req({"chat_enabled", "chat_allowed", "hotkeys", "brb_scene", "brb_on_ads",
                                  "brb_when_black", "brb_mute", "clip_command", "clip_on_big_moments",
                                  "vertical_clips", "vertical_fill", "away_minutes", "clip_by_voice",
                                  "clip_captions", "voice_commands", "keep_transcript", "game_scenes",
                                  "event_rules"}));
  // Absent and null differ here: a patch without brb_scene keeps the scene, while "brb_scene":
  // null sets it to none. A list that is sent still needs complete entries.
  m.add("ScenesConfigPatch",
        scenes_members(object().desc("The members to change, each of the kind of its value in force; the others "
                                     "keep their value, unknown ones are ignored.")));
  // The two shapes share no kind, so a value can fit one of them at most. {"kind":"new"} fits the
  // first and {"kind":"replace","scene":"Game"} the second; {"kind":"replace"} fits neither,
  // because the second shape requires the scene. A new kind belongs in the shape whose members it
  // needs, never in both.
  m.add("ThemePlace",
        one_of({object()
                    .prop("kind", text().one_of_texts({"new", "skip"}))
                    .req({"kind"})
                    .more(false),
                object()
                    .prop("kind", text().one_of_texts({"on_top", "replace"}))
                    .prop("scene", text().desc("A scene OBS has."))
                    .req({"kind", "scene"})
                    .more(false)})
            .desc("Where a screen goes: a scene of its own, on top of a scene of yours, in place of what that "
                  "scene shows, or left out."));
  // place is required even for a screen that isn't wanted; that one is sent with the kind "skip".
  // under and role may be null or left out. The role words are the same four as in ObsThemeScreen,
  // so the two lists have to change together.
  m.add("ScreenPlan", object()
                          .prop("key", text().desc("A screen of the theme."))
                          .prop("place", ref("ThemePlace"))
                          .prop("under", or_null("string").desc("An OBS scene or source shown under the screen."))
                          .prop("role", or_null("string")
                                            .one_of_texts_or_null({"starting", "live", "brb", "ending"})
                                            .desc("The show's phase that uses the screen's scene."))
                          .req({"key", "place"})
                          .more(false));
  // Only prefix and screens are required. The three booleans state a default instead, which tells
  // a client what leaving them out means: {"prefix":"My ","screens":[]} fits, with
  // switch_to_starting and alert_style on and mic_on_breaks off.
  m.add("ThemePlan",
        object()
            .desc("How a theme goes into OBS. Left out of the request, the proposed plan is used.")
            .prop("prefix", text().desc("Put in front of the names of new scenes; 40 characters at most, one line."))
            .prop("screens", array(ref("ScreenPlan")))
            .prop("switch_to_starting", boolean().def(true))
            .prop("hide_old", array(text()).desc("Other services' widgets to hide (never deleted)."))
            .prop("alert_style", boolean().def(true))
            .prop("mic_on_breaks", boolean().def(false))
            .req({"prefix", "screens"})
            .more(false));
  // detail is a required text that can't be null, so a step with nothing to add still has to send
  // one.
  m.add("ThemeStep", object()
                         .prop("id", text())
                         .prop("label", text())
                         .prop("status", text().one_of_texts({"done", "skipped", "failed"}))
                         .prop("detail", text())
                         .req({"id", "label", "status", "detail"}));
  // found has three states: true, false, and null when OBS couldn't be asked, so a client mustn't
  // read null as a lost scene. role is required here, though nullable, whereas a ScreenPlan may
  // leave it out.
  m.add("ObsThemeScreen",
        object()
            .prop("key", text())
            .prop("name", text())
            .prop("scene", text().desc("The OBS scene that shows it."))
            .prop("role", or_null("string").one_of_texts_or_null({"starting", "live", "brb", "ending"}))
            .prop("found", or_null("boolean").desc("OBS still has the scene; null when OBS couldn't be asked."))
            .req({"key", "name", "scene", "role", "found"}));
  // Three schemas below use this one, each as a nullable reference: ThemePlanProposal and
  // ObsThemeResult in their applied member, and ObsThemeState as a whole. A change here therefore
  // shows in all of them.
  m.add("ObsThemeView", object()
                            .desc("The theme put into OBS.")
                            .prop("design_id", text())
                            .prop("design_name", text())
                            .prop("at", integer().int64().desc("Unix milliseconds."))
                            .prop("screens", array(ref("ObsThemeScreen")))
                            .req({"design_id", "design_name", "at", "screens"}));
  // plan has the very shape that a request sends, so a client can alter the proposal and return
  // it. A ScreenPlan knows its screen by key alone; the screens list beside it supplies the name
  // to show for each key.
  m.add("ThemePlanProposal",
        object()
            .desc("What the program proposes before a theme goes into OBS, with what OBS has.")
            .prop("plan", ref("ThemePlan"))
            .prop("screens", array(object().prop("key", text()).prop("name", text()).req({"key", "name"}))
                                 .desc("The theme's screens, in its order."))
            .prop("obs_scenes", array(text()).desc("In OBS's order."))
            .prop("obs_cameras", array(text()).desc("OBS's camera inputs."))
            .prop("old_widgets", array(object()
                                           .prop("source", text())
                                           .prop("vendor", text().one_of_texts({"StreamElements", "Streamlabs"}))
                                           .prop("scenes", array(text()))
                                           .req({"source", "vendor", "scenes"}))
                                     .desc("Other services' pages in OBS, with the scenes that show them."))
            .prop("applied", ref_or_null("ObsThemeView").desc("The theme in OBS now; null when none is."))
            .req({"plan", "screens", "obs_scenes", "obs_cameras", "old_widgets", "applied"}));
  // The null is the whole answer here, not a member of an object as in ObsHealthAnswer, so a
  // client has to test the body itself before reading design_id.
  m.add("ObsThemeState", ref_or_null("ObsThemeView").desc("Null: no theme is in OBS."));
  // Since the steps go on after a failed one, a non-null applied doesn't mean that everything
  // worked; that shows only in the status of each step.
  m.add("ObsThemeResult",
        object()
            .prop("steps", array(ref("ThemeStep")).desc("In the order they were taken; a failed one doesn't stop the next."))
            .prop("applied", ref_or_null("ObsThemeView").desc("What is in OBS now; null when nothing is."))
            .req({"steps", "applied"}));
  return m;
}

}  // namespace corvalith::server::spec
