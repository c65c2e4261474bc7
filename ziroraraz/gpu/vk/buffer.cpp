/*
 * Allocates Vulkan buffers with their memory, fills them, and keeps process-wide byte totals of
 * that memory by use. create_buffer() and create_readback_buffer() both lead to make_buffer(),
 * which picks a memory type, binds it, and maps it when the processor needs access. A failed step
 * still returns a Buffer, with the later handles unset, so callers look at its memory or mapped
 * pointer instead of the returned pointer. write_buffer() copies straight into mapped memory, or
 * records a staged copy into the device's pending encoder under pending_mutex_.
 */
#include "ziroraraz/gpu/vk/device.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <utility>

namespace corvalith::ziroraraz::vk {

namespace {
// Indexed by the numeric value of MemoryUse, so a use must convert to 0 through 3.
std::array<std::atomic<std::int64_t>, 4> g_memory{};
}  // namespace

void count_memory(MemoryUse use, std::int64_t bytes) {
  g_memory[static_cast<std::size_t>(use)].fetch_add(bytes, std::memory_order_relaxed);
}

// Loads the four counters one after another, so the result isn't a single snapshot. A negative
// total is clamped to 0 first: cast directly, -1 would read as 18446744073709551615.
MemoryInUse memory_in_use() {
  auto at = [](MemoryUse u) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(g_memory[static_cast<std::size_t>(u)].load(), 0));
  };
  return {at(MemoryUse::Texture), at(MemoryUse::Buffer), at(MemoryUse::Upload), at(MemoryUse::Readback)};
}

// Without a device no Vulkan buffer was made, so there is nothing to undo. The total is lowered by
// counted, the same figure make_buffer() added, which keeps the sum balanced.
Buffer::~Buffer() {
  if (device == VK_NULL_HANDLE) return;
  if (mapped != nullptr) vkUnmapMemory(device, memory);
  vkDestroyBuffer(device, buffer, nullptr);
  vkFreeMemory(device, memory, nullptr);
  if (counted != 0) count_memory(use, -static_cast<std::int64_t>(counted));
}

std::optional<std::uint32_t> Device::memory_type(std::uint32_t bits,
                                                 VkMemoryPropertyFlags flags) const {
  for (std::uint32_t i = 0; i < memory_.memoryTypeCount; ++i) {
    // Bit i of bits says whether the resource may live in type i. Flags of 0 accept the first
    // allowed type.
    if ((bits & (1U << i)) != 0 && (memory_.memoryTypes[i].propertyFlags & flags) == flags) return i;
  }
  return std::nullopt;
}

VkDeviceMemory Device::allocate_type(VkMemoryRequirements req, std::uint32_t type) {
  VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  mai.allocationSize = req.size;
  mai.memoryTypeIndex = type;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  if (!check(vkAllocateMemory(device_, &mai, nullptr, &memory), "allocating memory")) {
    return VK_NULL_HANDLE;
  }
  return memory;
}

VkDeviceMemory Device::allocate(VkMemoryRequirements req, bool host) {
  const VkMemoryPropertyFlags want =
      host ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
           : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  auto type = memory_type(req.memoryTypeBits, want);
  // Device-local memory is a preference, so any allowed type will do instead. Host memory gets no
  // such fallback, because it must be mappable and coherent.
  if (!type && !host) type = memory_type(req.memoryTypeBits, 0);
  if (!type) {
    report(GpuError{GpuError::Kind::OutOfMemory, "no memory type fits"});
    return VK_NULL_HANDLE;
  }
  return allocate_type(req, *type);
}

namespace {
constexpr int kDeviceMemory = 0, kUploadMemory = 1, kReadbackMemory = 2;
}  // namespace

