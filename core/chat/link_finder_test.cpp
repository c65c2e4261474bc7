/*
 * Pins which texts give hosts, which give none, and which endings count, using the public
 * functions alone.
 */
#include <gtest/gtest.h>

#include "core/chat/link_finder.hpp"

namespace corvalith::core {
namespace {

using Hosts = std::vector<std::string>;

TEST(FindLinks, FindsHiddenAndPlainLinks) {
  struct Case { std::string_view text; Hosts want; };
  // Near neighbours of the negative cases matter most here: "us" is joined because a path follows
  // it, and "com" is joined even after ordinary prose. The zero-width space inside "spam" must
  // vanish during cleaning. Hosts are compared as a list, so order and repeats count too.
  const Case kCases[] = {
      {"go to example dot com now", {"example.com"}},
      {"example[.]com", {"example.com"}},
      {"example(.)com and example{.}com", {"example.com", "example.com"}},
      {"example . com", {"example.com"}},
      {"example .com", {"example.com"}},
      {"example. com", {"example.com"}},
      {"see https://www.Example.com/Path?q=1", {"example.com"}},
      {"hxxp://example.com", {"example.com"}},
      {"hxxps : // example.com", {"example.com"}},
      {"EXAMPLE.COM:8080", {"example.com"}},
      {"(example.com)", {"example.com"}},
      {"example .com/x", {"example.com"}},
      {"www . example.com", {"example.com"}},
      {"mail me at a@b.com", {"a@b.com"}},
      {"one.io two.gg", {"one.io", "two.gg"}},
      {"sp\u200Bam.com", {"spam.com"}},
      {"example. us/path", {"example.us"}},
      {"the end. com", {"end.com"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(find_links(c.text), c.want) << c.text;
}

TEST(FindLinks, LeavesOrdinaryTextAlone) {
  for (std::string_view text : {"it. us too", "version 1.2", "e.g. this", "hello.world", "a..b.com", "", "www.",
                                "...", "3.14159", "good.morning", "file.txt", "ok. in the end"}) {
    EXPECT_EQ(find_links(text), Hosts{}) << text;
  }
}

TEST(FindLinks, EndingsAreTheFixedList) {
  EXPECT_TRUE(is_link_ending("com"));
  EXPECT_TRUE(is_link_ending("ink"));
  EXPECT_TRUE(is_link_ending("za"));
  EXPECT_FALSE(is_link_ending("txt"));
  // Callers must lower-case first; the lookup itself is case-sensitive.
  EXPECT_FALSE(is_link_ending("COM"));
  EXPECT_FALSE(is_link_ending("zz"));
  EXPECT_FALSE(is_link_ending(""));
}

}  // namespace
}  // namespace corvalith::core
