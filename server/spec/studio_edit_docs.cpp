/*
 * Describes the JSON of Studio editing: scene items and their boxes, the preview's layout, sound,
 * filters, media, encoder options and transitions. Two helpers build the item record and the four
 * box numbers, and one function registers the records under the names their refs use. A separate
 * lookup gives the success status of the editing routes that need a particular one. It knows
 * routes by method and path template alone, so a route that is renamed or starts to return a body
 * needs its entry there changed by hand.
 */
#include "server/spec/studio_edit_docs.hpp"

#include <utility>

namespace corvalith::server::spec {

namespace {

// Must be registered as StudioItemView, because children points back to that name to let groups
// hold items. The three members left out of the required list are the nullable ones: both
// transitions and deinterlace. frame has exactly six entries, three x and y pairs: an unrotated
// 200 by 100 picture at 50, 40 is [200, 0, 0, 100, 50, 40]. An entry may be null.
Schema item_view() {
  return object()
      .desc("One scene item as the Studio shows it.")
      .prop("id", integer().int64().desc("The item's id in its scene."))
      .prop("name", text())
      .prop("kind", text())
      .prop("visible", boolean())
      .prop("show", text().one_of_texts({"both", "stream", "recording"}))
      .prop("locked", boolean())
      .prop("audio", boolean())
      .prop("group", boolean())
      .prop("blend", text())
      .prop("scale_filter", text())
      .prop("srgb_off", boolean())
      .prop("frame", array(one_of({number(), null_type()}))
                         .min_items(6)
                         .max_items(6)
                         .desc("The visible picture on the canvas: its width vector, its height vector, its top-left corner."))
      .prop("children", array(ref("StudioItemView")).desc("A group's items, top first."))
      .prop("show_transition", or_null("string"))
      .prop("hide_transition", or_null("string"))
      .prop("deinterlace", or_null("string"))
      .prop("top_field_first", boolean())
      .prop("media", boolean())
      .prop("own_filters", boolean())
      .req({"id", "name", "kind", "visible", "show", "locked", "audio", "group", "blend", "scale_filter", "srgb_off",
            "frame", "children", "top_field_first", "media", "own_filters"});
}

// Adds the four numbers to the schema it is given, so a caller can start from an empty object or
// from one that already has an id. It marks nothing as required; each caller adds its own list.
// The parameter is a named value, so std::move is needed to pass it on as a temporary.
Schema box_numbers(Schema s) {
  return std::move(s)
      .prop("x", number().desc("Left edge, canvas pixels (-100000 to 100000)."))
      .prop("y", number().desc("Top edge, canvas pixels."))
      .prop("w", number().desc("Width, at least 1 pixel."))
      .prop("h", number().desc("Height, at least 1 pixel."));
}

}  // namespace

// Records are added in reading order, not in order of need, since refs are names. The record names
// are shared with whatever points at them, so a rename has to reach each ref.
SchemaMap studio_edit_schemas() {
  SchemaMap m;
  m.add("StudioItemView", item_view());
  // The items come in the order of the request, so match them by position or by id and don't sort
  // them first.
  m.add("StudioItemViews", array(ref("StudioItemView")).desc("The placed items, in the order they were asked for."));
  // With reused true the item shows a capture that already existed, so its settings may be older
  // than this request.
  m.add("StudioAddedSource", object()
                                 .desc("A new source's item, its settings, and whether an existing capture was reused.")
                                 .prop("item", ref("StudioItemView"))
                                 .prop("settings", object().more(true))
                                 .prop("reused", boolean())
                                 .req({"item", "settings", "reused"}));
  m.add("StudioAddedItem", object().prop("item", ref("StudioItemView")).req({"item"}));
  // The three forms follow the branches of StudioAddItemRequest. Tell them apart by their members:
  // settings and reused mark an added source, item alone an added item, and a bare view has its id
  // at the top level.
  m.add("StudioAddItemAnswer", one_of({ref("StudioAddedSource"), ref("StudioAddedItem"), ref("StudioItemView")}));
  // The branches are tried in the order group, existing, kind, so a body with both group and kind
  // makes a group. Nothing is required, because what is needed depends on the branch: {"existing":
  // "Logo", "copy": true} is complete, while a new source needs kind and name.
  m.add("StudioAddItemRequest",
        object()
            .desc("A group (with `items`: of these items), else an existing source (`copy`: a copy of it), else a new "
                  "source of `kind` and `name`.")
            .prop("group", or_null("string"))
            .prop("items", nullable_array(integer().int64()).max_items(500))
            .prop("existing", or_null("string"))
            .prop("copy", boolean())
            .prop("kind", text().desc("An OBS source id, like color_source."))
            .prop("name", text())
            .prop("settings", or_null("object").more(true))
            .prop("fit", boolean().desc("Fit the new source's item to the canvas.")));
  // x and y are page positions, unlike CanvasBox, which counts from the view's corner. A width or
  // height of 0 is allowed here; a view's box needs at least 1.
  m.add("PreviewHole", object()
                            .desc("A box where the page draws over the view, in page pixels.")
                            .prop("x", number())
                            .prop("y", number())
                            .prop("w", number().desc("0 to 20000."))
                            .prop("h", number().desc("0 to 20000."))
                            .prop("r", number().desc("The corner's radius, 0 to 200.").def(0))
                            .req({"x", "y", "w", "h"}));
  // Being relative, the box stays right when the view moves and changes only when the picture is
  // placed differently inside it. For a view at x 300, a canvas x of 20 lies at page x 320.
  m.add("CanvasBox", object()
                          .desc("The picture's box inside the view, relative to its corner.")
                          .prop("x", number())
                          .prop("y", number())
                          .prop("w", number().desc("1 to 16384."))
                          .prop("h", number().desc("1 to 16384."))
                          .req({"x", "y", "w", "h"}));
  // Only the box is required; the look may be left out. Colours are plain integers up to 0xFFFFFF,
  // so pure red, 0xFF0000, is sent as 16711680. Opacity has a step at its low end: 0.04 hides the
  // view, 0.05 still shows it.
  m.add("PreviewRect", object()
                            .desc("One view's box and look, in the page's CSS pixels.")
                            .prop("x", number().desc("-20000 to 20000."))
                            .prop("y", number().desc("-20000 to 20000."))
                            .prop("w", number().desc("1 to 16384."))
                            .prop("h", number().desc("1 to 16384."))
                            .prop("vh", number().desc("The page's visible height, 0 to 16384.").def(0))
                            .prop("canvas", ref_or_null("CanvasBox"))
                            .prop("bg", integer().min(0).max(0xFFFFFF).desc("0xRRGGBB."))
                            .prop("stripe", integer().min(0).max(0xFFFFFF).desc("0xRRGGBB."))
                            .prop("holes", array(ref("PreviewHole")).max_items(64))
                            .prop("opacity", number().min(0).max(1).desc("Below 0.05 the view is hidden."))
                            .prop("shade", number().min(0).max(1))
                            .req({"x", "y", "w", "h"}));
  // The body is the full layout, not a change to it. To move one view, send the boxes of the
  // others too, or they close.
  m.add("PreviewBody", object()
                            .desc("Where each view goes; an absent box closes its view.")
                            .prop("rect", ref_or_null("PreviewRect"))
                            .prop("program", ref_or_null("PreviewRect"))
                            .prop("vertical", ref_or_null("PreviewRect")));
  // An empty body is valid and clears the marks. Items in also don't count on their own: without
  // the primary id nothing is picked, even when that list is filled.
  m.add("PreviewSelectionBody",
        object()
            .desc("The items the preview marks as picked; without an id nothing is picked.")
            .prop("scene", text().desc("The scene whose items are picked."))
            .prop("id", integer().int64().desc("The primary item."))
            .prop("also", array(integer().int64()).desc("Further picked items."))
            .prop("frames", boolean().desc("Also draw the frame of every item of the scene.").def(false))
            .prop("guides", boolean().desc("Draw the distances to the canvas edges.").def(false)));
  // The keywords limit the length to 1 to 32 characters; whether the word is a real cursor name is
  // not part of the schema.
  m.add("CursorBody", object()
                           .prop("cursor", text().min_len(1).max_len(32).desc("A CSS cursor name, like move."))
                           .req({"cursor"}));
  // Leave save out while the mouse is still moving and send it as true with the last box, so a
  // drag writes the collection once and not at each step.
  m.add("StudioItemBoxRequest", box_numbers(object())
                             .prop("save", boolean().desc("Write the collection (the end of a drag)."))
                             .req({"x", "y", "w", "h"}));
  // Each entry is a box with the item's id placed in front, so many items can be changed in one
  // request. An empty list doesn't fit, as at least one entry is needed. reason says which action
  // led to the change and counts as a move when left out.
  m.add("StudioItemBoxes",
        object()
            .prop("items", array(box_numbers(object().prop("id", integer().int64())).req({"id", "x", "y", "w", "h"}))
                               .min_items(1)
                               .max_items(500))
            .prop("save", boolean())
            .prop("reason", text().one_of_texts({"move", "align", "distribute"}).def("move"))
            .req({"items"}));
  // All four sides are required, so the crop is replaced as a whole: to cut only the left by 40,
  // send 40, 0, 0, 0. The numbers count the source picture's pixels, not canvas pixels.
  m.add("StudioItemCrop", object()
                              .desc("Pixels of the item's picture cut away on each side, 0 to 100000.")
                              .prop("left", integer().min(0).max(100000))
                              .prop("top", integer().min(0).max(100000))
                              .prop("right", integer().min(0).max(100000))
                              .prop("bottom", integer().min(0).max(100000))
                              .prop("save", boolean())
                              .req({"left", "top", "right", "bottom"}));
  // Every member but width and height is required, so this is no partial change: read the
  // transform, alter what is needed and send it all back. The crop here has no upper limit in its
  // keywords, unlike StudioItemCrop.
  m.add("StudioItemTransform",
        object()
            .desc("The whole transform of a scene item.")
            .prop("x", number())
            .prop("y", number())
            .prop("rotation", number())
            .prop("scale_x", number())
            .prop("scale_y", number())
            .prop("alignment", integer().min(0).max(15))
            .prop("bounds", text().one_of_texts({"none", "stretch", "fit", "fill", "width", "height", "max"}))
            .prop("bounds_alignment", integer().min(0).max(15))
            .prop("bounds_width", number())
            .prop("bounds_height", number())
            .prop("crop_left", integer().min(0))
            .prop("crop_top", integer().min(0))
            .prop("crop_right", integer().min(0))
            .prop("crop_bottom", integer().min(0))
            .prop("width", integer().min(0))
            .prop("height", integer().min(0))
            .req({"x", "y", "rotation", "scale_x", "scale_y", "alignment", "bounds", "bounds_alignment",
                  "bounds_width", "bounds_height", "crop_left", "crop_top", "crop_right", "crop_bottom"}));
  // One word names the whole action, without further values. On and off have words of their own,
  // such as lock and unlock, so sending the same word twice doesn't flip the state. up and down
  // move relative to the present place; StudioPlace gives a fixed one.
  m.add("StudioItemEdit",
        object()
            .prop("do", text().one_of_texts({"show", "hide", "lock", "unlock", "fit", "remove", "up", "down", "top",
                                             "bottom", "stretch", "center", "reset", "flip_h", "flip_v", "rotate_cw",
                                             "rotate_ccw", "rotate180", "duplicate", "blend_normal", "blend_additive",
                                             "blend_subtract", "blend_screen", "blend_multiply", "blend_lighten",
                                             "blend_darken", "blend_method_default", "blend_method_srgb_off",
                                             "scale_off", "scale_point", "scale_bicubic", "scale_bilinear",
                                             "scale_lanczos", "scale_area", "stream_and_recording", "stream_only",
                                             "recording_only"}))
            .req({"do"}));
  // Null is a command here, to leave the group, and not a sign to keep things as they are.
  m.add("StudioItemGroup",
        object().prop("group", or_null("integer").desc("The group item to go into; null: out of its group.")));
  // Counts from the top, as children in StudioItemView does, so in a list of five items the bottom
  // one is at 4.
  m.add("StudioPlace", object()
                           .prop("to", integer().min(0).desc("The place counted from the top (0: first)."))
                           .req({"to"}));
  // A partial change: send just what should differ. canvas has a default, so leaving it out means
  // the main one. The sync range is lopsided, from -950 to 20000 ms. The middle of balance is 0.5,
  // not 0, and tracks are numbered from 1 to 6.
  m.add("StudioAudioChange",
        object()
            .desc("What to change of a source's sound; a member left out or null stays as it is.")
            .prop("canvas", text().one_of_texts({"main", "vertical"}).def("main"))
            .prop("volume_db", number().desc("-100 to 26."))
            .prop("muted", boolean())
            .prop("vertical_linked", boolean())
            .prop("global_main", boolean())
            .prop("global_vertical", boolean())
            .prop("monitor", text().one_of_texts({"off", "only_me", "me_and_stream"}))
            .prop("balance", number().desc("0 (left) to 1 (right)."))
            .prop("sync_ms", integer().min(-950).max(20000))
            .prop("mono", boolean())
            .prop("push_to_talk", boolean())
            .prop("push_to_talk_ms", integer().min(0).max(5000))
            .prop("push_to_mute", boolean())
            .prop("push_to_mute_ms", integer().min(0).max(5000))
            .prop("mic", boolean())
            .prop("tracks", array(integer().min(1).max(6)).max_items(6)));
  // The order carries meaning, so a client must not sort the list by name. scope is not required
  // because it appears just in an item's listing, where filters of the source and of the item
  // stand together.
  m.add("StudioFilterViews",
        array(object()
                  .prop("name", text())
                  .prop("kind", text().desc("The filter's OBS id."))
                  .prop("enabled", boolean())
                  .prop("scope", text().one_of_texts({"source", "item"}).desc("An item's listing only."))
                  .req({"name", "kind", "enabled"}))
            .desc("The filters in the order they act."));
  // A missing file_bytes means that the size is unknown, which is not the same as 0. Position and
  // length use the same unit, so their ratio gives the progress, except when duration_ms is 0.
  m.add("StudioMediaStatus",
        object()
            .prop("state", text().one_of_texts({"playing", "paused", "stopped", "ended"}))
            .prop("time_ms", integer().min(0).desc("Where playback is, whole milliseconds."))
            .prop("duration_ms", integer().min(0))
            .prop("file_bytes", integer().min(0).desc("The file's size; left out when it can't be looked up."))
            .req({"state", "time_ms", "duration_ms"}));
  // With defaults {"a": 1, "b": 2} and a stored {"b": 5}, the answer is {"a": 1, "b": 5}. It
  // doesn't show which values were stored.
  m.add("StudioSettings", object().more(true).desc("Settings: the kind's defaults with the stored values over them."));
  // Every member is required, so a reader never has to fill in a length or kind. Look for the
  // entry with default true to find the one in use by default.
  m.add("NamedTransition", object()
                                .desc("One of the collection's named transitions.")
                                .prop("name", text())
                                .prop("kind", text())
                                .prop("ms", integer().min(0).max(20000).desc("A cut lasts 0."))
                                .prop("settings", object().more(true))
                                .prop("default", boolean().desc("The collection's one default transition."))
                                .req({"name", "kind", "ms", "settings", "default"}));
  // An empty body is valid and describes a fade of 300 ms that is not the default transition.
  m.add("NamedTransitionInput",
        object()
            .desc("A new named transition; every member may be left out.")
            .prop("name", text().desc("1 to 100 letters on one line, unique in the collection."))
            .prop("kind", text().def("fade_transition"))
            .prop("ms", integer().min(0).max(20000).def(300))
            .prop("settings", object().more(true).desc("OBS transition settings, up to 256 KB."))
            .prop("default", boolean().def(false)));
  // Settings act in two ways: sent alone they are laid over the old ones, sent with a new kind
  // they replace them, as the old kind's options may not apply. To move the default away, set it
  // to true on another transition. The upper limit of ms is in the description, not a keyword.
  m.add("NamedTransitionPatch",
        object()
            .desc("A change of a named transition; a member left out or null stays as it is.")
            .prop("ms", or_null("integer").min(0).desc("0 to 20000; a cut lasts 0 whatever this says."))
            .prop("kind", or_null("string").desc("A new kind; settings sent with it replace the old ones."))
            .prop("default", or_null("boolean").desc("True makes it the default; false changes nothing."))
            .prop("settings", Schema().desc("An object of OBS transition settings, written over the old ones.")));
  m.add("RenameTransitionBody", object()
                                    .prop("name", text().desc("The new name, trimmed: 1 to 100 letters on one line."))
                                    .req({"name"}));
  // name is nullable and not required, so no body, {} and a null name all lead to the numbered
  // name.
  m.add("DuplicateTransitionBody",
        object()
            .desc("The whole body may be left out.")
            .prop("name", or_null("string").desc("The copy's name; none: the name followed by the first free number.")));
  // Here settings must be sent, though its schema sets no type and leaves the object rule to the
  // description. Options not named keep their values, since the new ones are laid over the kind's.
  m.add("TransitionKindSettingsBody",
        object()
            .prop("settings", Schema().desc("An object of OBS transition settings, written over the kind's."))
            .req({"settings"}));
  // Has no settings, just a kind and a length; scenes and items share it, both through a union
  // with null.
  m.add("SceneTransition", object()
                               .prop("kind", text().desc("A transition kind, like fade_transition."))
                               .prop("ms", integer().min(0).max(20000))
                               .req({"kind", "ms"}));
  // Null removes the scene's own transition. The key itself is not required, so the structure
  // accepts {} as well.
  m.add("SceneTransitionBody",
        object().prop("transition", one_of({ref("SceneTransition"), null_type()}).desc("None: the scene has none of its own.")));
  // An item has two transitions and show picks the one to change, so setting both takes two
  // requests. show is required because a missing value would leave open which one is meant.
  m.add("ItemTransitionBody",
        object()
            .prop("show", boolean().desc("True: the transition as the item is shown; false: as it is hidden."))
            .prop("transition", one_of({ref("SceneTransition"), null_type()}).desc("None clears it."))
            .req({"show"}));
  // The members are open because the option names depend on the encoder. The limit of 64 stands in
  // the description and not as a keyword.
  m.add("EncoderSettingsBody",
        object().prop("settings", object().more(true).desc("The options chosen so far, up to 64, by name.")));
  // default is text for each option, so a number arrives as "20" and has to be converted before
  // use. An option may carry members beyond the five required ones. values repeats what was sent,
  // not what an encoder made of it.
  m.add("EncoderOptions",
        object()
            .prop("options", array(object()
                                       .prop("key", text())
                                       .prop("label", text())
                                       .prop("help", text())
                                       .prop("default", text())
                                       .prop("choices", array(text()))
                                       .more(true)
                                       .req({"key", "label", "help", "default", "choices"}))
                                 .desc("The encoder's options; none for an encoder without any."))
            .prop("values", object().more(true).desc("The settings as they were sent."))
            .req({"options", "values"}));
  // Null means any for a scene but remove for the transition. {"from": null, "to": "End",
  // "transition": "Fade"} uses Fade from any scene to End; the same body with a null transition
  // clears that rule.
  m.add("TransitionMatrixBody",
        object()
            .desc("One rule of the transition matrix; a scene left null is any scene, a null transition clears the rule.")
            .prop("from", or_null("string"))
            .prop("to", or_null("string"))
            .prop("transition", or_null("string").desc("A named transition.")));
  // The list replaces the old one, so adding a button means sending the existing ones as well. An
  // empty list is allowed and leaves none; more than ten don't fit.
  m.add("QuickListBody",
        object()
            .desc("The quick transitions, in button order; they replace the stored ones.")
            .prop("list", array(object()
                                    .prop("kind", text().desc("A transition kind, like fade_transition."))
                                    .prop("ms", integer().min(0).max(20000))
                                    .req({"kind", "ms"}))
                              .max_items(10))
            .req({"list"}));
  // Choosing a kind that already has a transition uses that one, so repeating the request doesn't
  // pile up copies.
  m.add("StudioTransitionChoice",
        object()
            .desc("The collection's transition: a transition of this kind becomes current, made when there is none.")
            .prop("kind", text().desc("A transition kind, like fade_transition."))
            .prop("ms", integer().min(0).max(20000).desc("Length; a cut lasts 0 whatever this says."))
            .req({"kind", "ms"}));
  // settings may be left out or null, so a filter can be added with just its kind and name.
  m.add("StudioNewFilter", object()
                               .prop("kind", text().desc("An OBS filter id."))
                               .prop("name", text())
                               .prop("settings", or_null("object").more(true))
                               .req({"kind", "name"}));
  return m;
}

// Compares with path templates, braces included, so pass the route's pattern:
// "/studio/engine/scenes/Intro/items" matches nothing. The views it returns point to string
// literals, so they stay valid after the call.
std::optional<std::string_view> studio_edit_success_status(std::string_view method, std::string_view path) {
  // Creating an item is the one 201 here. The method is checked too, so a GET on the same path
  // falls through to the empty answer.
  if (method == "POST" && path == "/studio/engine/scenes/{scene}/items") return "201";
  // Routes that succeed without a body. Add one only if its handler sends nothing back, as a 204
  // answer can't carry content. The method is part of the entry because one path may serve several
  // methods with different results.
  constexpr std::pair<std::string_view, std::string_view> kNoContent[] = {
      {"POST", "/studio/engine/scenes/{scene}/items/{id}/edit"},
      {"PUT", "/studio/engine/scenes/{scene}/items/{id}/group"},
      {"PUT", "/studio/engine/scenes/{scene}/items/{id}/order"},
      {"POST", "/studio/engine/scenes/{scene}/move"},
      {"PUT", "/studio/engine/sources/{name}/audio"},
      {"POST", "/studio/engine/sources/{name}/web"},
      {"POST", "/studio/engine/sources/{name}/rename"},
      {"PUT", "/studio/engine/transitions/{kind}/settings"},
      {"PUT", "/studio/engine/scenes/{scene}/transition"},
      {"PUT", "/studio/engine/scenes/{scene}/items/{id}/transition"},
  };
  // A plain scan is enough for so short a table. Method and path must both match exactly, and the
  // entries are bound by reference, so nothing is copied.
  for (const auto& [m, p] : kNoContent) {
    if (m == method && p == path) return "204";
  }
  // An empty optional means that this table has no particular status for the route; the caller has
  // to choose one. It does not mean that the route is unknown.
  return std::nullopt;
}

}  // namespace corvalith::server::spec
