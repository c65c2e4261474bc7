// Our thin layer over Vulkan 1.3, shaped like the graphics layer the compositor is
// written against: a device with one queue, buffers, textures with views in another
// format (raw and sRGB), samplers, render and compute pipelines, command encoders
// with render passes and dispatches, queue writes that run before the next
// submission, error scopes, a lost-device switch and waits on submissions. Every
// texture lives in the general layout and every pass, dispatch or copy is fenced by
// a full barrier, so no caller tracks layouts. Draws into the view of the open pass
// join that pass: a CPU driver pays for every pass over the whole target.
#pragma once

#include <vulkan/vulkan.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvalith::ziroraraz::vk {

class Device;

struct GpuError {
  enum class Kind : std::uint8_t { Validation, OutOfMemory, Internal };
  Kind kind = Kind::Internal;
  std::string text;
};

// Memory the process holds from the driver through this layer, by use, in bytes. On a
// card without memory of its own (lavapipe) all of it is the process's own memory.
enum class MemoryUse : std::uint8_t { Texture, Buffer, Upload, Readback };
struct MemoryInUse {
  std::uint64_t textures = 0, buffers = 0, upload = 0, readback = 0;
};
[[nodiscard]] MemoryInUse memory_in_use();
void count_memory(MemoryUse use, std::int64_t bytes);

struct Buffer {
  std::weak_ptr<Device> owner;
  VkDevice device = VK_NULL_HANDLE;
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  std::uint64_t size = 0;
  std::uint8_t* mapped = nullptr;  // host-visible buffers stay mapped
  bool coherent = true;            // else the card's writes need an invalidate before reading
  std::uint64_t counted = 0;       // bytes of `memory`, under `use`
  MemoryUse use = MemoryUse::Buffer;
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer();
};

struct TextureDesc {
  std::uint32_t width = 1, height = 1, depth = 1;
  bool three_d = false;
  VkFormat format = VK_FORMAT_R8G8B8A8_UNORM;
  VkFormat view_format = VK_FORMAT_UNDEFINED;  // a second format its views may take
  VkImageUsageFlags usage = 0;
  const char* label = "";
};

struct Texture {
  VkDevice device = VK_NULL_HANDLE;
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  TextureDesc desc;
  bool owned = true;  // a window surface's texture belongs to its swapchain
  std::uint64_t counted = 0;  // bytes of `memory`
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();
};

struct TextureView {
  std::shared_ptr<Texture> texture;
  VkImageView view = VK_NULL_HANDLE;
  VkFormat format = VK_FORMAT_UNDEFINED;
  TextureView() = default;
  TextureView(const TextureView&) = delete;
  TextureView& operator=(const TextureView&) = delete;
  ~TextureView();
};

struct Sampler {
  VkDevice device = VK_NULL_HANDLE;
  VkSampler sampler = VK_NULL_HANDLE;
  ~Sampler();
};

// A bind group layout for push descriptors, and the pipeline layout of that one group.
struct BindLayout {
  enum class Kind : std::uint8_t { Uniform, Texture2D, Texture3D, Sampler, Storage };
  VkDevice device = VK_NULL_HANDLE;
  VkDescriptorSetLayout set_layout = VK_NULL_HANDLE;
  VkPipelineLayout pipeline_layout = VK_NULL_HANDLE;
  std::vector<Kind> kinds;
  ~BindLayout();
};

struct ShaderModule {
  VkDevice device = VK_NULL_HANDLE;
  VkShaderModule module = VK_NULL_HANDLE;
  ~ShaderModule();
};

struct Pipeline {
  VkDevice device = VK_NULL_HANDLE;
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkPipelineBindPoint bind_point = VK_PIPELINE_BIND_POINT_GRAPHICS;
  std::shared_ptr<BindLayout> layout;
  ~Pipeline();
};

struct BlendComponent {
  VkBlendFactor src = VK_BLEND_FACTOR_ONE;
  VkBlendFactor dst = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  VkBlendOp op = VK_BLEND_OP_ADD;
};
struct BlendState {
  BlendComponent color;
  BlendComponent alpha;
};

struct VertexAttribute {
  std::uint32_t location = 0;
  VkFormat format = VK_FORMAT_R32G32_SFLOAT;
  std::uint32_t offset = 0;
};

struct PipelineDesc {
  std::shared_ptr<BindLayout> layout;
  std::span<const std::uint32_t> vertex_spirv;
  std::span<const std::uint32_t> fragment_spirv;
  VkFormat target_format = VK_FORMAT_R8G8B8A8_UNORM;
  std::optional<BlendState> blend;  // none: the colour is written as it is
  VkPrimitiveTopology topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
  std::uint32_t vertex_stride = 0;  // 0: no vertex buffer
  std::vector<VertexAttribute> attributes;
  const char* label = "";
};

