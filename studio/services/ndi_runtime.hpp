// The NDI runtime, found and loaded the first time an NDI feature needs it and
// kept until the program ends, and the listing of the NDI sources on the network.
// Here the runtime is the NDI SDK's libndi.so, looked for in the folders its own
// variables name and then where the SDK installs it.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "studio/services/ndi_sdk.hpp"

namespace corvalith::studio {

struct NdiRuntime {
  void* library = nullptr;
  ndi::FindCreateV2 find_create_v2 = nullptr;
  ndi::FindWaitForSources find_wait_for_sources = nullptr;
  ndi::FindGetCurrentSources find_get_current_sources = nullptr;
  ndi::FindDestroy find_destroy = nullptr;
  ndi::RecvCreateV3 recv_create_v3 = nullptr;
  ndi::RecvCaptureV3 recv_capture_v3 = nullptr;
  ndi::RecvFreeVideoV2 recv_free_video_v2 = nullptr;
  ndi::RecvFreeAudioV3 recv_free_audio_v3 = nullptr;
  ndi::RecvDestroy recv_destroy = nullptr;
  ndi::SendCreateFn send_create = nullptr;
  ndi::SendSendVideoV2 send_send_video_v2 = nullptr;
  ndi::SendDestroy send_destroy = nullptr;
};

// The one table of the process; a failure isn't remembered, so a runtime
// installed later is found by the next call.
[[nodiscard]] std::expected<std::shared_ptr<const NdiRuntime>, std::string> ndi_runtime();

// The places looked at, in order.
[[nodiscard]] std::vector<std::filesystem::path> ndi_library_candidates();

// The names of the sources visible now; blocks for up to about 1.5 seconds.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> find_ndi_sources();

}  // namespace corvalith::studio
