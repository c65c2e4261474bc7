// The bodies and replies of the chat bot's quote and counter routes.
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

// Builds two separate groups of schemas: the chat bot's quotes and counters here, and below them
// the actions on studio sources, with the answers for plug-in windows and scene audio. Each
// function fills a fresh map and returns it, and build_component_schemas() merges both into the
// full set. Request bodies require as little as they can, and a missing member often means
// something other than null. Several limits stand only in the descriptions, so passing the schema
// does not prove that a value is in range.
SchemaMap chat_bot_data_schemas() {
  SchemaMap m;
  m.add("QuoteBody", object()
                         .prop("text", text().desc("1 to 400 characters; an added quote loses its control characters."))
                         .req({"text"}));
  // Milliseconds since 1970 do not fit in 32 bits: 1700000000000 is far above 2147483647, hence
  // the int64 mark.
  m.add("Quote", object()
                     .prop("id", integer().int64())
                     .prop("text", text())
                     .prop("added_by", text().desc("\"Dashboard\" for quotes added here."))
                     .prop("at", integer().int64().desc("When it was added, Unix milliseconds."))
                     .req({"id", "text", "added_by", "at"}));
  // {"op":"add"} adds 1. `amount` has no schema bounds, so {"op":"set","amount":2000000000} passes
  // here and, by the text, is held to 1000000000.
  m.add("CounterChange", object()
                             .prop("op", text().one_of_texts({"add", "set", "reset"}))
                             .prop("amount", or_null("integer").desc("add: -1000000000 to 1000000000, 1 when left out; "
                                                                     "set: held to that range."))
                             .req({"op"}));
  // An empty object is valid and changes nothing. A missing `command` keeps the old one, while
  // null takes it away. Unlike the amount of a change, `value` is bounded by the schema itself.
  m.add("CounterEdit", object()
                           .desc("Members left out stay as they are; a name never renames the counter.")
                           .prop("command", or_null("string").desc("! and 1 to 32 letters, digits, - or _; null: none."))
                           .prop("reply", text().desc("A message template of 1 to 300 characters."))
                           .prop("enabled", boolean())
                           .prop("value", integer().min(-1'000'000'000).max(1'000'000'000)));
  m.add("QuoteList", array(ref("Quote")).desc("By id, oldest first."));
  // {"name":"Boss Deaths"} is enough: the counter becomes boss_deaths and its command
  // !boss_deaths. Sending null for `command` makes a counter without one, so null and absence
  // differ here too.
  m.add("CounterCreate",
        object()
            .desc("Members left out come from the default counter: command \"!\" and the name, reply "
                  "\"{counter}: {count}\", on, value 0.")
            .prop("name", text().desc("Made into a counter name: \"Boss Deaths\" is boss_deaths; 1 to 30 of a-z, 0-9 and _."))
            .prop("command", or_null("string").desc("! and 1 to 32 letters, digits, - or _; null: none."))
            .prop("reply", text().desc("A message template of 1 to 300 characters."))
            .prop("enabled", boolean())
            .prop("value", integer().min(-1'000'000'000).max(1'000'000'000))
            .req({"name"}));
  // `Counter` is added only after this; a reference is just a name, so that is fine.
  m.add("CounterList", array(ref("Counter")).desc("In the order the counters were made."));
  m.add("Counter", object()
                       .prop("name", text())
                       .prop("value", integer().int64())
                       .prop("command", or_null("string"))
                       .prop("reply", text())
                       .prop("enabled", boolean())
                       .req({"name", "value", "command", "reply", "enabled"}));
  return m;
}

SchemaMap source_action_schemas() {
  SchemaMap m;
  m.add("StudioWebAction", object().prop("do", text().one_of_texts({"interact", "stop", "reload"})).req({"do"}));
  // {"do":"play","seek_ms":30000} jumps to 30 seconds and then plays. Both members may be missing
  // or null. The upper limit, 86400000 ms, is 24 hours.
  m.add("StudioMediaRequest",
        object()
            .desc("Seek first, then act; an empty object reads the status only.")
            .prop("do", or_null("string").one_of_texts_or_null(
                            {"play", "pause", "play_pause", "restart", "stop", "next", "previous"}))
            .prop("seek_ms", or_null("integer").desc("0 to 86400000.")));
  // A default in JSON Schema is only a note: a body without `vertical` passes, and whoever reads
  // it has to supply false.
  m.add("StudioRenameRequest", object()
                                   .prop("name", text().desc("The new name: 1 to 100 letters on one line."))
                                   .prop("vertical", boolean().def(false))
                                   .req({"name"}));
  m.add("StudioVstRequest", object().prop("do", text().one_of_texts({"status", "open", "close", "save"})).req({"do"}));
  // One schema serves the four verbs, so nothing can be required: the answer to `open` is an empty
  // object.
  m.add("StudioVstAnswer", object()
                               .desc("status: running, problem, changed; open and close: empty; save: saved.")
                               .prop("running", boolean())
                               .prop("problem", or_null("string"))
                               .prop("changed", boolean())
                               .prop("saved", boolean()));
  // The whole answer is an array, and each entry carries all 20 members. `channel` must therefore
  // be present and is null when there is no number to give. `sync_ms` may be negative, but the two
  // push delays may not. `tracks` may be empty; its numbers run from 1 to 6.
  m.add("StudioSceneAudio",
        array(object()
                  .prop("name", text())
                  .prop("kind", text())
                  .prop("channel", or_null("integer").desc("1 to 6 for a global device."))
                  .prop("volume_db", number())
                  .prop("muted", boolean())
                  .prop("monitor", text().one_of_texts({"off", "only_me", "me_and_stream"}))
                  .prop("balance", number())
                  .prop("sync_ms", integer())
                  .prop("mono", boolean())
                  .prop("tracks", array(integer().min(1).max(6)))
                  .prop("active", boolean())
                  .prop("push_to_talk", boolean())
                  .prop("push_to_talk_ms", integer().min(0))
                  .prop("push_to_mute", boolean())
                  .prop("push_to_mute_ms", integer().min(0))
                  .prop("mic", boolean())
                  .prop("shown", boolean())
                  .prop("vertical_linked", boolean())
                  .prop("global_main", boolean())
                  .prop("global_vertical", boolean())
                  .req({"name", "kind", "channel", "volume_db", "muted", "monitor", "balance", "sync_ms", "mono",
                        "tracks", "active", "push_to_talk", "push_to_talk_ms", "push_to_mute", "push_to_mute_ms",
                        "mic", "shown", "vertical_linked", "global_main", "global_vertical"}))
            .desc("The global devices that play everywhere first, then the scene's sources with sound."));
  return m;
}

}  // namespace corvalith::server::spec
