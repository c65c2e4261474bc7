// The overlay routes on the real server at 127.0.0.1, called with curl: an
// overlay's address, its creation, edits and deletion, with the stored rows
// and the overlay page's socket checked after.
#include <gtest/gtest.h>

#include <string>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/node_session.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::server {
namespace {

// Make an overlay, open its page and its socket, rotate the address: the
// open socket is told "revoked", the old address is refused at once and the
// new one opens the same overlay.
TEST_F(CoreRoutesTest, OverlayAddressRotationShutsTheOldAddressOut) {
  // The blanks around the name are there to be trimmed. With neither size nor preset given, the
  // overlay comes out 1920 wide with three widgets.
  const auto made = call("POST", "/overlays", R"({"name":"  Main  "})");
  ASSERT_EQ(made.status, 201) << made.text;
  EXPECT_EQ(made.body["name"], "Main");
  EXPECT_EQ(made.body["width"], 1920);
  EXPECT_EQ(made.body["widgets"].size(), 3u);
  EXPECT_FALSE(made.body.contains("token"));
  // The token is not a field of the answer, so it is read from the stored row to work out the
  // expected address.
  const auto stored = store::get_overlay(engine_->store(), made.body["id"].get<std::string>());
  ASSERT_TRUE(stored);
  EXPECT_EQ(overlay_path(made.body), "/o/" + stored->token + "/");
  // The token's first appearance must come right after the first "/o/", which is three characters
  // long. If the token stood anywhere earlier in the text, the first find would give a smaller
  // position and the check would fail.
  EXPECT_EQ(made.text.find(stored->token), made.text.find("/o/") + 3) << "the token shows only in the url";

  const std::string old_page = overlay_path(made.body);
  EXPECT_EQ(page_status(old_page), 200);
  const std::string modules = testing::node_modules();
  ASSERT_FALSE(modules.empty());
  json::Value o = json::Value::object();
  // old_page ends in a slash, so adding "ws" gives the socket's path under the old address,
  // "/o/<token>/ws".
  o["url"] = "ws://127.0.0.1:" + std::to_string(server_.port) + old_page + "ws";
  // Bounds for a busy machine; the socket closes once the address is rotated.
  o["quietMs"] = 60000;
  o["maxMs"] = 120000;
  testing::NodeSession socket(modules, o);
  // The socket has to be open before the address is rotated, otherwise there would be no
  // connection to receive the "revoked" message.
  ASSERT_TRUE(socket.until("ready"));

  const auto rotated = call("POST", "/overlays/" + stored->id + "/regenerate-url");
  ASSERT_EQ(rotated.status, 200) << rotated.text;
  // Reads on to the end of the session, which comes when the server closes the socket after the
  // rotation.
  const auto lines = socket.rest();
  ASSERT_GE(lines.size(), 2u);
  // Counted from the end, because other lines may come before: the message must be the last thing
  // said and the close must follow it.
  EXPECT_EQ(lines[lines.size() - 2], R"(msg {"data":{},"seq":0,"type":"revoked","v":1})");
  EXPECT_EQ(lines.back(), "close 4404 revoked");

  const std::string new_page = overlay_path(rotated.body);
  EXPECT_NE(new_page, old_page);
  EXPECT_EQ(page_status(old_page), 404);
  EXPECT_EQ(page_status(new_page), 200);
  // Not strictly greater: both changes can fall on the same clock reading.
  EXPECT_GE(rotated.body["updated_at"].get<std::int64_t>(), made.body["updated_at"].get<std::int64_t>());
  // A fresh read shows that the new address was kept and not merely answered.
  EXPECT_EQ(call("GET", "/overlays/" + stored->id).body["url"], rotated.body["url"]);
  EXPECT_EQ(call("POST", "/overlays/nope/regenerate-url").status, 404);
}

// Walks through refused creations first, then makes one overlay at the smallest size and copies
// it. Each refusal is checked by status and code, and by message where the case gives one.
TEST_F(CoreRoutesTest, OverlayCreateChecksItsSizeAndCopySource) {
  struct Case {
    const char* body;
    int status;
    const char* code;
    const char* message;
  };
  // The sizes sit just past the limits: 319 is one below the least width of 320, and 4321 is one
  // above the greatest height of 4320. The second case has both a lone height and a copy source,
  // and expects the complaint about the size. A name of blanks only counts as empty and is a 409,
  // while a missing name or an unknown preset is a 400.
  const Case cases[] = {
      {R"({"name":"A","width":1280})", 400, "invalid",
       "width and height go together: send both, or neither for 1920 × 1080."},
      {R"({"name":"A","height":720,"copy_from_id":"x"})", 400, "invalid",
       "width and height go together: send both, or neither for 1920 × 1080."},
      {R"({"name":"A","width":319,"height":180})", 400, "invalid", "the canvas must be between 320×180 and 7680×4320"},
      {R"({"name":"A","width":7680,"height":4321})", 400, "invalid", "the canvas must be between 320×180 and 7680×4320"},
      {R"({"name":"A","copy_from_id":"missing"})", 404, "overlay_not_found", "The overlay to copy doesn't exist."},
      {R"({"name":"   "})", 409, "conflict", "the name can't be empty or longer than 60 characters"},
      {R"({"name":"A","preset":"everything"})", 400, "invalid", nullptr},
      {R"({"width":800,"height":600})", 400, "invalid", nullptr},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", "/overlays", c.body);
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    EXPECT_EQ(code(a), c.code) << c.body;
    // A null message means that only the status and code are fixed for that body, not the wording.
    if (c.message) {
      EXPECT_EQ(message(a), c.message) << c.body;
    }
  }

  // Exactly 320 by 180 is accepted, so the lower limits belong to the allowed range.
  const auto small = call("POST", "/overlays", R"({"name":"Small","width":320,"height":180})");
  ASSERT_EQ(small.status, 201) << small.text;
  EXPECT_EQ(small.body["height"], 180);
  const auto copy = call("POST", "/overlays",
                         R"({"name":"Copy","copy_from_id":")" + small.body["id"].get<std::string>() + R"("})");
  ASSERT_EQ(copy.status, 201) << copy.text;
  // The copy request names no size, so the width of 320 can only come from the source and not from
  // the 1920 default.
  EXPECT_EQ(copy.body["width"], 320);
  const auto missing = call("GET", "/overlays/nope");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(message(missing), "That overlay doesn't exist.");
}

// Sends two edits that must be refused, then one that passes, and deletes the overlay twice. The
// refused edits come first, so the accepted one also shows that the overlay is still editable
// after them.
TEST_F(CoreRoutesTest, OverlayEditRefusesWhatCantBeStoredAndDeleteIsOnce) {
  const auto made = call("POST", "/overlays", R"({"name":"Main","preset":"alerts_only"})");
  ASSERT_EQ(made.status, 201);
  const std::string path = "/overlays/" + made.body["id"].get<std::string>();
  auto widgets = made.body["widgets"];
  const std::string wid = widgets[0]["id"].get<std::string>();
  // A left edge at 1900 leaves 20 pixels on a canvas 1920 wide, so any widget wider than that
  // reaches past the right edge.
  widgets[0]["x"] = 1900;
  json::Value edit = json::Value::object();
  edit["name"] = "Moved";
  edit["width"] = 1920;
  edit["height"] = 1080;
  edit["widgets"] = widgets;
  const auto outside = call("PUT", path, json::value_to_text(edit));
  EXPECT_EQ(outside.status, 400);
  EXPECT_EQ(message(outside), "widget '" + wid + "' is outside the canvas or has no size");

  // A missing widget list is refused, while the empty list sent further down is accepted: an edit
  // has to state its widgets even when there are none.
  const auto no_widgets = call("PUT", path, R"({"name":"X","width":1920,"height":1080})");
  EXPECT_EQ(no_widgets.status, 400);
  EXPECT_TRUE(message(no_widgets).starts_with("A field is missing or wrong: ")) << no_widgets.text;

  edit["widgets"] = json::Value::array();
  edit["width"] = 1280;
  edit["height"] = 720;
  const auto ok = call("PUT", path, json::value_to_text(edit));
  ASSERT_EQ(ok.status, 200) << ok.text;
  EXPECT_EQ(ok.body["width"], 1280);
  EXPECT_EQ(ok.body["url"], made.body["url"]) << "an edit keeps the address";
  // The same body was accepted just before, so the 404 is about the id and not the content.
  EXPECT_EQ(call("PUT", "/overlays/nope", json::value_to_text(edit)).status, 404);

  EXPECT_EQ(call("DELETE", path).status, 204);
  // Deleting is not silently repeatable: the second call finds no overlay and says so.
  const auto again = call("DELETE", path);
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(message(again), "That overlay doesn't exist.");
  // The page goes away with the overlay, at the address it had from its creation.
  EXPECT_EQ(page_status(overlay_path(made.body)), 404);
}

// A branded design's mark is refused with its own code and hint.
TEST_F(CoreRoutesTest, OverlayEditKeepsTheBrandMark) {
  core::Overlay o;
  o.name = "Themed";
  o.width = 1920;
  o.height = 1080;
  core::Widget brand;
  brand.id = "mark";
  brand.kind = core::WidgetKind::Layer;
  brand.w = 100;
  brand.h = 40;
  brand.config = json::Value::object();
  brand.config["type"] = "brand";
  o.widgets = {brand};
  o.design = core::DesignRef{"d1", "main", true, true};
  // Written straight to the store, so the overlay has its design reference and mark before any
  // route sees it.
  auto stored = store::insert_overlay(engine_->store(), o);
  ASSERT_TRUE(stored) << store::to_text(stored.error());
  // The stored overlay holds its own copy of the widget, still visible. Only the copy sent in the
  // edit is hidden, and that difference is what gets refused.
  brand.hidden = true;
  json::Value e = json::Value::object();
  e["name"] = "Renamed";
  e["width"] = 1920;
  e["height"] = 1080;
  e["widgets"] = json::Value::array({json::to_value(brand)});
  const auto refused = call("PUT", "/overlays/" + stored->id, json::value_to_text(e));
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(code(refused), "branding");
  EXPECT_EQ(refused.body["error"]["hint"],
            "Duplicate the design in the gallery to make an unbranded copy, then use that.");
}

}  // namespace
}  // namespace corvalith::server
