#include "ziroraraz/gpu/vk/device.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include <fmt/core.h>

namespace corvalith::ziroraraz::vk {

namespace {

constexpr std::uint64_t kArenaSize = 1 << 20;
constexpr std::uint64_t kArenaAlign = 256;
constexpr std::size_t kFreeArenasKept = 16;

struct Scope {
  const Device* device;
  std::optional<GpuError> error;
};
thread_local std::vector<Scope> tls_scopes;

VKAPI_ATTR VkBool32 VKAPI_CALL on_validation(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                             VkDebugUtilsMessageTypeFlagsEXT,
                                             const VkDebugUtilsMessengerCallbackDataEXT* data,
                                             void* user) {
  if ((severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) != 0 && user != nullptr) {
    static_cast<Device*>(user)->report(
        GpuError{GpuError::Kind::Validation, data->pMessage ? data->pMessage : ""});
  }
  return VK_FALSE;
}

bool has_layer(const char* name) {
  std::uint32_t count = 0;
  vkEnumerateInstanceLayerProperties(&count, nullptr);
  std::vector<VkLayerProperties> layers(count);
  vkEnumerateInstanceLayerProperties(&count, layers.data());
  return std::any_of(layers.begin(), layers.end(),
                     [&](const VkLayerProperties& l) { return std::strcmp(l.layerName, name) == 0; });
}

bool has_instance_extension(const char* name) {
  std::uint32_t count = 0;
  vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> exts(count);
  vkEnumerateInstanceExtensionProperties(nullptr, &count, exts.data());
  return std::any_of(exts.begin(), exts.end(), [&](const VkExtensionProperties& e) {
    return std::strcmp(e.extensionName, name) == 0;
  });
}

bool has_device_extension(VkPhysicalDevice physical, const char* name) {
  std::uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> exts(count);
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, exts.data());
  return std::any_of(exts.begin(), exts.end(), [&](const VkExtensionProperties& e) {
    return std::strcmp(e.extensionName, name) == 0;
  });
}

std::string type_name(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return "discrete";
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return "integrated";
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return "virtual";
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return "cpu";
    default: return "other";
  }
}

bool usable(VkPhysicalDevice physical, std::uint32_t& family) {
  VkPhysicalDeviceProperties props;
  vkGetPhysicalDeviceProperties(physical, &props);
  if (props.apiVersion < VK_API_VERSION_1_3) return false;
  if (!has_device_extension(physical, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME)) return false;
  std::uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
  for (std::uint32_t i = 0; i < count; ++i) {
    if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0) {
      family = i;
      return true;
    }
  }
  return false;
}

std::string result_text(VkResult r) {
  switch (r) {
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "out of host memory";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "out of device memory";
    case VK_ERROR_INITIALIZATION_FAILED: return "initialization failed";
    case VK_ERROR_DEVICE_LOST: return "device lost";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "feature not present";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "format not supported";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "no Vulkan 1.3 driver";
    case VK_ERROR_INVALID_SHADER_NV: return "invalid shader";
    case VK_TIMEOUT: return "timeout";
    default: return fmt::format("Vulkan error {}", static_cast<int>(r));
  }
}

}  // namespace

Buffer::~Buffer() {
  if (device == VK_NULL_HANDLE) return;
  if (mapped != nullptr) vkUnmapMemory(device, memory);
  vkDestroyBuffer(device, buffer, nullptr);
  vkFreeMemory(device, memory, nullptr);
}
Texture::~Texture() {
  if (device == VK_NULL_HANDLE || !owned) return;
  vkDestroyImage(device, image, nullptr);
  vkFreeMemory(device, memory, nullptr);
}
TextureView::~TextureView() {
  if (texture && view != VK_NULL_HANDLE) vkDestroyImageView(texture->device, view, nullptr);
}
Sampler::~Sampler() {
  if (device != VK_NULL_HANDLE) vkDestroySampler(device, sampler, nullptr);
}
BindLayout::~BindLayout() {
  if (device == VK_NULL_HANDLE) return;
  vkDestroyPipelineLayout(device, pipeline_layout, nullptr);
  vkDestroyDescriptorSetLayout(device, set_layout, nullptr);
}
ShaderModule::~ShaderModule() {
  if (device != VK_NULL_HANDLE) vkDestroyShaderModule(device, module, nullptr);
}
Pipeline::~Pipeline() {
  if (device != VK_NULL_HANDLE) vkDestroyPipeline(device, pipeline, nullptr);
}

