// The two Studio queries every family shares: what a scene's item list and the
// statistics answer when the Studio answers oddly, fails or isn't there.
#include "server/obsws/obsws_studio.hpp"

#include "server/obsws/obsws_request_testing.hpp"

namespace corvalith::server {
namespace {

using testing::parse;

// Folds success and failure into one string, so a single comparison checks both: a value becomes
// its JSON text, an error its code, a space and its comment, as in "702 The window closed.".
std::string outcome(const engine::ObswsResult<json::Value>& r) {
  return r ? json::value_to_text(*r) : std::to_string(r.error().code) + " " + r.error().comment;
}

class ObswsStudioQueries : public testing::ObswsRequestTest {};

TEST_F(ObswsStudioQueries, ASceneItemListIsTheStudiosArrayOrNothing) {
  const auto items = testing::FakeStudio::index_of<studio::command::ListSceneItems>();
  struct Case { std::string_view answer, want; };
  // Only the outermost value has to be an array. Elements pass unchecked, even the bare 3, and
  // every other shape reads as an empty list, not as an error.
  const Case cases[] = {
      {"[]", "[]"},
      {R"([{"id":1,"children":[{"id":2}]},3])", R"([{"children":[{"id":2}],"id":1},3])"},
      {R"({"items":[{"id":1}]})", "[]"},
      {"null", "[]"},
      {R"("Live")", "[]"},
  };
  for (const auto& c : cases) {
    studio_->answers[items] = parse(c.answer);
    EXPECT_EQ(outcome(run(obsws_scene_items(engine_, "Live"))), c.want) << c.answer;
  }
  // The loop's last answer is still stored, so this also shows that a failure wins over an answer.
  studio_->failures[items] = "There's no scene called \"Gone\".";
  EXPECT_EQ(outcome(run(obsws_scene_items(engine_, "Gone"))), "702 There's no scene called \"Gone\".");
}

TEST_F(ObswsStudioQueries, AStudioFailureIs702AndNoStudioIs207) {
  // An error would begin with its code's digit, so the opening brace alone proves a JSON object
  // came back.
  EXPECT_EQ(outcome(run(obsws_studio_stats(engine_)))[0], '{');
  studio_->refuse_stats = "The window closed.";
  EXPECT_EQ(outcome(run(obsws_studio_stats(engine_))), "702 The window closed.");

  // `refuse_stats` is still set, so getting 207 and not 702 shows that the missing host decides
  // first.
  engine::set_studio_host(*engine_, nullptr);
  const std::string absent = "207 " + std::string(engine::kStudioUnavailable);
  EXPECT_EQ(outcome(run(obsws_studio_stats(engine_))), absent);
  EXPECT_EQ(outcome(run(obsws_scene_items(engine_, "Live"))), absent);
}

}  // namespace
}  // namespace corvalith::server
