/*
 * Shows frames in an X11 window through a swapchain. configure builds the swapchain with a view
 * and a semaphore for each image; acquire hands out a frame, present submits the encoder that drew
 * into it and shows it, and drop gives it up along with the swapchain. Two sets of semaphores
 * order this on the card: acquired_ (the image may be drawn into) and rendered_ (the drawing is
 * done). acquired_serial_ remembers which submission waited on an acquire semaphore, so that
 * acquire can wait for it before using the semaphore again.
 */
#include "ziroraraz/gpu/vk/surface.hpp"

#include <algorithm>
#include <mutex>

// Xlib's macros (None, Bool, Status...) stay in this file.
#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>

namespace corvalith::ziroraraz::vk {

std::expected<std::unique_ptr<Surface>, std::string> Surface::from_xlib(std::shared_ptr<Device> device,
                                                                       void* display, unsigned long window) {
  auto create = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(
      vkGetInstanceProcAddr(device->instance(), "vkCreateXlibSurfaceKHR"));
  if (create == nullptr) return std::unexpected(std::string("this Vulkan driver can't draw into X11 windows"));
  VkXlibSurfaceCreateInfoKHR ci{VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR};
  ci.dpy = static_cast<Display*>(display);
  ci.window = static_cast<::Window>(window);
  std::unique_ptr<Surface> s(new Surface());
  // The device is set before the surface is made: the destructor runs on the early returns below
  // and needs it to destroy the surface.
  s->device_ = std::move(device);
  if (VkResult r = create(s->device_->instance(), &ci, nullptr, &s->surface_); r != VK_SUCCESS) {
    return std::unexpected("the window surface wasn't made (Vulkan error " + std::to_string(static_cast<int>(r)) + ")");
  }
  VkBool32 supported = VK_FALSE;
  vkGetPhysicalDeviceSurfaceSupportKHR(s->device_->physical(), s->device_->queue_family(), s->surface_, &supported);
  if (supported != VK_TRUE) return std::unexpected(std::string("the card's queue can't present to this window"));
  return s;
}

Surface::~Surface() {
  destroy_swapchain(false);
  if (surface_ != VK_NULL_HANDLE) vkDestroySurfaceKHR(device_->instance(), surface_, nullptr);
}

// Each query stands alone: one that fails leaves its part of caps unfilled, and the others still
// count.
SurfaceCapabilities Surface::capabilities() const {
  SurfaceCapabilities caps;
  VkPhysicalDevice p = device_->physical();
  std::uint32_t n = 0;
  if (vkGetPhysicalDeviceSurfaceFormatsKHR(p, surface_, &n, nullptr) == VK_SUCCESS) {
    caps.formats.resize(n);
    vkGetPhysicalDeviceSurfaceFormatsKHR(p, surface_, &n, caps.formats.data());
    caps.formats.resize(n);
  }
  VkSurfaceCapabilitiesKHR sc{};
  if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(p, surface_, &sc) == VK_SUCCESS) {
    for (auto bit : {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR,
                     VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR}) {
      if ((sc.supportedCompositeAlpha & bit) != 0) caps.alpha_modes.push_back(bit);
    }
    caps.min_images = sc.minImageCount;
    caps.max_images = sc.maxImageCount;
  }
  n = 0;
  if (vkGetPhysicalDeviceSurfacePresentModesKHR(p, surface_, &n, nullptr) == VK_SUCCESS) {
    caps.present_modes.resize(n);
    vkGetPhysicalDeviceSurfacePresentModesKHR(p, surface_, &n, caps.present_modes.data());
    caps.present_modes.resize(n);
  }
  return caps;
}

// submit_lock_held says whether the caller already has the submit lock. That is a plain
// std::mutex, so a wrong false would lock it twice on one thread, and a wrong true would leave the
// queue unguarded.
void Surface::destroy_swapchain(bool submit_lock_held) {
  if (!device_ || (swapchain_ == VK_NULL_HANDLE && rendered_.empty() && acquired_.empty())) return;
  VkDevice d = device_->handle();
  // Nothing may still draw into the old textures or wait on their semaphores. A
  // present's wait is no submission with a serial to wait for, and a wait for the last
  // serial can run out on a busy machine: only an idle queue says that every
  // submission and present that used them is done.
  {
    std::unique_lock lock(device_->submit_lock(), std::defer_lock);
    if (!submit_lock_held) lock.lock();
    (void)vkQueueWaitIdle(device_->queue());
  }
  device_->poll();
  views_.clear();
  for (VkSemaphore s : rendered_) vkDestroySemaphore(d, s, nullptr);
  for (VkSemaphore s : acquired_) vkDestroySemaphore(d, s, nullptr);
  rendered_.clear();
  acquired_.clear();
  acquired_serial_.clear();
  if (swapchain_ != VK_NULL_HANDLE) vkDestroySwapchainKHR(d, swapchain_, nullptr);
  swapchain_ = VK_NULL_HANDLE;
}

