/*
 * Sends the replay buffer and virtual camera requests to a test Studio and compares the answers
 * and the Studio's record of what it was told to do. The one test is a single sequence, as the
 * rows share that Studio and its state.
 */
#include "server/obsws/obsws_output_requests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/obsws/obsws_request_testing.hpp"

namespace corvalith::server {
namespace {

using testing::parse;
using ObswsOutputs = testing::ObswsRequestTest;

TEST_F(ObswsOutputs, TheReplayBufferAndVirtualCameraAreDrivenAndReported) {
  struct Case { std::string_view type, want; };
  // Order matters: the save is refused with 501 before the start and succeeds after it, and the
  // first toggle finds the buffer on and so answers false.
  const Case cases[] = {
      {"GetReplayBufferStatus", R"({"code":100,"data":{"outputActive":false}})"},
      {"SaveReplayBuffer", R"({"code":501,"comment":"The replay buffer is not running."})"},
      {"StopReplayBuffer", R"({"code":501,"comment":"The output is not running."})"},
      {"StartReplayBuffer", R"({"code":100})"},
      {"StartReplayBuffer", R"({"code":500,"comment":"The output is already running."})"},
      {"SaveReplayBuffer", R"({"code":100})"},
      {"ToggleReplayBuffer", R"({"code":100,"data":{"outputActive":false}})"},
      {"GetVirtualCamStatus", R"({"code":100,"data":{"outputActive":false}})"},
      {"ToggleVirtualCam", R"({"code":100,"data":{"outputActive":true}})"},
      {"StartVirtualCam", R"({"code":500,"comment":"The output is already running."})"},
      {"GetVirtualCamStatus", R"({"code":100,"data":{"outputActive":true}})"},
      {"StopVirtualCam", R"({"code":100})"},
      {"StopVirtualCam", R"({"code":501,"comment":"The output is not running."})"},
      {"GetLastReplayBufferReplay", R"({"code":600,"comment":"No replay has been saved yet."})"},
      {"GetOutputList", R"({"code":204,"comment":"Unknown request type."})"},
      {"StartOutput", R"({"code":204,"comment":"Unknown request type."})"},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(c.type), parse(c.want)) << c.type;
  // Five entries for sixteen rows: status reads and refused requests add none, and the toggles
  // show up as plain on and off.
  EXPECT_EQ(studio_->outputs,
            (std::vector<std::string>{"replay on", "replay saved", "replay off", "camera on", "camera off"}));
  // The last replay is known while the buffer is off.
  studio_->replay_last = "/rec/Replay 1.mkv";
  EXPECT_EQ(ask("GetLastReplayBufferReplay"), parse(R"({"code":100,"data":{"savedReplayPath":"/rec/Replay 1.mkv"}})"));
}

}  // namespace
}  // namespace corvalith::server
