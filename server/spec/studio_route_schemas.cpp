// The bodies and replies of the Studio's status, outputs, commands, levels and log.
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

namespace {
// Exactly two numbers, since the lower and upper item counts are both 2. Each must be -100 or
// more, with no upper bound: [-100, -12.5] fits, while [-12.5] and [-101, 0] don't.
Schema db_pair() { return array(number().min(-100)).min_items(2).max_items(2); }
// A new schema comes back on each call, so a caller can chain its own limit or description, as
// `hide_apps` does with 32 items, without changing the other lists of texts.
Schema texts() { return array(text()); }
}  // namespace

// Builds the map one named schema at a time. `ref("...")` points to another entry by its text
// name, so renaming an entry means changing each `ref` to it as well; the compiler can't spot a
// mismatch. A property is optional unless `.req` lists it, and that is separate from `or_null`,
// which lets a property that is sent hold null.
SchemaMap studio_route_schemas() {
  SchemaMap m;
  // `version`, `renderer` and `detail` must be sent but may be null, so a reader tests them for
  // null, not for absence. `recovered` and `safe_mode` may be left out whole. Once `recovered` is
  // there, its five members are all required, with empty lists for nothing; `safe_mode` requires
  // none of its own.
  m.add("StudioEngineStatus",
        object()
            .prop("available", boolean())
            .prop("running", boolean())
            .prop("version", or_null("string"))
            .prop("renderer", or_null("string"))
            .prop("detail", or_null("string").desc("A sentence for the user."))
            .prop("recovered", object()
                                   .desc("What ran when Corvalith closed unexpectedly, and what came back.")
                                   .prop("record", boolean())
                                   .prop("replay", boolean())
                                   .prop("live", boolean())
                                   .prop("again", texts())
                                   .prop("failed", texts())
                                   .req({"record", "replay", "live", "again", "failed"}))
            .prop("safe_mode", object()
                                   .prop("unclean_exit", boolean())
                                   .prop("active", boolean())
                                   .prop("offer", boolean())
                                   .prop("collection_pending", boolean())
                                   .prop("plugins_disabled", boolean())
                                   .prop("vsts_disabled", boolean())
                                   .prop("auto_start_disabled", boolean())
                                   .prop("reason", text()))
            .req({"available", "running", "version", "renderer", "detail"}));
  m.add("StudioSwitchRequest", object().prop("on", boolean()).req({"on"}));
  // No member is named, and `more(true)` lets any through, so this promises only that the reply is
  // an object.
  m.add("StudioOutputState", object().desc("The output's state as the Studio reports it.").more(true));
  // The limit of 4096 is on the length of the path text alone; the schema says nothing about the
  // file's type or whether it exists.
  m.add("StudioRemuxRequest", object().prop("file", text().max_len(4096).desc("The whole path of the recording.")).req({"file"}));
  m.add("StudioRemuxStarted", object().prop("to", text().desc("The MP4 file being written.")).req({"to"}));
  // Both ends of the range count, so 0 and 1 are valid positions. `release` may be left out, so a
  // body of {"at": 0.5} is complete.
  m.add("StudioTBarRequest", object().prop("at", number().min(0).max(1)).prop("release", boolean()).req({"at"}));
  m.add("StudioTBar", object().prop("active", boolean()).prop("at", number()).req({"active", "at"}));
  // The 32 limits how many entries the list holds, not how long each one is. An empty list fits,
  // but the member itself must be sent.
  m.add("StudioPrivacy", object()
                             .prop("hide_notifications", boolean())
                             .prop("hide_apps", texts().max_items(32))
                             .prop("supported", boolean())
                             .req({"hide_notifications", "hide_apps", "supported"}));
  // Both members are always sent, with null for no value. `ducking` is described only as an
  // object, so its inner members can change without touching this schema.
  m.add("StudioAudioCare", object()
                               .prop("ducking", or_null("object"))
                               .prop("loudness_lufs", or_null("number"))
                               .req({"ducking", "loudness_lufs"}));
  // With `scene` both optional and nullable, {} and {"scene": null} each match this body.
  m.add("StudioTopLayerRequest", object().prop("scene", or_null("string")));
  // `window` may be null or left out, but `canvas` may only be left out: `one_of_texts` has no
  // place for null, unlike `one_of_texts_or_null`. `names` must be sent, holds up to 64 entries
  // and may be empty.
  m.add("StudioLevelsRequest", object()
                                   .prop("names", texts().max_items(64))
                                   .prop("window", or_null("string").one_of_texts_or_null({"fast", "slow"}))
                                   .prop("canvas", text().one_of_texts({"main", "vertical"}))
                                   .req({"names"}));
  // The member names are source names, so they can't be listed here. `more` therefore takes a
  // schema instead of `true`: whatever a member is called, its value must hold all five readings.
  // A reply for one known source looks like {"Mic": {"peak": [-20, -21], ...}}, and {} is valid
  // when none is known.
  m.add("StudioLevels", object()
                            .desc("One member per requested source the meters know, by name.")
                            .more(object()
                                      .prop("peak", db_pair())
                                      .prop("magnitude", db_pair())
                                      .prop("input_peak", db_pair())
                                      .prop("gated", boolean())
                                      .prop("speech", boolean())
                                      .req({"peak", "magnitude", "input_peak", "gated", "speech"})));
  m.add("StudioLog", object()
                         .prop("file", text())
                         .prop("lines", texts().desc("The newest lines, oldest first, secrets masked."))
                         .req({"file", "lines"}));
  m.add("StudioKind", object().prop("id", text().desc("The OBS-format kind id.")).prop("name", text()).req({"id", "name"}));
  // Each call makes a separate array schema, but all of them refer to the one `StudioKind`, so a
  // change to that entry reaches the five lists below together.
  const auto kind_list = [] { return array(ref("StudioKind")); };
  // All five lists are required, so a list with nothing to offer is sent as [] and not left out.
  m.add("StudioKinds", object()
                           .desc("What the Studio can add, each list in the order the page offers it.")
                           .prop("inputs", kind_list())
                           .prop("filters", kind_list())
                           .prop("transitions", kind_list())
                           .prop("encoders", kind_list())
                           .prop("outputs", kind_list())
                           .req({"inputs", "filters", "transitions", "encoders", "outputs"}));
  m.add("StudioScreen", object()
                            .prop("index", integer().min(0))
                            .prop("name", text())
                            .prop("width", integer().min(0).desc("Pixels."))
                            .prop("height", integer().min(0).desc("Pixels."))
                            .prop("main", boolean().desc("The main display; always the first."))
                            .req({"index", "name", "width", "height", "main"}));
  // The reply is the bare array, with no object around it. Adding a value beside the list would
  // change the shape that clients read.
  m.add("StudioScreens", array(ref("StudioScreen")));
  // Only `what` is required. The tie between `name` and "source", and the top index of 32 for
  // `screen`, stand in the descriptions and not as schema limits, so a validator working from this
  // schema alone doesn't apply them.
  m.add("StudioProjectorRequest",
        object()
            .prop("what", text().one_of_texts({"program", "source", "multiview"}))
            .prop("name", or_null("string").desc("The scene or source to show; only with what = source."))
            .prop("screen", or_null("integer").desc("The display's index in the screens list, at most 32; "
                                                    "absent: a window of its own."))
            .prop("on_top", boolean().desc("Keep the window above the others."))
            .req({"what"}));
  // Numbers start at 1 or above, so 0 never stands for an open projector.
  m.add("StudioProjectorOpened",
        object().prop("id", integer().min(1).desc("The projector's number; each one opened counts up.")).req({"id"}));
  m.add("StudioApps", texts().desc("The titles of the windows a window capture can pick."));
  // Every member is required; `scene`, `item` and `what` use null for no value, so the reply keeps
  // the same six members in each state.
  m.add("StudioVerticalFollow", object()
                                    .prop("on", boolean())
                                    .prop("scene", or_null("string"))
                                    .prop("item", or_null("integer"))
                                    .prop("found", boolean())
                                    .prop("face", boolean())
                                    .prop("what", or_null("string").one_of_texts_or_null({"face", "action"}))
                                    .req({"on", "scene", "item", "found", "face", "what"}));
  // `percent` and `reason` stay out of the required list because each belongs to one state:
  // "downloading" comes with a percent such as 40, "failed" with a reason. Since `mb` is rounded
  // up, a file of 147.2 megabytes reads as 148.
  m.add("SpeechModel", object()
                           .prop("id", text())
                           .prop("label", text())
                           .prop("mb", integer().min(0).desc("The model file's size in megabytes, rounded up."))
                           .prop("state", text().one_of_texts({"ready", "missing", "downloading", "failed"}))
                           .prop("percent", integer().min(0).max(100).desc("While downloading."))
                           .prop("reason", text().desc("After a failed download."))
                           .req({"id", "label", "mb", "state"}));
  m.add("SpeechModels", array(ref("SpeechModel")));
  // This time is in milliseconds, while `at` in the `done` list of `StudioCaptions` is in seconds.
  // The same moment reads 1700000000000 here and 1700000000 there, so convert before comparing the
  // two.
  m.add("TranscriptLine", object()
                              .prop("at", integer().desc("Unix milliseconds."))
                              .prop("text", text())
                              .req({"at", "text"}));
  m.add("TranscriptLines", array(ref("TranscriptLine")).desc("Newest first, at most 200."));
  // Nothing is required, so {"ask": true} alone is a valid body. The engine, model and language
  // lists are closed: a new choice has to be added here before it fits the schema. `translate` has
  // an empty schema, which accepts any JSON value.
  m.add("StudioCaptionsRequest",
        object()
            .desc("Turn live captions on (with the sound to listen to) or off; `ask` alone only reads them.")
            .prop("on", boolean())
            .prop("ask", boolean())
            .prop("source", text().desc("The source whose sound is transcribed, 1 to 100 characters on one line."))
            .prop("engine", text().one_of_texts({"apple", "whisper"}))
            .prop("model", text().one_of_texts({"base", "small"}).desc("The local speech model; \"base\" when left out."))
            .prop("language", text().one_of_texts({"auto", "en", "hi", "es", "pt", "fr", "de", "ja", "ko", "ru",
                                                    "ar", "id", "tr"}))
            .prop("translate", Schema().desc("Handed to the recogniser unchanged.")));
  // `access` has a single permitted value, yet the other members stay required, so clients read
  // one fixed shape. `engine`, `source` and `error` may be null; `text` may not, so no caption has
  // to be an empty text.
  m.add("StudioCaptions",
        object()
            .desc("The live captions' state. Speech recognition isn't available in this version, so captions stay off.")
            .prop("access", text().one_of_texts({"unsupported"}))
            .prop("on", boolean())
            .prop("engine", or_null("string").one_of_texts_or_null({"apple", "whisper"}))
            .prop("source", or_null("string"))
            .prop("text", text().desc("The caption shown now."))
            .prop("error", or_null("string").desc("Why captions stopped last."))
            .prop("clips_said", integer().min(0).desc("How often a clip was asked for out loud."))
            .prop("sentence", object().prop("id", integer().min(0)).prop("said", text()).req({"id", "said"}))
            .prop("done", array(object()
                                    .prop("id", integer().min(0))
                                    .prop("at", integer().desc("Unix seconds."))
                                    .prop("text", text())
                                    .req({"id", "at", "text"})))
            .prop("box", boolean().desc("The collection has a \"Captions\" source to show them in."))
            .req({"access", "on", "engine", "source", "text", "error", "clips_said", "sentence", "done", "box"}));
  // Seven members are required, and `more(true)` lets settings not named here pass as well.
  // `record_scale` is either null or exactly two whole numbers from 1 up: [1280, 720] fits, [1280]
  // doesn't. A `record_kbps` of 0 is a marker for using the stream's bitrate, not a rate of zero.
  m.add("StudioEngineSettings", object()
                                    .desc("The Studio's video canvas, frame rate, encoders and output paths.")
                                    .prop("width", integer().min(1).desc("The canvas, pixels."))
                                    .prop("height", integer().min(1).desc("The canvas, pixels."))
                                    .prop("fps", integer().min(1))
                                    .prop("encoder", text())
                                    .prop("video_kbps", integer().min(0))
                                    .prop("audio_kbps", integer().min(0))
                                    .prop("record_format", text())
                                    .prop("record_folder", or_null("string").desc("Null while the default folder is used."))
                                    .prop("record_folder_default", text().desc("Left out when there is none to show."))
                                    .prop("record_quality", text().desc("stream (Same as stream), high, balanced, "
                                                                        "lossless or custom."))
                                    .prop("record_scale", nullable_array(integer().min(1))
                                                              .min_items(2)
                                                              .max_items(2)
                                                              .desc("The recording's own width and height; null: "
                                                                    "the canvas's."))
                                    .prop("record_kbps", integer().min(0).desc("The recording's own video bitrate "
                                                                               "with the custom quality; 0: the "
                                                                               "stream's."))
                                    .req({"width", "height", "fps", "encoder", "video_kbps", "audio_kbps",
                                          "record_format"})
                                    .more(true));
  // `restart` is always sent, null when nothing waits. A note of 60 characters fits there whole;
  // one of 61 is shortened, and `restart_detail` then carries the full text.
  m.add("StudioSettingsSaved",
        object()
            .desc("The settings the Studio holds after a save, and what applies only later.")
            .prop("settings", ref("StudioEngineSettings"))
            .prop("restart", or_null("string").desc("What applies only after a restart or once the outputs stop; "
                                                     "shortened past 60 characters."))
            .prop("restart_detail", text().desc("The whole note, when \"restart\" is shortened."))
            .req({"settings", "restart"}));
  return m;
}

}  // namespace corvalith::server::spec