// The caller must hold the submit lock, which destroy_swapchain(true) below counts on. A failure
// before that call leaves the old swapchain in place; a later one leaves none.
bool Surface::configure(const SurfaceConfig& config) {
  VkSurfaceCapabilitiesKHR sc{};
  if (!device_->check(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device_->physical(), surface_, &sc),
                      "reading the window surface")) {
    return false;
  }
  const SurfaceCapabilities caps = capabilities();
  VkPresentModeKHR mode = VK_PRESENT_MODE_FIFO_KHR;
  // No waiting for the screen's refresh: immediate, else mailbox, else FIFO.
  for (VkPresentModeKHR want : {VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR}) {
    // The last match wins, which is why the preferred mode stands last: with both offered,
    // immediate replaces mailbox.
    if (std::find(caps.present_modes.begin(), caps.present_modes.end(), want) != caps.present_modes.end()) mode = want;
  }
  // One image more than the frame latency, within the surface's limits: a latency of 2 with a
  // minimum of 2 gives 3, and a maximum of 2 brings that back to 2.
  std::uint32_t images = std::max(sc.minImageCount, config.frame_latency + 1);
  if (sc.maxImageCount != 0) images = std::min(images, sc.maxImageCount);
  VkExtent2D extent{config.width, config.height};
  // std::clamp needs a lower bound no higher than the upper, hence the inner max. A request of
  // 3000 with limits 1 to 1920 becomes 1920.
  extent.width = std::clamp(extent.width, sc.minImageExtent.width, std::max(sc.minImageExtent.width, sc.maxImageExtent.width));
  extent.height =
      std::clamp(extent.height, sc.minImageExtent.height, std::max(sc.minImageExtent.height, sc.maxImageExtent.height));

  // A window can't have two live swapchains, and oldSwapchain stays unset, so the old one has to
  // go first.
  destroy_swapchain(true);
  VkSwapchainCreateInfoKHR ci{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
  ci.surface = surface_;
  ci.minImageCount = images;
  ci.imageFormat = config.format;
  ci.imageColorSpace = config.color_space;
  ci.imageExtent = extent;
  ci.imageArrayLayers = 1;
  ci.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  ci.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  ci.preTransform = sc.currentTransform;
  ci.compositeAlpha = config.alpha;
  ci.presentMode = mode;
  ci.clipped = VK_TRUE;
  VkDevice d = device_->handle();
  if (!device_->check(vkCreateSwapchainKHR(d, &ci, nullptr, &swapchain_), "configuring the window surface")) {
    swapchain_ = VK_NULL_HANDLE;
    return false;
  }
  std::uint32_t n = 0;
  vkGetSwapchainImagesKHR(d, swapchain_, &n, nullptr);
  std::vector<VkImage> list(n);
  vkGetSwapchainImagesKHR(d, swapchain_, &n, list.data());
  VkSemaphoreCreateInfo sci{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  for (VkImage image : list) {
    auto t = std::make_shared<Texture>();
    t->device = d;
    t->image = image;
    t->owned = false;
    t->desc = TextureDesc{extent.width, extent.height, 1, false, config.format, VK_FORMAT_UNDEFINED,
                          VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT, "surface"};
    views_.push_back(device_->create_view(t, config.format));
    // One for each image: a present has surely finished with its semaphore only when the same
    // image is acquired again.
    VkSemaphore s = VK_NULL_HANDLE;
    device_->check(vkCreateSemaphore(d, &sci, nullptr, &s), "making a semaphore");
    rendered_.push_back(s);
  }
  // One more than the images, used in turn: the index isn't known until the acquire returns, so
  // these can't go by image. With 3 images there are 4.
  for (std::uint32_t i = 0; i <= n; ++i) {
    VkSemaphore s = VK_NULL_HANDLE;
    device_->check(vkCreateSemaphore(d, &sci, nullptr, &s), "making a semaphore");
    acquired_.push_back(s);
    acquired_serial_.push_back(0);
  }
  config_ = config;
  config_.width = extent.width;
  config_.height = extent.height;
  return true;
}

SurfaceFrame Surface::acquire(std::uint64_t timeout_ns) {
  SurfaceFrame f;
  if (swapchain_ == VK_NULL_HANDLE) return f;
  // next_acquire_ runs on across configures; the remainder keeps it within the current set, so
  // with 4 semaphores 5 gives 1.
  const std::size_t k = next_acquire_ % acquired_.size();
  // The semaphore is free again once the frame that waited on it is done.
  if (acquired_serial_[k] != 0) (void)device_->wait(acquired_serial_[k], 1'000'000'000ULL);
  const VkResult r =
      vkAcquireNextImageKHR(device_->handle(), swapchain_, timeout_ns, acquired_[k], VK_NULL_HANDLE, &f.index);
  // Success and suboptimal bring an image and a signal on the semaphore. The other results return
  // before next_acquire_ moves, so the next call tries the same semaphore again.
  switch (r) {
    case VK_SUCCESS: f.outcome = Acquired::Texture; break;
    case VK_SUBOPTIMAL_KHR: f.outcome = Acquired::Suboptimal; break;
    case VK_TIMEOUT:
    case VK_NOT_READY: return SurfaceFrame{Acquired::Timeout};
    case VK_ERROR_OUT_OF_DATE_KHR: return SurfaceFrame{Acquired::Outdated};
    case VK_ERROR_SURFACE_LOST_KHR: return SurfaceFrame{Acquired::Lost};
    default: (void)device_->check(r, "acquiring the window's texture"); return SurfaceFrame{Acquired::Error};
  }
  ++next_acquire_;
  f.view = views_[f.index];
  f.ready = acquired_[k];
  // 0 until present or drop records the submission that waits on it; each frame has to end in one
  // of the two.
  acquired_serial_[k] = 0;
  return f;
}

bool Surface::present(const SurfaceFrame& frame, CommandEncoder&& encoder) {
  // The frame must come from an acquire that brought a view, with its texture in the general
  // layout. Recorded behind the caller's commands, since presenting needs a layout of its own.
  encoder.layout_barrier(frame.view->texture->image, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
  const SubmitSync sync{frame.ready, rendered_[frame.index]};
  const std::uint64_t serial = device_->submit(std::move(encoder), sync);
  for (std::size_t k = 0; k < acquired_.size(); ++k) {
    if (acquired_[k] == frame.ready) acquired_serial_[k] = serial;
  }
  // Without a submission nothing would signal the semaphore the present waits on.
  if (serial == 0) return false;
  VkPresentInfoKHR pi{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
  pi.waitSemaphoreCount = 1;
  pi.pWaitSemaphores = &rendered_[frame.index];
  pi.swapchainCount = 1;
  pi.pSwapchains = &swapchain_;
  pi.pImageIndices = &frame.index;
  VkResult r;
  {
    // submit has let go of the lock by now, so other work may slip in between; rendered_ still
    // makes the present wait for this frame.
    std::lock_guard lock(device_->submit_lock());
    r = vkQueuePresentKHR(device_->queue(), &pi);
  }
  return r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR;
}

void Surface::drop(const SurfaceFrame& frame) {
  // The acquire's signal is still to come: a batch that waits on it takes it, so the
  // semaphore goes with nothing pending.
  if (frame.ready != VK_NULL_HANDLE) {
    // An empty encoder, sent for its wait alone. submit and destroy_swapchain both take the submit
    // lock, so the caller must not hold it.
    const std::uint64_t serial = device_->submit(CommandEncoder(device_), SubmitSync{frame.ready, VK_NULL_HANDLE});
    for (std::size_t k = 0; k < acquired_.size(); ++k) {
      if (acquired_[k] == frame.ready) acquired_serial_[k] = serial;
    }
  }
  // The image was acquired but not presented, and it goes back with its swapchain; the next
  // acquire needs a configure first.
  destroy_swapchain(false);
}

}  // namespace corvalith::ziroraraz::vk
