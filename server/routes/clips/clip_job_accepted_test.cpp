/*
 * Checks the status, content type and exact body text of the answer to a queued job.
 */
#include "server/routes/clips/clip_job_accepted.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace corvalith::server {
namespace {

TEST(ClipJobAccepted, AQueuedJobIsAnsweredWith202AndTheJobAsTheBody) {
  const engine::ClipJob job{.id = "j1", .kind = engine::ClipJobKind::Trim, .label = "Trim best.mp4", .started = 5};
  const Response r = clip_job_accepted(job);
  EXPECT_EQ(r.status, 202u);
  const std::string* type = r.headers.find("content-type");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(*type, "application/json");
  // This compares text, so key order counts: alphabetical here. State and progress come from the
  // job's defaults.
  EXPECT_EQ(std::get<std::string>(r.body),
            R"({"id":"j1","kind":"trim","label":"Trim best.mp4","progress":0.0,"started":5,"state":"queued"})");
}

}  // namespace
}  // namespace corvalith::server
