// Canvas composition: a scene's items drawn in order onto a canvas, each with its
// effect chain, crop, placement, scale filter, blend mode and opacity.
#include <algorithm>
#include <cmath>

#include "ziroraraz/gpu/compositor_state.hpp"
#include "ziroraraz/gpu/effects/effect_chain.hpp"
#include "ziroraraz/gpu/effects/filter_cache.hpp"
#include "ziroraraz/gpu/effects/scratch_pool.hpp"
#include "ziroraraz/gpu/stretched_canvas.hpp"

namespace corvalith::ziroraraz {

namespace {

// Counts this thread's open FrameScopes, so an inner scope can end without closing the outer one.
thread_local std::uint32_t tls_frame_depth = 0;

Affine affine_of(const ItemGeometry& g) { return Affine{g.a, g.b, g.c, g.d, g.e, g.f}; }

// Step one of an item: draws what its quad reads and appends the quad (a group that
// goes straight onto the target appends its items' quads).
std::optional<EngineError> plan_one(Compositor& c, Encoder& enc, const DrawItem& item,
                                    const Affine& parent, std::vector<QuadDraw>& out);

// Quads are appended in item order, so later items land over earlier ones. The first failure
// leaves `out` partly filled, and draw_items then returns before drawing any of it.
std::optional<EngineError> plan_items(Compositor& c, Encoder& enc, const std::vector<DrawItem>& items,
                                      const Affine& transform, std::vector<QuadDraw>& out) {
  for (const DrawItem& item : items) {
    if (auto e = plan_one(c, enc, item, transform, out)) return e;
  }
  return std::nullopt;
}

// The picture drawn onto a target of its own (cleared first) through the transform.
std::optional<EngineError> draw_picture_into(Compositor& c, Encoder& enc, const Target& target,
                                             const PictureRef& pic, const Affine& transform,
                                             std::uint32_t w, std::uint32_t h) {
  if (const auto* nested = std::get_if<const NestedScene*>(&pic.what)) {
    return draw_items(c, enc, target, (*nested)->items, transform, TargetStart::Clear);
  }
  if (const auto* group = std::get_if<const Group*>(&pic.what)) {
    return draw_items(c, enc, target, (*group)->items, transform, TargetStart::Clear);
  }
  auto q = picture_quad(c, enc, pic, transform, w, h, pic.srgb);
  if (!q) return q.error();
  draw_quads(c, enc, target, {*q}, TargetStart::Clear);
  return std::nullopt;
}

// Takes one of three ways: a plain draw from the picture, a direct quad that also carries filter,
// opacity and blend mode, or a detour through an intermediate target of the visible size. Effects
// run first because they can change both the picture and its size.
std::optional<EngineError> plan_one(Compositor& c, Encoder& enc, const DrawItem& item,
                                    const Affine& parent, std::vector<QuadDraw>& out) {
  // Kept apart from w and h because the inset below is measured from the size before the effects.
  std::uint32_t cw = 0, ch = 0;
  std::visit([&](const auto& content) { cw = content.width, ch = content.height; }, item.content);

  PictureRef pic;
  std::uint32_t w = cw, h = ch;
  if (!item.effects.empty()) {
    auto chain = run_effect_chain(c, enc, item);
    if (!chain) return chain.error();
    pic.what = chain->picture;
    pic.srgb = linear_kind(item.effects.back());
    w = chain->width, h = chain->height;
  } else {
    std::visit(
        [&](const auto& content) {
          using T = std::decay_t<decltype(content)>;
          pic.what = &content;
          pic.srgb = std::is_same_v<T, Pixels> || std::is_same_v<T, Texture> ? item.linear_light : true;
        },
        item.content);
  }

  const auto& pl = item.placement;
  // The comparison keeps the unsigned subtraction from wrapping. A picture 2 wide cropped by 1 on
  // each side gives 0 and is skipped without an error; cropped on the left only, it gives 1.
  const std::uint32_t vw = w > pl.crop_left + pl.crop_right ? w - pl.crop_left - pl.crop_right : 0;
  const std::uint32_t vh = h > pl.crop_top + pl.crop_bottom ? h - pl.crop_top - pl.crop_bottom : 0;
  if (vw == 0 || vh == 0) return std::nullopt;

  // Its scale still picks the filter variant further down, even when the transform is replaced for
  // a padded picture.
  const ItemGeometry full = compute_item_rect(pl, w, h);
  Affine m = affine_of(full);
  if (!item.effects.empty()) {
    const Inset in = effect_chain_inset(item.effects, cw, ch);
    const std::int64_t iw = std::int64_t{w} - in.left - in.right;
    const std::int64_t ih = std::int64_t{h} - in.top - in.bottom;
    if (iw > 0 && ih > 0) {
      // Places the item as though the padding were absent, then moves the origin back by the
      // transformed inset. With a left inset of 10, m.a at 2 and the rest of the inset 0, tx drops
      // by 20, so the unpadded box stays where the placement puts it.
      m = affine_of(compute_item_rect(pl, static_cast<std::uint32_t>(iw), static_cast<std::uint32_t>(ih)));
      // The padded picture reaches past the item's box by the inset.
      m.tx -= static_cast<float>(in.left) * m.a + static_cast<float>(in.top) * m.c;
      m.ty -= static_cast<float>(in.left) * m.b + static_cast<float>(in.top) * m.d;
    }
  }
  const Affine drawn = compose(parent, m);

  const bool cropped = pl.crop_left || pl.crop_top || pl.crop_right || pl.crop_bottom;
  const bool nested = std::holds_alternative<NestedScene>(item.content);
  // Only an item with nothing to apply passes here. A group then adds its items to the same list,
  // so nothing cuts them at the group's size; a nested scene is kept out because it must be cut to
  // its canvas.
  if (!cropped && item.scale_filter == ScaleFilter::None && !item.srgb_off && !nested &&
      item.blend_mode == BlendMode::Normal && item.opacity >= 1) {
    if (const auto* group = std::get_if<const Group*>(&pic.what)) {
      return plan_items(c, enc, (*group)->items, drawn, out);
    }
    auto q = picture_quad(c, enc, pic, drawn, w, h, pic.srgb);
    if (!q) return q.error();
    out.push_back(std::move(*q));
    return std::nullopt;
  }

  // Uncropped, a picture that is premultiplied already (a drawn one among them) or has
  // no transparency would reach the intermediate canvas unchanged, so it is placed
  // from where it is.
  const auto* pixels = std::get_if<const Pixels*>(&pic.what);
  if (!cropped && !nested && !std::holds_alternative<const Group*>(pic.what) &&
      (pixels == nullptr || (*pixels)->premultiplied)) {
    auto direct = picture_quad(c, enc, pic, drawn, w, h, !item.srgb_off);
    if (!direct) return direct.error();
    // A texture's transparency is known only from its quad. Straight alpha that is not opaque
    // drops this quad and goes through the intermediate target instead.
    if (!direct->straight || direct->opaque) {
      direct->filter = scale_filter_variant(item.scale_filter, full.scale_x, full.scale_y);
      direct->opacity = std::clamp(item.opacity, 0.0F, 1.0F);
      direct->blend = item.blend_mode;
      direct->point_sampler = item.scale_filter == ScaleFilter::Point;
      out.push_back(std::move(*direct));
      return std::nullopt;
    }
  }

  const float fw = static_cast<float>(vw), fh = static_cast<float>(vh);
  auto at = [&](float x, float y) {
    return std::array<float, 2>{drawn.a * x + drawn.c * y + drawn.tx, drawn.b * x + drawn.d * y + drawn.ty};
  };
  // Pooled: it lives until the frame's work is done, like the pass that reads it.
  std::shared_ptr<Target> mid = c.scratch->take(c, vw, vh);
  enc.hold(mid);
  // Moves the crop's corner to the origin. With crop_left 1 on a picture 2 wide, column 1 lands in
  // column 0 of a target 1 wide and column 0 falls outside it.
  const Affine shift{1, 0, 0, 1, -static_cast<float>(pl.crop_left), -static_cast<float>(pl.crop_top)};
  if (auto e = draw_picture_into(c, enc, *mid, pic, shift, w, h)) return e;
  QuadDraw q;
  // The view and srgb_target follow the same flag, so reading and blending agree: linear light
  // normally, encoded values when srgb_off is set.
  q.view = mid->view(!item.srgb_off);
  q.filter = scale_filter_variant(item.scale_filter, full.scale_x, full.scale_y);
  q.corners = {at(0, 0), at(fw, 0), at(0, fh), at(fw, fh)};
  q.width = vw;
  q.height = vh;
  q.srgb_target = !item.srgb_off;
  q.opacity = std::clamp(item.opacity, 0.0F, 1.0F);
  q.blend = item.blend_mode;
  q.point_sampler = item.scale_filter == ScaleFilter::Point;
  out.push_back(std::move(q));
  return std::nullopt;
}

}  // namespace

// The cache is cleared at both ends whatever the depth, so an inner scope also empties what the
// outer one had cached.
FrameScope::FrameScope() {
  clear_frame_filter_cache();
  ++tls_frame_depth;
}
FrameScope::~FrameScope() {
  // Without the test an unsigned count at 0 would wrap, and in_frame_scope would go on answering
  // true.
  if (tls_frame_depth > 0) --tls_frame_depth;
  clear_frame_filter_cache();
}
bool in_frame_scope() { return tls_frame_depth > 0; }

std::optional<EngineError> draw_items(Compositor& c, Encoder& enc, const Target& target,
                                      const std::vector<DrawItem>& items, const Affine& transform,
                                      TargetStart start) {
  // Planning finishes before the target is drawn, so intermediate pictures are recorded ahead of
  // the quads that read them. With no items draw_quads still runs, which is how an empty scene
  // gets its clear.
  std::vector<QuadDraw> quads;
  if (auto e = plan_items(c, enc, items, transform, quads)) return e;
  draw_quads(c, enc, target, quads, start);
  return std::nullopt;
}

namespace {

std::optional<EngineError> check_canvas(const Compositor& c, std::uint32_t w, std::uint32_t h) {
  // NV12 keeps one chroma pair for each 2 x 2 block, so both sides must be even. Zero passes this
  // test and is left to check_side.
  if (w % 2 != 0 || h % 2 != 0) return engine_errors::PictureSize{w, h};
  return check_side(c, w, h);
}

// Steps shared by the frame loop's composition and the one that waits.
std::expected<std::pair<Encoder, std::unique_ptr<CanvasTarget>>, EngineError> compose_into_canvas(
    Compositor& c, const CanvasRequest& request) {
  if (auto e = check_canvas(c, request.width, request.height)) return std::unexpected(*e);
  if (auto e = check_scene_pictures(c, request.items)) return std::unexpected(*e);
  Encoder enc(c.device);
  auto canvas = take_canvas_target(c, request.width, request.height);
  if (auto e = draw_items(c, enc, *canvas->canvas, request.items, Affine{}, TargetStart::Clear)) {
    return std::unexpected(*e);
  }
  return std::make_pair(std::move(enc), std::move(canvas));
}

}  // namespace

std::expected<PendingReadback, EngineError> compose_canvas_frame(Compositor& c,
                                                                 const CanvasRequest& request) {
  FrameScope scope;
  auto drawn = compose_into_canvas(c, request);
  if (!drawn) return std::unexpected(drawn.error());
  PendingReadback pending = start_nv12_readback(c, std::move(drawn->first), std::move(drawn->second));
  // Must run before the return, because the scope's destructor clears the frame's filter cache.
  keep_filtered_pictures(c);
  return pending;
}

std::expected<Nv12Frame, EngineError> render_canvas_now(Compositor& c, const CanvasRequest& request) {
  std::expected<PendingReadback, EngineError> pending;
  {
    // The inner block ends the scope before the blocking wait, so the thread no longer counts as
    // inside a frame while it waits.
    FrameScope scope;
    auto drawn = compose_into_canvas(c, request);
    if (!drawn) return std::unexpected(drawn.error());
    pending = start_nv12_readback(c, std::move(drawn->first), std::move(drawn->second));
  }
  return map_and_wait_readback(c, std::move(*pending));
}

std::expected<RgbaImage, EngineError> run_and_read_back(Compositor& c,
                                                        const std::vector<DrawItem>& items,
                                                        std::uint32_t width, std::uint32_t height) {
  // Leaves out the even-side rule of check_canvas, since RGBA has no shared chroma.
  if (auto e = check_side(c, width, height)) return std::unexpected(*e);
  if (auto e = check_scene_pictures(c, items)) return std::unexpected(*e);
  FrameScope scope;
  Encoder enc(c.device);
  Target canvas = create_canvas_target(c, width, height);
  if (auto e = draw_items(c, enc, canvas, items, Affine{}, TargetStart::Clear)) return std::unexpected(*e);
  return read_back_target(c, std::move(enc), canvas);
}

std::expected<RgbaImage, EngineError> blank_picture(std::uint32_t width, std::uint32_t height) {
  if (auto ok = check_picture_size(width, height); !ok) return std::unexpected(ok.error());
  return RgbaImage{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0), width, height};
}

}  // namespace corvalith::ziroraraz