// One binding of a push-descriptor bind group.
struct Binding {
  const Buffer* buffer = nullptr;
  std::uint64_t offset = 0;
  std::uint64_t range = 0;
  const TextureView* view = nullptr;
  const Sampler* sampler = nullptr;
};

// How a render pass starts: with what the target holds, cleared, or with nothing
// kept (the caller writes every pixel).
enum class Load : std::uint8_t { Keep, Clear, Discard };

// Host memory for uniforms and vertices of one encoder, handed out 256-aligned.
struct ArenaSlice {
  std::shared_ptr<Buffer> buffer;
  std::uint64_t offset = 0;
};

class CommandEncoder {
 public:
  explicit CommandEncoder(std::shared_ptr<Device> device);
  CommandEncoder(const CommandEncoder&) = delete;
  CommandEncoder& operator=(const CommandEncoder&) = delete;
  CommandEncoder(CommandEncoder&&) noexcept;
  ~CommandEncoder();

  // A render pass on one view. Keeping what is there on the view of the open pass
  // goes on in that pass.
  void begin_pass(const std::shared_ptr<TextureView>& target, Load load,
                  std::array<float, 4> clear_color = {0, 0, 0, 0});
  void end_pass();
  void set_pipeline(const std::shared_ptr<Pipeline>& pipeline);
  void set_bindings(std::span<const Binding> bindings);
  void set_vertex_buffer(const ArenaSlice& slice);
  void draw(std::uint32_t vertices);
  // A compute dispatch with the bound compute pipeline (set after any pass ends).
  void dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z = 1);

  // Uniform or vertex bytes for this encoder's draws.
  [[nodiscard]] ArenaSlice upload(std::span<const std::uint8_t> bytes);

  void copy_texture_to_buffer(const std::shared_ptr<Texture>& texture,
                              const std::shared_ptr<Buffer>& buffer, std::uint32_t bytes_per_row,
                              std::uint32_t width, std::uint32_t height);
  void copy_buffer_to_texture(const std::shared_ptr<Buffer>& buffer, std::uint32_t bytes_per_row,
                              const std::shared_ptr<Texture>& texture, std::uint32_t width,
                              std::uint32_t height);

  // Copies a rectangle of texels between two textures of one format.
  void copy_texture_region(const std::shared_ptr<Texture>& from, std::int32_t from_x, std::int32_t from_y,
                           const std::shared_ptr<Texture>& to, std::int32_t to_x, std::int32_t to_y,
                           std::uint32_t width, std::uint32_t height);

  // Moves a whole texture between layouts (window surface textures come and go in
  // their own).
  void layout_barrier(VkImage image, VkImageLayout from, VkImageLayout to);

  // Keeps a resource alive until the card has finished this encoder's work.
  void hold(std::shared_ptr<const void> resource);

  [[nodiscard]] Device& device() { return *device_; }

 private:
  friend class Device;
  void barrier();
  std::shared_ptr<Device> device_;
  VkCommandPool pool_ = VK_NULL_HANDLE;
  VkCommandBuffer cb_ = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<const void>> held_;
  std::shared_ptr<Buffer> arena_;
  std::uint64_t arena_used_ = 0;
  std::shared_ptr<Pipeline> pipeline_;
  VkImageView pass_view_ = VK_NULL_HANDLE;
  bool in_pass_ = false;
};

// Binary semaphores a submission waits on and signals (a window surface's).
struct SubmitSync {
  VkSemaphore wait = VK_NULL_HANDLE;
  VkSemaphore signal = VK_NULL_HANDLE;
};

struct DeviceOptions {
  bool validation = false;
};

struct AdapterInfo {
  std::string name;
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
  std::string type;
  std::string driver;
  bool cpu = false;
};

class Device : public std::enable_shared_from_this<Device> {
 public:
  [[nodiscard]] static std::expected<std::shared_ptr<Device>, std::string> open(
      const DeviceOptions& options);
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device();

  [[nodiscard]] const AdapterInfo& adapter() const { return adapter_; }
  [[nodiscard]] std::uint32_t max_texture_side() const { return max_2d_; }
  [[nodiscard]] std::uint32_t max_texture_side_3d() const { return max_3d_; }
  [[nodiscard]] VkInstance instance() const { return instance_; }
  [[nodiscard]] VkPhysicalDevice physical() const { return physical_; }
  [[nodiscard]] VkDevice handle() const { return device_; }
  [[nodiscard]] VkQueue queue() const { return queue_; }
  [[nodiscard]] std::uint32_t queue_family() const { return family_; }

