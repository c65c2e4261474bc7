// The NDI threads: a receiver that brings one named NDI source's video and sound
// into its engine input and reconnects by itself, and the sender that publishes the
// program picture as an NDI source at the output's frame rate.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "studio/services/ndi_sdk.hpp"
#include "studio/services/studio_services.hpp"

namespace corvalith::studio {

void run_ndi_receiver(NdiReceiveJob job);
void run_ndi_sender(NdiOutputJob job);

// A send instance under the name, clocked on video, or none.
[[nodiscard]] std::optional<NdiSender> make_ndi_sender(const std::string& name);

// A received video frame as packed RGBA (RGBX gets opaque alpha), or none for
// another format or a stride narrower than a row.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ndi_video_to_rgba(const ndi::VideoFrame& frame);

// A planar float sound frame as interleaved stereo (mono on both sides, channels
// past the second dropped), or none.
[[nodiscard]] std::optional<std::vector<float>> ndi_audio_to_stereo(const ndi::AudioFrame& frame);

// The sender's pacing: 0 and 1 give one frame a second, more than 120 gives 120.
[[nodiscard]] std::uint32_t ndi_output_rate(std::uint32_t fps);

}  // namespace corvalith::studio
