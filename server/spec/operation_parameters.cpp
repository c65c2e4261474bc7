/*
 * Builds the OpenAPI parameter objects for the operations that take query or header parameters.
 * operation_extra_parameters matches the method and path template as exact text and fills an array
 * from one branch; an operation that matches none gets an empty array, not null. The query helper
 * goes through parameter, and the two still-image operations share their `w` and `fresh` builders
 * so that both describe them alike.
 */
#include "server/spec/operation_parameters.hpp"

#include <string>

#include "server/spec/schema_words.hpp"

namespace corvalith::server::spec {

namespace {

// Feeds both the schema's default and the description, so those two agree. The maximum of 320 is
// written out in both places and has to be changed in both.
constexpr int kStillWidthDefault = 240;

Value parameter(std::string_view name, std::string_view in, bool required, Schema schema, std::string_view description) {
  Value p = Value::object();
  p["name"] = name;
  p["in"] = in;
  p["required"] = required;
  p["schema"] = std::move(schema).value();
  p["description"] = description;
  return p;
}

// Optional unless the last argument says otherwise, so the calls below that end in `true` are the
// required parameters.
Value query(std::string_view name, Schema schema, std::string_view description, bool required = false) {
  return parameter(name, "query", required, std::move(schema), description);
}

Schema platform_names() { return text().one_of_texts({"twitch", "youtube", "kick", "facebook"}); }

}  // namespace

Value still_width_parameter() {
  return query("w", integer().def(kStillWidthDefault).min(1).max(320),
               "Requested thumbnail width in pixels (default " + std::to_string(kStillWidthDefault) + ", max 320).");
}

Value still_fresh_parameter() {
  // A list of types lets both spellings in the description fit: `1` as an integer and `true` as a
  // boolean.
  Value types = Value::array({"string", "integer", "boolean"});
  return query("fresh", Schema().set("type", std::move(types)),
               "Pass `1` (or `true`) to bypass the 15 s still cache and probe a fresh frame.");
}

Value operation_extra_parameters(std::string_view method, std::string_view path) {
  Value list = Value::array();
  const auto is = [&](std::string_view m, std::string_view p) { return method == m && path == p; };
  if (is("PUT", "/designs/{id}")) {
    // Goes with the 409 `design_changed` that extra_responses documents for the same route; change
    // the two together.
    list.push_back(query("base_updated_at", integer().int64(),
                         "The `updated_at` of the design as you loaded it. If the stored design has changed since, nothing "
                         "is written and the answer is 409 `design_changed`. Leave it out to save without the check."));
  } else if (is("GET", "/labels")) {
    // The bounds are whole hours: -720 / 60 = -12 and 840 / 60 = 14, so UTC-12 to UTC+14.
    list.push_back(query("tz_offset_min", integer().min(-720).max(840).def(0),
                         "Viewer timezone offset in minutes (`-720` to `840`, default `0` UTC) for monthly label calendar "
                         "bounds."));
  } else if (is("GET", "/clips/{id}/file")) {
    // Calls parameter directly because this one travels in a header. The 206 and 416 it mentions
    // are described in extra_responses.
    list.push_back(parameter("Range", "header", false, text(),
                             "A byte range (`bytes=0-1023`) so a player can seek: answered `206` with `Content-Range`, or "
                             "`416` when it is outside the file."));
  } else if (is("GET", "/studio/engine/scenes/{scene}/audio")) {
    list.push_back(query("canvas", text().one_of_texts({"main", "vertical"}).def("main"),
                         "`vertical` lists each sound's volume and mute as the vertical canvas's own mix has them (its own "
                         "where set, else the main ones); `main` (the default) is the main mix. Anything else is a 400."));
  } else if (is("GET", "/studio/engine/scenes/{scene}/thumbnail")) {
    // Not the shared still_width_parameter: this route allows 64 to 640 with a default of 256,
    // where the stills allow 1 to 320 with a default of 240.
    list.push_back(query("w", integer().min(64).max(640).def(256), "The thumbnail's width in pixels; its height "
                                                                    "keeps the scene's canvas shape."));
  } else if (is("POST", "/studio/engine/sources/{name}/screenshot")) {
    // Each of the two is optional by itself, and an OpenAPI parameter list can't say that one
    // needs the other, so the pairing rule is told in both descriptions.
    list.push_back(query("scene", text(),
                         "Scene name holding `item` when capturing a scene item with transforms and filters (must be "
                         "paired with `item`)."));
    list.push_back(query("item", integer(),
                         "Scene item id in `scene` to capture with transforms and filters (must be paired with `scene`)."));
  } else if (is("GET", "/studio/engine/screens/{id}/still")) {
    list.push_back(query("window", boolean().def(false), "`true` treats `{id}` as a window id instead of a display id."));
    list.push_back(still_width_parameter());
    list.push_back(still_fresh_parameter());
  } else if (is("GET", "/studio/engine/still")) {
    // The path names no source here, so these three required values together say which one to
    // capture.
    list.push_back(query("kind", text(), "Source input kind id (for example `av_capture_input_v2`).", true));
    list.push_back(query("key", text(), "Device setting key (for example `device`).", true));
    list.push_back(query("value", text(), "Selected device setting value.", true));
    list.push_back(still_width_parameter());
    list.push_back(still_fresh_parameter());
  } else if (is("DELETE", "/studio/engine/channels/{channel}")) {
    // Has no default, unlike `canvas` on the audio route: leaving it out means both pictures,
    // which neither allowed value can express.
    list.push_back(query("canvas", text().one_of_texts({"main", "vertical"}),
                         "`main` or `vertical`: take the sound off that picture only (the other keeps it; a sound left on "
                         "neither is deleted). Leave it out to take it off both. Anything else is a 400."));
  } else if (is("GET", "/store/catalog")) {
    list.push_back(query("fresh", boolean().def(false),
                         "`true` fetches and verifies the catalog again instead of using the one kept."));
  } else if (is("GET", "/stream-info/categories")) {
    list.push_back(query("platform", platform_names(), "The platform to search, written exactly so.", true));
    list.push_back(query("q", text(), "What to search for: 1 to 100 characters after trimming."));
  } else if (is("GET", "/transcript")) {
    list.push_back(query("q", text(), "Words every line found holds, up to 200 characters; empty: every line."));
    // What applies when it is left out depends on the live session, so it is told in words and not
    // as a schema default.
    list.push_back(query("since", integer(),
                         "Unix milliseconds, not in the future; left out: the live session's start, else a day ago."));
  } else if (is("GET", "/stream-info/categories/as")) {
    list.push_back(query("q", text(), "The category name to look up: 1 to 100 characters after trimming."));
  }
  return list;
}

}  // namespace corvalith::server::spec
