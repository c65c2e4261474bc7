/*
 * Describes what the Studio engine reports about itself and what source stills, screenshots and
 * source status look like, as two maps of named JSON schemas. The stats answer is built from the
 * inside out: the recent-miss block goes into the engine block, which goes into the full answer,
 * while capture problems and stream health are separate entries reached by name. Much of the data
 * is optional, and a missing member often has a meaning of its own, given in its description. Keep
 * those descriptions in step with the code that fills the answer.
 */
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

SchemaMap engine_stats_schemas() {
  SchemaMap m;
  // An entry stands for a problem, so the list has no word for a healthy source. `captures` in
  // `StudioEngineStats` is required, which makes `[]` the way to say that nothing is wrong.
  m.add("CaptureProblem", object()
                              .desc("Active capture source on air showing no usable picture.")
                              .prop("source", text())
                              .prop("kind", text())
                              .prop("problem", text().one_of_texts({"permission", "waiting", "no_picture", "black"}))
                              .req({"source", "kind", "problem"}));
  // The counts overlap, so they can't simply be added up: `gpu` is a part of `render`, and
  // `resize` is a part of `render` plus `encode`. With render 10, gpu 4, encode 3, resize 5 and
  // skipped 2, the total is 10 + 3 + 2 = 15, which is also what the entries of `per_second` add up
  // to. The block is built on its own because it is moved into `engine` below; don't use the
  // variable after that.
  Schema missed_recent =
      object()
          .desc("Missed and skipped frames in the last 60 s by cause (the totals above count since the engine started). "
                "Stats colours and explains its Frame rate panel from these.")
          .prop("window_s", integer().desc("How many seconds this covers (60)."))
          .prop("render", integer().desc("Frames missed because drawing fell behind."))
          .prop("gpu", integer().desc("Of render, the frames missed waiting for the graphics card."))
          .prop("encode", integer().desc("Frames missed while the encoders held the frame loop back."))
          .prop("skipped", integer().desc("Frames an encoder left out (its queue was full)."))
          .prop("resize", integer().desc("Of render + encode, the frames missed while a window or divider was being resized."))
          .prop("per_second", array(integer()).desc("Missed plus skipped frames in each of the last 60 seconds, oldest first, now last."))
          .prop("upload_trouble", boolean().desc("The upload struggled at some point in the last 60 s (platforms behind, the "
                                                 "Studio's sender behind, or a platform paused)."));
  // There is no `req`, so a reader has to allow for any of these members being absent, and absence
  // doesn't mean the same everywhere. A missing `missed_gpu` stands for 0, while a missing
  // `gpu_pct` means the load isn't known and must not be shown as 0%. `missed_gpu` is already
  // counted in `missed_render`, so adding the two counts those frames twice. This variable is
  // moved into `StudioEngineStats` and is spent after that.
  Schema engine =
      object()
          .prop("cpu", number())
          .prop("fps", number())
          .prop("frame_ms", number())
          .prop("lagged", integer())
          .prop("frames", integer())
          .prop("memory_mb", integer())
          .prop("skipped", integer())
          .prop("encoded", integer())
          .prop("recovered", integer())
          .prop("restarts", integer())
          .prop("encode_ms", number())
          .prop("encoding_ms", integer())
          .prop("missed_render", integer())
          .prop("missed_encode", integer())
          .prop("missed_gpu", integer().desc("Of `missed_render`, the frames missed because the loop was waiting for the "
                                             "graphics card. Left out when 0."))
          .prop("gpu_pct", number().desc(
                               "How busy the graphics card is, in % (0 to 100), as last looked at (about every 2 s, in the "
                               "background; Stats never waits for it). Left out when this computer can't say (no tool for its "
                               "make of card), and also on a supported machine on the first call and the first after a pause "
                               "of more than 20 s while the sampler starts or wakes; clients should keep polling."))
          .prop("gpu_warning", text().desc("Said while the card is 90% busy or more: what that costs and what to do. Left out otherwise."))
          .prop("missed_reason", or_null("string"))
          .prop("missed_detail", or_null("string"))
          .prop("missed_recent", std::move(missed_recent));
  // Score and verdict can disagree on purpose. If the verdict is `great` with a score of 95 and
  // one of two destinations fails, the score is held at 75 while the word stays `great`. A client
  // therefore shouldn't work out one from the other.
  m.add("StudioStreamHealth",
        object()
            .desc("The live watch's latest verdict on the stream, left out until there is one. While some, but "
                  "not all, destinations have failed or reconnect, the score is held at 75 or less; the word stays "
                  "the verdict's.")
            .prop("score", integer().min(0).max(100))
            .prop("verdict", text().one_of_texts({"poor", "shaky", "good", "great"}))
            .prop("reason", text().desc("The main cause, when something is wrong."))
            .prop("detail", text().desc("One piece of advice, when something is wrong."))
            .req({"score", "verdict"}));
  // `req` lists what a client can count on; `scene` is in it although it takes null, so having no
  // scene is written out. `health` is left outside because there may be no verdict yet.
  // `recording` and `record` carry the same status under two names, so a change to one has to be
  // made to the other. Inside `delay` all three members are required, so when the block is present
  // a value that isn't known is sent as null.
  m.add("StudioEngineStats",
        object()
            .desc("Compositor metrics, active capture issues, output status, and per-source frame load.")
            .prop("engine", std::move(engine))
            .prop("scene", or_null("string"))
            .prop("collection_id", or_null("string").desc("Active scene collection ID."))
            .prop("profile_id", or_null("string").desc("Active settings profile ID."))
            .prop("history", object().prop("undo", or_null("string")).prop("redo", or_null("string")))
            .prop("canvas", object().prop("width", integer()).prop("height", integer()).prop("fps", integer()))
            .prop("stream", or_null("object")
                                .desc("The output that stands for the Studio's stream: the main stream, else an encode "
                                      "group, the vertical or the lighter stream.")
                                .prop("upload_struggling", boolean().desc("The upload struggled in the last 10 s."))
                                .prop("active", boolean().desc("False once the stream failed on every destination."))
                                .prop("reconnecting", boolean())
                                .prop("error", text().desc("Why the stream failed on every destination."))
                                .prop("reconnecting_reason", text().desc("Why the stream reconnects.")))
            .prop("health", ref("StudioStreamHealth"))
            .prop("recording", or_null("object").desc("The recording's status; null while nothing records."))
            .prop("record", or_null("object").desc("The same as `recording`, under the name the obs-websocket "
                                                   "requests read."))
            .prop("vertical_stream", or_null("object"))
            .prop("light_stream", or_null("object"))
            .prop("delay", object()
                               .desc("While the stream delay holds data, or still sends it after the stream stopped.")
                               .prop("draining", boolean().desc("A stopped stream's delay is still being sent."))
                               .prop("remaining_s", or_null("number").desc("Seconds until it is sent, whole; 0 when "
                                                                           "not draining."))
                               .prop("mb", or_null("number").desc("Megabytes it holds, to one decimal place."))
                               .req({"draining", "remaining_s", "mb"}))
            .prop("source_records", array(object().prop("name", text()).prop("file", text())))
            .prop("disk_free_mb", integer())
            .prop("replay", or_null("object"))
            .prop("virtualcam", or_null("object"))
            .prop("ndi", or_null("object"))
            .prop("captures", array(ref("CaptureProblem")))
            .prop("sources", array(object()
                                       .prop("name", text())
                                       .prop("sent", integer())
                                       .prop("width", or_null("integer"))
                                       .prop("height", or_null("integer"))
                                       .prop("waiting", boolean())
                                       .req({"name", "sent", "waiting"})))
            .prop("remux", or_null("object"))
            .prop("sidechain_cycles", array(object().prop("source", text()).prop("key", text()))
                                          .desc("Left out when there are none: sound loops the mixer cuts."))
            .req({"engine", "scene", "history", "canvas", "disk_free_mb", "captures", "sources"}));
  return m;
}

