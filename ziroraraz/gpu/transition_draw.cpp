// One frame of a scene switch: both scenes drawn, then mixed in one pass.
#include <algorithm>
#include <cmath>

#include "ziroraraz/gpu/compositor_state.hpp"
#include "ziroraraz/gpu/effects/scratch_pool.hpp"

namespace corvalith::ziroraraz {

namespace {

// Cubic, slow at both ends: 0.25 gives 0.0625 and 0.75 gives 0.9375. The two halves meet at 0.5.
float ease(float p) { return p < 0.5F ? 4 * p * p * p : (p - 1) * (2 * p - 2) * (2 * p - 2) + 1; }
float smooth(float x) { return x * x * (3 - 2 * x); }

// The step goes to the texture coordinate, not to the picture, hence the reversed sign: to move
// left, a pixel reads further right. Values above 3 count as left.
std::array<float, 2> direction(std::uint8_t d) {
  switch (d) {
    case 1: return {-1, 0};
    case 2: return {0, 1};
    case 3: return {0, -1};
    default: return {1, 0};
  }
}

struct TransitionUniform {
  // _pad puts a_dir at byte 16 and color at byte 32, where the shader's alignment of two- and
  // four-float vectors expects them.
  float t = 0, softness = 0, invert = 0, _pad = 0;
  float a_dir[2] = {0, 0};
  float b_dir[2] = {0, 0};
  float color[4] = {0, 0, 0, 0};
};
static_assert(sizeof(TransitionUniform) == 48);

// The scene is recorded into the caller's encoder, ahead of the mixing pass that samples it.
std::expected<std::shared_ptr<Target>, EngineError> render_scene_target(
    Compositor& c, Encoder& enc, const std::vector<DrawItem>& items, std::uint32_t w, std::uint32_t h) {
  auto t = c.scratch->take(c, w, h);
  if (auto e = draw_items(c, enc, *t, items, Affine{}, TargetStart::Clear)) return std::unexpected(*e);
  return t;
}

}  // namespace

// Records into the caller's encoder and submits nothing. Sizes and pictures are checked before the
// first draw, even those the current progress would not show.
std::optional<EngineError> draw_transition(Compositor& c, Encoder& enc, const Target& target,
                                           const TransitionFrame& f) {
  if (auto e = check_side(c, f.width, f.height)) return e;
  if (auto e = check_scene_pictures(c, f.scene_a)) return e;
  if (auto e = check_scene_pictures(c, f.scene_b)) return e;
  const auto* luma = std::get_if<transitions::Luma>(&f.kind);
  if (luma != nullptr) {
    // Wrapped in a throwaway item, the luma picture goes through the same check as the scenes'
    // pictures.
    DrawItem probe;
    probe.content = luma->picture;
    if (auto e = check_scene_pictures(c, {probe})) return e;
  }
  const float p = std::clamp(f.progress, 0.0F, 1.0F);
  const bool cut = std::holds_alternative<transitions::Cut>(f.kind);
  // At either end one scene is drawn straight to the target, with no scratch targets. A cut shows
  // B as soon as progress is above 0. Past this point p lies strictly between 0 and 1.
  if (cut || p == 0 || p == 1) {
    const bool b = p == 1 || (cut && p > 0);
    return draw_items(c, enc, target, b ? f.scene_b : f.scene_a, Affine{}, TargetStart::Clear);
  }
  auto a = render_scene_target(c, enc, f.scene_a, f.width, f.height);
  if (!a) return a.error();
  auto b = render_scene_target(c, enc, f.scene_b, f.width, f.height);
  if (!b) return b.error();

  TransitionUniform u;
  std::string entry = "fs_fade";
  // The sampled views, the pipeline and the target view must agree on this flag. Fades leave it
  // false and mix stored values.
  bool srgb = false;
  std::shared_ptr<Target> ta = *a, tb = *b;
  std::visit(
      [&](const auto& k) {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, transitions::Fade> || std::is_same_v<T, transitions::Move>) {
          u.t = p;
        } else if constexpr (std::is_same_v<T, transitions::FadeToColor>) {
          entry = "fs_fade_to_color";
          const float sp = std::clamp(k.switch_point, 0.0F, 1.0F);
          // Neither division can be by zero: a switch point of 0 always takes the second branch,
          // which divides by 1, and a switch point of 1 takes the first.
          if (p < sp) {
            u.t = smooth(std::clamp(p / sp, 0.0F, 1.0F));
          } else {
            // Here t is the colour's share, falling back to 0 over B. With the switch at 0.5,
            // progress 0.75 gives 1 - smooth(0.5) = 0.5.
            u.t = 1 - smooth(std::clamp((p - sp) / (1 - sp), 0.0F, 1.0F));
            ta = tb;
          }
          // Byte i fills channel i: 0x00FF8000 gives red 0, green 128/255 and blue 1.
          for (int i = 0; i < 3; ++i) u.color[i] = static_cast<float>((k.color >> (8 * i)) & 0xFF) / 255.0F;
          u.color[3] = 1;
        } else if constexpr (std::is_same_v<T, transitions::Slide>) {
          entry = "fs_slide";
          srgb = true;
          const auto d = direction(k.direction);
          const float e = ease(p);
          // The two offsets add up to one full picture, so A and B stay edge to edge: at e = 0.25,
          // A is shifted by 0.25 and B by 0.75.
          u.a_dir[0] = e * d[0], u.a_dir[1] = e * d[1];
          u.b_dir[0] = (1 - e) * d[0], u.b_dir[1] = (1 - e) * d[1];
        } else if constexpr (std::is_same_v<T, transitions::Swipe>) {
          entry = "fs_swipe";
          srgb = true;
          const auto d = direction(k.direction);
          const float e = ease(p);
          if (k.swipe_in) {
            // The moving picture sits in the first slot, so B is swapped into it. Its offset
            // shrinks to 0 as it comes to rest over A.
            u.a_dir[0] = (1 - e) * -d[0], u.a_dir[1] = (1 - e) * -d[1];
            std::swap(ta, tb);
          } else {
            u.a_dir[0] = e * d[0], u.a_dir[1] = e * d[1];
          }
        } else if constexpr (std::is_same_v<T, transitions::Luma>) {
          entry = "fs_luma";
          srgb = true;
          u.t = p;
          u.softness = k.softness;
          u.invert = k.invert ? 1 : 0;
        }
      },
      f.kind);
  // The entry points share one binding list, so A's view fills the luma slot when there is no luma
  // picture.
  std::shared_ptr<vk::TextureView> tex_l = ta->view(srgb);
  if (luma != nullptr) {
    Target lt = make_picture_texture(c, luma->picture);
    tex_l = lt.raw;
  }
  auto slice = enc.upload({reinterpret_cast<const std::uint8_t*>(&u), sizeof u});
  // The mix covers the whole target.
  enc.begin_pass(target.view(srgb), vk::Load::Discard);
  enc.set_pipeline(get_transition_pipeline(c, entry, srgb));
  const vk::Binding bindings[] = {{slice.buffer.get(), slice.offset, sizeof u},
                                  {nullptr, 0, 0, ta->view(srgb).get()},
                                  {nullptr, 0, 0, tb->view(srgb).get()},
                                  {nullptr, 0, 0, tex_l.get()},
                                  {nullptr, 0, 0, nullptr, c.linear.get()}};
  enc.set_bindings(bindings);
  enc.draw(4);
  // The bindings carry bare pointers; the encoder has to share ownership, because these locals end
  // with the call.
  enc.hold(ta);
  enc.hold(tb);
  enc.hold(tex_l);
  return std::nullopt;
}

