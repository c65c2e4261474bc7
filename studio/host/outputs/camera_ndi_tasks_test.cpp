/*
 * Checks the camera and NDI tasks against a bare StudioState and against small stages built from
 * JSON. The first test covers the answers without a stage; the next two start real cameras, each
 * under a section name of its own, and look at the handle left in the state. The last one covers
 * an NDI start that is refused. Answers are mostly compared as whole JSON text, so a changed key
 * or an extra one shows up.
 */
#include "studio/host/outputs/camera_ndi_tasks.hpp"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "camshare/camera_layout.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

// Folds success and failure into one string, so a single comparison covers both; the "error: "
// prefix keeps a failure from passing as an answer.
std::string answer_text(const std::expected<json::Value, std::string>& a) {
  return a ? testing::text_of(*a) : "error: " + a.error();
}

TEST(CameraAndNdiTasks, WithoutAStudioOffAnswersAndOnIsRefused) {
  StudioState state;
  EXPECT_EQ(answer_text(set_virtual_camera(state, false, std::nullopt)), R"({"active":false})");
  // The camera task has already cleared its slot when it finds no stage, so the refusal is the
  // same whether or not a camera ran.
  EXPECT_EQ(answer_text(set_virtual_camera(state, true, std::nullopt)), "error: Start the Studio first.");
  EXPECT_TRUE(setup_virtual_camera(state));  // nothing ran: nothing to restart
  EXPECT_EQ(answer_text(set_ndi_output(state, false, std::nullopt)), R"({"active":false,"name":null})");
  EXPECT_EQ(answer_text(set_ndi_output(state, true, std::nullopt)), "error: Start the Studio first.");
}

TEST(CameraAndNdiTasks, TheCameraStartsRestartsWithItsSourceAndStops) {
  // The process id in the name keeps test processes that run at the same time from sharing one
  // section.
  set_camera_section_name_for_tests("Local\\CorvalithCameraTaskTest" + std::to_string(::getpid()));
  StudioState state;
  state.stage = testing::stage_of(R"({"current_program_scene":"Main","current_scene":"Main","sources":[
    {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Blue","settings":{"color":4294901760,"width":64,"height":36}},
    {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Blue","id":1}]}}]})",
                                  Canvas{64, 36, 30});
  auto on = set_virtual_camera(state, true, std::string("Main"));
  ASSERT_TRUE(on) << on.error();
  EXPECT_TRUE((*on)["active"].get<bool>());
  EXPECT_TRUE((*on).contains("every_app"));
  // Kept to tell one camera from the next: a restart has to produce a different tap.
  const auto first_tap = state.virtual_camera->tap();

  // On again restarts it; a setup change restarts it with the same source.
  ASSERT_TRUE(set_virtual_camera(state, true, std::string("Main")));
  EXPECT_NE(state.virtual_camera->tap(), first_tap);
  ASSERT_TRUE(setup_virtual_camera(state));
  ASSERT_TRUE(state.virtual_camera);
  EXPECT_EQ(state.camera_source, "Main");

  // A start that fails leaves no camera running.
  EXPECT_EQ(answer_text(set_virtual_camera(state, true, std::string("No such scene"))).substr(0, 7), "error: ");
  EXPECT_FALSE(state.virtual_camera);
  EXPECT_EQ(state.camera_source, "Main");  // only a camera that started changes it

  // No source means the program picture. The off that follows then has a running camera to stop,
  // unlike the off in the first test.
  ASSERT_TRUE(set_virtual_camera(state, true, std::nullopt));
  EXPECT_EQ(answer_text(set_virtual_camera(state, false, std::nullopt)), R"({"active":false})");
  EXPECT_FALSE(state.virtual_camera);
  set_camera_section_name_for_tests(camshare::kDirectShowSection);
}

TEST(CameraAndNdiTasks, ASourceThatIsntASceneIsTheCamerasPictureAtItsOwnSize) {
  set_camera_section_name_for_tests("Local\\CorvalithCameraSoloTest" + std::to_string(::getpid()));
  StudioState state;
  state.stage = testing::stage_of(R"({"current_program_scene":"Main","current_scene":"Main","sources":[
    {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Blue","settings":{"color":4294901760,"width":40,"height":20}},
    {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Blue","id":1}]}}]})",
                                  Canvas{64, 36, 30});
  // Blue is 40x20 on a 64x36 canvas, so the size tells which path ran: 64x36 would mean it was
  // treated like a scene.
  auto on = set_virtual_camera(state, true, std::string("Blue"));
  ASSERT_TRUE(on) << on.error();
  EXPECT_EQ(state.virtual_camera->size().width, 40U);
  EXPECT_EQ(state.virtual_camera->size().height, 20U);

  // The camera showing Blue is still running here. The unknown name is refused with the lookup's
  // own sentence, and the old camera is gone all the same.
  EXPECT_EQ(answer_text(set_virtual_camera(state, true, std::string("Nobody"))),
            "error: There's no source called \"Nobody\".");
  EXPECT_FALSE(state.virtual_camera);
  set_camera_section_name_for_tests(camshare::kDirectShowSection);
}

TEST(CameraAndNdiTasks, AnNdiStartThatFailsAnswersTheServicesTextAndKeepsNothing) {
  StudioState state;
  state.stage = testing::stage_of(R"({"sources":[{"id":"scene","name":"Main","settings":{"items":[]}}]})",
                                  Canvas{64, 36, 30});
  // The stage exists, so the refusal comes from start_ndi_output itself and not from the check for
  // a running Studio.
  EXPECT_EQ(answer_text(set_ndi_output(state, true, std::nullopt)),
            "error: NDI isn't here yet: Corvalith's NDI support comes with its Studio services.");
  EXPECT_FALSE(state.ndi_output);
}

}  // namespace
}  // namespace corvalith::studio
