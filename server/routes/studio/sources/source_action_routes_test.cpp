// The source action and item filter routes through the real server: what each
// request becomes for the Studio, what is refused before it is asked, and how
// the Studio's refusals are answered.
#include "server/routes/studio/sources/source_action_routes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

namespace cmd = studio::command;

// Reads the sent command as a T without risking a throw: with no command, or one of another kind,
// it records a failure and hands back a default-built T, so the loop still reaches its later
// cases. On a match the reference points into `sent` and must not outlive it.
template <class T>
const T& sent_as(const std::optional<studio::StudioCommand>& sent) {
  // Static because the function returns a reference: a plain local would be gone by the time the
  // caller reads it.
  static const T none{};
  EXPECT_TRUE(sent && std::holds_alternative<T>(*sent)) << "the Studio got another command, or none";
  return sent && std::holds_alternative<T>(*sent) ? std::get<T>(*sent) : none;
}

// Each case scripts the Studio's answer, makes the call and checks both ends: what the client gets
// and which command the Studio was handed. The cases with a null answer expect 204 and no text,
// the others 200 and the same JSON.
TEST_F(StudioRoutesTest, SourceActionsAndItemFiltersBecomeTheirCommands) {
  struct Case {
    std::string method, path, body;
    json::Value studio_says;
    int status;
    std::function<void(const std::optional<studio::StudioCommand>&)> sent;
  };
  const std::string s = "/studio/engine/sources/My%20Page";
  const std::string item = "/studio/engine/scenes/Main/items";
  const json::Value status{{"state", "paused"}, {"time_ms", 5}, {"duration_ms", 9}};
  // The bodies cover what the routes let through: `do` as a member or as the array `["stop"]`,
  // fields given as null, unknown members such as `x`, and a seek at both ends of its range, 0 and
  // 86400000 ms (24 hours).
  const Case cases[] = {
      {"POST", s + "/web", R"({"do":"reload"})", nullptr, 204, [](auto& sent) {
         EXPECT_EQ(sent_as<cmd::WebSourceAction>(sent).source, "My Page");
         EXPECT_EQ(sent_as<cmd::WebSourceAction>(sent).action, cmd::kWebReload);
       }},
      {"POST", s + "/web", R"(["stop"])", nullptr, 204,
       [](auto& sent) { EXPECT_EQ(sent_as<cmd::WebSourceAction>(sent).action, cmd::kWebStop); }},
      {"POST", s + "/media", "{}", status, 200, [](auto& sent) {
         // An empty object is accepted and leaves both options unset, which must stay apart from a
         // seek to 0, checked below as a set value.
         EXPECT_FALSE(sent_as<cmd::Media>(sent).action);
         EXPECT_FALSE(sent_as<cmd::Media>(sent).seek);
       }},
      {"POST", s + "/media", R"({"do":null,"seek_ms":null,"x":1})", status, 200,
       [](auto& sent) { EXPECT_FALSE(sent_as<cmd::Media>(sent).action); }},
      {"POST", s + "/media", R"({"do":"play_pause","seek_ms":86400000})", status, 200, [](auto& sent) {
         EXPECT_EQ(sent_as<cmd::Media>(sent).action, "play_pause");
         EXPECT_EQ(sent_as<cmd::Media>(sent).seek, 86400000);
       }},
      {"POST", s + "/media", R"({"seek_ms":0})", status, 200,
       [](auto& sent) { EXPECT_EQ(sent_as<cmd::Media>(sent).seek, 0); }},
      {"POST", s + "/rename", R"({"name":"Cam 2","vertical":true})", nullptr, 204, [](auto& sent) {
         EXPECT_EQ(sent_as<cmd::RenameSource>(sent).source, "My Page");
         EXPECT_EQ(sent_as<cmd::RenameSource>(sent).new_name, "Cam 2");
       }},
      {"POST", s + "/filters/Comp/vst", R"({"do":"save"})", json::Value{{"saved", false}}, 200,
       [](auto& sent) { EXPECT_EQ(sent_as<cmd::VstFilter>(sent).what, "save"); }},
      {"GET", "/studio/engine/scenes/Main/audio", "", json::Value::array(), 200,
       [](auto& sent) { EXPECT_FALSE(sent_as<cmd::SceneAudio>(sent).vertical); }},
      {"GET", "/studio/engine/scenes/Main/audio?canvas=vertical&x=1", "", json::Value::array(), 200,
       [](auto& sent) { EXPECT_TRUE(sent_as<cmd::SceneAudio>(sent).vertical); }},
      {"DELETE", item + "/-7/filters/Blur", "", nullptr, 204, [](auto& sent) {
         // The item number in the path is signed: `-7` stays -7, and `+7` in the next case reads
         // as 7.
         const auto& remove = sent_as<cmd::RemoveFilter>(sent);
         EXPECT_EQ(remove.target.name, "Main");
         EXPECT_EQ(remove.target.item, -7);
         EXPECT_EQ(remove.filter, "Blur");
       }},
      {"GET", item + "/+7/filters/Blur/settings", "", json::Value::object(), 200,
       [](auto& sent) { EXPECT_EQ(sent_as<cmd::FilterSettings>(sent).target.item, 7); }},
      {"GET", item + "/7/filters/Blur/options", "", json::Value::array(), 200,
       [](auto& sent) { EXPECT_EQ(sent_as<cmd::FilterOptions>(sent).target.item, 7); }},
  };
  for (const auto& c : cases) {
    host_->script([&](StudioScript& script) {
      // The last command is cleared first; otherwise one left by the previous case could satisfy
      // this check when the route sent nothing.
      script.last.reset();
      script.answer = c.studio_says;
    });
    const auto a = call(c.method, c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.method << " " << c.path << " " << a.text;
    if (c.status == 204) {
      EXPECT_EQ(a.text, "") << c.path;
    } else {
      EXPECT_EQ(a.body, c.studio_says) << c.path;
    }
    c.sent(host_->seen().last);
  }
}

TEST_F(StudioRoutesTest, SourceActionsRefuseBadInputBeforeTheStudio) {
  // Shared start of the refusals for a body that doesn't fit: a missing field, an unknown word or
  // a number of the wrong type. The ellipsis makes the loop compare only this start.
  const std::string misfit = "A field is missing or wrong: …";
  const std::string name_rule = "name: 1 to 100 letters on one line.";
  const std::string s = "/studio/engine/sources/Page";
  struct Case {
    std::string method, path, body;
    std::string message;  // exact, or its start when it ends in "…"
  };
  // Some inputs sit one step past a limit: 86400001 ms is one over 24 hours, 101 letters one over
  // the name's 100. Others fail on a detail: `%20Page` decodes to a name with a leading space, and
  // `Vertical` has a capital.
  const Case cases[] = {
      {"POST", s + "/web", "{}", misfit},
      {"POST", s + "/web", R"({"do":"click"})", misfit},
      {"POST", "/studio/engine/sources/%20Page/web", R"({"do":"stop"})", name_rule},
      {"POST", s + "/media", R"({"seek_ms":86400001})", "seek_ms: 0 to 24 hours."},
      {"POST", s + "/media", R"({"seek_ms":-5,"do":"play"})", "seek_ms: 0 to 24 hours."},
      {"POST", s + "/media", R"({"seek_ms":1.5})", misfit},
      {"POST", s + "/media", R"({"do":"rewind"})", misfit},
      {"POST", s + "/rename", R"({"vertical":false})", misfit},
      {"POST", s + "/rename", R"({"name":"Two\nlines"})", name_rule},
      {"POST", s + "/filters/Comp/vst", R"({"do":"reset"})", "what: status, open, close or save."},
      {"POST", s + "/filters/Comp/vst", "{}", misfit},
      {"GET", "/studio/engine/scenes/Main/audio?canvas=Vertical", "", "canvas: \"main\" or \"vertical\"."},
      {"GET", "/studio/engine/scenes/Main/items/7/filters/" + std::string(101, 'f') + "/settings", "", name_rule},
      {"DELETE", "/studio/engine/scenes/Main/items/7/filters/%20Blur", "", name_rule},
      {"DELETE", "/studio/engine/scenes/%20Main/items/7/filters/Blur", "", name_rule},
      {"DELETE", "/studio/engine/scenes/Main/items/7a/filters/Blur", "", "Invalid URL: …"},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so a command found after the call can only be this case's.
    host_->script([](StudioScript& script) { script.commands.clear(); });
    const auto a = call(c.method, c.path, c.body);
    EXPECT_EQ(a.status, 400) << c.path << " " << c.body << " " << a.text;
    // Refusals come in two shapes: a JSON record with `error`, whose sentence `message` picks out,
    // or bare text, where the body itself is the reason.
    const std::string got = a.body.contains("error") ? message(a) : a.text;
    // The ellipsis is one character but three bytes in UTF-8, so `size() - 3` cuts exactly it:
    // `Invalid URL: …` is compared up to and including the space.
    if (c.message.ends_with("…")) {
      EXPECT_TRUE(got.starts_with(c.message.substr(0, c.message.size() - 3))) << c.path << " " << got;
    } else {
      EXPECT_EQ(got, c.message) << c.path << " " << c.body;
    }
    EXPECT_TRUE(host_->seen().commands.empty()) << c.path << " " << c.body << ": the Studio was asked";
  }
}

// The scripted Studio refuses with a sentence, and the route has to pass it on unchanged with a
// status and code that follow from it. The two media cases send the same request: a missing source
// gives 404 `studio_no_source`, one that isn't playing yet gives 422 `studio_failed`.
TEST_F(StudioRoutesTest, TheStudiosRefusalsOfSourceActionsKeepTheirCodes) {
  struct Case {
    std::string method, path, body, refusal;
    int status;
    std::string code;
  };
  const Case cases[] = {
      {"POST", "/studio/engine/sources/Cam/web", R"({"do":"stop"})", "\"Cam\" isn't a web page here.", 400,
       "studio_not_web_page"},
      {"POST", "/studio/engine/sources/Cam/rename", R"({"name":"Mic"})", "\"Mic\" is taken: pick another name.", 409,
       "studio_name_taken"},
      {"POST", "/studio/engine/sources/Cam/media", "{}", "There's no source called \"Cam\".", 404, "studio_no_source"},
      {"POST", "/studio/engine/sources/Cam/media", "{}", "\"Cam\" isn't playing yet.", 422, "studio_failed"},
      {"POST", "/studio/engine/sources/Cam/filters/Comp/vst", R"({"do":"open"})",
       "VST plugins come to this system with their sandbox (Mac only for now).", 422, "studio_failed"},
      {"GET", "/studio/engine/scenes/Red/audio", "", "\"Red\" isn't a scene.", 422, "studio_failed"},
  };
  for (const auto& c : cases) {
    host_->script([&](StudioScript& script) { script.refuse = c.refusal; });
    const auto a = call(c.method, c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.path << " " << a.text;
    EXPECT_EQ(code(a), c.code) << c.path;
    EXPECT_EQ(message(a), c.refusal) << c.path;
  }
  // The last refusal is withdrawn before the Studio is taken away, so `studio_unavailable` can
  // only stem from its absence.
  host_->script([](StudioScript& script) { script.refuse.reset(); });
  without_studio();
  EXPECT_EQ(code(call("POST", "/studio/engine/sources/Cam/rename", R"({"name":"Mic"})")), "studio_unavailable");
}

}  // namespace
}  // namespace corvalith::server