SchemaMap source_screenshot_schemas() {
  SchemaMap m;
  // Only `image` is required, and it takes null, so an answer without a picture still has the
  // member, and `waiting` or `error` can say why. Read a missing `waiting` as false.
  m.add("StudioSourceStill",
        object()
            .desc("Picker thumbnail response for a display, window, or camera.")
            .prop("image", or_null("string"))
            .prop("waiting", boolean().desc("Present and true only when a camera is temporarily disconnected or waiting for its first frame."))
            .prop("error", or_null("string"))
            .req({"image"}));
  // Neither member is in `req`, since both may come as query parameters or be left out for the raw
  // source. That they belong together is stated in the description only; the schema also matches a
  // body with just one of them. An item id needs its scene because OBS-style ids count per scene.
  m.add("StudioSourceScreenshotRequest",
        object()
            .desc("Optional scene-item target. Provide both `scene` and `item` (here or as query parameters; omit both to "
                  "capture the raw source).")
            .prop("scene", text().desc("Scene name holding `item`."))
            .prop("item", integer().desc("Scene item id in `scene`.")));
  m.add("StudioScreenshotResponse", object()
                                        .desc("Saved screenshot file result.")
                                        .prop("file", text().desc("Full local path of the saved PNG screenshot."))
                                        .req({"file"}));
  // No member is required, which is what lets `{}` match for a kind without live status. The parts
  // are independent, so a client should test for each one it uses. Once `camera` is present, it
  // has to carry both `state` and `tries`, and `tries` may be 0.
  m.add("StudioSourceStatus",
        object()
            .desc("Live health/status details for a source (`{}` when the source kind reports no live status).")
            .prop("camera", object()
                                .desc("Present for open camera/capture sources.")
                                .prop("state", text().one_of_texts({"live", "waiting"}))
                                .prop("message", or_null("string"))
                                .prop("tries", integer().min(0))
                                .req({"state", "tries"}))
            .prop("web_text", or_null("object")
                                  .prop("at_ms", integer().min(0))
                                  .prop("value", or_null("string"))
                                  .prop("error", or_null("string")))
            .prop("page", object().prop("ok", boolean()).prop("error", or_null("string")).req({"ok"}))
            .prop("app_on", array(integer())));
  return m;
}

}  // namespace corvalith::server::spec
