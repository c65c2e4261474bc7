/*
 * Tests the levels and log routes against the scripted host. The levels can come from a meter
 * table, seen as a call in asked(), or from a command when there's no table, so the tests look at
 * both records. The log tests check the masking, the limits on "lines" and who may read it at all.
 */
#include "server/routes/studio/engine/studio_reading_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

// Builds a body with n made-up sources: 2 gives {"names":["s0","s1"]}, and 0 gives an empty list.
std::string names_body(std::size_t n) {
  std::string out = R"({"names":[)";
  for (std::size_t i = 0; i < n; ++i) out += (i ? ",\"s" : "\"s") + std::to_string(i) + "\"";
  return out + "]}";
}

// Each case checks which meter call was made as well as the reply, since the scripted levels are
// the same for all of them.
TEST_F(StudioRoutesTest, LevelsReadTheMetersOfTheChosenCanvasAndWindow) {
  const json::Value mic{{"Mic", {{"peak", {-6, -6}}, {"magnitude", {-20, -20}}, {"input_peak", {-3, -3}},
                                 {"gated", false}, {"speech", true}}}};
  host_->script([&](StudioScript& s) { s.meters = mic; });
  struct Case {
    std::string body, asked;
  };
  // The expected call shows the number of names and the window. A missing window and a null one
  // both read as slow, and the vertical canvas uses the separate meter_levels_alt.
  const Case cases[] = {
      {R"({"names":["Mic"]})", "meter_levels 1 slow"},
      {R"({"names":["Mic"],"window":null})", "meter_levels 1 slow"},
      {R"({"names":["Mic"],"window":"fast"})", "meter_levels 1 fast"},
      {R"({"names":["Mic"],"canvas":"vertical","window":"slow"})", "meter_levels_alt 1 slow"},
  };
  for (const auto& c : cases) {
    // Only the calls are cleared; the meter table set above stays in place for every case.
    host_->script([&](StudioScript& s) { s.calls.clear(); });
    const auto a = call("POST", "/studio/engine/levels", c.body);
    EXPECT_EQ(a.status, 200) << c.body << " " << a.text;
    EXPECT_EQ(a.body, mic);
    EXPECT_EQ(host_->asked(), std::vector<std::string>{c.asked}) << c.body;
  }
  EXPECT_TRUE(host_->seen().commands.empty()) << "the meters answered without the window's thread";

  // Without a meter table the Studio reads them on its own thread.
  host_->script([&](StudioScript& s) { s.meters.reset(); s.answer = json::Value::object(); });
  const auto a = call("POST", "/studio/engine/levels", R"({"names":[],"canvas":"vertical"})");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.text, "{}");
  // With the table gone, the same request turns up as a command, and the canvas choice must travel
  // with it.
  EXPECT_EQ(host_->seen().commands, std::vector<std::size_t>{31});
  EXPECT_TRUE(std::get<studio::command::SampleLevels>(*host_->seen().last).vertical);
}

// Refused bodies come first and must leave the host unasked; the same route is then tried at its
// limit, without the scope and without a Studio.
TEST_F(StudioRoutesTest, LevelsRefuseBadRequestsBeforeReading) {
  const std::string misfit = "A field is missing or wrong: ";
  struct Case {
    std::string body, message;
  };
  // names_body(65) is one source over the limit, and names_body(64) below is the largest list that
  // passes.
  const Case cases[] = {
      {R"({"names":["Mic"],"window":"FAST"})", "window: \"fast\" or \"slow\"."},
      {names_body(65), "names: up to 64 sources at once."},
      {R"({"names":["Mic"," Cam"]})", "name: 1 to 100 letters on one line."},
      {R"({"names":["Mic"],"canvas":"side"})", misfit},
      {R"({"names":"Mic"})", misfit},
      {R"({})", misfit},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", "/studio/engine/levels", c.body);
    EXPECT_EQ(a.status, 400) << c.body;
    if (c.message == misfit) {
      EXPECT_TRUE(message(a).starts_with(misfit)) << message(a);
    } else {
      EXPECT_EQ(message(a), c.message);
    }
  }
  EXPECT_TRUE(host_->asked().empty());
  host_->script([&](StudioScript& s) { s.meters = json::Value::object(); });
  // The empty meter table set just before lets this request be answered, so the 200 shows that 64
  // names are accepted.
  EXPECT_EQ(call("POST", "/studio/engine/levels", names_body(64)).status, 200);
  EXPECT_EQ(call("POST", "/studio/engine/levels", names_body(1), key_without_studio()).status, 403);
  without_studio();
  EXPECT_EQ(code(call("POST", "/studio/engine/levels", names_body(1))), "studio_unavailable");
}

