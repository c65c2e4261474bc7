// A window surface of our Vulkan layer: made for an X11 window, configured (its
// swapchain made again each time), a texture acquired for each frame and presented
// after the frame's work, which waits for the acquire and signals the present.
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "ziroraraz/gpu/vk/device.hpp"

namespace corvalith::ziroraraz::vk {

struct SurfaceCapabilities {
  std::vector<VkSurfaceFormatKHR> formats;
  std::vector<VkCompositeAlphaFlagBitsKHR> alpha_modes;
  std::vector<VkPresentModeKHR> present_modes;
  std::uint32_t min_images = 2, max_images = 0;  // 0: no upper limit
};

struct SurfaceConfig {
  VkFormat format = VK_FORMAT_UNDEFINED;
  VkColorSpaceKHR color_space = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
  std::uint32_t width = 1, height = 1;
  VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  std::uint32_t frame_latency = 2;
  friend bool operator==(const SurfaceConfig&, const SurfaceConfig&) = default;
};

// What asking for the next texture gave.
enum class Acquired : std::uint8_t { Texture, Suboptimal, Timeout, Occluded, Outdated, Lost, Error };

struct SurfaceFrame {
  Acquired outcome = Acquired::Error;
  std::shared_ptr<TextureView> view;
  std::uint32_t index = 0;
  VkSemaphore ready = VK_NULL_HANDLE;  // signalled when the texture may be drawn into
};

class Surface {
 public:
  // A null display or window is the caller's to refuse before this.
  [[nodiscard]] static std::expected<std::unique_ptr<Surface>, std::string> from_xlib(
      std::shared_ptr<Device> device, void* display, unsigned long window);
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface();

  // Empty when the adapter can't say.
  [[nodiscard]] SurfaceCapabilities capabilities() const;
  // Makes the swapchain for the configuration; its errors go to the device (and so
  // to the caller's error scope). False when it failed. The caller holds the device's
  // submit lock.
  [[nodiscard]] bool configure(const SurfaceConfig& config);
  [[nodiscard]] SurfaceFrame acquire(std::uint64_t timeout_ns);
  // Submits the frame's work, which must have left the texture in the general
  // layout, and presents it. False when either failed.
  [[nodiscard]] bool present(const SurfaceFrame& frame, CommandEncoder&& encoder);
  // Gives up an acquired texture that isn't presented: the swapchain is made again.
  void drop(const SurfaceFrame& frame);

 private:
  Surface() = default;
  // Waits until the queue is idle (taking the submit lock unless the caller has it).
  void destroy_swapchain(bool submit_lock_held);

  std::shared_ptr<Device> device_;
  VkSurfaceKHR surface_ = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
  SurfaceConfig config_;
  std::vector<std::shared_ptr<TextureView>> views_;
  std::vector<VkSemaphore> rendered_;  // one a swapchain texture: the frame's work is done
  std::vector<VkSemaphore> acquired_;  // a ring: the texture may be drawn
  std::vector<std::uint64_t> acquired_serial_;  // the submission that waited on each
  std::size_t next_acquire_ = 0;
};

}  // namespace corvalith::ziroraraz::vk