  // Errors: the innermost scope of the calling thread catches them, else the
  // uncaptured handler gets them.
  void set_uncaptured_handler(std::function<void(GpuError)> handler);
  void set_lost_handler(std::function<void(std::string)> handler);
  void push_error_scope();
  [[nodiscard]] std::optional<GpuError> pop_error_scope();
  void report(GpuError error);
  // Checks a Vulkan result; false (and reported) when it failed.
  bool check(VkResult result, const char* what);
  [[nodiscard]] bool lost() const { return lost_.load(); }

  [[nodiscard]] std::shared_ptr<Buffer> create_buffer(std::uint64_t size,
                                                      VkBufferUsageFlags usage, bool host);
  // Host memory the processor reads what the card wrote from: cached where the
  // device offers it.
  [[nodiscard]] std::shared_ptr<Buffer> create_readback_buffer(std::uint64_t size,
                                                               VkBufferUsageFlags usage);
  // Makes the card's finished writes visible in a read-back buffer's mapping.
  void invalidate(const Buffer& buffer);
  [[nodiscard]] std::shared_ptr<Texture> create_texture(const TextureDesc& desc);
  [[nodiscard]] std::shared_ptr<TextureView> create_view(const std::shared_ptr<Texture>& texture,
                                                         VkFormat format);
  [[nodiscard]] std::shared_ptr<Sampler> create_sampler(bool linear);
  [[nodiscard]] std::shared_ptr<BindLayout> create_bind_layout(std::vector<BindLayout::Kind> kinds);
  [[nodiscard]] std::shared_ptr<ShaderModule> create_shader(std::span<const std::uint32_t> spirv);
  [[nodiscard]] std::shared_ptr<Pipeline> create_pipeline(const PipelineDesc& desc);
  [[nodiscard]] std::shared_ptr<Pipeline> create_compute_pipeline(
      const std::shared_ptr<BindLayout>& layout, std::span<const std::uint32_t> spirv,
      const char* label);

  // Queue writes: recorded now, run before the next submission.
  void write_buffer(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                    std::span<const std::uint8_t> bytes);
  void write_texture(const std::shared_ptr<Texture>& texture, std::span<const std::uint8_t> bytes,
                     std::uint32_t bytes_per_row, std::uint32_t width, std::uint32_t height,
                     std::uint32_t depth = 1);

  // Submits the encoder's work (after the queue writes); answers its serial.
  std::uint64_t submit(CommandEncoder&& encoder, const SubmitSync& sync = {});
  // The same with the submit lock already held by the caller.
  std::uint64_t submit_locked(CommandEncoder&& encoder, const SubmitSync& sync);
  // Waits until the serial's work is done; false on a lost device or a timeout.
  [[nodiscard]] bool wait(std::uint64_t serial, std::uint64_t timeout_ns = UINT64_MAX);
  [[nodiscard]] std::uint64_t completed() const;
  [[nodiscard]] std::uint64_t last_submitted() const { return submitted_.load(); }
  // Releases what finished work held.
  void poll();

  // The lock every submission, surface configuration and presentation takes.
  std::mutex& submit_lock() { return submit_mutex_; }

 private:
  friend class CommandEncoder;
  Device() = default;
  std::optional<std::uint32_t> memory_type(std::uint32_t bits, VkMemoryPropertyFlags flags) const;
  VkDeviceMemory allocate(VkMemoryRequirements req, bool host);
  VkDeviceMemory allocate_type(VkMemoryRequirements req, std::uint32_t type);
  std::shared_ptr<Buffer> make_buffer(std::uint64_t size, VkBufferUsageFlags usage, int memory);
  void take_command_buffer(VkCommandPool& pool, VkCommandBuffer& cb);
  std::shared_ptr<Buffer> take_arena();
  CommandEncoder& pending();
  void mark_lost(const std::string& why);

  VkInstance instance_ = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
  VkPhysicalDevice physical_ = VK_NULL_HANDLE;
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  std::uint32_t family_ = 0;
  VkSemaphore timeline_ = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties memory_{};
  PFN_vkCmdPushDescriptorSetKHR push_descriptors_ = nullptr;
  AdapterInfo adapter_;
  std::uint32_t max_2d_ = 0, max_3d_ = 0;

  std::mutex submit_mutex_;
  std::atomic<std::uint64_t> submitted_{0};
  std::mutex pending_mutex_;
  std::unique_ptr<CommandEncoder> pending_;

  struct InFlight {
    std::uint64_t serial;
    VkCommandPool pool;
    std::vector<std::shared_ptr<const void>> held;
    std::shared_ptr<Buffer> arena;
  };
  std::mutex flight_mutex_;
  std::deque<InFlight> in_flight_;
  std::vector<VkCommandPool> free_pools_;
  std::vector<std::shared_ptr<Buffer>> free_arenas_;

  std::mutex handler_mutex_;
  std::function<void(GpuError)> uncaptured_;
  std::function<void(std::string)> on_lost_;
  std::atomic<bool> lost_{false};
};

}  // namespace corvalith::ziroraraz::vk
