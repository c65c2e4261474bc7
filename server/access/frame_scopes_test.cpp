/*
 * Checks frame_allowed_for_key against a table of scope lists and raw JSON frames. Each case
 * passes the frame text as a client would get it, so the cases cover both the reading of the type
 * and the scope decision. Frames that are not JSON, or whose type is not a known string, must be
 * refused even for a read-only key.
 */
#include "server/access/frame_scopes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace corvalith::server {
namespace {

using core::ApiKeyScope;
// One-letter aliases keep each case of the table on one line.
constexpr auto R = ApiKeyScope::ReadOnly;
constexpr auto C = ApiKeyScope::Chat;
constexpr auto A = ApiKeyScope::Alerts;
constexpr auto S = ApiKeyScope::StudioControl;
constexpr auto G = ApiKeyScope::GoLive;
constexpr auto T = ApiKeyScope::Settings;

TEST(FrameScopeTest, FramesFollowTheKeysScopes) {
  struct Case {
    std::vector<ApiKeyScope> scopes;
    std::string_view frame;
    bool sent;
  };
  const std::string_view chat_event = R"({"v":1,"type":"event","data":{"kind":{"type":"chat_message"}}})";
  const std::string_view follow = R"({"v":1,"type":"event","data":{"kind":{"type":"follow"}}})";
  // Settings alone gets no hello, but Settings with Chat does, so one fitting scope is enough. An
  // event without a kind still reaches an Alerts key, and "Hello" fails because types are compared
  // with their case.
  const Case cases[] = {
      {{T}, R"({"type":"hello","data":{}})", false},
      {{T, C}, R"({"type":"hello","data":{}})", true},
      {{T, C}, R"({"type":"links","data":{}})", true},
      {{}, R"({"type":"hello"})", false},
      {{C}, chat_event, true},   {{C}, follow, false},  {{A}, follow, true},
      {{A}, chat_event, false},  {{R}, chat_event, true}, {{R}, follow, true},
      {{A}, R"({"type":"event","data":{}})", true},
      {{C}, R"({"type":"notice","data":{"key":"panic"}})", true},
      {{A}, R"({"type":"notice","data":{"key":"panic"}})", false},
      {{S}, R"({"type":"notice","data":{"key":"mic-link"}})", true},
      {{C}, R"({"type":"notice","data":{"key":"mic-link"}})", false},
      {{R}, R"({"type":"notice","data":{"key":"account:twitch"}})", false},
      {{A}, R"({"type":"notice","data":{"key":"account"}})", true},
      {{S}, R"({"type":"update"})", false},  {{R}, R"({"type":"update"})", true},
      {{R}, R"({"type":"auto_config"})", false}, {{R}, R"({"type":"snapshot"})", false},
      {{R}, R"({"type":"account"})", false},  {{R}, R"({"type":"Hello"})", false},
      {{R}, "not json", false},               {{R}, R"({"type":7})", false},
      {{G}, R"({"type":"golive"})", true},    {{C}, R"({"type":"counter"})", true},
  };
  // The frame is printed on failure because the cases have no names.
  for (const auto& c : cases) EXPECT_EQ(frame_allowed_for_key(c.scopes, c.frame), c.sent) << c.frame;
}

}  // namespace
}  // namespace corvalith::server
