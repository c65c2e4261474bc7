// Inside the compositor: its device, layouts, samplers, pipeline caches, texture
// table, pools and caches. Only the compositor's own files include this.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <expected>
#include <variant>

#include "base/log.hpp"
#include "ziroraraz/gpu/compositor.hpp"
#include "ziroraraz/gpu/vk/device.hpp"
#include "ziroraraz/picture_size.hpp"

namespace corvalith::ziroraraz {

inline constexpr base::LogTarget kComposeLog{"ziroraraz::compose"};

inline constexpr VkFormat kRaw = VK_FORMAT_R8G8B8A8_UNORM;
inline constexpr VkFormat kSrgb = VK_FORMAT_R8G8B8A8_SRGB;

// A texture with its raw and sRGB views: canvases, pictures and effect targets.
struct Target {
  std::shared_ptr<vk::Texture> texture;
  std::shared_ptr<vk::TextureView> srgb;
  std::shared_ptr<vk::TextureView> raw;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  [[nodiscard]] const std::shared_ptr<vk::TextureView>& view(bool srgb_view) const {
    return srgb_view ? srgb : raw;
  }
};
using TargetRef = std::shared_ptr<const Target>;

struct SourceTexture {
  Target target;
  VkFormat format = kRaw;
  bool render_attachment = false;
  std::uint64_t generation = 0;
  bool pinned = false;
  bool opaque = false;  // every pixel of the picture has alpha 1
};

// The canvas of one output frame with the read-back buffer its NV12 planes are
// written into: the Y plane, then the UV plane, rows `pitch` bytes apart.
struct CanvasTarget {
  std::shared_ptr<Target> canvas;
  std::shared_ptr<vk::Buffer> conv;
  std::shared_ptr<vk::Buffer> planes;
  std::uint32_t pitch = 0;
  std::uint32_t width = 0, height = 0;
};

struct CanvasPicture {
  std::shared_ptr<Target> target;
};

struct PendingReadbackState {
  std::uint64_t serial = 0;
  std::shared_ptr<vk::Device> device;
  std::unique_ptr<CanvasTarget> canvas;
};

struct ErrorState {
  std::atomic<std::uint64_t> count{0};
  std::mutex mutex;
  std::optional<std::string> problem;
  std::atomic<bool> lost{false};
};

class ScratchPool;
struct FilterCacheEntry;
struct Nv12Planes;
struct StagingRing;
struct LutTexture;

class Compositor {
 public:
  std::shared_ptr<vk::Device> device;
  CompositorOptions options;
  std::shared_ptr<ErrorState> errors;
  std::uint32_t max_side = kMaxPictureSide;

  std::shared_ptr<vk::BindLayout> item_layout, transition_layout, effect_layout, yuv_layout,
      preview_layout, nv12_layout;
  std::shared_ptr<vk::Sampler> linear, point;
  Target blank;
  std::shared_ptr<vk::TextureView> blank_cube;
  std::shared_ptr<vk::Pipeline> nv12;

  std::mutex item_mutex;
  std::map<std::tuple<std::uint8_t, std::uint8_t, bool, bool>, std::shared_ptr<vk::Pipeline>>
      item_pipelines;
  std::mutex transition_mutex;
  std::map<std::pair<std::string, bool>, std::shared_ptr<vk::Pipeline>> transition_pipelines;
  std::mutex effect_mutex;
  std::map<std::pair<std::string, bool>, std::shared_ptr<vk::Pipeline>> effect_pipelines;
  std::mutex yuv_mutex;
  std::shared_ptr<vk::Pipeline> yuv_pipeline;
  std::mutex preview_mutex;
  std::map<VkFormat, std::shared_ptr<vk::Pipeline>> preview_pipelines;

  std::mutex texture_mutex;
  std::unordered_map<std::uint64_t, SourceTexture> textures;
  std::atomic<std::uint64_t> update_counter{0};

  std::mutex plane_mutex;
  std::unordered_map<std::uint64_t, std::shared_ptr<Nv12Planes>> planes;
  std::mutex staging_mutex;
  std::unordered_map<std::uint64_t, std::shared_ptr<StagingRing>> staging;

  std::mutex canvas_mutex;
  std::deque<std::unique_ptr<CanvasTarget>> canvas_pool;
  std::vector<Nv12Frame> spare_frames;  // under canvas_mutex

  std::shared_ptr<ScratchPool> scratch;

  std::mutex lut_mutex;
  std::vector<std::shared_ptr<LutTexture>> lut_textures;

  std::mutex filter_mutex;
  std::vector<std::shared_ptr<FilterCacheEntry>> shared_filters;

