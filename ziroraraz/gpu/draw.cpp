// The smallest drawing units: canvases, picture textures, one quad, one picture.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ziroraraz/gpu/compositor_state.hpp"

namespace corvalith::ziroraraz {

// The product p·m, so m acts first. With p scaling by 2 and moving by 10 in x, and m moving by 5,
// tx is 2·5 + 0 + 10 = 20: the point 0 goes to 5, then to 20.
Affine compose(const Affine& p, const Affine& m) {
  return Affine{p.a * m.a + p.c * m.b,          p.b * m.a + p.d * m.b,
                p.a * m.c + p.c * m.d,          p.b * m.c + p.d * m.d,
                p.a * m.tx + p.c * m.ty + p.tx, p.b * m.tx + p.d * m.ty + p.ty};
}

// A canvas is both drawn into and sampled later as a picture, hence the two usages. Both views
// share the same texels; only the conversion on reading and writing differs.
Target create_canvas_target(Compositor& c, std::uint32_t width, std::uint32_t height) {
  auto& d = *c.device;
  auto t = d.create_texture({width, height, 1, false, kRaw, kSrgb,
                             VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                             "canvas"});
  return Target{t, d.create_view(t, kSrgb), d.create_view(t, kRaw), width, height};
}

void clear_target(Encoder& enc, const Target& target) { enc.begin_pass(target.raw, vk::Load::Clear); }

// Nothing is checked here: the bytes must be present and exactly width · height · 4 long, which
// check_scene_pictures establishes for a scene's pictures.
Target make_picture_texture(Compositor& c, const Pixels& pixels) {
  auto& d = *c.device;
  auto t = d.create_texture(
      {pixels.width, pixels.height, 1, false, kRaw, kSrgb, VK_IMAGE_USAGE_SAMPLED_BIT, "picture"});
  d.write_texture(t, *pixels.bytes, pixels.width * 4, pixels.width, pixels.height);
  return Target{t, d.create_view(t, kSrgb), d.create_view(t, kRaw), pixels.width, pixels.height};
}

// The entry is returned by value, so its shared pointers keep the texture alive after the lock is
// released, even if the table entry is then replaced or erased.
std::expected<SourceTexture, EngineError> find_source_texture(Compositor& c, std::uint64_t key) {
  std::lock_guard lock(c.texture_mutex);
  auto it = c.textures.find(key);
  if (it == c.textures.end()) return std::unexpected(engine_errors::PictureMissing{key});
  return it->second;
}

// Walks the whole scene depth first and returns the first problem found. The texture lock is taken
// only in the branch for a single texture, never across the recursive call, which would otherwise
// lock the same mutex twice.
std::optional<EngineError> check_scene_pictures(Compositor& c, const std::vector<DrawItem>& items) {
  for (const DrawItem& item : items) {
    std::optional<EngineError> e = std::visit(
        [&](const auto& content) -> std::optional<EngineError> {
          using T = std::decay_t<decltype(content)>;
          if constexpr (std::is_same_v<T, Pixels>) {
            if (auto bad = check_side(c, content.width, content.height)) return bad;
            // The length must match exactly, so rows with padding are refused: 1920x1080 needs
            // 8,294,400 bytes.
            const std::size_t want = std::size_t{content.width} * content.height * 4;
            if (!content.bytes || content.bytes->size() != want) {
              return engine_errors::PictureBytes{content.width, content.height};
            }
            return std::nullopt;
          } else if constexpr (std::is_same_v<T, Texture>) {
            std::lock_guard lock(c.texture_mutex);
            auto it = c.textures.find(content.source);
            // A texture whose size differs from the item's counts as missing, because the item's
            // placement is worked out from the size it states.
            if (it == c.textures.end() || it->second.target.width != content.width ||
                it->second.target.height != content.height) {
              return engine_errors::PictureMissing{content.source};
            }
            return std::nullopt;
          } else {
            if (auto bad = check_side(c, content.width, content.height)) return bad;
            return check_scene_pictures(c, content.items);
          }
        },
        item.content);
    if (e) return e;
  }
  return std::nullopt;
}

void draw_item_quad(Compositor& c, Encoder& enc, const Target& target, const QuadDraw& q,
                    vk::Load load, bool blended) {
  // Copied byte for byte into the uniform buffer, so field order and size are a contract with the
  // shader. The last pair holds reciprocals, so the picture's sides must not be zero.
  struct ItemUniform {
    float canvas[2];
    float straight;
    float opacity;
    float base_dimension[2];
    float base_dimension_i[2];
  } u{{static_cast<float>(target.width), static_cast<float>(target.height)},
      q.straight ? 1.0F : 0.0F,
      q.opacity,
      {static_cast<float>(q.width), static_cast<float>(q.height)},
      {1.0F / static_cast<float>(q.width), 1.0F / static_cast<float>(q.height)}};
  static_assert(sizeof(ItemUniform) == 32);
  // Same order as the quad's corners: top left, top right, bottom left, bottom right. Each vertex
  // is four floats, x and y in target pixels followed by u and v; reordering one list alone would
  // twist or mirror the picture.
  const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  float vertices[16];
  for (int i = 0; i < 4; ++i) {
    vertices[i * 4 + 0] = q.corners[static_cast<std::size_t>(i)][0];
    vertices[i * 4 + 1] = q.corners[static_cast<std::size_t>(i)][1];
    vertices[i * 4 + 2] = uvs[i][0];
    vertices[i * 4 + 3] = uvs[i][1];
  }
  auto uniform = enc.upload({reinterpret_cast<const std::uint8_t*>(&u), sizeof u});
  auto vbuf = enc.upload({reinterpret_cast<const std::uint8_t*>(vertices), sizeof vertices});
  // The pass's view and the pipeline take the same srgb flag, since a pipeline must match the
  // format of the attachment it draws to.
  enc.begin_pass(target.view(q.srgb_target), load);
  enc.set_pipeline(get_item_pipeline(c, q.filter, q.blend, q.srgb_target, blended));
  const vk::Binding bindings[] = {
      {uniform.buffer.get(), uniform.offset, sizeof u},
      {nullptr, 0, 0, q.view.get()},
      {nullptr, 0, 0, nullptr, q.point_sampler ? c.point.get() : c.linear.get()}};
  enc.set_bindings(bindings);
  enc.set_vertex_buffer(vbuf);
  enc.draw(4);
  // The GPU reads the picture after this function returns, so the encoder keeps the view alive.
  enc.hold(q.view);
}

namespace {

struct Box {
  float x0, y0, x1, y1;
};

// Taking the minimum and maximum over all corners also handles mirrored and rotated quads. A
// rotated quad's box is larger than the quad, so overlap may report a contact that is not there;
// that merely costs a blended draw.
Box box_of(const QuadDraw& q) {
  Box b{q.corners[0][0], q.corners[0][1], q.corners[0][0], q.corners[0][1]};
  for (const auto& p : q.corners) {
    b.x0 = std::min(b.x0, p[0]), b.y0 = std::min(b.y0, p[1]);
    b.x1 = std::max(b.x1, p[0]), b.y1 = std::max(b.y1, p[1]);
  }
  return b;
}

// Strict comparisons let boxes that share an edge count as apart: 0..960 and 960..1920 do not
// overlap.
bool overlap(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// An upright rectangle over every pixel of the target.
bool covers(const QuadDraw& q, const Target& t) {
  // A mirrored quad fails this test, since its top left corner lies on the far side.
  const auto& [tl, tr, bl, br] = q.corners;
  const bool upright = tl[1] == tr[1] && bl[1] == br[1] && tl[0] == bl[0] && tr[0] == br[0];
  return upright && tl[0] <= 0 && tl[1] <= 0 && br[0] >= static_cast<float>(t.width) &&
         br[1] >= static_cast<float>(t.height);
}

// An unscaled upright picture on whole pixels: every pixel centre falls on a texel
// centre, where the linear filter gives the texel itself.
bool on_texels(const QuadDraw& q) {
  // The comparisons are exact on purpose. A 640x360 picture with corners from (100, 50) to (740,
  // 410) passes; moved to x = 100.5, scaled or mirrored, it does not.
  const auto& [tl, tr, bl, br] = q.corners;
  const bool upright = tl[1] == tr[1] && bl[1] == br[1] && tl[0] == bl[0] && tr[0] == br[0];
  return upright && q.filter == 0 && tr[0] - tl[0] == static_cast<float>(q.width) &&
         bl[1] - tl[1] == static_cast<float>(q.height) && tl[0] == std::floor(tl[0]) &&
         tl[1] == std::floor(tl[1]);
}

// Whole pixels of the target, clipped to it.
struct PixelRect {
  // Half open: x1 and y1 lie one past the last pixel.
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// A rectangle outside the target comes back inverted, not zeroed: 2000..2100 on a 1920 wide target
// gives 2000..1920. That is why empty() tests with >=.
PixelRect clip(PixelRect r, const Target& t) {
  return {std::max<std::int64_t>(r.x0, 0), std::max<std::int64_t>(r.y0, 0),
          std::min<std::int64_t>(r.x1, t.width), std::min<std::int64_t>(r.y1, t.height)};
}

// The pixels a quad may touch: every pixel its bounding box reaches into.
PixelRect reach_of(const QuadDraw& q, const Target& t) {
  const Box b = box_of(q);
  // With an infinite or NaN bound the quad is taken to reach the whole target, so it is hidden
  // only if everything is.
  if (!std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1)) {
    return clip({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, t);
  }
  // Clamped before the cast, because converting a float beyond the integer's range is undefined.
  // Rounding goes outwards, so 10.2..20.1 becomes 10..21.
  auto to_int = [](float v) { return static_cast<std::int64_t>(std::clamp(v, -1e9F, 1e9F)); };
  return clip({to_int(std::floor(b.x0)), to_int(std::floor(b.y0)), to_int(std::ceil(b.x1)),
               to_int(std::ceil(b.y1))},
              t);
}

// An upright quad on whole pixels whose every pixel ends up the picture's own colour,
// whatever lies under it: opaque, Normal, fully visible, filtered without reaching
// past the picture. It hides what it covers.
std::optional<PixelRect> replaces(const QuadDraw& q, const Target& t) {
  const auto& [tl, tr, bl, br] = q.corners;
  const bool upright = tl[1] == tr[1] && bl[1] == br[1] && tl[0] == bl[0] && tr[0] == br[0];
  if (!upright || !q.opaque || q.blend != BlendMode::Normal || q.opacity < 1 || q.filter != 0) return std::nullopt;
  // Unlike on_texels, this accepts scaled and mirrored quads: only the area covered matters. Edges
  // must be whole, since a fractional edge would not settle which pixels are fully replaced, and
  // the bound of 1e9 keeps the casts defined.
  const float x0 = std::min(tl[0], tr[0]), x1 = std::max(tl[0], tr[0]);
  const float y0 = std::min(tl[1], bl[1]), y1 = std::max(tl[1], bl[1]);
  for (float v : {x0, x1, y0, y1}) {
    if (v != std::floor(v) || std::fabs(v) > 1e9F) return std::nullopt;
  }
  return clip({static_cast<std::int64_t>(x0), static_cast<std::int64_t>(y0), static_cast<std::int64_t>(x1),
               static_cast<std::int64_t>(y1)},
              t);
}

// Whether the rectangles together cover every pixel of r: the plane is cut along
// every edge inside r and each cell is looked up.
bool covered(const PixelRect& r, const std::vector<PixelRect>& by) {
  if (r.empty()) return true;
  // Example: r is 1920x1080 and two rectangles cover 0..960 and 960..1920. The cuts give xs 0,
  // 960, 1920 and ys 0, 1080, so two cells, each inside one rectangle, and r is covered though
  // neither rectangle covers it alone.
  std::vector<std::int64_t> xs{r.x0, r.x1}, ys{r.y0, r.y1};
  for (const PixelRect& b : by) {
    if (b.x0 > r.x0 && b.x0 < r.x1) xs.push_back(b.x0);
    if (b.x1 > r.x0 && b.x1 < r.x1) xs.push_back(b.x1);
    if (b.y0 > r.y0 && b.y0 < r.y1) ys.push_back(b.y0);
    if (b.y1 > r.y0 && b.y1 < r.y1) ys.push_back(b.y1);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      // No rectangle's edge runs through a cell, so a rectangle holds a cell entirely or misses
      // it. Testing for full containment is therefore exact.
      const bool hit = std::any_of(by.begin(), by.end(), [&](const PixelRect& b) {
        return b.x0 <= xs[i] && xs[i + 1] <= b.x1 && b.y0 <= ys[j] && ys[j + 1] <= b.y1;
      });
      if (!hit) return false;
    }
  }
  return true;
}

// Hiding is worked out for scenes of this many quads at most; beyond, every quad is drawn.
constexpr std::size_t kMostQuadsWeighed = 64;

// A quad that writes its picture's texels unchanged can be a plain copy: unscaled,
// upright, on whole pixels, views and target of one format without a conversion
// between them, and either alone over a cleared target (premultiplied) or opaque.
bool copies(const QuadDraw& q, const Target& t, bool alone) {
  if (!on_texels(q) || q.blend != BlendMode::Normal || q.opacity < 1 || !q.view) return false;
  // A copy moves alpha and colour untouched. Straight alpha that is not opaque still has to be
  // multiplied in the shader, and a picture with transparency over something drawn has to be
  // blended.
  if (!(q.opaque || (alone && !q.straight))) return false;
  const auto& from = q.view->texture->desc;
  const VkFormat want = q.srgb_target ? kSrgb : kRaw;
  // The view must have the format the target is written through, so that decoding and encoding
  // cancel out and the bytes stay the same. The texture must also be exactly the quad's size, as
  // the copy addresses its texels directly.
  return from.format == kRaw && t.texture->desc.format == kRaw && q.view->format == want &&
         from.width == q.width && from.height == q.height;
}

}  // namespace

void draw_quads(Compositor& c, Encoder& enc, const Target& target, const std::vector<QuadDraw>& quads,
                TargetStart start) {
  const bool cleared = start == TargetStart::Clear;
  // From the last quad back: a quad whose every pixel a later quad replaces is never
  // drawn, and the clear is spared when the replacing quads cover the whole target.
  std::vector<bool> hidden(quads.size(), false);
  bool needs_clear = cleared;
  // The work grows steeply with the number of quads: 64 replacing rectangles can cut the target
  // into 129 by 129 cells, each checked against up to 64 rectangles. Above the limit nothing is
  // hidden and a requested clear stays needed.
  if (quads.size() <= kMostQuadsWeighed) {
    std::vector<PixelRect> replacing;
    for (std::size_t i = quads.size(); i-- > 0;) {
      // Tested before the quad's own rectangle is added, so the list holds only later quads and a
      // quad cannot hide itself.
      hidden[i] = !replacing.empty() && covered(reach_of(quads[i], target), replacing);
      if (auto r = replaces(quads[i], target); r && !r->empty()) replacing.push_back(*r);
    }
    needs_clear = cleared && !covered(PixelRect{0, 0, target.width, target.height}, replacing);
  }

  bool started = !cleared;  // the target holds what the first quad goes over
  std::vector<Box> drawn;
  drawn.reserve(quads.size());
  for (std::size_t i = 0; i < quads.size(); ++i) {
    if (hidden[i]) continue;
    const QuadDraw& q = quads[i];
    const Box b = box_of(q);
    // True when the quad lies over cleared pixels only, where replacing and blending give the same
    // result. A target that is kept has unknown contents, so there it is false from the start.
    bool alone = cleared && q.blend == BlendMode::Normal;
    for (const Box& d : drawn) alone = alone && !overlap(b, d);
    if (copies(q, target, alone)) {
      const float x = q.corners[0][0], y = q.corners[0][1];
      const PixelRect r = clip({static_cast<std::int64_t>(x), static_cast<std::int64_t>(y),
                                static_cast<std::int64_t>(x) + q.width, static_cast<std::int64_t>(y) + q.height},
                               target);
      // Wholly off the target. Leaving started unchanged hands the decision about clearing to the
      // next quad or to the end of the function.
      if (r.empty()) continue;
      // A copy has no load operation of its own, so a clear that is needed must be recorded ahead
      // of it.
      if (!started && needs_clear) clear_target(enc, target);
      started = true;
      // The source offset is the part cut off by clipping. A 640 wide picture at x = -100 has r.x0
      // = 0, so it is read from texel 100 and 540 columns are copied to the target's left edge.
      enc.copy_texture_region(q.view->texture, static_cast<std::int32_t>(r.x0 - static_cast<std::int64_t>(x)),
                              static_cast<std::int32_t>(r.y0 - static_cast<std::int64_t>(y)), target.texture,
                              static_cast<std::int32_t>(r.x0), static_cast<std::int32_t>(r.y0),
                              static_cast<std::uint32_t>(r.x1 - r.x0), static_cast<std::uint32_t>(r.y1 - r.y0));
      drawn.push_back(b);
      continue;
    }
    vk::Load load = vk::Load::Keep;
    // The old contents may be discarded only if every pixel gets written: by the replacing quads
    // together, or by this quad alone when it covers the target unblended. Otherwise the first
    // pass has to clear.
    if (!started) load = !needs_clear || (alone && covers(q, target)) ? vk::Load::Discard : vk::Load::Clear;
    started = true;
    if (!q.point_sampler && on_texels(q)) {
      // The point sampler reads the same texels for much less work on a CPU driver.
      QuadDraw exact = q;
      exact.point_sampler = true;
      draw_item_quad(c, enc, target, exact, load, !alone);
    } else {
      draw_item_quad(c, enc, target, q, load, !alone);
    }
    drawn.push_back(b);
  }
  // Reached with an empty list or with every quad off the target. A target that starts with Clear
  // must still end up cleared; one that starts with Keep is left as it is.
  if (!started) clear_target(enc, target);
}

namespace {

// Maps the picture's rectangle into target pixels, in the corner order QuadDraw expects. With a =
// d = 0.5, tx = 100 and ty = 50, a 1920x1080 picture runs from (100, 50) to (1060, 590).
std::array<std::array<float, 2>, 4> corners_of(const Affine& m, float w, float h) {
  auto at = [&](float x, float y) {
    return std::array<float, 2>{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
  };
  return {at(0, 0), at(w, 0), at(0, h), at(w, h)};
}

}  // namespace

// Fills in placement, view and alpha facts only; opacity, blend mode and filter keep their
// defaults for the caller to set. A nested scene or group matches no branch and leaves the view
// null, so it must be drawn to a target first and passed as that.
std::expected<QuadDraw, EngineError> picture_quad(Compositor& c, Encoder& enc, const PictureRef& pic,
                                                  const Affine& transform, std::uint32_t width,
                                                  std::uint32_t height, bool srgb) {
  QuadDraw q;
  q.corners = corners_of(transform, static_cast<float>(width), static_cast<float>(height));
  q.width = width;
  q.height = height;
  q.srgb_target = srgb;
  if (const auto* drawn = std::get_if<TargetRef>(&pic.what)) {
    q.view = (*drawn)->view(srgb);
    enc.hold(*drawn);
  } else if (const auto* px = std::get_if<const Pixels*>(&pic.what)) {
    // Each call makes and fills a new texture, so drawing the same pixels twice uploads them
    // twice.
    Target t = make_picture_texture(c, **px);
    q.view = t.view(srgb);
    q.straight = !(*px)->premultiplied;
  } else if (const auto* tex = std::get_if<const Texture*>(&pic.what)) {
    // Looked up again even if the scene was checked earlier, since the table lock is not held in
    // between and the entry may have gone.
    auto s = find_source_texture(c, (*tex)->source);
    if (!s) return std::unexpected(s.error());
    q.view = s->target.view(srgb);
    q.straight = !(*tex)->premultiplied;
    // Only textures from the table can be marked opaque. Drawn targets and in-memory pixels keep
    // the default false, so they never hide the quads beneath them.
    q.opaque = s->opaque;
  }
  return q;
}

// BGRA textures carry BGRA views already.
std::shared_ptr<vk::TextureView> source_texture_view(Compositor&, const SourceTexture& s, bool srgb) {
  return s.target.view(srgb);
}

}  // namespace corvalith::ziroraraz
