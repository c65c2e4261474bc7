/*
 * Runs the whole check on default settings with one change at a time and compares the exact
 * message, where an empty string stands for a pass. The limits are tried on both sides where that
 * matters, such as port 1023 against 1024.
 */
#include "golive/checks/golive_settings_check.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

// The set is chosen for the backup and simulcast rules: a, b and c share the main picture, v is
// the vertical one that can't back them up, and w is the only one with an address of its own.
std::vector<DestinationConfig> destinations() {
  auto d = [](std::string id, DestinationKind kind, DestinationCanvas canvas, std::optional<std::string> url = {}) {
    DestinationConfig c;
    c.id = std::move(id);
    c.kind = kind;
    c.canvas = canvas;
    c.url = std::move(url);
    return c;
  };
  return {d("a", DestinationKind::Twitch, DestinationCanvas::Main), d("b", DestinationKind::Youtube, DestinationCanvas::Main),
          d("c", DestinationKind::Kick, DestinationCanvas::Main), d("v", DestinationKind::Youtube, DestinationCanvas::Vertical),
          d("w", DestinationKind::Custom, DestinationCanvas::Main, "https://whip.example/x")};
}

std::string check(const Advanced& a) {
  const auto list = destinations();
  const auto r = check_golive_settings(a, list);
  return r ? std::string() : r.error();
}

TEST(CheckGoliveSettings, RulesComeFirstThenTheRestInOrder) {
  EXPECT_EQ(check(Advanced{}), "");
  // Two faults at once, a percentage of 96 and port 80: only the first may be reported, which pins
  // the order of the checks.
  Advanced a;
  a.rules.slow_pct = 96;
  a.port = 80;
  EXPECT_EQ(check(a), "rules.slow_pct: 50 to 95 percent.");
  // `change` is a plain function pointer, so the lambdas in the table can't capture anything.
  struct Case {
    void (*change)(Advanced&);
    const char* want;
  };
  // A longest pause of 59 fails because it is below the default first pause. The two retry waits
  // are both set to 30 to show that equal waits pass. In the last case a and c share the backup b
  // and either would be refused, so the expected text relies on a being visited first. In the case
  // before it only a is at fault, since b's own backup c is free.
  const Case cases[] = {
      {[](Advanced& x) { x.rules.max_pause_s = 7200; }, ""},
      {[](Advanced& x) { x.rules.max_pause_s = 7201; }, "rules.max_pause_s: at least the first pause, at most two hours."},
      {[](Advanced& x) { x.rules.max_pause_s = 59; }, "rules.max_pause_s: at least the first pause, at most two hours."},
      {[](Advanced& x) { x.rules.first_to_pause = "zz"; }, "rules.first_to_pause: no such destination."},
      {[](Advanced& x) { x.port = 1023; }, "port: 1024 to 65535."},
      {[](Advanced& x) { x.port = 1024; }, ""},
      {[](Advanced& x) { x.keep_free_pct = 51; }, "keep_free_pct: 0 to 50 percent."},
      {[](Advanced& x) { x.bind = "   "; }, "bind: a connection's name or address (up to 64 characters), or none."},
      {[](Advanced& x) { x.bind = " " + std::string(63, 'e') + " "; }, "bind: a connection's name or address (up to 64 characters), or none."},
      {[](Advanced& x) { x.bind = "Wi Fi 2"; }, ""},
      {[](Advanced& x) { x.bind = "eth\t0"; }, "bind: a connection's name or address (up to 64 characters), or none."},
      {[](Advanced& x) { x.per["zz"] = {}; }, "per.zz: no such destination."},
      {[](Advanced& x) { x.per["w"].server = "rtmp://h/live"; }, "per.w.server: a server of your own already has its address."},
      {[](Advanced& x) { x.per["a"].server = "http://h/live"; }, "per.a.server: The server address must start with rtmp:// or rtmps://."},
      {[](Advanced& x) { x.per["a"].first_retry_s = 0; }, "per.a.first_retry_s: 1 to 30 seconds."},
      {[](Advanced& x) { x.per["a"].first_retry_s = 30, x.per["a"].max_retry_s = 30; }, ""},
      {[](Advanced& x) { x.per["a"].simulcast = true; }, "per.a.simulcast: only a WebRTC (WHIP) server takes simulcast."},
      {[](Advanced& x) { x.per["w"].simulcast = true; }, ""},
      {[](Advanced& x) { x.per["a"].backup = "a"; }, "per.a.backup: a destination can't back itself up."},
      {[](Advanced& x) { x.per["a"].backup = "v"; }, "per.a.backup: the backup sends the same picture (main or vertical)."},
      {[](Advanced& x) { x.per["a"].backup = "b", x.per["b"].backup = "c"; }, "per.a.backup: that one has a backup of its own; pick another."},
      {[](Advanced& x) { x.per["a"].backup = "b", x.per["c"].backup = "b"; }, "per.a.backup: that one already backs up another destination."},
  };
  for (const auto& c : cases) {
    // Fresh settings for each case keep one change from leaking into the next.
    Advanced x;
    c.change(x);
    EXPECT_EQ(check(x), c.want);
  }
}

}  // namespace
}  // namespace corvalith::golive
