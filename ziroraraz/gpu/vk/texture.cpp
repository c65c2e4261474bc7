/*
 * Makes the device's images, views and samplers, uploads pixels, and frees the Vulkan handles in
 * the destructors. Creation and upload don't wait for the GPU: they record into the device's
 * pending encoder under `pending_mutex_`, and the work happens when that encoder is submitted.
 * When Vulkan refuses an image, view or sampler, the caller still gets an object, with a null
 * handle inside, so later steps test the handle and not the pointer. Images made here stay in the
 * general layout, which the clear and the copies rely on.
 */
#include "ziroraraz/gpu/vk/device.hpp"

#include <array>
#include <cstring>
#include <utility>

namespace corvalith::ziroraraz::vk {

// `device` is set only once the image exists, so a texture whose creation failed has nothing to
// free. `counted` is non-zero only after the allocation worked, so exactly the amount added is
// taken off again.
Texture::~Texture() {
  if (device == VK_NULL_HANDLE || !owned) return;
  vkDestroyImage(device, image, nullptr);
  vkFreeMemory(device, memory, nullptr);
  if (counted != 0) count_memory(MemoryUse::Texture, -static_cast<std::int64_t>(counted));
}
// The view's own reference keeps the texture, and so the image, alive until this body has run.
TextureView::~TextureView() {
  if (texture && view != VK_NULL_HANDLE) vkDestroyImageView(texture->device, view, nullptr);
}
Sampler::~Sampler() {
  if (device != VK_NULL_HANDLE) vkDestroySampler(device, sampler, nullptr);
}

std::shared_ptr<Texture> Device::create_texture(const TextureDesc& desc) {
  auto t = std::make_shared<Texture>();
  t->desc = desc;
  VkImageCreateInfo ici{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  VkImageFormatListCreateInfo list{VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO};
  std::array<VkFormat, 2> formats{desc.format, desc.view_format};
  // Vulkan allows views in another format only on a mutable image; the list tells the driver that
  // just these two formats will be used.
  if (desc.view_format != VK_FORMAT_UNDEFINED) {
    ici.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
    list.viewFormatCount = 2;
    list.pViewFormats = formats.data();
    ici.pNext = &list;
  }
  ici.imageType = desc.three_d ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
  ici.format = desc.format;
  ici.extent = {desc.width, desc.height, desc.three_d ? desc.depth : 1};
  ici.mipLevels = 1;
  ici.arrayLayers = 1;
  ici.samples = VK_SAMPLE_COUNT_1_BIT;
  ici.tiling = VK_IMAGE_TILING_OPTIMAL;
  // Every texture takes copies both ways, so zeroing and read-back always work.
  ici.usage = desc.usage | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  ici.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  ici.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  if (!check(vkCreateImage(device_, &ici, nullptr, &t->image), "making a texture")) return t;
  // Set before the allocation, because the destructor needs it to destroy the image even when no
  // memory could be had.
  t->device = device_;
  VkMemoryRequirements req;
  vkGetImageMemoryRequirements(device_, t->image, &req);
  t->memory = allocate(req, false);
  if (t->memory == VK_NULL_HANDLE) return t;
  t->counted = req.size;
  count_memory(MemoryUse::Texture, static_cast<std::int64_t>(req.size));
  vkBindImageMemory(device_, t->image, t->memory, 0);

  // New textures read as transparent black, and live in the general layout.
  std::lock_guard lock(pending_mutex_);
  CommandEncoder& p = pending();
  // The old contents are discarded (undefined layout), which is fine as the clear follows. The
  // clear must wait for the layout change, hence the write access on the destination side.
  VkImageMemoryBarrier2 ib{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
  ib.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  ib.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  ib.dstAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT | VK_ACCESS_2_MEMORY_READ_BIT;
  ib.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  ib.newLayout = VK_IMAGE_LAYOUT_GENERAL;
  ib.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  ib.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  ib.image = t->image;
  ib.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dep.imageMemoryBarrierCount = 1;
  dep.pImageMemoryBarriers = &ib;
  vkCmdPipelineBarrier2(p.cb_, &dep);
  VkClearColorValue zero{};
  VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdClearColorImage(p.cb_, t->image, VK_IMAGE_LAYOUT_GENERAL, &zero, 1, &range);
  p.barrier();
  // The recorded commands name this image, and Vulkan requires it to exist until they have
  // finished.
  p.hold(t);
  return t;
}

std::shared_ptr<TextureView> Device::create_view(const std::shared_ptr<Texture>& texture,
                                                 VkFormat format) {
  auto v = std::make_shared<TextureView>();
  v->texture = texture;
  v->format = format;
  if (texture->image == VK_NULL_HANDLE) return v;
  VkImageViewCreateInfo vci{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  vci.image = texture->image;
  vci.viewType = texture->desc.three_d ? VK_IMAGE_VIEW_TYPE_3D : VK_IMAGE_VIEW_TYPE_2D;
  vci.format = format;
  vci.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  check(vkCreateImageView(device_, &vci, nullptr, &v->view), "making a texture view");
  return v;
}

std::shared_ptr<Sampler> Device::create_sampler(bool linear) {
  auto s = std::make_shared<Sampler>();
  VkSamplerCreateInfo sci{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  sci.magFilter = linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
  sci.minFilter = sci.magFilter;
  sci.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
  sci.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  sci.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  sci.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  sci.maxLod = 32;
  sci.maxAnisotropy = 1;
  if (check(vkCreateSampler(device_, &sci, nullptr, &s->sampler), "making a sampler")) {
    s->device = device_;
  }
  return s;
}

// `bytes` may be released on return, since they are copied into a staging buffer first. The copy
// starts at the texture's origin.
void Device::write_texture(const std::shared_ptr<Texture>& texture,
                           std::span<const std::uint8_t> bytes, std::uint32_t bytes_per_row,
                           std::uint32_t width, std::uint32_t height, std::uint32_t depth) {
  auto staging = create_buffer(bytes.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true);
  if (staging->mapped == nullptr || texture->image == VK_NULL_HANDLE) return;
  std::memcpy(staging->mapped, bytes.data(), bytes.size());
  // Bytes in one texel; a format without a case below counts as four.
  std::uint32_t texel = 4;
  switch (texture->desc.format) {
    case VK_FORMAT_R8_UNORM: texel = 1; break;
    case VK_FORMAT_R8G8_UNORM: texel = 2; break;
    case VK_FORMAT_R16G16B16A16_SFLOAT: texel = 8; break;
    default: break;
  }
  std::lock_guard lock(pending_mutex_);
  CommandEncoder& p = pending();
  // Makes earlier pending writes, such as the clear of a new texture, finish before the copy.
  p.barrier();
  VkBufferImageCopy region{};
  // Vulkan wants the row length in texels: 256 bytes a row are 32 texels at 8 bytes each, but 256
  // texels at 1 byte.
  region.bufferRowLength = bytes_per_row / texel;
  region.bufferImageHeight = height;
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageExtent = {width, height, depth};
  vkCmdCopyBufferToImage(p.cb_, staging->buffer, texture->image, VK_IMAGE_LAYOUT_GENERAL, 1,
                         &region);
  p.barrier();
  p.hold(staging);
  p.hold(texture);
}

}  // namespace corvalith::ziroraraz::vk
