/*
 * Checks the guard's verdict on the window's own document against a table of addresses, from app
 * pages to schemes no browser should get.
 */
#include "apps/desktop/window/navigation_guard.hpp"

#include <gtest/gtest.h>

namespace corvalith::desktop {
namespace {

TEST(NavigationGuard, TheAppStaysEveryOtherWebPageOpensInTheBrowser) {
  // The two trailing slashes are deliberate: unless both are dropped, the prefix would be "//app/"
  // at its end and no app page would match.
  const NavigationGuard guard("http://127.0.0.1:47820//");
  struct Case {
    std::string_view target;
    Navigation want;
  };
  const Case kCases[] = {
      {"http://127.0.0.1:47820/app/", Navigation::Allow},
      {"http://127.0.0.1:47820/app/#/store?link=x", Navigation::Allow},
      {"http://127.0.0.1:47820/app/#/pair?pair=1", Navigation::Allow},  // a fragment, not a query
      {"http://127.0.0.1:47820/app/?tab=pair=1", Navigation::Allow},
      {"http://127.0.0.1:47820/pair?pair=abc", Navigation::OpenInBrowser},
      {"http://127.0.0.1:47820/pair?pair=abc#top", Navigation::OpenInBrowser},
      {"http://127.0.0.1:47820", Navigation::OpenInBrowser},
      // The server's pages that hold other people's code never load here.
      {"http://127.0.0.1:47820/o/0123abcd/", Navigation::OpenInBrowser},
      {"http://127.0.0.1:47820/plugin-panel/x/", Navigation::OpenInBrowser},
      {"http://127.0.0.1:47820/alert-sandbox", Navigation::OpenInBrowser},
      {"http://127.0.0.1:47820/application/", Navigation::OpenInBrowser},
      {"http://127.0.0.1:47820.example.com/", Navigation::OpenInBrowser},
      {"https://example.com/help", Navigation::OpenInBrowser},
      {"http://localhost:47820/app/", Navigation::OpenInBrowser},
      {"HTTPS://example.com/", Navigation::Refuse},
      {"mailto:me@example.com", Navigation::Refuse},
      {"file:///etc/passwd", Navigation::Refuse},
      {"javascript:alert(1)", Navigation::Refuse},
      {"about:blank", Navigation::Refuse},
      {"", Navigation::Refuse},
  };
  // Prints the address on a mismatch, to tell which row failed.
  for (const auto& c : kCases) EXPECT_EQ(guard.decide(c.target), c.want) << c.target;
}

}  // namespace
}  // namespace corvalith::desktop
