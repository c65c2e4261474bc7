/*
 * Checks how counters are built by default, rendered into replies and validated, comparing whole
 * definitions and exact message texts. The validation table pairs each definition with its
 * expected problem, where an empty optional means that it is accepted.
 */
#include "core/counters.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(Counters, DefaultAndRender) {
  CounterDef d = default_counter_def("deaths");
  EXPECT_EQ(d, (CounterDef{"deaths", "!deaths", true, "{counter}: {count}"}));
  EXPECT_EQ(render_counter_reply(d, 5, "Mia"), "Deaths: 5");
  // The label comes from the name: underscores become spaces and each word gets a capital, while
  // "2nd" starts with a digit and stays as it is.
  EXPECT_EQ(render_counter_reply(default_counter_def("boss_deaths"), 1, "x"), "Boss Deaths: 1");
  EXPECT_EQ(render_counter_reply(default_counter_def("2nd_try"), 1, "x"), "2nd Try: 1");
  CounterDef r{"deaths", std::nullopt, true, "{count:deaths} deaths, {user}!"};
  EXPECT_EQ(render_counter_reply(r, -2, "Mia"), "-2 deaths, Mia!");
  // A template with an unclosed brace renders as an empty text rather than a partial reply.
  EXPECT_EQ(render_counter_reply({"deaths", std::nullopt, true, "oops {count"}, 1, "Mia"), "");
}

TEST(Counters, Check) {
  const std::string kName = "name: use 1 to 30 lowercase letters, digits or _ (like deaths).";
  const std::string kCommand = "command: start with ! and use letters, digits, - or _ (like !deaths).";
  const std::string kReply = "reply: write 1 to 300 characters.";
  auto def = [](std::string name, std::optional<std::string> command, std::string reply = "{count}") {
    return CounterDef{std::move(name), std::move(command), true, std::move(reply)};
  };
  // Lengths are tried on both sides of their limits: names at 30 and 31, replies at 300 and 301,
  // and commands at 32 and 33 characters after the "!". The brace position counts from zero, since
  // the seven characters of "Deaths " take 0 to 6.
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
  for (const auto& [d, want] : cases) EXPECT_EQ(validate_counter_def(d), want) << d.name << " " << d.command.value_or("-");
}

}  // namespace
}  // namespace corvalith::core
