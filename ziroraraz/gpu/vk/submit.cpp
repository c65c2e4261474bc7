/*
 * Sends recorded work to the queue and takes its resources back once the card is done. Each
 * successful submission gets the next serial, which the timeline semaphore reaches when the work
 * ends; wait and poll compare against it. Pools, arenas and held resources move from the encoder
 * into in_flight_, and from there to the free lists or their release. Three locks guard the steps:
 * submit_mutex_ the serial and the queue, pending_mutex_ the queue writes, flight_mutex_ the
 * in-flight and free lists.
 */
#include "ziroraraz/gpu/vk/device.hpp"

#include <array>
#include <utility>

namespace corvalith::ziroraraz::vk {

namespace {

constexpr std::size_t kFreeArenasKept = 16;

}  // namespace

// Takes no lock itself: submit_locked moves pending_ away under pending_mutex_, so a caller must
// hold that mutex while it uses the encoder.
CommandEncoder& Device::pending() {
  if (!pending_) pending_ = std::make_unique<CommandEncoder>(shared_from_this());
  return *pending_;
}

void Device::take_command_buffer(VkCommandPool& pool, VkCommandBuffer& cb) {
  // Work the card has finished gives its pools and held resources back first: a
  // caller that never waits (its work was done when it looked) would keep them all.
  poll();
  {
    std::lock_guard lock(flight_mutex_);
    if (!free_pools_.empty()) {
      pool = free_pools_.back();
      free_pools_.pop_back();
    }
  }
  // The pool must come in null: otherwise, with an empty free list, the caller's own pool would be
  // reset here.
  if (pool == VK_NULL_HANDLE) {
    VkCommandPoolCreateInfo pci{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pci.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    pci.queueFamilyIndex = family_;
    check(vkCreateCommandPool(device_, &pci, nullptr, &pool), "making a command pool");
  } else {
    vkResetCommandPool(device_, pool, 0);
  }
  VkCommandBufferAllocateInfo cai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
  cai.commandPool = pool;
  cai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  cai.commandBufferCount = 1;
  check(vkAllocateCommandBuffers(device_, &cai, &cb), "making a command buffer");
  VkCommandBufferBeginInfo bi{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(cb, &bi);
}

std::uint64_t Device::submit(CommandEncoder&& encoder, const SubmitSync& sync) {
  std::lock_guard lock(submit_mutex_);
  return submit_locked(std::move(encoder), sync);
}

std::uint64_t Device::submit_locked(CommandEncoder&& encoder, const SubmitSync& sync) {
  std::unique_ptr<CommandEncoder> writes;
  {
    std::lock_guard plock(pending_mutex_);
    writes = std::move(pending_);
  }
  std::vector<VkCommandBuffer> cbs;
  std::vector<CommandEncoder*> encs;
  // Queue writes go first in the same batch, and both encoders share one serial.
  if (writes) encs.push_back(writes.get());
  encs.push_back(&encoder);
  for (CommandEncoder* e : encs) {
    if (e->in_pass_) e->end_pass();
    // What the card wrote becomes visible to the processor's reads of mapped memory.
    VkMemoryBarrier2 mb{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
    mb.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    mb.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
    mb.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
    mb.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
    VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dep.memoryBarrierCount = 1;
    dep.pMemoryBarriers = &mb;
    vkCmdPipelineBarrier2(e->cb_, &dep);
    vkEndCommandBuffer(e->cb_);
    cbs.push_back(e->cb_);
  }
  // The submit lock must be held from this read to the store below, or two submissions could take
  // one serial. After 41 this is 42; if the submission fails, the next one uses 42.
  const std::uint64_t serial = submitted_.load() + 1;
  // Binary semaphores take no value; the timeline's comes first.
  const std::array<std::uint64_t, 2> signal_values{serial, 0};
  const std::array<VkSemaphore, 2> signals{timeline_, sync.signal};
  const std::uint64_t wait_value = 0;
  const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
  VkTimelineSemaphoreSubmitInfo tsi{VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO};
  tsi.signalSemaphoreValueCount = sync.signal != VK_NULL_HANDLE ? 2 : 1;
  tsi.pSignalSemaphoreValues = signal_values.data();
  VkSubmitInfo si{VK_STRUCTURE_TYPE_SUBMIT_INFO};
  si.pNext = &tsi;
  si.commandBufferCount = static_cast<std::uint32_t>(cbs.size());
  si.pCommandBuffers = cbs.data();
  si.signalSemaphoreCount = tsi.signalSemaphoreValueCount;
  si.pSignalSemaphores = signals.data();
  if (sync.wait != VK_NULL_HANDLE) {
    tsi.waitSemaphoreValueCount = 1;
    tsi.pWaitSemaphoreValues = &wait_value;
    si.waitSemaphoreCount = 1;
    si.pWaitSemaphores = &sync.wait;
    si.pWaitDstStageMask = &wait_stage;
  }
  const bool ok = check(vkQueueSubmit(queue_, 1, &si, VK_NULL_HANDLE), "submitting work");
  if (ok) submitted_.store(serial);
  {
    std::lock_guard flock(flight_mutex_);
    for (CommandEncoder* e : encs) {
      // A failed submission gets serial 0, which poll counts as finished, so its resources come
      // back once the entries before it are gone.
      InFlight f{ok ? serial : 0, e->pool_, std::move(e->held_), std::move(e->arena_)};
      // The in-flight entry owns the pool now, so the encoder must forget it.
      e->pool_ = VK_NULL_HANDLE;
      e->cb_ = VK_NULL_HANDLE;
      in_flight_.push_back(std::move(f));
    }
  }
  return ok ? serial : 0;
}

std::uint64_t Device::completed() const {
  std::uint64_t value = 0;
  // An error reads as nothing finished, so poll keeps everything but failed submissions.
  if (vkGetSemaphoreCounterValue(device_, timeline_, &value) != VK_SUCCESS) return 0;
  return value;
}

bool Device::wait(std::uint64_t serial, std::uint64_t timeout_ns) {
  // submit answers 0 for work that never reached the queue.
  if (serial == 0) return false;
  VkSemaphoreWaitInfo wi{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
  wi.semaphoreCount = 1;
  wi.pSemaphores = &timeline_;
  wi.pValues = &serial;
  VkResult r = vkWaitSemaphores(device_, &wi, timeout_ns);
  if (r == VK_ERROR_DEVICE_LOST) mark_lost("waiting for the card: device lost");
  // Also after a timeout, since earlier submissions may be done.
  poll();
  return r == VK_SUCCESS;
}

void Device::poll() {
  const std::uint64_t done = completed();
  std::vector<InFlight> finished;
  {
    std::lock_guard lock(flight_mutex_);
    // Entries lie in order of submission, so the first unfinished one ends the search: with
    // serials 5, 6 and 7 and the card at 6, two leave.
    while (!in_flight_.empty() && in_flight_.front().serial <= done) {
      finished.push_back(std::move(in_flight_.front()));
      in_flight_.pop_front();
    }
    for (auto& f : finished) {
      free_pools_.push_back(f.pool);
      if (f.arena && free_arenas_.size() < kFreeArenasKept) free_arenas_.push_back(std::move(f.arena));
    }
  }
  // The held resources are released here, outside the lock.
}

}  // namespace corvalith::ziroraraz::vk
