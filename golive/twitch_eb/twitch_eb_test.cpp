/*
 * Checks which JSON becomes an Answer, how a status turns into plain text, how
 * parse_twitch_eb_answer picks an address and qualities or an error, and what the request body
 * holds. The first two feed the third, since an unreadable body and a status message both surface
 * in the error text. Error texts are compared word for word, so rewording them in to_text breaks
 * these cases.
 */
#include "golive/twitch_eb/twitch_eb.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::golive::twitch_eb {
namespace {

TEST(TwitchEbAnswer, ReadingRules) {
  struct Case {
    std::string body;
    bool reads;
  };
  // A width of 4294967295 is the largest 32-bit value and reads, while 4294967296, -1 and 1280.0
  // don't. Null reads for an optional member such as status, but not for a list or a string. A
  // missing height fails although the struct gives it a default. A repeated config_id fails, a
  // repeated unknown key doesn't. A record may also come as an array of its members.
  const Case cases[] = {
      {"{}", true},
      {"null", false},
      {R"({"status":null})", true},
      {R"({"ingest_endpoints":null})", false},
      {R"({"ingest_endpoints":[]})", true},
      {R"({"encoder_configurations":[{"width":1}]})", false},
      {R"({"encoder_configurations":[{"width":1,"height":0}]})", true},
      {R"({"encoder_configurations":[{"width":1280.0,"height":1}]})", false},
      {R"({"encoder_configurations":[{"width":-1,"height":1}]})", false},
      {R"({"encoder_configurations":[{"width":4294967296,"height":1}]})", false},
      {R"({"encoder_configurations":[{"width":4294967295,"height":1}]})", true},
      {R"({"encoder_configurations":[{"width":1,"height":1,"framerate":{"numerator":30}}]})", false},
      {R"({"encoder_configurations":[{"width":1,"height":1,"framerate":null}]})", true},
      {R"({"other":[{"deep":{"x":[1,2]}}],"other":1,"meta":{"z":null}})", true},
      {R"({"meta":{"config_id":"a","config_id":"b"}})", false},
      {R"({"meta":["id-1"]})", true},
      {R"({"meta":{"config_id":null}})", false},
      {R"({} x)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(json::from_text<Answer>(c.body).has_value(), c.reads) << c.body;
  // Settings holds free JSON, so a repeated key isn't refused there, and a missing settings reads
  // as a JSON null.
  const auto a = json::from_text<Answer>(R"({"encoder_configurations":[{"width":1,"height":2,"settings":{"bitrate":1,"bitrate":2}}]})");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->encoder_configurations[0].settings["bitrate"], 2) << "settings keeps the last of a repeated key";
  EXPECT_TRUE(json::from_text<Answer>(R"({"encoder_configurations":[{"width":1,"height":2}]})")->encoder_configurations[0].settings.is_null());
}

// A missing message falls back to the result word, but an empty one stays empty. An unclosed tag
// swallows the rest, a lone > becomes a space, and numeric entities stay as written.
TEST(TwitchEbAnswer, StatusTextIsPlain) {
  EXPECT_EQ(status_message_text({"error", std::nullopt}), "error");
  EXPECT_EQ(status_message_text({"error", ""}), "");
  EXPECT_EQ(status_message_text({"", "<p>Your <b>stream</b>&nbsp;is   fine</p>"}), "Your stream is fine");
  EXPECT_EQ(status_message_text({"", "cut <here"}), "cut");
  EXPECT_EQ(status_message_text({"", "a>b"}), "a b");
  EXPECT_EQ(status_message_text({"", "&amp;nbsp; x &#60;"}), "x &#60;") << "&amp; first, then &nbsp;";
}

TEST(TwitchEbAnswer, ParseGivesTheAddressAndUpToFiveQualities) {
  // The second endpoint wins because RTMPS is preferred to rtmp, here even in capitals and listed
  // later. The encode of width 0 is dropped before the cut to five, so widths 1 to 5 stay and 6
  // goes.
  const std::string good = R"({"meta":{"config_id":"c1"},"status":{"result":"success"},
    "ingest_endpoints":[{"protocol":"rtmp","url_template":"rtmp://a/{stream_key}"},
                        {"protocol":"RTMPS","url_template":"rtmps://b/app/{stream_key}/{stream_key}"}],
    "encoder_configurations":[{"width":0,"height":1},{"width":1,"height":1},{"width":2,"height":2},
      {"width":3,"height":3},{"width":4,"height":4},{"width":5,"height":5},{"width":6,"height":6}]})";
  const auto c = parse_twitch_eb_answer(good, "live_123");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->config_id, "c1");
  EXPECT_EQ(c->url, "rtmps://b/app/live_123/live_123");
  ASSERT_EQ(c->qualities.size(), 5U);
  EXPECT_EQ(c->qualities.front().width, 1U);
  EXPECT_FALSE(c->note);
  const auto auth = parse_twitch_eb_answer(
      R"({"ingest_endpoints":[{"protocol":"rtmp","url_template":"rtmp://a/x","authentication":"tok"}],"encoder_configurations":[{"width":1,"height":1}]})",
      "k");
  EXPECT_EQ(auth->url, "rtmp://a/x") << "a template without the placeholder is used as it is";

  struct Case {
    std::string body;
    std::string error;
  };
  const Case errors[] = {
      {"", "Twitch's answer couldn't be read"},
      {"{}", "Twitch gave no qualities or address"},
      {R"({"status":{"result":"error","html_en_us":"<p>No &amp; never</p>"}})", "Twitch said no: No & never"},
      {R"({"status":{"result":"warning"}})", "Twitch said no: warning"},
      {R"({"ingest_endpoints":[{"protocol":"srt","url_template":"x"}],"encoder_configurations":[{"width":1,"height":1}]})",
       "Twitch gave no qualities or address"},
      {R"({"ingest_endpoints":[{"protocol":"rtmp","url_template":"x"}],"encoder_configurations":[{"width":0,"height":1}]})",
       "Twitch gave no qualities or address"},
  };
  for (const auto& e : errors) {
    const auto got = parse_twitch_eb_answer(e.body, "k");
    ASSERT_FALSE(got) << e.body;
    EXPECT_EQ(to_text(got.error()), e.error) << e.body;
  }
  // The result isn't exactly "error" and the answer is usable, so it is accepted and the status
  // text becomes the note. Above, "warning" without qualities or an address counted as a refusal.
  const auto warned = parse_twitch_eb_answer(
      R"({"status":{"result":"Error"},"ingest_endpoints":[{"protocol":"rtmp","url_template":"x"}],"encoder_configurations":[{"width":1,"height":1}]})",
      "k");
  ASSERT_TRUE(warned) << "Error with a capital is another word";
  EXPECT_EQ(warned->note, "Error");
  EXPECT_EQ(to_text(Error(eb_error::NoAnswer{"HTTP 503 Service Unavailable"})), "Twitch didn't answer (HTTP 503 Service Unavailable)");
}

TEST(TwitchEbRequest, TheBodyHoldsTheCanvasAndTheCappedTracks) {
  Request r;
  r.authentication = "key";
  r.version = "0.1.0";
  // Nine tracks are cut to five, and a denominator of 0 is sent as 1. Limits left unset are
  // missing from the body rather than null.
  r.maximum_video_tracks = 9;
  r.framerate_denominator = 0;
  r.width = r.canvas_width = 1920;
  r.height = r.canvas_height = 1080;
  const json::Value body = build_twitch_eb_request(r);
  EXPECT_EQ(body["preferences"]["maximum_video_tracks"], 5);
  EXPECT_EQ(body["preferences"]["canvases"][0]["framerate"]["denominator"], 1);
  EXPECT_FALSE(body["preferences"].contains("maximum_aggregate_bitrate"));
  EXPECT_EQ(body["client"]["name"], "corvalith");
  EXPECT_EQ(body["service"], "IVS");
  r.maximum_video_tracks.reset();
  EXPECT_FALSE(build_twitch_eb_request(r)["preferences"].contains("maximum_video_tracks"));
}

}  // namespace
}  // namespace corvalith::golive::twitch_eb
