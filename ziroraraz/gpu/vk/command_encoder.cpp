/*
 * Records rendering, compute and copy work into one Vulkan command buffer. Ordering rests on broad
 * barriers placed before passes, dispatches and copies, with images used in the general layout, so
 * callers don't track individual resources. The encoder remembers the open pass and the bound
 * pipeline; copies and layout changes close the pass, which also forgets the pipeline. A draw
 * therefore goes begin_pass(), set_pipeline(), set_bindings(), draw(), and the pipeline must be
 * set again once a pass has ended. Small per-draw data is packed into mapped arenas by upload(),
 * and hold() keeps resources alive for the commands that name them.
 */
#include "ziroraraz/gpu/vk/device.hpp"

#include <cstring>
#include <utility>

namespace corvalith::ziroraraz::vk {

namespace {

constexpr std::uint64_t kArenaSize = 1 << 20;
// Vulkan lets a device demand at most 256 bytes of uniform buffer offset alignment, so slices
// placed at this step suit every conforming device.
constexpr std::uint64_t kArenaAlign = 256;

}  // namespace

// Reuses a free arena if there is one. The lock covers just the list, so a slow allocation doesn't
// block other threads that need flight_mutex_.
std::shared_ptr<Buffer> Device::take_arena() {
  {
    std::lock_guard lock(flight_mutex_);
    if (!free_arenas_.empty()) {
      auto a = std::move(free_arenas_.back());
      free_arenas_.pop_back();
      return a;
    }
  }
  return create_buffer(kArenaSize,
                       VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                       true);
}

CommandEncoder::CommandEncoder(std::shared_ptr<Device> device) : device_(std::move(device)) {
  device_->take_command_buffer(pool_, cb_);
  // Makes writes from command buffers submitted earlier to the same queue visible to what is
  // recorded here.
  barrier();
}

// pool_ must be cleared in the source, or both destructors would put the same pool on the free
// list and two encoders could then record into it.
CommandEncoder::CommandEncoder(CommandEncoder&& o) noexcept
    : device_(std::move(o.device_)),
      pool_(std::exchange(o.pool_, VK_NULL_HANDLE)),
      cb_(std::exchange(o.cb_, VK_NULL_HANDLE)),
      held_(std::move(o.held_)),
      arena_(std::move(o.arena_)),
      arena_used_(o.arena_used_),
      pipeline_(std::move(o.pipeline_)),
      pass_view_(o.pass_view_),
      in_pass_(std::exchange(o.in_pass_, false)) {}

CommandEncoder::~CommandEncoder() {
  // Dropped unsubmitted: nothing of it reaches the card.
  if (pool_ != VK_NULL_HANDLE && device_) {
    std::lock_guard lock(device_->flight_mutex_);
    device_->free_pools_.push_back(pool_);
  }
}

// Waits for all earlier commands and makes their writes visible to all later ones. Only writes
// appear on the source side, as reads leave nothing to flush. It can't be recorded inside a pass,
// which is why the copies end theirs first.
void CommandEncoder::barrier() {
  VkMemoryBarrier2 mb{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
  mb.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  mb.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
  mb.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  mb.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
  VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dep.memoryBarrierCount = 1;
  dep.pMemoryBarriers = &mb;
  vkCmdPipelineBarrier2(cb_, &dep);
}

// Changes the layout of the first mip level and first layer of a color image. Passing an undefined
// old layout lets the driver discard the contents. The image isn't held here, so the caller has to
// keep it alive.
void CommandEncoder::layout_barrier(VkImage image, VkImageLayout from, VkImageLayout to) {
  if (in_pass_) end_pass();
  VkImageMemoryBarrier2 ib{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
  ib.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  ib.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
  ib.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  ib.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
  ib.oldLayout = from;
  ib.newLayout = to;
  ib.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  ib.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  ib.image = image;
  ib.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dep.imageMemoryBarrierCount = 1;
  dep.pImageMemoryBarriers = &ib;
  vkCmdPipelineBarrier2(cb_, &dep);
}

// A shared pointer to const void can own any kind of resource and still runs the right deleter
// when released.
void CommandEncoder::hold(std::shared_ptr<const void> resource) {
  held_.push_back(std::move(resource));
}

void CommandEncoder::begin_pass(const std::shared_ptr<TextureView>& target, Load load,
                                std::array<float, 4> clear_color) {
  // Keeping the contents of the view already being drawn to needs no new pass. Clear and Discard
  // always start one, because the load operation runs only when a pass begins.
  if (in_pass_ && load == Load::Keep && pass_view_ == target->view) return;
  if (in_pass_) end_pass();
  barrier();
  hold(target);
  VkRenderingAttachmentInfo att{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
  att.imageView = target->view;
  att.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
  switch (load) {
    case Load::Keep: att.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD; break;
    case Load::Clear: att.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR; break;
    case Load::Discard: att.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE; break;
  }
  att.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  // The card uses this value only when the load operation is a clear.
  for (std::size_t i = 0; i < 4; ++i) att.clearValue.color.float32[i] = clear_color[i];
  const auto& d = target->texture->desc;
  VkRenderingInfo ri{VK_STRUCTURE_TYPE_RENDERING_INFO};
  ri.renderArea = {{0, 0}, {d.width, d.height}};
  ri.layerCount = 1;
  ri.colorAttachmentCount = 1;
  ri.pColorAttachments = &att;
  vkCmdBeginRendering(cb_, &ri);
  // A flipped viewport keeps clip space y up, as the shaders' maths expect.
  VkViewport vp{0, static_cast<float>(d.height), static_cast<float>(d.width),
                -static_cast<float>(d.height), 0, 1};
  // With a height of 1080, the viewport starts at 1080 and extends by -1080, so clip y of 1 lands
  // on row 0 and -1 lands on 1080.
  vkCmdSetViewport(cb_, 0, 1, &vp);
  VkRect2D sc{{0, 0}, {d.width, d.height}};
  vkCmdSetScissor(cb_, 0, 1, &sc);
  in_pass_ = true;
  pass_view_ = target->view;
}

// Does nothing when no pass is open, so callers may use it freely. Forgetting the pipeline makes
// the next set_pipeline() bind even the same one again.
void CommandEncoder::end_pass() {
  if (!in_pass_) return;
  vkCmdEndRendering(cb_);
  in_pass_ = false;
  pass_view_ = VK_NULL_HANDLE;
  pipeline_.reset();
}

// Compute can't be dispatched inside a pass, so a compute pipeline closes it. That must come
// before the equality test, because end_pass() clears pipeline_. A pipeline that is already
// current is neither bound nor held twice.
void CommandEncoder::set_pipeline(const std::shared_ptr<Pipeline>& pipeline) {
  if (pipeline->bind_point == VK_PIPELINE_BIND_POINT_COMPUTE && in_pass_) {
    end_pass();
  }
  if (pipeline_ == pipeline) return;
  pipeline_ = pipeline;
  hold(pipeline);
  vkCmdBindPipeline(cb_, pipeline->bind_point, pipeline->pipeline);
}

// Needs a current pipeline, so call set_pipeline() first, and again after end_pass() or
// dispatch(). Entry i goes to binding i, read according to the layout's kind i, so the span must
// follow the layout's order and be no longer than it. Bound resources aren't held here; the caller
// keeps them alive, for instance with hold().
void CommandEncoder::set_bindings(std::span<const Binding> bindings) {
  const auto& layout = *pipeline_->layout;
  std::vector<VkWriteDescriptorSet> writes(bindings.size());
  // Sized up front because the writes store pointers into these arrays, and growing them later
  // would leave those pointers dangling.
  std::vector<VkDescriptorBufferInfo> buffers(bindings.size());
  std::vector<VkDescriptorImageInfo> images(bindings.size());
  for (std::uint32_t i = 0; i < bindings.size(); ++i) {
    VkWriteDescriptorSet& w = writes[i];
    w = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    w.dstBinding = i;
    w.descriptorCount = 1;
    switch (layout.kinds[i]) {
      case BindLayout::Kind::Uniform:
        w.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        buffers[i] = {bindings[i].buffer->buffer, bindings[i].offset, bindings[i].range};
        w.pBufferInfo = &buffers[i];
        break;
      case BindLayout::Kind::Texture2D:
      case BindLayout::Kind::Texture3D:
        w.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
        images[i] = {VK_NULL_HANDLE, bindings[i].view->view, VK_IMAGE_LAYOUT_GENERAL};
        w.pImageInfo = &images[i];
        break;
      case BindLayout::Kind::Sampler:
        w.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER;
        images[i] = {bindings[i].sampler->sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
        w.pImageInfo = &images[i];
        break;
      case BindLayout::Kind::Storage:
        w.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        buffers[i] = {bindings[i].buffer->buffer, bindings[i].offset, bindings[i].range};
        w.pBufferInfo = &buffers[i];
        break;
    }
  }
  // Push descriptors are copied into the command buffer, so the local arrays may go once this call
  // returns.
  device_->push_descriptors_(cb_, pipeline_->bind_point, layout.pipeline_layout, 0,
                             static_cast<std::uint32_t>(writes.size()), writes.data());
}

void CommandEncoder::set_vertex_buffer(const ArenaSlice& slice) {
  VkDeviceSize offset = slice.offset;
  vkCmdBindVertexBuffers(cb_, 0, 1, &slice.buffer->buffer, &offset);
}

void CommandEncoder::draw(std::uint32_t vertices) { vkCmdDraw(cb_, vertices, 1, 0, 0); }

// The barrier lets the shader read what earlier commands wrote. The pipeline is forgotten
// afterwards, so each dispatch needs its own set_pipeline() and set_bindings() before it.
void CommandEncoder::dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  barrier();
  vkCmdDispatch(cb_, x, y, z);
  // A later pass must not begin over what the dispatch still writes.
  pipeline_.reset();
}

// Copies bytes into the current arena and returns where they went. The slice shares ownership of
// the arena, and it is returned even when the arena couldn't be mapped, in which case nothing was
// written.
ArenaSlice CommandEncoder::upload(std::span<const std::uint8_t> bytes) {
  // Rounds up to the next multiple of 256: 300 bytes take 512, 256 take 256, and 0 take 0. This
  // keeps arena_used_ aligned for the next slice.
  const std::uint64_t need = (bytes.size() + kArenaAlign - 1) / kArenaAlign * kArenaAlign;
  if (!arena_ || arena_used_ + need > arena_->size) {
    // Commands already recorded still point into the full arena, so it is held instead of
    // released.
    if (arena_) hold(std::move(arena_));
    // Data too big for a standard arena gets a buffer of its own size: 1500000 bytes need 1500160.
    // That fills it completely, so the next non-empty upload moves on to another arena.
    arena_ = need > kArenaSize
                 ? device_->create_buffer(need, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT |
                                                    VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                                          true)
                 : device_->take_arena();
    arena_used_ = 0;
  }
  ArenaSlice slice{arena_, arena_used_};
  if (arena_->mapped != nullptr) std::memcpy(arena_->mapped + arena_used_, bytes.data(), bytes.size());
  arena_used_ += need;
  return slice;
}

void CommandEncoder::copy_texture_to_buffer(const std::shared_ptr<Texture>& texture,
                                            const std::shared_ptr<Buffer>& buffer,
                                            std::uint32_t bytes_per_row, std::uint32_t width,
                                            std::uint32_t height) {
  if (in_pass_) end_pass();
  barrier();
  std::uint32_t texel = 4;
  if (texture->desc.format == VK_FORMAT_R8_UNORM) texel = 1;
  if (texture->desc.format == VK_FORMAT_R8G8_UNORM) texel = 2;
  VkBufferImageCopy region{};
  // Vulkan counts rows in texels: 1024 bytes are 256 texels at four bytes each, but 1024 texels
  // for R8. Formats other than the two tested above are taken as four bytes wide.
  region.bufferRowLength = bytes_per_row / texel;
  region.bufferImageHeight = height;
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageExtent = {width, height, 1};
  vkCmdCopyImageToBuffer(cb_, texture->image, VK_IMAGE_LAYOUT_GENERAL, buffer->buffer, 1, &region);
  hold(texture);
  hold(buffer);
}

// Copies texels one to one between first mip levels, without scaling. When both sides are the same
// texture, Vulkan requires that the two areas don't overlap.
void CommandEncoder::copy_texture_region(const std::shared_ptr<Texture>& from, std::int32_t from_x,
                                         std::int32_t from_y, const std::shared_ptr<Texture>& to,
                                         std::int32_t to_x, std::int32_t to_y, std::uint32_t width,
                                         std::uint32_t height) {
  if (in_pass_) end_pass();
  barrier();
  VkImageCopy region{};
  region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.srcOffset = {from_x, from_y, 0};
  region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.dstOffset = {to_x, to_y, 0};
  region.extent = {width, height, 1};
  vkCmdCopyImage(cb_, from->image, VK_IMAGE_LAYOUT_GENERAL, to->image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
  hold(from);
  hold(to);
}

void CommandEncoder::copy_buffer_to_texture(const std::shared_ptr<Buffer>& buffer,
                                            std::uint32_t bytes_per_row,
                                            const std::shared_ptr<Texture>& texture,
                                            std::uint32_t width, std::uint32_t height) {
  if (in_pass_) end_pass();
  barrier();
  VkBufferImageCopy region{};
  // The divisor is fixed at four bytes per texel, so a row of 1024 bytes counts as 256 texels.
  region.bufferRowLength = bytes_per_row / 4;
  region.bufferImageHeight = height;
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageExtent = {width, height, 1};
  vkCmdCopyBufferToImage(cb_, buffer->buffer, texture->image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
  hold(texture);
  hold(buffer);
}

}  // namespace corvalith::ziroraraz::vk