std::expected<RgbaImage, EngineError> render_transition_frame(Compositor& c,
                                                              const TransitionFrame& frame) {
  // The target is created before draw_transition makes its own check, so the size has to be
  // checked here too.
  if (auto e = check_side(c, frame.width, frame.height)) return std::unexpected(*e);
  FrameScope scope;
  Encoder enc(c.device);
  Target target = create_canvas_target(c, frame.width, frame.height);
  if (auto e = draw_transition(c, enc, target, frame)) return std::unexpected(*e);
  return read_back_target(c, std::move(enc), target);
}

std::expected<PendingReadback, EngineError> compose_transition_frame(Compositor& c,
                                                                     const TransitionFrame& frame) {
  if (frame.width % 2 != 0 || frame.height % 2 != 0) {
    return std::unexpected(engine_errors::PictureSize{frame.width, frame.height});
  }
  if (auto e = check_side(c, frame.width, frame.height)) return std::unexpected(*e);
  FrameScope scope;
  Encoder enc(c.device);
  auto canvas = take_canvas_target(c, frame.width, frame.height);
  if (auto e = draw_transition(c, enc, *canvas->canvas, frame)) return std::unexpected(*e);
  // The canvas moves into the readback and must not be touched here afterwards.
  PendingReadback pending = start_nv12_readback(c, std::move(enc), std::move(canvas));
  keep_filtered_pictures(c);
  return pending;
}

}  // namespace corvalith::ziroraraz
