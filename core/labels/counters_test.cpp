/*
 * Checks the default counter, its rendered reply, the limits of each member and the JSON form.
 * Problems are compared as their full text, so a change in wording fails here as well.
 */
#include "core/labels/counters.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/problem_text.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

TEST(Counters, DefaultAndRender) {
  CounterDef d = default_counter_def("deaths");
  EXPECT_EQ(d, (CounterDef{"deaths", "!deaths", "{counter}: {count}", true}));
  EXPECT_EQ(render_counter_reply(d, 5, "Mia"), "Deaths: 5");
  EXPECT_EQ(render_counter_reply(default_counter_def("boss_deaths"), 1, "x"), "Boss Deaths: 1");
  // The word start falls on a digit, so "nd" stays lower-case.
  EXPECT_EQ(render_counter_reply(default_counter_def("2nd_try"), 1, "x"), "2nd Try: 1");
  // {count:deaths} names the counter being rendered; having no command does not matter to
  // rendering, and a negative count keeps its sign.
  CounterDef r{"deaths", std::nullopt, "{count:deaths} deaths, {user}!", true};
  EXPECT_EQ(render_counter_reply(r, -2, "Mia"), "-2 deaths, Mia!");
  EXPECT_EQ(render_counter_reply({"deaths", std::nullopt, "oops {count", true}, 1, "Mia"), "");
}

TEST(Counters, Check) {
  const std::string kName = "name: use 1 to 30 lowercase letters, digits or _ (like deaths).";
  const std::string kCommand = "command: start with ! and use letters, digits, - or _ (like !deaths).";
  const std::string kReply = "reply: write 1 to 300 characters.";
  // The default reply is valid, so a case about the name or command can fail only by that member.
  auto def = [](std::string name, std::optional<std::string> command, std::string reply = "{count}") {
    return CounterDef{std::move(name), std::move(command), std::move(reply), true};
  };
  // An empty second value means no problem is expected. Lengths are tried on both sides of each
  // limit: 30 and 31 for the name, 32 and 33 after the "!", 300 and 301 for the reply. In the last
  // case "Deaths " takes positions 0 to 6, so the reported character 7 is counted from zero.
  const std::pair<CounterDef, std::optional<std::string>> cases[] = {
      {def(std::string(30, 'a'), std::nullopt), std::nullopt},
      {def(std::string(31, 'a'), std::nullopt), kName},
      {def("", std::nullopt), kName},
      {def("Deaths", std::nullopt), kName},
      {def("boss-deaths", std::nullopt), kName},
      {def("deaths", "!"), kCommand},
      {def("deaths", "deaths"), kCommand},
      {def("deaths", "!boss deaths"), kCommand},
      {def("deaths", "!t\u00f6tet"), kCommand},
      {def("deaths", "!Boss-Deaths_2"), std::nullopt},
      {def("deaths", "!" + std::string(32, 'a')), std::nullopt},
      {def("deaths", "!" + std::string(33, 'a')), kCommand},
      {def("deaths", std::nullopt, "   "), kReply},
      {def("deaths", std::nullopt, std::string(301, 'r')), kReply},
      {def("deaths", std::nullopt, std::string(300, 'r')), std::nullopt},
      {def("deaths", std::nullopt, "Deaths {count"), "reply: a '{' at character 7 is never closed"},
  };
  for (const auto& [d, want] : cases) EXPECT_EQ(problem_text(validate_counter_def(d)), want) << d.name << " " << d.command.value_or("-");
}

TEST(Counters, DocumentForm) {
  // A counter reads from an object or from an array by position; both may stop short, and the
  // defaults fill the rest.
  auto counters = json::from_text<std::vector<CounterDef>>(R"([{"name":"deaths"},["wins","!wins"]])");
  ASSERT_TRUE(counters);
  EXPECT_EQ((*counters)[0].reply, "{counter}: {count}");
  EXPECT_TRUE((*counters)[0].enabled);
  // A missing command means none, unlike in default_counter_def.
  EXPECT_FALSE((*counters)[0].command);
  EXPECT_EQ((*counters)[1], (CounterDef{"wins", "!wins", "{counter}: {count}", true}));
  EXPECT_EQ(json::to_text(default_counter_def("deaths")),
            R"({"name":"deaths","command":"!deaths","reply":"{counter}: {count}","enabled":true})");

  struct Case {
    const char* text;
    const char* want;  // part of the error
  };
  // The name has no default, so both an object without it and an empty array fail; a lone object
  // is refused because a list is wanted.
  const Case kCases[] = {
      {R"([{"command":"!d"}])", "missing field `name`"},
      {R"({"name":"x"})", "sequence"},
      {"[[]]", "invalid length 0"},
      {"null", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    auto r = json::from_text<std::vector<CounterDef>>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(json::to_text(r.error()).find(c.want), std::string::npos) << json::to_text(r.error());
  }
}

}  // namespace
}  // namespace corvalith::core
