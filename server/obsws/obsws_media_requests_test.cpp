/*
 * Checks the name tables and the width rule directly, then whole requests against a Studio that
 * records the commands it gets and gives prepared answers or failures. The fixture's `sent` turns
 * the recorded commands into short lines and clears them, so each check sees just what came since
 * the last. The tables pair a reply with those lines, which shows both the error a bad request
 * gets and how far it went before it was refused.
 */
#include "server/obsws/obsws_media_requests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "engine/obsws/obsws_names.hpp"
#include "server/obsws/obsws_request_testing.hpp"

namespace corvalith::server {
namespace {

using testing::parse;
namespace cmd = studio::command;

TEST(ObswsMediaNames, ActionsAndStatesMapExactly) {
  EXPECT_EQ(media_action_code("OBS_WEBSOCKET_MEDIA_INPUT_ACTION_PLAY_PAUSE"), "play_pause");
  EXPECT_EQ(media_action_code("OBS_WEBSOCKET_MEDIA_INPUT_ACTION_PREVIOUS"), "previous");
  // The protocol's own "none" action has no Studio word and is refused like an unknown name. The
  // lower-case name below fails because matching is exact.
  EXPECT_EQ(media_action_code("OBS_WEBSOCKET_MEDIA_INPUT_ACTION_NONE"), std::nullopt);
  EXPECT_EQ(media_action_code("obs_websocket_media_input_action_play"), std::nullopt);
  EXPECT_EQ(media_state_name("buffering"), "OBS_MEDIA_STATE_BUFFERING");
  // "idle" is in no table entry, and "Playing" differs from "playing" by its capital; both fall
  // back to the same name.
  EXPECT_EQ(media_state_name("idle"), "OBS_MEDIA_STATE_NONE");
  EXPECT_EQ(media_state_name("Playing"), "OBS_MEDIA_STATE_NONE");
}

TEST(ObswsScreenshotWidth, PlainIntegersAreTakenWithin64To640) {
  struct Case { std::string_view data; std::uint32_t want; };
  // 10 and 0 are raised to 64 and 1920 is lowered to 640. The text, the negative and the numbers
  // with a fraction or exponent aren't taken at all, so they give the default 640. 4294967296 is
  // one past 32 bits: cut down before the clamp it would be 0 and end as 64.
  const Case cases[] = {
      {"{}", 640}, {R"({"imageWidth":10})", 64}, {R"({"imageWidth":1920})", 640}, {R"({"imageWidth":-1})", 640},
      {R"({"imageWidth":320.5})", 640}, {R"({"imageWidth":320.0})", 640}, {R"({"imageWidth":3e2})", 640},
      {R"({"imageWidth":300})", 300}, {R"({"imageWidth":"300"})", 640}, {R"({"imageWidth":4294967296})", 640},
      {R"({"imageWidth":0})", 64},
  };
  for (const auto& c : cases) EXPECT_EQ(screenshot_width(parse(c.data)), c.want) << c.data;
}

class ObswsMedia : public testing::ObswsRequestTest {
 protected:
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    // The exchange empties the record as it is read, so the next call answers only newer commands.
    for (const auto& c : std::exchange(studio_->sent, {})) {
      if (const auto* m = std::get_if<cmd::Media>(&c)) {
        std::string line = "media " + m->source;
        if (m->seek) line += " seek " + std::to_string(*m->seek);
        if (m->action) line += " " + *m->action;
        out.push_back(line);
      } else if (const auto* p = std::get_if<cmd::Picture>(&c)) {
        // A picture of Cam at width 64 with the flag set reads "picture Cam 64 flag"; " item"
        // would show a target that is more than the source itself.
        out.push_back("picture " + p->target.name + " " + std::to_string(p->size) + (p->target.item ? " item" : "") +
                      (p->flag ? " flag" : ""));
      } else if (std::holds_alternative<cmd::ListSources>(c)) {
        out.push_back("sources");
      } else {
        // A command no test expects still makes a line, so the comparison fails instead of missing
        // it.
        out.push_back("other");
      }
    }
    return out;
  }
};

using Lines = std::vector<std::string>;

TEST_F(ObswsMedia, TheStatusIsReadAndTheCursorAndActionsAreSent) {
  const auto media = studio_->index_of<cmd::Media>();
  // `file_bytes` is there to show that only the three protocol members reach the client.
  studio_->answers[media] = parse(R"({"state":"playing","time_ms":1500,"duration_ms":60000,"file_bytes":9})");
  EXPECT_EQ(ask("GetMediaInputStatus", R"({"inputName":"Clip"})"),
            parse(R"({"code":100,"data":{"mediaCursor":1500,"mediaDuration":60000,"mediaState":"OBS_MEDIA_STATE_PLAYING"}})"));
  // A status without times gives nulls for them, and its unknown state gives the "none" name.
  studio_->answers[media] = parse(R"({"state":"idle"})");
  EXPECT_EQ(ask("GetMediaInputStatus", R"({"inputName":"Clip"})")["data"],
            parse(R"({"mediaCursor":null,"mediaDuration":null,"mediaState":"OBS_MEDIA_STATE_NONE"})"));
  studio_->answers[media] = json::Value::object();
  EXPECT_EQ(ask("GetMediaInputStatus", R"({"inputName":"Clip"})")["data"]["mediaState"], "OBS_MEDIA_STATE_NONE");
  // The status requests carry neither a seek nor an action. Reading the lines here also clears
  // them before the table below.
  EXPECT_EQ(sent(), (Lines{"media Clip", "media Clip", "media Clip"}));

  struct Case { std::string_view type, data, want; Lines sent; };
  // The Studio still answers with the empty object set above, but a seek or an action passes no
  // data on, so success is the code alone.
  const std::string_view ok = R"({"code":100})";
  // 0 is the lowest cursor allowed. 9223372036854775808 is one past the signed 64-bit range and is
  // refused as a wrong type, not wrapped to a negative. An unknown uuid is reported before the bad
  // action beside it, and looking it up is what sends "sources"; an input given by name needs no
  // such lookup. The last type isn't one of the media requests.
  const Case cases[] = {
      {"SetMediaInputCursor", R"({"inputName":"Clip","mediaCursor":0})", ok, {"media Clip seek 0"}},
      {"SetMediaInputCursor", R"({"inputName":"Clip","mediaCursor":90000})", ok, {"media Clip seek 90000"}},
      {"SetMediaInputCursor", R"({"inputName":"Clip","mediaCursor":-1})", R"({"code":402,"comment":"`mediaCursor` must be >= 0."})", {}},
      {"SetMediaInputCursor", R"({"inputName":"Clip","mediaCursor":1.5})", R"({"code":401,"comment":"`mediaCursor` must be an integer."})", {}},
      {"SetMediaInputCursor", R"({"inputName":"Clip","mediaCursor":"10"})", R"({"code":401,"comment":"`mediaCursor` must be an integer."})", {}},
      {"SetMediaInputCursor", R"({"inputName":"Clip","mediaCursor":9223372036854775808})",
       R"({"code":401,"comment":"`mediaCursor` must be an integer."})", {}},
      {"SetMediaInputCursor", R"({"inputName":"Clip"})", R"({"code":300,"comment":"Your request is missing the `mediaCursor` field."})", {}},
      {"TriggerMediaInputAction", R"({"inputName":"Clip","mediaAction":"OBS_WEBSOCKET_MEDIA_INPUT_ACTION_RESTART"})", ok,
       {"media Clip restart"}},
      {"TriggerMediaInputAction", R"({"inputName":"Clip","mediaAction":"OBS_WEBSOCKET_MEDIA_INPUT_ACTION_NONE"})",
       R"({"code":402,"comment":"Unsupported `mediaAction`."})", {}},
      {"TriggerMediaInputAction", R"({"inputName":"Clip","mediaAction":3})", R"({"code":401,"comment":"`mediaAction` must be a string."})", {}},
      {"TriggerMediaInputAction", R"({"inputUuid":"nope","mediaAction":3})", R"({"code":600,"comment":"No input was found by that uuid."})",
       {"sources"}},
      {"SetMediaInputCursor", R"({"mediaCursor":-1})", R"({"code":300,"comment":"Your request needs `inputName` or `inputUuid`."})", {}},
      {"OffsetMediaInputCursor", R"({"inputName":"Clip","mediaCursorOffset":5})", R"({"code":204,"comment":"Unknown request type."})", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ask(c.type, c.data), parse(c.want)) << c.type << " " << c.data;
    // Read after every request, failed or not, so no command is carried over into the next case.
    EXPECT_EQ(sent(), c.sent) << c.type << " " << c.data;
  }
  // A failure in the Studio keeps its own words, under code 702.
  studio_->failures[media] = "Clip isn't playing yet.";
  EXPECT_EQ(ask("GetMediaInputStatus", R"({"inputName":"Clip"})"), parse(R"({"code":702,"comment":"Clip isn't playing yet."})"));
}

TEST_F(ObswsMedia, ScreenshotsAreTakenAsPngOnlyAndNeverSavedToAClientsPath) {
  studio_->answers[studio_->index_of<cmd::Picture>()] = parse(R"({"image":"data:image/png;base64,AAAA"})");
  struct Case { std::string_view type, data, want; Lines sent; };
  const std::string_view saving =
      R"({"code":702,"comment":"Saving to a path chosen in `imageFilePath` isn't supported. Use GetSourceScreenshot to get the picture."})";
  // The width of 10 arrives as 64 and a missing one as 640, while the height of 4000 leaves no
  // trace in the command. Any case of "png" is taken, but not a trailing space. A save sends no
  // command: with both fields as text it gets the same refusal for "png" and "bmp", a missing path
  // gives 300, and a numeric format gives 401 before the path is looked at. The unknown uuid is
  // again reported ahead of the bad format.
  const Case cases[] = {
      {"GetSourceScreenshot", R"({"sourceName":"Cam","imageFormat":"PNG","imageWidth":10,"imageHeight":4000})",
       R"({"code":100,"data":{"imageData":"data:image/png;base64,AAAA"}})", {"picture Cam 64 flag"}},
      {"GetSourceScreenshot", R"({"sourceName":"Cam","imageFormat":"Png"})",
       R"({"code":100,"data":{"imageData":"data:image/png;base64,AAAA"}})", {"picture Cam 640 flag"}},
      {"GetSourceScreenshot", R"({"sourceName":"Cam","imageFormat":"jpg"})",
       R"({"code":402,"comment":"Only PNG screenshots (`png`) are supported."})", {}},
      {"GetSourceScreenshot", R"({"sourceName":"Cam","imageFormat":"png "})",
       R"({"code":402,"comment":"Only PNG screenshots (`png`) are supported."})", {}},
      {"GetSourceScreenshot", R"({"sourceName":"Cam"})", R"({"code":300,"comment":"Your request is missing the `imageFormat` field."})", {}},
      {"GetSourceScreenshot", R"({"sourceUuid":"nope","imageFormat":1})", R"({"code":600,"comment":"No source was found by that uuid."})",
       {"sources"}},
      {"SaveSourceScreenshot", R"({"sourceName":"Cam","imageFormat":"png","imageFilePath":"/tmp/x.png"})", saving, {}},
      {"SaveSourceScreenshot", R"({"sourceName":"Cam","imageFormat":"bmp","imageFilePath":"/tmp/x.bmp"})", saving, {}},
      {"SaveSourceScreenshot", R"({"sourceName":"Cam","imageFormat":"png"})",
       R"({"code":300,"comment":"Your request is missing the `imageFilePath` field."})", {}},
      {"SaveSourceScreenshot", R"({"sourceName":"Cam","imageFormat":5,"imageFilePath":"/tmp/x.png"})",
       R"({"code":401,"comment":"`imageFormat` must be a string."})", {}},
      {"GetSourceActive", R"({"sourceName":"Cam"})", R"({"code":204,"comment":"Unknown request type."})", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ask(c.type, c.data), parse(c.want)) << c.type << " " << c.data;
    EXPECT_EQ(sent(), c.sent) << c.type << " " << c.data;
  }
}

}  // namespace
}  // namespace corvalith::server