std::shared_ptr<Buffer> Device::make_buffer(std::uint64_t size, VkBufferUsageFlags usage,
                                            int memory) {
  auto b = std::make_shared<Buffer>();
  b->owner = weak_from_this();
  b->size = size;
  VkBufferCreateInfo bci{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  // Vulkan refuses a buffer of zero bytes, so a request for 0 makes one of 4 while b->size stays
  // 0.
  bci.size = std::max<std::uint64_t>(size, 4);
  bci.usage = usage;
  bci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (!check(vkCreateBuffer(device_, &bci, nullptr, &b->buffer), "making a buffer")) return b;
  // Set only once the buffer exists, since the destructor takes a set device to mean there are
  // handles to destroy.
  b->device = device_;
  VkMemoryRequirements req;
  vkGetBufferMemoryRequirements(device_, b->buffer, &req);
  if (memory == kReadbackMemory) {
    // Reading uncached memory back on the processor is slow: cached first.
    constexpr VkMemoryPropertyFlags kVisible = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    constexpr VkMemoryPropertyFlags kCached = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
    constexpr VkMemoryPropertyFlags kCoherent = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    std::optional<std::uint32_t> type = memory_type(req.memoryTypeBits, kVisible | kCached | kCoherent);
    if (!type) type = memory_type(req.memoryTypeBits, kVisible | kCached);
    if (!type) type = memory_type(req.memoryTypeBits, kVisible | kCoherent);
    if (!type) {
      report(GpuError{GpuError::Kind::OutOfMemory, "no memory type fits"});
      return b;
    }
    // Cached memory may lack coherence. invalidate() reads this flag to decide whether work is
    // needed before the processor reads.
    b->coherent = (memory_.memoryTypes[*type].propertyFlags & kCoherent) != 0;
    b->memory = allocate_type(req, *type);
  } else {
    b->memory = allocate(req, memory == kUploadMemory);
  }
  if (b->memory == VK_NULL_HANDLE) return b;
  b->use = memory == kReadbackMemory ? MemoryUse::Readback : memory == kUploadMemory ? MemoryUse::Upload : MemoryUse::Buffer;
  // The driver's size can exceed the requested one through padding and alignment, so the real
  // allocation is what gets counted.
  b->counted = req.size;
  count_memory(b->use, static_cast<std::int64_t>(req.size));
  vkBindBufferMemory(device_, b->buffer, b->memory, 0);
  if (memory != kDeviceMemory) {
    void* p = nullptr;
    if (check(vkMapMemory(device_, b->memory, 0, VK_WHOLE_SIZE, 0, &p), "mapping a buffer")) {
      b->mapped = static_cast<std::uint8_t*>(p);
    }
  }
  return b;
}

std::shared_ptr<Buffer> Device::create_buffer(std::uint64_t size, VkBufferUsageFlags usage,
                                              bool host) {
  return make_buffer(size, usage, host ? kUploadMemory : kDeviceMemory);
}

std::shared_ptr<Buffer> Device::create_readback_buffer(std::uint64_t size,
                                                       VkBufferUsageFlags usage) {
  return make_buffer(size, usage, kReadbackMemory);
}

// For a readback buffer in non-coherent memory, call this after the card has finished writing and
// before reading through mapped. The whole range is used because a partial one would have to
// follow the device's atom size.
void Device::invalidate(const Buffer& buffer) {
  if (buffer.coherent || buffer.memory == VK_NULL_HANDLE) return;
  VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
  range.memory = buffer.memory;
  range.size = VK_WHOLE_SIZE;
  check(vkInvalidateMappedMemoryRanges(device_, 1, &range), "reading a buffer back");
}

// The caller must keep offset + bytes.size() within the buffer. The mapped path takes effect at
// once, without regard to recorded commands, while the staged path takes its place in the pending
// encoder's order.
void Device::write_buffer(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                          std::span<const std::uint8_t> bytes) {
  if (buffer->mapped != nullptr) {
    std::memcpy(buffer->mapped + offset, bytes.data(), bytes.size());
    return;
  }
  auto staging = create_buffer(bytes.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true);
  // The failure has already gone through check() or report(), so the write is just dropped.
  if (staging->mapped == nullptr) return;
  std::memcpy(staging->mapped, bytes.data(), bytes.size());
  std::lock_guard lock(pending_mutex_);
  CommandEncoder& p = pending();
  p.barrier();
  VkBufferCopy copy{0, offset, bytes.size()};
  vkCmdCopyBuffer(p.cb_, staging->buffer, buffer->buffer, 1, &copy);
  p.barrier();
  // The staging buffer would otherwise die when this function returns, before the card has run the
  // copy.
  p.hold(staging);
  p.hold(buffer);
}

}  // namespace corvalith::ziroraraz::vk
