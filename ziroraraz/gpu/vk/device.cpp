/*
 * Opens and closes a Vulkan device and routes its errors. open() makes the instance, picks a
 * physical device, then creates the logical device, its queue and the timeline semaphore; if a
 * step fails, releasing the half-built Device lets the destructor clean up what exists. Vulkan
 * results pass through check(), which sends a lost device to mark_lost() and other failures to
 * report(). report() gives the error to the calling thread's innermost scope for this device, or
 * else to the uncaptured handler. Handlers are guarded by handler_mutex_, while scopes are
 * thread-local and need no lock.
 */
#include "ziroraraz/gpu/vk/device.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include <fmt/core.h>

namespace corvalith::ziroraraz::vk {

namespace {

// The device pointer serves only to tell scopes apart and is never followed. error holds the first
// failure seen while the scope was innermost for its device.
struct Scope {
  const Device* device;
  std::optional<GpuError> error;
};
// One stack per thread, shared by all devices, so a scope has to be popped on the thread that
// pushed it.
thread_local std::vector<Scope> tls_scopes;

// Passes validation errors on to the Device given as user data. Returning VK_FALSE lets the Vulkan
// call that caused the message carry on.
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

// Asks for the count first and then fills a list of that size, the usual Vulkan pattern, which the
// extension checks below follow too.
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

// Accepts a device that has Vulkan 1.3, push descriptors and a graphics queue. family receives the
// first graphics family and is left alone when the answer is no.
bool usable(VkPhysicalDevice physical, std::uint32_t& family) {
  VkPhysicalDeviceProperties props;
  vkGetPhysicalDeviceProperties(physical, &props);
  // Versions are packed with the major number in the highest bits, so a plain comparison orders
  // them: 1.2.200 is 4202696, below 4206592 for 1.3.0.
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

// Codes without a text of their own show their number, so VK_ERROR_UNKNOWN gives "Vulkan error
// -13".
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

std::expected<std::shared_ptr<Device>, std::string> Device::open(const DeviceOptions& options) {
  std::shared_ptr<Device> d(new Device());

  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "corvalith";
  app.pEngineName = "ziroraraz";
  app.apiVersion = VK_API_VERSION_1_3;
  std::vector<const char*> layers;
  std::vector<const char*> extensions;
  // Validation is dropped quietly when the layer or the debug extension is missing, so asking for
  // it can't make open() fail.
  const bool validation = options.validation && has_layer("VK_LAYER_KHRONOS_validation") &&
                          has_instance_extension(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  if (validation) {
    layers.push_back("VK_LAYER_KHRONOS_validation");
    extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  }
  // Surface extensions are optional, which lets the device open on a machine with no display
  // support.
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
  // Chained here, the messenger settings also cover instance creation and destruction, when no
  // messenger object exists.
  if (validation) ici.pNext = &mci;
  if (VkResult r = vkCreateInstance(&ici, nullptr, &d->instance_); r != VK_SUCCESS) {
    return std::unexpected("the Vulkan instance couldn't be made: " + result_text(r));
  }
  if (validation) {
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(d->instance_, "vkCreateDebugUtilsMessengerEXT"));
    // The function comes from an extension and has to be looked up. If that fails, messenger_
    // stays null and the destructor skips it.
    if (create != nullptr) create(d->instance_, &mci, nullptr, &d->messenger_);
  }

  // A real card first (discrete before integrated), the CPU's driver last.
  std::uint32_t count = 0;
  vkEnumeratePhysicalDevices(d->instance_, &count, nullptr);
  std::vector<VkPhysicalDevice> physicals(count);
  vkEnumeratePhysicalDevices(d->instance_, &count, physicals.data());
  // Lower ranks are tried first. Unknown types get 3, still ahead of the processor's 4, so a list
  // of CPU, integrated, discrete is tried as discrete, integrated, CPU.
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
  // A stable sort keeps the driver's own order among devices of equal rank.
  std::stable_sort(physicals.begin(), physicals.end(),
                   [&](auto a, auto b) { return rank(a) < rank(b); });
  for (VkPhysicalDevice p : physicals) {
    // The first usable device wins, so an integrated card is taken when the discrete one lacks
    // something required.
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
  // The driver's name and version text come from a chained structure, because the basic properties
  // don't include them.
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
  // Vulkan 1.3 requires devices to support the features switched on here, so the version test in
  // usable() is enough. They still have to be enabled: passes use dynamic rendering and barriers
  // use synchronization2.
  VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
  f13.dynamicRendering = VK_TRUE;
  f13.synchronization2 = VK_TRUE;
  // Compute shaders built for Vulkan 1.3 give their group size as constants.
  f13.maintenance4 = VK_TRUE;
  VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
  f12.timelineSemaphore = VK_TRUE;
  f12.pNext = &f13;
  std::vector<const char*> device_exts{VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME};
  // The swapchain is needed just for showing images in a window, so a device without it is still
  // accepted.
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
  // Push descriptors come from an extension here, so the entry point is fetched from the device.
  // set_bindings() calls through this pointer.
  d->push_descriptors_ = reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(
      vkGetDeviceProcAddr(d->device_, "vkCmdPushDescriptorSetKHR"));
  // The initial value is left at zero, so the timeline starts counting from 0.
  VkSemaphoreTypeCreateInfo tci{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
  tci.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
  VkSemaphoreCreateInfo sci{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  sci.pNext = &tci;
  if (VkResult r = vkCreateSemaphore(d->device_, &sci, nullptr, &d->timeline_); r != VK_SUCCESS) {
    return std::unexpected("the device's timeline couldn't be made: " + result_text(r));
  }
  return d;
}

// Also runs for a Device that open() gave up on, hence the null checks on the handles. The order
// matters: first the card goes idle, then whatever was made from the device is released, then the
// device, and the instance last.
Device::~Device() {
  if (device_ != VK_NULL_HANDLE) vkDeviceWaitIdle(device_);
  // Must happen before the lock below, because an unsubmitted encoder's destructor takes
  // flight_mutex_ itself to return its pool. That pool is then destroyed with the other free ones.
  pending_.reset();
  {
    std::lock_guard lock(flight_mutex_);
    for (auto& f : in_flight_) vkDestroyCommandPool(device_, f.pool, nullptr);
    in_flight_.clear();
    for (VkCommandPool p : free_pools_) vkDestroyCommandPool(device_, p, nullptr);
    free_pools_.clear();
    // These buffers free themselves through the device handle, so they have to go before
    // vkDestroyDevice.
    free_arenas_.clear();
  }
  if (timeline_ != VK_NULL_HANDLE) vkDestroySemaphore(device_, timeline_, nullptr);
  if (device_ != VK_NULL_HANDLE) vkDestroyDevice(device_, nullptr);
  // The messenger belongs to the instance and must be destroyed before it. Living past the device,
  // it can still report errors raised while the device is torn down.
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

// Removes this thread's innermost scope for this device, leaving other devices' scopes in place.
// An empty result means either that no error was caught or that there was no scope.
std::optional<GpuError> Device::pop_error_scope() {
  for (auto it = tls_scopes.rbegin(); it != tls_scopes.rend(); ++it) {
    if (it->device == this) {
      std::optional<GpuError> e = std::move(it->error);
      // A reverse iterator's base() points one element further on, so stepping once gives the
      // element itself: for the scope at index 1, it.base() is index 2 and next(it).base() is
      // index 1.
      tls_scopes.erase(std::next(it).base());
      return e;
    }
  }
  return std::nullopt;
}

void Device::report(GpuError error) {
  for (auto it = tls_scopes.rbegin(); it != tls_scopes.rend(); ++it) {
    if (it->device == this) {
      // The first error is kept and later ones are dropped, as they often just follow from it.
      if (!it->error) it->error = std::move(error);
      return;
    }
  }
  std::function<void(GpuError)> handler;
  {
    std::lock_guard lock(handler_mutex_);
    // Copied so that the handler runs without the lock held and may itself call
    // set_uncaptured_handler() without deadlocking. With no handler set, the error is dropped.
    handler = uncaptured_;
  }
  if (handler) handler(std::move(error));
}

void Device::mark_lost(const std::string& why) {
  // exchange() returns the old value, so the handler is called at most once even if several
  // threads notice the loss together. A handler set after that moment isn't told.
  if (lost_.exchange(true)) return;
  std::function<void(std::string)> handler;
  {
    std::lock_guard lock(handler_mutex_);
    handler = on_lost_;
  }
  if (handler) handler(why);
}

// Returns true for VK_SUCCESS alone; other codes, including non-error ones such as VK_TIMEOUT,
// count as failures. A lost device skips the error scopes, so pop_error_scope() won't show it.
// what names the step in the message, as in "allocating memory: out of device memory".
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

}  // namespace corvalith::ziroraraz::vk
