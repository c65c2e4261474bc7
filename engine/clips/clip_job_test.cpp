/*
 * Pins the JSON form of a clip job for a running, a failed and a done one. The first two compare
 * the whole text, so a member that is added, missing or renamed fails the test; the done job is
 * checked member by member.
 */
#include "engine/clips/clip_job.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

TEST(ClipJob, ARunningJobHasNoOutcomeMembersYet) {
  // Output, link, error and finished are left unset and must be absent from the text, not null.
  // 0.25 is exact in binary, so it prints without rounding digits.
  const ClipJob running{.id = "j1", .kind = ClipJobKind::Burn, .label = "Burn in captions",
                        .state = ClipJobState::Running, .progress = 0.25F, .started = 10};
  EXPECT_EQ(json::value_to_text(clip_job_to_json(running)),
            R"({"id":"j1","kind":"burn","label":"Burn in captions","progress":0.25,"started":10,"state":"running"})");
}

TEST(ClipJob, AFailedJobCarriesItsErrorAndAnUnknownProgressIsNull) {
  // JSON has no NaN, so this progress has to come out as null while the member itself stays.
  const ClipJob failed{.id = "j2", .kind = ClipJobKind::Upload, .label = "Upload", .state = ClipJobState::Failed,
                       .progress = std::numeric_limits<float>::quiet_NaN(),
                       .error = ClipJobError{"YouTube said no.", "Sign in again."}, .started = 1, .finished = 2};
  EXPECT_EQ(json::value_to_text(clip_job_to_json(failed)),
            R"({"error":{"hint":"Sign in again.","message":"YouTube said no."},"finished":2,"id":"j2",)"
            R"("kind":"upload","label":"Upload","progress":null,"started":1,"state":"failed"})");
  const ClipJob done{.state = ClipJobState::Done, .output = "a trimmed.mp4", .link = "https://youtu.be/x"};
  const json::Value v = clip_job_to_json(done);
  EXPECT_EQ(v.at("output"), json::Value("a trimmed.mp4"));
  EXPECT_EQ(v.at("link"), json::Value("https://youtu.be/x"));
  EXPECT_EQ(v.at("state"), json::Value("done"));
}

}  // namespace
}  // namespace corvalith::engine
