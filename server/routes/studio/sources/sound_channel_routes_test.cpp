// The single-source recording, sound channel, picture and Studio Mode routes
// through the real server: what each request becomes for the Studio, and what is
// refused before it is asked.
#include "server/routes/studio/sources/sound_channel_routes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

namespace cmd = studio::command;

// Gives the sent command as type T. With another command or none it records a failure and returns
// a default T, so the checks after it still have an object to read.
template <class T>
const T& sent_as(const std::optional<studio::StudioCommand>& sent) {
  // Static because a reference to it is returned; a plain local would be gone by then. It also
  // means T must be default constructible.
  static const T none{};
  EXPECT_TRUE(sent && std::holds_alternative<T>(*sent)) << "the Studio got another command, or none";
  return sent && std::holds_alternative<T>(*sent) ? std::get<T>(*sent) : none;
}

// Each row sends one request, lets the scripted Studio answer, then checks the status, the reply
// and the command the Studio received.
TEST_F(StudioRoutesTest, ChannelPictureAndStudioModeRoutesBecomeTheirCommands) {
  struct Case {
    std::string method, path, body;
    json::Value studio_says;
    int status;
    std::function<void(const std::optional<studio::StudioCommand>&)> sent;
  };
  // Shared by the picture and thumbnail rows. The routes pass the Studio's answer through, so its
  // content only needs to be recognisable.
  const json::Value image{{"image", "data:image/png;base64,AA=="}};
  const Case cases[] = {
      {"PUT", "/studio/engine/channels/3", R"({"kind":"pulse_input_capture","name":"Mic","global_main":false})",
       nullptr, 204,
       [](auto& sent) {
         const auto& c = sent_as<cmd::SetChannel>(sent);
         EXPECT_EQ(c.channel, 3U);
         // An ASSERT, as the next line dereferences the binding. It leaves only this lambda, and
         // the loop goes on with the next row.
         ASSERT_TRUE(c.binding);
         // The request sent no settings, and the device still carries the key with null.
         EXPECT_EQ(*c.binding, (json::Value{{"kind", "pulse_input_capture"}, {"name", "Mic"}, {"settings", nullptr}}));
         EXPECT_FALSE(c.global_main);
         EXPECT_TRUE(c.global_vertical);  // not named: heard there
         EXPECT_FALSE(c.picture);
       }},
      {"DELETE", "/studio/engine/channels/1?x=1", "", nullptr, 204,
       [](auto& sent) {
         // The query holds only an unrelated x=1, which must not be taken as a choice of picture.
         const auto& c = sent_as<cmd::SetChannel>(sent);
         EXPECT_FALSE(c.binding);
         EXPECT_FALSE(c.picture);  // off both pictures
       }},
      {"DELETE", "/studio/engine/channels/+2?canvas=vertical", "", nullptr, 204,
       [](auto& sent) { EXPECT_EQ(sent_as<cmd::SetChannel>(sent).picture, studio::PictureChoice::Vertical); }},
      {"GET", "/studio/engine/scenes/Main/thumbnail", "", image, 200,
       [](auto& sent) {
         EXPECT_EQ(sent_as<cmd::SceneThumbnail>(sent).scene, "Main");
         // No w in the request, so the route's default applies; the next row shows w=640 replacing
         // it.
         EXPECT_EQ(sent_as<cmd::SceneThumbnail>(sent).size, 256U);
       }},
      {"GET", "/studio/engine/scenes/Main/thumbnail?w=640&scene=x", "", image, 200,
       [](auto& sent) { EXPECT_EQ(sent_as<cmd::SceneThumbnail>(sent).size, 640U); }},
      {"GET", "/studio/engine/sources/Cam/picture", "", image, 200,
       [](auto& sent) {
         // Without scene and item the path's name is itself the target. The 256 here comes from
         // the picture query's reader, not from the thumbnail's constant.
         const auto& p = sent_as<cmd::Picture>(sent);
         EXPECT_EQ(p.target.name, "Cam");
         EXPECT_FALSE(p.target.item);
         EXPECT_EQ(p.size, 256U);
       }},
      {"POST", "/studio/engine/sources/Cam/screenshot", "", json::Value{{"file", "/v/Screenshot.png"}}, 200,
       [](auto& sent) {
         // The body is empty, which the screenshot route accepts as nothing more to say.
         const auto& s = sent_as<cmd::Screenshot>(sent);
         EXPECT_EQ(s.target.name, "Cam");
         EXPECT_FALSE(s.target.item);
       }},
      {"POST", "/studio/engine/sources/Cam/screenshot?scene=Main", R"({"item":4,"other":1})",
       json::Value{{"file", "/v/Screenshot.png"}}, 200,
       [](auto& sent) {
         // The scene comes from the query and the item from the body, and the unknown key "other"
         // is ignored. Cam moves from the target to the expected source.
         const auto& s = sent_as<cmd::Screenshot>(sent);
         EXPECT_EQ(s.target.name, "Main");
         EXPECT_EQ(s.target.item, 4);
         EXPECT_EQ(s.source, "Cam");
       }},
      {"POST", "/studio/engine/sources/Cam/screenshot?scene=Main&item=4", R"({"scene":"Main"})",
       json::Value{{"file", "/v/Screenshot.png"}}, 200,
       [](auto& sent) { EXPECT_EQ(sent_as<cmd::Screenshot>(sent).target.item, 4); }},
      // The page sends an empty object; the item is shot whatever source it shows.
      {"POST", "/studio/engine/scenes/Main/items/4/screenshot", "{}", json::Value{{"file", "/v/Screenshot.png"}}, 200,
       [](auto& sent) {
         const auto& s = sent_as<cmd::Screenshot>(sent);
         EXPECT_EQ(s.target.name, "Main");
         EXPECT_EQ(s.target.item, 4);
         // An empty source means none is expected, which sets this route apart from the source's
         // own screenshot above.
         EXPECT_EQ(s.source, "");
       }},
      {"POST", "/studio/engine/studio-mode/swap", "", nullptr, 204,
       [](auto& sent) { sent_as<cmd::SwapScenes>(sent); }},
      {"POST", "/studio/engine/black", "", json::Value{{"black", true}}, 200,
       [](auto& sent) { sent_as<cmd::FadeToBlack>(sent); }},
  };
  for (const auto& c : cases) {
    host_->script([&](StudioScript& script) {
      // Clears the command left by the row before, so a request that never reaches the Studio
      // cannot pass on an old one.
      script.last.reset();
      script.answer = c.studio_says;
    });
    const auto a = call(c.method, c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.method << " " << c.path << " " << a.text;
    // A 204 must come with an empty body; the other rows must return the scripted answer
    // unchanged.
    if (c.status == 204) {
      EXPECT_EQ(a.text, "") << c.path;
    } else {
      EXPECT_EQ(a.body, c.studio_says) << c.path;
    }
    // Runs after the call, since it looks at the last command the Studio saw.
    c.sent(host_->seen().last);
  }
}

// Each row is a request that must be refused with the right status and message while the Studio
// hears nothing. The limits at both ends are tried: channels 0 and 7 around 1 to 6, widths 63 and
// 641 around 64 to 640.
TEST_F(StudioRoutesTest, ChannelAndPictureRoutesRefuseBadInputBeforeTheStudio) {
  // The start of the message for a body that is valid JSON but does not fit its record. Only the
  // start is compared, as the detail after it varies.
  const std::string misfit = "A field is missing or wrong: …";
  const std::string ch = "/studio/engine/channels/";
  // The two required fields without braces, so that a row can add more fields before closing the
  // object.
  const std::string mic = R"("kind":"pulse_input_capture","name":"Mic")";
  const std::string pair = "scene, item: give both or neither.";
  struct Case {
    std::string method, path, body;
    int status;
    std::string message;  // exact, or its start when it ends in "…"
  };
  const Case cases[] = {
      {"PUT", ch + "0", "{" + mic + "}", 400, "channel: 1 to 6."},
      {"PUT", ch + "7", "{" + mic + "}", 400, "channel: 1 to 6."},
      {"PUT", ch + "x", "{" + mic + "}", 400, "Invalid URL: …"},
      {"PUT", ch + "-1", "{" + mic + "}", 400, "Invalid URL: …"},
      {"PUT", ch + "1", "{" + mic + R"(,"global_main":false,"global_vertical":false})", 400,
       "global_main, global_vertical: at least one picture."},
      {"PUT", ch + "1", R"({"kind":"pulse input","name":"Mic"})", 400,
       "kind: an OBS source or filter id, like color_source."},
      {"PUT", ch + "1", R"({"kind":"pulse_input_capture","name":" Mic"})", 400, "name: 1 to 100 letters on one line."},
      {"PUT", ch + "1", "{" + mic + R"(,"settings":[1]})", 400, "settings: an object of OBS setting keys and values."},
      {"PUT", ch + "1", R"({"name":"Mic"})", 400, misfit},
      {"DELETE", ch + "9", "", 400, "channel: 1 to 6."},
      {"DELETE", ch + "1?canvas=both", "", 400, "canvas: \"main\" or \"vertical\"."},
      {"GET", "/studio/engine/sources/Cam/picture?scene=Main", "", 400, pair},
      {"GET", "/studio/engine/sources/Cam/picture?item=3", "", 400, pair},
      {"GET", "/studio/engine/scenes/Main/thumbnail?w=63", "", 400, "w: 64 to 640 pixels."},
      {"GET", "/studio/engine/scenes/Main/thumbnail?w=641", "", 400, "w: 64 to 640 pixels."},
      {"GET", "/studio/engine/scenes/Main/thumbnail?w=-1", "", 400, "Failed to deserialize query string: …"},
      {"POST", "/studio/engine/sources/Cam/screenshot?scene=Main", "", 400, pair},
      {"POST", "/studio/engine/sources/Cam/screenshot?scene=Main", R"({"scene":"Other","item":1})", 400,
       "scene: query and body do not match."},
      {"POST", "/studio/engine/sources/Cam/screenshot?item=1", R"({"scene":"Main","item":2})", 400,
       "item: query and body do not match."},
      {"POST", "/studio/engine/sources/Cam/screenshot", "null", 400, "The request isn't valid JSON (…"},
      {"POST", "/studio/engine/sources/" + std::string(101, 'n') + "/record", R"({"on":true})", 400,
       "name: a scene or source's name."},
      {"POST", "/studio/engine/sources/Cam/record", "{}", 400, misfit},
  };
  for (const auto& c : cases) {
    // Commands and calls are logged apart, so both are emptied before each request; otherwise an
    // entry from an earlier request would fail the checks at the end of the loop.
    host_->script([](StudioScript& script) {
      script.commands.clear();
      script.calls.clear();
    });
    const auto a = call(c.method, c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.path << " " << c.body << " " << a.text;
    // Some refusals are plain text and not an error object, so the raw text is compared when there
    // is no "error" key.
    const std::string got = a.body.contains("error") ? message(a) : a.text;
    if (c.message.ends_with("…")) {
      // The ellipsis takes three bytes in UTF-8, so removing 3 leaves the wanted start: "Invalid
      // URL: …" is 16 bytes and becomes the 13 bytes of "Invalid URL: ".
      EXPECT_TRUE(got.starts_with(c.message.substr(0, c.message.size() - 3))) << c.path << " " << got;
    } else {
      EXPECT_EQ(got, c.message) << c.path << " " << c.body;
    }
    // Both logs are checked, because recording a source calls the engine without a StudioCommand
    // and would not show in commands.
    EXPECT_TRUE(host_->seen().commands.empty()) << c.path << " " << c.body << ": the Studio was asked";
    EXPECT_TRUE(host_->asked().empty()) << c.path << ": the Studio was asked";
  }
}

TEST_F(StudioRoutesTest, ASourceRecordingIsAskedOfTheStudioWithItsName) {
  host_->script([](StudioScript& script) { script.answer = json::Value{{"file", "/v/Cam.mkv"}}; });
  // %20 at the end of the name is decoded to a space, to prove that the name is not trimmed on its
  // way to the Studio.
  const auto started = call("POST", "/studio/engine/sources/Cam%20/record", R"({"on":true})");
  EXPECT_EQ(started.status, 200) << started.text;
  EXPECT_EQ(started.body, (json::Value{{"file", "/v/Cam.mkv"}}));
  // A stopped recording is scripted to answer with a null file, which must reach the caller as
  // null and not as a missing key.
  host_->script([](StudioScript& script) { script.answer = json::Value{{"file", nullptr}}; });
  const auto stopped = call("POST", "/studio/engine/sources/Cam/record", R"({"on":false})");
  EXPECT_EQ(stopped.status, 200) << stopped.text;
  EXPECT_EQ(stopped.body, (json::Value{{"file", nullptr}}));
  const auto asked = host_->asked();
  // Two spaces stand before "on": the first belongs to the name, the second separates the words of
  // the log entry. The stop was sent for plain "Cam", so its entry has one.
  EXPECT_NE(std::ranges::find(asked, "record_source Cam  on"), asked.end());  // the end space is kept
  EXPECT_NE(std::ranges::find(asked, "record_source Cam off"), asked.end());

  // A refusal by the Studio itself must come back as 409 with its own code, unlike the 400 of bad
  // input.
  host_->script([](StudioScript& script) { script.refuse = "Start the Studio first."; });
  const auto refused = call("POST", "/studio/engine/sources/Cam/record", R"({"on":true})");
  EXPECT_EQ(refused.status, 409) << refused.text;
  EXPECT_EQ(code(refused), "studio_stopped");

  // Kept last, as the calls before it need a Studio. The request is well formed, so the 422 can
  // only come from the Studio's absence.
  without_studio();
  const auto none = call("PUT", "/studio/engine/channels/1", R"({"kind":"pulse_input_capture","name":"Mic"})");
  EXPECT_EQ(none.status, 422);
  EXPECT_EQ(code(none), "studio_unavailable");
}

}  // namespace
}  // namespace corvalith::server
