/*
 * Checks both halves of a source's status without a camera, a network or a running engine. The
 * first test reads facts from a stage built from JSON text; the others hand made-up settings,
 * engine statuses and read results straight to the functions that shape the answers. JSON answers
 * are compared as text, so key order and explicit nulls count too.
 */
#include "studio/host/reads/source_status_task.hpp"

#include <string>

#include <gtest/gtest.h>

#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/sources/web_text.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;
using testing::text_of;

TEST(SourceStatusTask, ReadsTheKindAndSettingsWithoutStartingAnEngine) {
  StudioState state;
  EXPECT_EQ(source_status_task(state, "Cam").error(), "Start the Studio first.");
  // "Cam" sets only its device, so the "resolution" found below must come from the kind's
  // defaults. "Plain" has no "versioned_id" and shows the fallback to "id".
  state.stage = testing::stage_of(R"({"sources":[
    {"id":"v4l2_input","versioned_id":"v4l2_input","name":"Cam","settings":{"device_id":"/dev/video9"}},
    {"id":"color_source","name":"Plain","settings":{}},
    {"name":"Nameless kind"}]})");
  const auto cam = source_status_task(state, "Cam");
  ASSERT_TRUE(cam) << cam.error();
  EXPECT_EQ(cam->kind, "v4l2_input");
  EXPECT_EQ(cam->settings["device_id"], "/dev/video9");
  EXPECT_TRUE(cam->settings.contains("resolution")) << "the kind's defaults lie under the source's own";
  EXPECT_FALSE(cam->engine);
  {
    // The block ends this read of the cell before the next status call reads it again. The first
    // check says the read worked, the second that the cell holds no engine.
    auto cell = state.stage->engine.read();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(**cell) << "the status never starts the engine";
  }
  EXPECT_EQ(source_status_task(state, "Plain")->kind, "color_source");
  EXPECT_EQ(source_status_task(state, "Nameless kind")->kind, "");
  EXPECT_EQ(source_status_task(state, "Gone").error(), "There's no source called \"Gone\".");
}

TEST(SourceStatusTask, CameraKindsReportTheEngineOnceItHasReported) {
  const EngineSourceStatus waiting{"waiting", "the device is busy", 2};
  struct Case {
    const char* kind;
    std::optional<EngineSourceStatus> engine;
    const char* answer;  // "none": not a camera
  };
  // The last two cases carry an engine status and still get no answer, so the kind alone decides,
  // and its case matters. A camera without a status gets an empty object, which differs from no
  // answer.
  const Case cases[] = {
      {"v4l2_input", waiting, R"({"camera":{"message":"the device is busy","state":"waiting","tries":2}})"},
      {"dshow_input", EngineSourceStatus{"live", std::nullopt, 0}, R"({"camera":{"message":null,"state":"live","tries":0}})"},
      {"macos-avcapture-fast", std::nullopt, "{}"},
      {"V4L2_INPUT", waiting, "none"},
      {"image_source", waiting, "none"},
  };
  for (const auto& c : cases) {
    const auto answer = source_camera_status(c.kind, c.engine);
    EXPECT_EQ(answer ? text_of(*answer) : "none", c.answer) << c.kind;
  }
}

TEST(SourceStatusTask, OnlyWebAddressesOfWebPagesAreChecked) {
  struct Case {
    const char* kind;
    const char* settings;
    const char* address;  // "none": no check
  };
  // The two "is_local_file" cases differ only in type: true stops the check, the text "true"
  // doesn't. A "url" that is a number is treated like one with no usable address, and a web text
  // source is never checked as a page, even with a good address.
  const Case cases[] = {
      {"corvalith_web", R"({"url":"  HTTPS://Example.org/A  "})", "HTTPS://Example.org/A"},
      {"browser_source", R"({"url":"http://127.0.0.1:9/"})", "http://127.0.0.1:9/"},
      {"browser_source", R"({"url":"http://127.0.0.1:9/","is_local_file":true})", "none"},
      {"browser_source", R"({"url":"http://127.0.0.1:9/","is_local_file":"true"})", "http://127.0.0.1:9/"},
      {"browser_source", R"({"url":"file:///etc/passwd"})", "none"},
      {"browser_source", R"({"url":5})", "none"},
      {"corvalith_web_text", R"({"url":"http://127.0.0.1:9/"})", "none"},
  };
  for (const auto& c : cases) {
    const auto address = web_page_check_address(c.kind, parse(c.settings));
    EXPECT_EQ(address.value_or("none"), c.address) << c.kind << " " << c.settings;
  }
  EXPECT_EQ(text_of(web_page_status(std::string("<html>"))), R"({"page":{"error":null,"ok":true}})");
  EXPECT_EQ(text_of(web_page_status(std::unexpected(std::string("the address answered 404")))),
            R"({"page":{"error":"the address answered 404","ok":false}})");
}

TEST(SourceStatusTask, WebTextGivesItsLastReading) {
  const auto settings = parse(R"({"url":" http://127.0.0.1:9/status-test ","path":"viewers"})");
  // Results are kept outside the state, so this holds only while nothing else in the process has
  // recorded this address and path. The settings have spaces around the address and the records
  // below don't, which shows the trimming.
  EXPECT_EQ(text_of(web_text_status(settings)), R"({"web_text":null})");
  ziroraraz::record_web_text_result("http://127.0.0.1:9/status-test", "viewers", std::string("42"), 1000);
  EXPECT_EQ(text_of(web_text_status(settings)), R"({"web_text":{"at_ms":1000,"error":null,"value":"42"}})");
  // The time moves to 2000 with the failed read although the value dates from 1000, so "at_ms"
  // tells when the last read was, not how old the value is.
  ziroraraz::record_web_text_result("http://127.0.0.1:9/status-test", "viewers",
                                    std::unexpected(std::string("nothing answered at that address")), 2000);
  EXPECT_EQ(text_of(web_text_status(settings)),
            R"({"web_text":{"at_ms":2000,"error":"nothing answered at that address","value":"42"}})")
      << "a failed read keeps the last value";
}

}  // namespace
}  // namespace corvalith::studio