// Starts with the masking and the default request, then tries the query's limits and finally a
// failed read.
TEST_F(StudioRoutesTest, TheLogComesMaskedAndWithinItsLineLimit) {
  host_->script([](StudioScript& s) {
    s.answer = json::Value{{"file", "/data/logs/corvalith.log"},
                           {"lines", {"start", "rtmp key=abc123 sent", "PASSWORD='hunter2' ok", 7}}};
  });
  auto a = call("GET", "/studio/engine/log");
  EXPECT_EQ(a.status, 200) << a.text;
  // Only the secret's value is replaced, by three bullets. The key, the quotes and the words after
  // it stay, and the number 7 passes through untouched.
  EXPECT_EQ(a.body["lines"], (json::Value{"start", "rtmp key=\u2022\u2022\u2022 sent", "PASSWORD='\u2022\u2022\u2022' ok", 7}));
  EXPECT_EQ(a.body["file"], "/data/logs/corvalith.log");

  struct Case {
    std::string query;
    int status;
    std::string asked;  // the host's call, or the answer's beginning
  };
  // %2B is an encoded plus sign, so the route sees "+20" and asks for 20. Zero and 5001 are
  // numbers outside the range and get the route's own message; the last four fail as query text.
  const Case cases[] = {
      {"?lines=5000", 200, "read_log 5000"},
      {"?lines=%2B20", 200, "read_log 20"},
      {"?other=1", 200, "read_log 500"},
      {"?lines=0", 400, "lines: 1 to 5000."},
      {"?lines=5001", 400, "lines: 1 to 5000."},
      {"?lines=-1", 400, "Failed to deserialize query string"},
      {"?lines=ten", 400, "Failed to deserialize query string"},
      {"?lines=1&lines=2", 400, "Failed to deserialize query string"},
      {"?lines=99999999999999999999", 400, "Failed to deserialize query string"},
  };
  for (const auto& c : cases) {
    host_->script([&](StudioScript& s) { s.calls.clear(); });
    a = call("GET", "/studio/engine/log" + c.query);
    EXPECT_EQ(a.status, c.status) << c.query;
    if (c.status == 200) {
      EXPECT_EQ(host_->asked(), std::vector<std::string>{c.asked}) << c.query;
    } else if (c.asked.starts_with("Failed")) {
      // Only the beginning is compared, because the particular reason follows it.
      EXPECT_TRUE(a.text.starts_with(c.asked)) << c.query << " " << a.text;
      EXPECT_TRUE(host_->asked().empty());
    } else {
      EXPECT_EQ(message(a), c.asked);
      EXPECT_TRUE(host_->asked().empty());
    }
  }
  host_->script([&](StudioScript& s) { s.refuse = "The log can't be read: no such file"; });
  a = call("GET", "/studio/engine/log");
  EXPECT_EQ(a.status, 422);
  // The Studio's text had no full stop; the error record adds one.
  EXPECT_EQ(message(a), "The log can't be read: no such file.");
  EXPECT_EQ(a.body["error"]["hint"], "Check the settings and try again.");
}

// A remote caller is refused for its role, with the exact record checked. A local key without the
// Studio scope gets a 403 too.
TEST_F(StudioRoutesTest, TheLogStaysOnThePc) {
  const auto r = remote("GET", "/studio/engine/log");
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(r.body, R"({"error":{"code":"not_allowed_for_role","hint":"Accounts, secrets, Pro, export and import stay on the PC itself.","message":"That only works on the streaming PC."}})");
  EXPECT_TRUE(host_->asked().empty());
  EXPECT_EQ(call("GET", "/studio/engine/log", "", key_without_studio()).status, 403);
}

}  // namespace
}  // namespace corvalith::server