  struct ShaderEffectCache;
  std::shared_ptr<ShaderEffectCache> shader_effects;
};

// One frame's recording: the command encoder plus what must outlive its passes.
using Encoder = vk::CommandEncoder;

// Picture sides: check_picture_size, then within the device's own limit.
[[nodiscard]] std::optional<EngineError> check_side(const Compositor& c, std::uint32_t width,
                                                    std::uint32_t height);

[[nodiscard]] Target create_canvas_target(Compositor& c, std::uint32_t width, std::uint32_t height);
// Starts the target's pass cleared; the draws that follow on its raw view join it.
void clear_target(Encoder& enc, const Target& target);
[[nodiscard]] Target make_picture_texture(Compositor& c, const Pixels& pixels);
[[nodiscard]] std::expected<SourceTexture, EngineError> find_source_texture(Compositor& c,
                                                                            std::uint64_t key);
// A view of a source texture, BGRA ones read through BGRA formats.
[[nodiscard]] std::shared_ptr<vk::TextureView> source_texture_view(Compositor& c,
                                                                   const SourceTexture& s,
                                                                   bool srgb);
[[nodiscard]] std::optional<EngineError> check_scene_pictures(Compositor& c,
                                                              const std::vector<DrawItem>& items);

struct QuadDraw {
  std::array<std::array<float, 2>, 4> corners;  // top left, top right, bottom left, bottom right
  std::uint32_t width = 0, height = 0;
  std::shared_ptr<vk::TextureView> view;
  float opacity = 1;
  BlendMode blend = BlendMode::Normal;
  std::uint8_t filter = 0;  // fs_default .. fs_lowres
  bool srgb_target = false;
  bool straight = false;
  bool point_sampler = false;
  bool opaque = false;  // the picture's every alpha is 1
};
// Records the quad in the target's open pass (or one begun with `load`). Unblended,
// the quad's colour replaces what is under it: the same as blending it over a
// transparent target.
void draw_item_quad(Compositor& c, Encoder& enc, const Target& target, const QuadDraw& quad,
                    vk::Load load = vk::Load::Keep, bool blended = true);
// Draws quads in order in as few passes as the views allow. On a target that starts
// cleared, a Normal quad over nothing drawn yet goes unblended, and a first one that
// covers the whole target spares the clear.
enum class TargetStart : std::uint8_t { Keep, Clear };
void draw_quads(Compositor& c, Encoder& enc, const Target& target, const std::vector<QuadDraw>& quads,
                TargetStart start);

[[nodiscard]] std::shared_ptr<vk::Pipeline> get_item_pipeline(Compositor& c, std::uint8_t filter,
                                                              BlendMode blend, bool srgb,
                                                              bool blended = true);
[[nodiscard]] std::shared_ptr<vk::Pipeline> get_transition_pipeline(Compositor& c,
                                                                    const std::string& entry,
                                                                    bool srgb);
[[nodiscard]] std::shared_ptr<vk::Pipeline> get_effect_pipeline(Compositor& c,
                                                                const std::string& entry, bool srgb);

// A picture the placement step draws: a drawn texture, or an item's own content.
struct PictureRef {
  std::variant<TargetRef, const Pixels*, const Texture*, const NestedScene*, const Group*> what;
  bool srgb = false;
};
// The quad that draws a picture (not a list of items) through the transform.
[[nodiscard]] std::expected<QuadDraw, EngineError> picture_quad(Compositor& c, Encoder& enc,
                                                                const PictureRef& pic,
                                                                const Affine& transform,
                                                                std::uint32_t width,
                                                                std::uint32_t height, bool srgb);
// Draws the items onto the target in two steps: first everything their quads read
// (effect chains, intermediate canvases, nested scenes), then the quads themselves,
// so the target's own draws share one pass.
[[nodiscard]] std::optional<EngineError> draw_items(Compositor& c, Encoder& enc,
                                                    const Target& target,
                                                    const std::vector<DrawItem>& items,
                                                    const Affine& transform,
                                                    TargetStart start = TargetStart::Keep);

// The thread's frame scope: the frame filter cache lives inside it.
struct FrameScope {
  FrameScope();
  ~FrameScope();
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;
};
[[nodiscard]] bool in_frame_scope();

[[nodiscard]] std::unique_ptr<CanvasTarget> take_canvas_target(Compositor& c, std::uint32_t width,
                                                               std::uint32_t height);
[[nodiscard]] PendingReadback start_nv12_readback(Compositor& c, Encoder&& enc,
                                                  std::unique_ptr<CanvasTarget> canvas);
[[nodiscard]] std::expected<RgbaImage, EngineError> read_back_target(Compositor& c, Encoder&& enc,
                                                                     const Target& target);

// Effect chain of one item (with the filtered-picture cache); the drawn result.
struct ChainResult {
  TargetRef picture;
  std::uint32_t width = 0, height = 0;
};
[[nodiscard]] std::expected<ChainResult, EngineError> run_effect_chain(Compositor& c, Encoder& enc,
                                                                       const DrawItem& item);
void keep_filtered_pictures(Compositor& c);

[[nodiscard]] std::optional<EngineError> draw_transition(Compositor& c, Encoder& enc,
                                                         const Target& target,
                                                         const TransitionFrame& frame);

[[nodiscard]] vk::BlendState blend_state(BlendMode mode, bool separate_alpha);
[[nodiscard]] std::array<std::uint8_t, 64> conv_uniform(std::uint32_t width, std::uint32_t height);

}  // namespace corvalith::ziroraraz
