// The pickers' still routes through the real server: the command each one sends
// the Studio, and what is refused before the Studio is asked.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

namespace cmd = studio::command;

// Scripts an answer, calls the route and takes the command from the host's record. `std::get`
// throws when the command is of another kind, so a wrong command fails the test at that point.
TEST_F(StudioRoutesTest, StillRoutesSendTheirCommandAndAnswerTheStudiosValue) {
  const json::Value still{{"image", "data:image/jpeg;base64,/9j/"}, {"width", 64}, {"height", 36}};
  host_->script([&](StudioScript& s) { s.answer = still; });
  auto a = call("GET", "/studio/engine/screens/3/still?w=1000&window=true&fresh=yes");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, still);
  const auto screen = std::get<cmd::ScreenStill>(*host_->seen().last);
  EXPECT_EQ(screen.id, 3U);
  // The requested 1000 was capped to 320 before it reached the Studio.
  EXPECT_EQ(screen.w, 320U);
  EXPECT_TRUE(screen.window);
  EXPECT_TRUE(screen.fresh);
  a = call("GET", "/studio/engine/screens/0/still");
  ASSERT_EQ(a.status, 200) << a.text;
  // Without `w` the default of 240 is sent, and 0 is accepted as a screen id.
  EXPECT_EQ(std::get<cmd::ScreenStill>(*host_->seen().last).w, 240U);

  // A null image is still an answer: the object comes back as it is with 200, not as an error.
  host_->script([&](StudioScript& s) { s.answer = json::Value{{"image", nullptr}}; });
  a = call("GET", "/studio/engine/still?kind=v4l2_input&key=device_id&value=%2Fdev%2Fvideo0&w=64");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.text, R"({"image":null})");
  const auto device = std::get<cmd::DeviceStill>(*host_->seen().last);
  EXPECT_EQ(device.kind, "v4l2_input");
  EXPECT_EQ(device.key, "device_id");
  EXPECT_EQ(device.value, json::Value("/dev/video0"));
  EXPECT_EQ(device.w, 64U);
  EXPECT_FALSE(device.fresh);
  (void)call("GET", "/studio/engine/still?kind=monitor_capture&key=monitor_id&value=007");
  // The text `007` reaches the Studio as the number 7, where the device path above stayed text.
  EXPECT_EQ(std::get<cmd::DeviceStill>(*host_->seen().last).value, json::Value(7));

  // The Studio's failure comes back as its error record.
  host_->script([&](StudioScript& s) { s.refuse = "\"/dev/video9\"'s picture couldn't be made (that camera isn't connected)"; });
  a = call("GET", "/studio/engine/still?kind=v4l2_input&key=device_id&value=%2Fdev%2Fvideo9");
  EXPECT_GE(a.status, 400) << a.text;
  // The error record ends the Studio's sentence with its full stop.
  EXPECT_EQ(message(a), "\"/dev/video9\"'s picture couldn't be made (that camera isn't connected).");
}

// Two kinds of refusal differ in shape. A query or path that can't be read gives plain text, while
// a value that reads but breaks the command's limits gives an error record, read with `message`.
// Either way the Studio gets no command.
TEST_F(StudioRoutesTest, StillRoutesRefuseBeforeTheStudioIsAsked) {
  struct Case {
    std::string path;
    std::string text;  // the plain-text body
  };
  const std::string misfit = "Failed to deserialize query string: ";
  const Case cases[] = {
      {"/studio/engine/still?kind=v4l2_input&value=x", misfit + "missing field `key`"},
      {"/studio/engine/still?kind=k&key=k&value=x&w=-1", misfit + "invalid digit found in string"},
      {"/studio/engine/still?kind=k&key=k&value=x&w=1&w=2", misfit + "duplicate field `w`"},
      {"/studio/engine/still?kind=k&key=k&value=x&fresh=on", misfit + "invalid boolean query value: on"},
      {"/studio/engine/screens/1/still?window=yes", misfit + "provided string was not `true` or `false`"},
      {"/studio/engine/screens/1/still?fresh=on", misfit + "invalid boolean query value: on"},
      {"/studio/engine/screens/-1/still", "Invalid URL: Cannot parse `-1` to a `u32`"},
  };
  for (const auto& c : cases) {
    const auto a = call("GET", c.path);
    EXPECT_EQ(a.status, 400) << c.path;
    EXPECT_EQ(a.text, c.text) << c.path;
  }
  // The command's own checks: a still narrower than 64.
  auto a = call("GET", "/studio/engine/screens/1/still?w=63");
  // 63 passes the query reader, which only caps large widths, and is stopped by the command's
  // lower limit of 64.
  EXPECT_EQ(a.status, 400);
  EXPECT_EQ(message(a), "width: 64 to 1280.");
  // `%20` decodes to a single space: the field is present, so it isn't reported as missing, yet a
  // blank is no id.
  a = call("GET", "/studio/engine/still?kind=v4l2_input&key=device_id&value=%20&w=64");
  EXPECT_EQ(a.status, 400);
  EXPECT_EQ(message(a), "value: a device, screen, or window id.");
  // Nothing clears the list during this test, so one look at the end covers every call above.
  EXPECT_TRUE(host_->seen().commands.empty());
}

}  // namespace
}  // namespace corvalith::server
