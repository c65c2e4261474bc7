// The Studio's side of remote guests, on the window's thread: admitting a guest
// (at most 8) with a media source of its own in the collection, hidden until the
// streamer shows it; listing the guests; hanging up on one. The call itself is
// set up and answered by the guest service before the admission.
//
//   auto answer = answer_guest_offer(state, std::move(offer));  // the answer for the browser
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "studio/lifecycle/guest_link.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

inline constexpr std::size_t kGuestLimit = 8;

// What the guest service prepared for one guest's call.
struct GuestOffer {
  std::string name;
  std::filesystem::path sdp_file;  // describes the guest's incoming media
  std::unique_ptr<GuestConnection> connection;
  std::chrono::steady_clock::time_point joined_at;
  std::shared_ptr<const GuestFlags> flags;
  std::string answer;  // for the guest's browser
};

// The settings of a guest's media source: the guest's RTP media read through the SDP file.
[[nodiscard]] json::Value guest_source_settings(const std::filesystem::path& sdp_file);

// The answer text on success; a refused offer's connection ends with it.
[[nodiscard]] std::expected<std::string, std::string> answer_guest_offer(StudioState& state, GuestOffer offer);

// [{"audio", "connected", "name", "source", "video"}, …] in admission order.
[[nodiscard]] json::Value guests_task(StudioState& state);

// By source name first, else by guest name; the guest's source stays in the collection.
[[nodiscard]] std::expected<void, std::string> remove_guest(StudioState& state, std::string_view key);

}  // namespace corvalith::studio
