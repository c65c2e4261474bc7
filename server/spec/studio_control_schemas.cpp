/*
 * Describes the JSON bodies and answers of the Studio's controls, from the virtual camera and NDI
 * output to file dialogs, quick transitions and the scene collection library. One function fills a
 * map, mostly placing a request body near the answer it leads to. Local strings and one local
 * schema hold what several records share, so they must be declared before the records that use
 * them. Many limits are stated in descriptions and not as schema keywords, so a reader of the
 * keywords alone sees a looser rule than the text gives.
 */
#include "server/spec/schema_groups.hpp"

namespace corvalith::server::spec {

// Nearly every record is written out in place; the one ref is from CollectionSummaries to
// CollectionSummary, so the other records can be renamed without touching a ref in this map.
SchemaMap studio_control_schemas() {
  SchemaMap m;
  // Ends the descriptions of CameraBody's source and NdiBody's name. Blanks at the ends break this
  // rule, where kEntryName further down trims them: " Cam" is wrong here but becomes "Cam" there.
  const char* kName = "1 to 100 characters, no blank at either end, no control character; sent as is.";
  // The first part of the source text is wrapped in std::string because a literal and a char
  // pointer can't be joined with +. Turning the camera on while it runs restarts it, which is how
  // another source is chosen.
  m.add("CameraBody", object()
                          .desc("Turn the virtual camera on (a restart when it runs) or off.")
                          .prop("on", boolean())
                          .prop("source", or_null("string").desc(std::string("A scene or source the camera shows "
                                                                             "alone; none: the program. ") +
                                                                 kName))
                          .req({"on"}));
  // every_app is not required, since it is told only while the camera is active. A missing value
  // therefore means not told, not false.
  m.add("VirtualCameraState",
        object()
            .desc("The virtual camera after the change.")
            .prop("active", boolean())
            .prop("every_app", boolean().desc("Only while active: every app sees the camera, not only the older ones."))
            .req({"active"}));
  // Deals with the camera device itself, while CameraBody starts and stops the picture sent to it.
  m.add("CameraSetupBody", object()
                               .desc("Set up the camera every program on this computer sees (true) or take it "
                                     "away (false); the system asks for your consent.")
                               .prop("every_app", boolean())
                               .req({"every_app"}));
  // Possible and on are separate facts: the camera may be possible here and still not be set up.
  // All three members are required, so no answer has to be guessed from a missing key.
  m.add("VirtualCameraSetup",
        object()
            .desc("Whether the camera every program sees can be set up here, and whether it is.")
            .prop("every_app_possible", boolean().desc("The system's loopback camera module is at hand."))
            .prop("every_app_on", boolean().desc("The camera every program sees is set up now."))
            .prop("store", boolean().desc("Runs as a packaged app; always false here."))
            .req({"every_app_possible", "every_app_on", "store"}));
  // Built like CameraBody, with std::string first so that kName can be appended. A body of {"on":
  // true} alone is valid and uses the default name.
  m.add("NdiBody", object()
                       .desc("Turn the NDI network output on (a restart when it runs) or off.")
                       .prop("on", boolean())
                       .prop("name", or_null("string").desc(std::string("The NDI source name other machines see; "
                                                                        "none: \"Corvalith\". ") +
                                                            kName))
                       .req({"on"}));
  // name is required but nullable, so an output that is off gives {"active": false, "name": null}.
  m.add("NdiOutputState", object()
                              .desc("The NDI output after the change.")
                              .prop("active", boolean())
                              .prop("name", or_null("string").desc("The source name in use; null while off."))
                              .req({"active", "name"}));
  // Has no required member: {} is a valid body and has the same effect as an empty name.
  m.add("ChapterBody", object()
                           .desc("A chapter mark at this moment of the running recording.")
                           .prop("name", text().desc("Up to 100 characters, no control character; empty or left "
                                                     "out: the recording numbers the mark.")));
  // scene has to be sent even when the canvas already has a scene and the name goes unused.
  m.add("VerticalBody", object()
                            .desc("The name of the vertical canvas's first scene, used only while it has none.")
                            .prop("scene", text())
                            .req({"scene"}));
  // scene and item belong together, but the structure doesn't tie them, as no member is required:
  // {"scene": "Tall", "item": 3} follows and {} stops. Item 0 is a real id, so test for null and
  // not for zero. The list for what must include null, or null would fail the list though the type
  // allows it.
  m.add("FollowSet", object()
                         .desc("Follow a face or the action in one item of a vertical scene (scene and item), or "
                               "stop (neither). Other members are refused.")
                         .prop("scene", or_null("string").desc("A vertical scene's name, 1 to 100 characters on one "
                                                               "line once trimmed; sent as is."))
                         .prop("item", or_null("integer").desc("The item's id in that scene, 0 or more."))
                         .prop("what", or_null("string").one_of_texts_or_null({"face", "action"})));
  // The 30 second limit means the global shortcuts don't stay off for good when the false never
  // arrives.
  m.add("CaptureKeys", object()
                           .desc("true: a shortcut field waits for a key, so the global shortcuts are let go for up "
                                 "to 30 s; false: they are taken back.")
                           .prop("on", boolean())
                           .req({"on"}));
  // The id joins a kind of alert and a source: for a source named Desk, mic:muted:Desk and
  // mic:quiet:Desk are two alerts, silenced one at a time.
  m.add("SilenceAlert", object()
                             .desc("A mic alert of the live watch, not raised again this stream; other ids are "
                                   "refused.")
                             .prop("id", text().desc("The live alert's id: mic:muted:<source> or "
                                                       "mic:quiet:<source>."))
                             .req({"id"}));
  // kind also settles the form of the answer in FilePicked. Two filter entries look like
  // "Recordings (*.mkv *.mp4);;Pictures (*.png)". The limit counts bytes, so letters outside ASCII
  // use up more of it.
  m.add("FilePick", object()
                         .desc("Which file dialog the desktop opens, and the file types it offers.")
                         .prop("kind", text().one_of_texts({"file", "files", "save", "folder"}))
                         .prop("filter", text().desc("Entries separated by ;; each a label and its patterns, like "
                                                     "\"Recordings (*.mkv *.mp4)\"; at most 2000 bytes."))
                         .req({"kind"}));
  // path is required in all three forms, so a closed dialog is an explicit null and not a missing
  // key. Check the type before use, as "files" gives a list.
  m.add("FilePicked", object()
                          .desc("The user's choice: a path, a list of paths for \"files\", or null when the dialog "
                                "was closed without one.")
                          .prop("path", one_of({text(), array(text()), null_type()}))
                          .req({"path"}));
  // The address, not the title, decides whether a window is already open, so the same url under a
  // new name brings the old window forward.
  m.add("WebWindowBody", object()
                             .desc("A web page to show in a small window of the desktop program; the same address "
                                   "again brings its window to the front.")
                             .prop("name", text().desc("The window's title: 1 to 100 characters once trimmed."))
                             .prop("url", text().desc("An absolute http or https address with a host, at most 4096 "
                                                      "bytes."))
                             .req({"name", "url"}));
  m.add("ScreenAccess", object()
                            .desc("Whether the program may capture the screen; always granted on this desktop.")
                            .prop("granted", boolean())
                            .req({"granted"}));
  // Shared by switches and pauses. For a pause, true means stop for now, so the value must not be
  // read as running.
  m.add("OnBody", object().desc("true turns on (or pauses), false off (or resumes).").prop("on", boolean()).req({"on"}));
  // A missing or null global flag counts as yes, so treating it as false would silence the channel
  // in that picture. settings is left open because its members depend on kind.
  m.add("NewChannel",
        object()
            .desc("A device for a global sound channel: a new source of that kind, name and settings.")
            .prop("global_main", or_null("boolean").desc("Heard in the main picture; left out or null: yes."))
            .prop("global_vertical", or_null("boolean").desc("Heard in the vertical picture; left out or null: yes."))
            .prop("kind", text().desc("An OBS source id, like pulse_input_capture."))
            .prop("name", text().desc("1 to 100 letters on one line."))
            .prop("settings", or_null("object").more(true).desc("The source's settings; null or left out: none."))
            .req({"kind", "name"}));
  // file is required and nullable: a path tells that the recording runs, null that it has stopped.
  m.add("SourceRecording", object()
                               .desc("A source recorded on its own.")
                               .prop("file", or_null("string").desc("The file it records to; null after a stop."))
                               .req({"file"}));
  m.add("BlackState", object()
                          .desc("The program after the fade.")
                          .prop("black", boolean().desc("Faded to black."))
                          .req({"black"}));
  // Null is a normal answer before the first picture, not an error. A data URL holds the whole
  // image, so no second request is needed.
  m.add("StudioPicture", object()
                             .desc("A picture as a PNG data URL; null while there is nothing to show yet.")
                             .prop("image", or_null("string"))
                             .req({"image"}));
  // Because nothing is trimmed, " Intro" and "Intro" are two different scenes; send the name
  // exactly as it was listed.
  m.add("SceneBody", object()
                         .desc("A scene's name, as stored (not trimmed).")
                         .prop("scene", text())
                         .req({"scene"}));
  // All four are required, so this replaces the options as a set. To change one, send the other
  // three with their current values.
  m.add("StudioModeOptions", object()
                                 .desc("Studio Mode's options, all four each time.")
                                 .prop("swap", boolean().desc("Swap after a transition."))
                                 .prop("duplicate_scene", boolean().desc("Copy the scene on air."))
                                 .prop("duplicate_sources", boolean().desc("Copy its sources too."))
                                 .prop("double_click", boolean().desc("Double-click a scene to send it on air."))
                                 .req({"swap", "duplicate_scene", "duplicate_sources", "double_click"}));
  // The type is set by hand to object or null, so quick can be null while its members stay
  // described. When it is an object, both kind and ms are needed, ms from 0 to 20000 inclusive.
  // Left out or null, the collection's transition is used.
  m.add("QuickBody",
        object()
            .desc("Send the preview on air; a quick transition for this one switch, else the collection's.")
            .prop("quick", object()
                               .set("type", json::Value::array({"object", "null"}))
                               .prop("kind", text().one_of_texts({"cut_transition", "corvalith_move", "fade_transition",
                                                                  "wipe_transition", "swipe_transition",
                                                                  "slide_transition", "obs_stinger_transition",
                                                                  "fade_to_color_transition"}))
                               .prop("ms", integer().min(0).max(20000))
                               .req({"kind", "ms"})));
  // The depth limit means a file nine folders down is not found; choosing a folder nearer to it
  // helps.
  m.add("FolderBody", object()
                          .desc("The folder tree to search (8 levels deep at most, hidden folders skipped).")
                          .prop("folder", text().desc("An absolute folder path, at most 4,096 bytes."))
                          .req({"folder"}));
  // The keys of found are paths, so no property names can be listed; additionalProperties makes it
  // a map from text to text. An answer looks like {"found": {"/old/a.png": "/new/a.png"}}, and {}
  // means that nothing turned up.
  m.add("MissingFilesFound",
        object()
            .desc("Where the missing files were found; the search changes nothing.")
            .prop("found", object()
                               .desc("Missing path as listed → the file found for it; paths not found are left out.")
                               .set("additionalProperties", text().value()))
            .req({"found"}));
  // The id is a file name without its ending, so a slash is not among the permitted characters:
  // "My Scenes" fits, "../x" does not. The length is held by keywords, the permitted characters by
  // the description alone.
  m.add("CollectionIdBody",
        object()
            .desc("One collection of the list, by its id.")
            .prop("id", text().min_len(1).max_len(128).desc("Letters, digits, spaces, \"-\", \".\" and \"_\"; not starting with \".\"."))
            .req({"id"}));
  // id and name can differ, and CollectionIdBody takes the id.
  m.add("CollectionSummary", object()
                                 .prop("id", text().desc("The file name without \".json\"."))
                                 .prop("name", text())
                                 .prop("scenes", integer().min(0))
                                 .prop("sources", integer().min(0))
                                 .req({"id", "name", "scenes", "sources"}));
  // An empty list has two readings, no collections or no program, and the answer doesn't tell them
  // apart.
  m.add("CollectionSummaries", array(ref("CollectionSummary")).desc("Sorted by name; empty when the program isn't here."));
  // Not added to the map, so it has no name of its own and is written into both device_resets and
  // skipped. Being const, it can't be altered by the first use before the second.
  const auto note = object()
                        .prop("category", text())
                        .prop("name", text())
                        .prop("kind", text())
                        .prop("reason", text())
                        .req({"category", "name", "kind", "reason"});
  // Every member is required, so a clean import has empty lists and zeros, not missing keys.
  // scene_names holds the first names only; take the number of scenes from scenes and not from
  // that list's length.
  m.add("CollectionImportPreview",
        object()
            .desc("What an import would bring and what wouldn't come across; nothing changes.")
            .prop("source", text().one_of_texts({"obs", "streamlabs"}))
            .prop("id", text())
            .prop("name", text())
            .prop("scenes", integer().min(0))
            .prop("sources", integer().min(0))
            .prop("web_pages", integer().min(0))
            .prop("scene_names", array(text()).desc("The first scenes' names."))
            .prop("truncated_scenes", integer().min(0))
            .prop("device_resets", array(note))
            .prop("device_resets_total", integer().min(0))
            .prop("blocked_pages", array(text()))
            .prop("skipped", array(note))
            .prop("skipped_total", integer().min(0))
            .prop("missing", array(text()).desc("Source kinds the Studio doesn't offer."))
            .req({"source", "id", "name", "scenes", "sources", "web_pages", "scene_names", "truncated_scenes",
                  "device_resets", "device_resets_total", "blocked_pages", "skipped", "skipped_total", "missing"}));
  // note and previous_id may be missing, unlike LibraryImported, where previous_id is required.
  // The name can differ from the one asked for.
  m.add("CollectionImported", object()
                                  .desc("The new scene collection, now open in the Studio.")
                                  .prop("id", text())
                                  .prop("name", text().desc("The collection's name, made unique in the library."))
                                  .prop("note", text().desc("What won't show, when something won't."))
                                  .prop("previous_id", text().desc("The collection current before."))
                                  .req({"id", "name"}));
  // Shared by the bodies that create, rename and import, so the three state one rule. The length
  // counts after trimming: 100 letters with a blank on each side still fit.
  const char* kEntryName = "1 to 100 characters once the white space at both ends is trimmed, no control character.";
  // Narrower than the ids of CollectionIdBody, which may hold spaces, dots and underscores and run
  // to 128 characters. The two kinds of id are not interchangeable.
  const char* kEntryId = "1 to 64 ASCII letters, digits or \"-\", as the list gives it.";
  // current holds an id, so find the name in use by looking that id up in list.
  m.add("LibraryListing", object()
                              .desc("One shelf of the Studio library: the scene collections or the profiles.")
                              .prop("current", text().desc("The id of the entry in use."))
                              .prop("list", array(object()
                                                      .prop("id", text())
                                                      .prop("name", text())
                                                      .req({"id", "name"})))
                              .req({"current", "list"}));
  m.add("LibraryCreateBody", object()
                                 .desc("A new scene collection or profile.")
                                 .prop("name", text().desc(kEntryName))
                                 .prop("copy", boolean().def(false).desc("Start as a copy of the current one."))
                                 .req({"name"}));
  // Answers both making an entry and switching to one, so note is optional and absent when there
  // is nothing to remark.
  m.add("LibraryEntryId", object().desc("The entry made or now current.").prop("id", text()).prop(
                              "note", text().desc("The Studio's remark on the switch, when it has one.")).req({"id"}));
  m.add("LibraryIdBody", object().desc("The entry to make current.").prop("id", text().desc(kEntryId)).req({"id"}));
  // vertical is there for other renames; a library rename gives the same result with or without
  // it.
  m.add("NameBody", object()
                        .desc("A new name.")
                        .prop("name", text().desc(kEntryName))
                        .prop("vertical", boolean().def(false).desc("Not used by a library rename."))
                        .req({"name"}));
  // The 1 MiB covers the name as well, so the document itself must stay a little below that.
  // sources has no item schema: it must be a list, and nothing is said of what it holds.
  m.add("LibraryImportBody",
        object()
            .desc("A scene collection document to add to the library (up to 1 MiB with its name).")
            .prop("name", text().desc(kEntryName))
            .prop("doc", object().desc("An OBS-format scene collection: an object whose \"sources\" is a list.")
                             .prop("sources", array()).req({"sources"}))
            .req({"name", "doc"}));
  // The import switches collections at once. previous_id is what a caller needs to switch back,
  // sent as the id of a LibraryIdBody.
  m.add("LibraryImported", object()
                               .desc("The imported scene collection, now the current one.")
                               .prop("id", text())
                               .prop("name", text().desc("The name stored, made unique among the collections."))
                               .prop("previous_id", text().desc("The collection current before."))
                               .req({"id", "name", "previous_id"}));
  // Lists no members, as two kinds of document share it. Treat {} as an entry without saved
  // content, not as a failure.
  m.add("LibraryDocument", object().desc("The entry's document as stored: a scene collection or a profile's "
                                         "settings; {} when it was never saved."));
  return m;
}

}  // namespace corvalith::server::spec