std::expected<std::shared_ptr<Device>, std::string> Device::open(const DeviceOptions& options) {
  std::shared_ptr<Device> d(new Device());

  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "corvalith";
  app.pEngineName = "ziroraraz";
  app.apiVersion = VK_API_VERSION_1_3;
  std::vector<const char*> layers;
  std::vector<const char*> extensions;
  const bool validation = options.validation && has_layer("VK_LAYER_KHRONOS_validation") &&
                          has_instance_extension(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  if (validation) {
    layers.push_back("VK_LAYER_KHRONOS_validation");
    extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  }
  for (const char* surface_ext : {VK_KHR_SURFACE_EXTENSION_NAME, "VK_KHR_xlib_surface"}) {
    if (has_instance_extension(surface_ext)) extensions.push_back(surface_ext);
  }
  VkInstanceCreateInfo ici{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  ici.pApplicationInfo = &app;
  ici.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
  ici.ppEnabledLayerNames = layers.data();
  ici.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  ici.ppEnabledExtensionNames = extensions.data();
  VkDebugUtilsMessengerCreateInfoEXT mci{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
  mci.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
  mci.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                    VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
  mci.pfnUserCallback = on_validation;
  mci.pUserData = d.get();
  if (validation) ici.pNext = &mci;
  if (VkResult r = vkCreateInstance(&ici, nullptr, &d->instance_); r != VK_SUCCESS) {
    return std::unexpected("the Vulkan instance couldn't be made: " + result_text(r));
  }
  if (validation) {
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(d->instance_, "vkCreateDebugUtilsMessengerEXT"));
    if (create != nullptr) create(d->instance_, &mci, nullptr, &d->messenger_);
  }

  // A real card first (discrete before integrated), the CPU's driver last.
  std::uint32_t count = 0;
  vkEnumeratePhysicalDevices(d->instance_, &count, nullptr);
  std::vector<VkPhysicalDevice> physicals(count);
  vkEnumeratePhysicalDevices(d->instance_, &count, physicals.data());
  auto rank = [](VkPhysicalDevice p) {
    VkPhysicalDeviceProperties props;
    vkGetPhysicalDeviceProperties(p, &props);
    switch (props.deviceType) {
      case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 0;
      case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 1;
      case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
      case VK_PHYSICAL_DEVICE_TYPE_CPU: return 4;
      default: return 3;
    }
  };
  std::stable_sort(physicals.begin(), physicals.end(),
                   [&](auto a, auto b) { return rank(a) < rank(b); });
  for (VkPhysicalDevice p : physicals) {
    if (usable(p, d->family_)) {
      d->physical_ = p;
      break;
    }
  }
  if (d->physical_ == VK_NULL_HANDLE) {
    return std::unexpected(std::string("no Vulkan 1.3 device with push descriptors was found"));
  }
  VkPhysicalDeviceProperties2 props2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
  VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES};
  props2.pNext = &driver;
  vkGetPhysicalDeviceProperties2(d->physical_, &props2);
  const auto& props = props2.properties;
  d->adapter_ = AdapterInfo{props.deviceName,
                            props.vendorID,
                            props.deviceID,
                            type_name(props.deviceType),
                            fmt::format("{} {}", driver.driverName, driver.driverInfo),
                            props.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU};
  d->max_2d_ = props.limits.maxImageDimension2D;
  d->max_3d_ = props.limits.maxImageDimension3D;
  vkGetPhysicalDeviceMemoryProperties(d->physical_, &d->memory_);

  float priority = 1;
  VkDeviceQueueCreateInfo qci{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  qci.queueFamilyIndex = d->family_;
  qci.queueCount = 1;
  qci.pQueuePriorities = &priority;
  VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
  f13.dynamicRendering = VK_TRUE;
  f13.synchronization2 = VK_TRUE;
  // Compute shaders built for Vulkan 1.3 give their group size as constants.
  f13.maintenance4 = VK_TRUE;
  VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
  f12.timelineSemaphore = VK_TRUE;
  f12.pNext = &f13;
  std::vector<const char*> device_exts{VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME};
  if (has_device_extension(d->physical_, VK_KHR_SWAPCHAIN_EXTENSION_NAME)) {
    device_exts.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
  }
  VkDeviceCreateInfo dci{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  dci.pNext = &f12;
  dci.queueCreateInfoCount = 1;
  dci.pQueueCreateInfos = &qci;
  dci.enabledExtensionCount = static_cast<std::uint32_t>(device_exts.size());
  dci.ppEnabledExtensionNames = device_exts.data();
  if (VkResult r = vkCreateDevice(d->physical_, &dci, nullptr, &d->device_); r != VK_SUCCESS) {
    return std::unexpected("the device couldn't be opened: " + result_text(r));
  }
  vkGetDeviceQueue(d->device_, d->family_, 0, &d->queue_);
  d->push_descriptors_ = reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(
      vkGetDeviceProcAddr(d->device_, "vkCmdPushDescriptorSetKHR"));
  VkSemaphoreTypeCreateInfo tci{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
  tci.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
  VkSemaphoreCreateInfo sci{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  sci.pNext = &tci;
  if (VkResult r = vkCreateSemaphore(d->device_, &sci, nullptr, &d->timeline_); r != VK_SUCCESS) {
    return std::unexpected("the device's timeline couldn't be made: " + result_text(r));
  }
  return d;
}

Device::~Device() {
  if (device_ != VK_NULL_HANDLE) vkDeviceWaitIdle(device_);
  pending_.reset();
  {
    std::lock_guard lock(flight_mutex_);
    for (auto& f : in_flight_) vkDestroyCommandPool(device_, f.pool, nullptr);
    in_flight_.clear();
    for (VkCommandPool p : free_pools_) vkDestroyCommandPool(device_, p, nullptr);
    free_pools_.clear();
    free_arenas_.clear();
  }
  if (timeline_ != VK_NULL_HANDLE) vkDestroySemaphore(device_, timeline_, nullptr);
  if (device_ != VK_NULL_HANDLE) vkDestroyDevice(device_, nullptr);
  if (messenger_ != VK_NULL_HANDLE) {
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance_, "vkDestroyDebugUtilsMessengerEXT"));
    if (destroy != nullptr) destroy(instance_, messenger_, nullptr);
  }
  if (instance_ != VK_NULL_HANDLE) vkDestroyInstance(instance_, nullptr);
}

void Device::set_uncaptured_handler(std::function<void(GpuError)> handler) {
  std::lock_guard lock(handler_mutex_);
  uncaptured_ = std::move(handler);
}
void Device::set_lost_handler(std::function<void(std::string)> handler) {
  std::lock_guard lock(handler_mutex_);
  on_lost_ = std::move(handler);
}

void Device::push_error_scope() { tls_scopes.push_back(Scope{this, std::nullopt}); }

std::optional<GpuError> Device::pop_error_scope() {
  for (auto it = tls_scopes.rbegin(); it != tls_scopes.rend(); ++it) {
    if (it->device == this) {
      std::optional<GpuError> e = std::move(it->error);
      tls_scopes.erase(std::next(it).base());
      return e;
    }
  }
  return std::nullopt;
}

void Device::report(GpuError error) {
  for (auto it = tls_scopes.rbegin(); it != tls_scopes.rend(); ++it) {
    if (it->device == this) {
      if (!it->error) it->error = std::move(error);
      return;
    }
  }
  std::function<void(GpuError)> handler;
  {
    std::lock_guard lock(handler_mutex_);
    handler = uncaptured_;
  }
  if (handler) handler(std::move(error));
}

void Device::mark_lost(const std::string& why) {
  if (lost_.exchange(true)) return;
  std::function<void(std::string)> handler;
  {
    std::lock_guard lock(handler_mutex_);
    handler = on_lost_;
  }
  if (handler) handler(why);
}

bool Device::check(VkResult result, const char* what) {
  if (result == VK_SUCCESS) return true;
  if (result == VK_ERROR_DEVICE_LOST) {
    mark_lost(fmt::format("{}: {}", what, result_text(result)));
    return false;
  }
  const bool oom = result == VK_ERROR_OUT_OF_DEVICE_MEMORY || result == VK_ERROR_OUT_OF_HOST_MEMORY;
  report(GpuError{oom ? GpuError::Kind::OutOfMemory : GpuError::Kind::Internal,
                  fmt::format("{}: {}", what, result_text(result))});
  return false;
}

std::optional<std::uint32_t> Device::memory_type(std::uint32_t bits,
                                                 VkMemoryPropertyFlags flags) const {
  for (std::uint32_t i = 0; i < memory_.memoryTypeCount; ++i) {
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
  bci.size = std::max<std::uint64_t>(size, 4);
  bci.usage = usage;
  bci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (!check(vkCreateBuffer(device_, &bci, nullptr, &b->buffer), "making a buffer")) return b;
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
    b->coherent = (memory_.memoryTypes[*type].propertyFlags & kCoherent) != 0;
    b->memory = allocate_type(req, *type);
  } else {
    b->memory = allocate(req, memory == kUploadMemory);
  }
  if (b->memory == VK_NULL_HANDLE) return b;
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

void Device::invalidate(const Buffer& buffer) {
  if (buffer.coherent || buffer.memory == VK_NULL_HANDLE) return;
  VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
  range.memory = buffer.memory;
  range.size = VK_WHOLE_SIZE;
  check(vkInvalidateMappedMemoryRanges(device_, 1, &range), "reading a buffer back");
}

std::shared_ptr<Texture> Device::create_texture(const TextureDesc& desc) {
  auto t = std::make_shared<Texture>();
  t->desc = desc;
  VkImageCreateInfo ici{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  VkImageFormatListCreateInfo list{VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO};
  std::array<VkFormat, 2> formats{desc.format, desc.view_format};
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
  t->device = device_;
  VkMemoryRequirements req;
  vkGetImageMemoryRequirements(device_, t->image, &req);
  t->memory = allocate(req, false);
  if (t->memory == VK_NULL_HANDLE) return t;
  vkBindImageMemory(device_, t->image, t->memory, 0);

  // New textures read as transparent black, and live in the general layout.
  std::lock_guard lock(pending_mutex_);
  CommandEncoder& p = pending();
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

std::shared_ptr<BindLayout> Device::create_bind_layout(std::vector<BindLayout::Kind> kinds) {
  auto l = std::make_shared<BindLayout>();
  l->kinds = kinds;
  std::vector<VkDescriptorSetLayoutBinding> bindings;
  for (std::uint32_t i = 0; i < kinds.size(); ++i) {
    VkDescriptorSetLayoutBinding b{};
    b.binding = i;
    b.descriptorCount = 1;
    b.stageFlags =
        VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT | VK_SHADER_STAGE_COMPUTE_BIT;
    switch (kinds[i]) {
      case BindLayout::Kind::Uniform: b.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER; break;
      case BindLayout::Kind::Texture2D:
      case BindLayout::Kind::Texture3D: b.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE; break;
      case BindLayout::Kind::Sampler: b.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER; break;
      case BindLayout::Kind::Storage: b.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER; break;
    }
    bindings.push_back(b);
  }
  VkDescriptorSetLayoutCreateInfo dci{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  dci.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
  dci.bindingCount = static_cast<std::uint32_t>(bindings.size());
  dci.pBindings = bindings.data();
  if (!check(vkCreateDescriptorSetLayout(device_, &dci, nullptr, &l->set_layout),
             "making a bind group layout")) {
    return l;
  }
  VkPipelineLayoutCreateInfo pci{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  pci.setLayoutCount = 1;
  pci.pSetLayouts = &l->set_layout;
  check(vkCreatePipelineLayout(device_, &pci, nullptr, &l->pipeline_layout),
        "making a pipeline layout");
  l->device = device_;
  return l;
}

std::shared_ptr<ShaderModule> Device::create_shader(std::span<const std::uint32_t> spirv) {
  auto m = std::make_shared<ShaderModule>();
  VkShaderModuleCreateInfo sci{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  sci.codeSize = spirv.size_bytes();
  sci.pCode = spirv.data();
  if (check(vkCreateShaderModule(device_, &sci, nullptr, &m->module), "making a shader module")) {
    m->device = device_;
  }
  return m;
}

std::shared_ptr<Pipeline> Device::create_pipeline(const PipelineDesc& desc) {
  auto p = std::make_shared<Pipeline>();
  p->layout = desc.layout;
  auto vs = create_shader(desc.vertex_spirv);
  auto fs = create_shader(desc.fragment_spirv);
  if (vs->module == VK_NULL_HANDLE || fs->module == VK_NULL_HANDLE) return p;
  std::array<VkPipelineShaderStageCreateInfo, 2> stages{};
  stages[0] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = vs->module;
  stages[0].pName = "main";
  stages[1] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = fs->module;
  stages[1].pName = "main";

  VkVertexInputBindingDescription vb{0, desc.vertex_stride, VK_VERTEX_INPUT_RATE_VERTEX};
  std::vector<VkVertexInputAttributeDescription> attrs;
  for (const auto& a : desc.attributes) attrs.push_back({a.location, 0, a.format, a.offset});
  VkPipelineVertexInputStateCreateInfo vi{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  if (desc.vertex_stride != 0) {
    vi.vertexBindingDescriptionCount = 1;
    vi.pVertexBindingDescriptions = &vb;
    vi.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(attrs.size());
    vi.pVertexAttributeDescriptions = attrs.data();
  }
  VkPipelineInputAssemblyStateCreateInfo ia{
      VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  ia.topology = desc.topology;
  VkPipelineViewportStateCreateInfo vp{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  vp.viewportCount = 1;
  vp.scissorCount = 1;
  VkPipelineRasterizationStateCreateInfo rs{
      VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  rs.polygonMode = VK_POLYGON_MODE_FILL;
  rs.cullMode = VK_CULL_MODE_NONE;
  rs.lineWidth = 1;
  VkPipelineMultisampleStateCreateInfo ms{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  ms.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
  VkPipelineColorBlendAttachmentState att{};
  att.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                       VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
  if (desc.blend) {
    att.blendEnable = VK_TRUE;
    att.srcColorBlendFactor = desc.blend->color.src;
    att.dstColorBlendFactor = desc.blend->color.dst;
    att.colorBlendOp = desc.blend->color.op;
    att.srcAlphaBlendFactor = desc.blend->alpha.src;
    att.dstAlphaBlendFactor = desc.blend->alpha.dst;
    att.alphaBlendOp = desc.blend->alpha.op;
  }
  VkPipelineColorBlendStateCreateInfo cb{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  cb.attachmentCount = 1;
  cb.pAttachments = &att;
  std::array<VkDynamicState, 2> dyn{VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  VkPipelineDynamicStateCreateInfo ds{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  ds.dynamicStateCount = 2;
  ds.pDynamicStates = dyn.data();
  VkPipelineRenderingCreateInfo ri{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
  ri.colorAttachmentCount = 1;
  ri.pColorAttachmentFormats = &desc.target_format;
  VkGraphicsPipelineCreateInfo gci{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
  gci.pNext = &ri;
  gci.stageCount = 2;
  gci.pStages = stages.data();
  gci.pVertexInputState = &vi;
  gci.pInputAssemblyState = &ia;
  gci.pViewportState = &vp;
  gci.pRasterizationState = &rs;
  gci.pMultisampleState = &ms;
  gci.pColorBlendState = &cb;
  gci.pDynamicState = &ds;
  gci.layout = desc.layout->pipeline_layout;
  if (check(vkCreateGraphicsPipelines(device_, VK_NULL_HANDLE, 1, &gci, nullptr, &p->pipeline),
            desc.label)) {
    p->device = device_;
  }
  return p;
}

std::shared_ptr<Pipeline> Device::create_compute_pipeline(const std::shared_ptr<BindLayout>& layout,
                                                         std::span<const std::uint32_t> spirv,
                                                         const char* label) {
  auto p = std::make_shared<Pipeline>();
  p->layout = layout;
  p->bind_point = VK_PIPELINE_BIND_POINT_COMPUTE;
  auto cs = create_shader(spirv);
  if (cs->module == VK_NULL_HANDLE) return p;
  VkComputePipelineCreateInfo ci{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
  ci.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
  ci.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
  ci.stage.module = cs->module;
  ci.stage.pName = "main";
  ci.layout = layout->pipeline_layout;
  if (check(vkCreateComputePipelines(device_, VK_NULL_HANDLE, 1, &ci, nullptr, &p->pipeline), label)) {
    p->device = device_;
  }
  return p;
}

CommandEncoder& Device::pending() {
  if (!pending_) pending_ = std::make_unique<CommandEncoder>(shared_from_this());
  return *pending_;
}

void Device::write_buffer(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                          std::span<const std::uint8_t> bytes) {
  if (buffer->mapped != nullptr) {
    std::memcpy(buffer->mapped + offset, bytes.data(), bytes.size());
    return;
  }
  auto staging = create_buffer(bytes.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true);
  if (staging->mapped == nullptr) return;
  std::memcpy(staging->mapped, bytes.data(), bytes.size());
  std::lock_guard lock(pending_mutex_);
  CommandEncoder& p = pending();
  p.barrier();
  VkBufferCopy copy{0, offset, bytes.size()};
  vkCmdCopyBuffer(p.cb_, staging->buffer, buffer->buffer, 1, &copy);
  p.barrier();
  p.hold(staging);
  p.hold(buffer);
}

void Device::write_texture(const std::shared_ptr<Texture>& texture,
                           std::span<const std::uint8_t> bytes, std::uint32_t bytes_per_row,
                           std::uint32_t width, std::uint32_t height, std::uint32_t depth) {
  auto staging = create_buffer(bytes.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true);
  if (staging->mapped == nullptr || texture->image == VK_NULL_HANDLE) return;
  std::memcpy(staging->mapped, bytes.data(), bytes.size());
  std::uint32_t texel = 4;
  switch (texture->desc.format) {
    case VK_FORMAT_R8_UNORM: texel = 1; break;
    case VK_FORMAT_R8G8_UNORM: texel = 2; break;
    case VK_FORMAT_R16G16B16A16_SFLOAT: texel = 8; break;
    default: break;
  }
  std::lock_guard lock(pending_mutex_);
  CommandEncoder& p = pending();
  p.barrier();
  VkBufferImageCopy region{};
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

void Device::take_command_buffer(VkCommandPool& pool, VkCommandBuffer& cb) {
  {
    std::lock_guard lock(flight_mutex_);
    if (!free_pools_.empty()) {
      pool = free_pools_.back();
      free_pools_.pop_back();
    }
  }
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
      InFlight f{ok ? serial : 0, e->pool_, std::move(e->held_), std::move(e->arena_)};
      e->pool_ = VK_NULL_HANDLE;
      e->cb_ = VK_NULL_HANDLE;
      in_flight_.push_back(std::move(f));
    }
  }
  return ok ? serial : 0;
}

std::uint64_t Device::completed() const {
  std::uint64_t value = 0;
  if (vkGetSemaphoreCounterValue(device_, timeline_, &value) != VK_SUCCESS) return 0;
  return value;
}

bool Device::wait(std::uint64_t serial, std::uint64_t timeout_ns) {
  if (serial == 0) return false;
  VkSemaphoreWaitInfo wi{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
  wi.semaphoreCount = 1;
  wi.pSemaphores = &timeline_;
  wi.pValues = &serial;
  VkResult r = vkWaitSemaphores(device_, &wi, timeout_ns);
  if (r == VK_ERROR_DEVICE_LOST) mark_lost("waiting for the card: device lost");
  poll();
  return r == VK_SUCCESS;
}

void Device::poll() {
  const std::uint64_t done = completed();
  std::vector<InFlight> finished;
  {
    std::lock_guard lock(flight_mutex_);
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

CommandEncoder::CommandEncoder(std::shared_ptr<Device> device) : device_(std::move(device)) {
  device_->take_command_buffer(pool_, cb_);
  barrier();
}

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

void CommandEncoder::hold(std::shared_ptr<const void> resource) {
  held_.push_back(std::move(resource));
}

void CommandEncoder::begin_pass(const std::shared_ptr<TextureView>& target, Load load,
                                std::array<float, 4> clear_color) {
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
  vkCmdSetViewport(cb_, 0, 1, &vp);
  VkRect2D sc{{0, 0}, {d.width, d.height}};
  vkCmdSetScissor(cb_, 0, 1, &sc);
  in_pass_ = true;
  pass_view_ = target->view;
}

void CommandEncoder::end_pass() {
  if (!in_pass_) return;
  vkCmdEndRendering(cb_);
  in_pass_ = false;
  pass_view_ = VK_NULL_HANDLE;
  pipeline_.reset();
}

void CommandEncoder::set_pipeline(const std::shared_ptr<Pipeline>& pipeline) {
  if (pipeline->bind_point == VK_PIPELINE_BIND_POINT_COMPUTE && in_pass_) {
    end_pass();
  }
  if (pipeline_ == pipeline) return;
  pipeline_ = pipeline;
  hold(pipeline);
  vkCmdBindPipeline(cb_, pipeline->bind_point, pipeline->pipeline);
}

void CommandEncoder::set_bindings(std::span<const Binding> bindings) {
  const auto& layout = *pipeline_->layout;
  std::vector<VkWriteDescriptorSet> writes(bindings.size());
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
  device_->push_descriptors_(cb_, pipeline_->bind_point, layout.pipeline_layout, 0,
                             static_cast<std::uint32_t>(writes.size()), writes.data());
}

void CommandEncoder::set_vertex_buffer(const ArenaSlice& slice) {
  VkDeviceSize offset = slice.offset;
  vkCmdBindVertexBuffers(cb_, 0, 1, &slice.buffer->buffer, &offset);
}

void CommandEncoder::draw(std::uint32_t vertices) { vkCmdDraw(cb_, vertices, 1, 0, 0); }

void CommandEncoder::dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  barrier();
  vkCmdDispatch(cb_, x, y, z);
  // A later pass must not begin over what the dispatch still writes.
  pipeline_.reset();
}

ArenaSlice CommandEncoder::upload(std::span<const std::uint8_t> bytes) {
  const std::uint64_t need = (bytes.size() + kArenaAlign - 1) / kArenaAlign * kArenaAlign;
  if (!arena_ || arena_used_ + need > arena_->size) {
    if (arena_) hold(std::move(arena_));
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
  region.bufferRowLength = bytes_per_row / texel;
  region.bufferImageHeight = height;
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageExtent = {width, height, 1};
  vkCmdCopyImageToBuffer(cb_, texture->image, VK_IMAGE_LAYOUT_GENERAL, buffer->buffer, 1, &region);
  hold(texture);
  hold(buffer);
}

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
  region.bufferRowLength = bytes_per_row / 4;
  region.bufferImageHeight = height;
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageExtent = {width, height, 1};
  vkCmdCopyBufferToImage(cb_, buffer->buffer, texture->image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
  hold(texture);
  hold(buffer);
}

}  // namespace corvalith::ziroraraz::vk
