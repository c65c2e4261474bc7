/*
 * Draws a view's picture and overlay as one list of triangles in a single pass.
 * compute_preview_canvas_rect places the canvas in the view, preview_vertices lays out the quads
 * from back to front, and draw_preview_pass uploads and draws them. Later quads cover earlier
 * ones, so the order of the pushes is the stacking order. Outline corners come in canvas pixels
 * and are mapped to view pixels before they are pushed. Each vertex carries a number that sets
 * apart flat colour (0), the picture (1), the outside tint (2) and the stripes (5 and up).
 */
#include "ziroraraz/gpu/preview/preview_pass.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "ziroraraz/gpu/shader_table.hpp"

namespace corvalith::ziroraraz {

namespace {

using Point = std::array<float, 2>;
using Quad = std::array<Point, 4>;

constexpr std::array<float, 4> kGuideColor{1.0F, 0.27F, 0.27F, 1.0F};
constexpr std::array<float, 4> kWhite{1, 1, 1, 1};
// Flat-coloured quads have no use for a place in the picture.
constexpr Quad kNoUv{};

// The label glyphs: 9 rows of 5 columns, bit 16 the leftmost.
const std::array<std::uint8_t, 9>* glyph(char ch) {
  static const std::array<std::uint8_t, 9> kMinus{0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00, 0x00, 0x00};
  static const std::array<std::array<std::uint8_t, 9>, 10> kDigits{{
      {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e, 0x00, 0x00},
      {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e, 0x00, 0x00},
      {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f, 0x00, 0x00},
      {0x1e, 0x01, 0x01, 0x0e, 0x01, 0x01, 0x1e, 0x00, 0x00},
      {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02, 0x00, 0x00},
      {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e, 0x00, 0x00},
      {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e, 0x00, 0x00},
      {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08, 0x00, 0x00},
      {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e, 0x00, 0x00},
      {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c, 0x00, 0x00},
  }};
  static const std::array<std::uint8_t, 9> kP{0x00, 0x00, 0x1e, 0x11, 0x11, 0x11, 0x1e, 0x10, 0x10};
  static const std::array<std::uint8_t, 9> kX{0x00, 0x00, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x00, 0x00};
  // Characters without a glyph give null, and the label code leaves their cell blank.
  if (ch == '-') return &kMinus;
  if (ch >= '0' && ch <= '9') return &kDigits[static_cast<std::size_t>(ch - '0')];
  if (ch == 'p') return &kP;
  if (ch == 'x') return &kX;
  return nullptr;
}

Quad box(float x0, float y0, float x1, float y1) { return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}; }

}  // namespace

// Turns view pixels, with y going down, into -1 to 1 with the top at +1: in a view 200 wide, x 50
// becomes -0.5. The corners must go around the quad, since the two triangles share the line from
// corner 0 to corner 2. vw and vh must not be zero.
void push_preview_quad(float vw, float vh, std::vector<PreviewVertex>& out, const Quad& corners, const Quad& uvs,
                       const std::array<float, 4>& color, float picture) {
  for (std::size_t k : {0U, 1U, 2U, 0U, 2U, 3U}) {
    out.push_back(PreviewVertex{corners[k][0] / vw * 2 - 1, 1 - corners[k][1] / vh * 2, uvs[k][0], uvs[k][1], color[0],
                                color[1], color[2], color[3], picture});
  }
}

// Three cases: a rectangle given for another view size is carried over to this one, a usable
// rectangle is taken as given, and otherwise the canvas is centred within the margin.
std::array<float, 4> compute_preview_canvas_rect(float vw, float vh, std::uint32_t cw, std::uint32_t ch,
                                                 const PreviewOverlay& o) {
  const float W = static_cast<float>(std::max(cw, 1U)), H = static_cast<float>(std::max(ch, 1U));
  // Keeps the rectangle's top left and shrinks its size to the canvas's shape: 1920×1080 in a
  // rectangle of 800×600 becomes 800×450.
  auto place = [&](const std::array<float, 4>& r) -> std::array<float, 4> {
    const float s = std::min(r[3] / H, r[2] / W);
    return {std::round(r[0]), std::round(r[1]), std::round(W * s), std::round(H * s)};
  };
  if (o.canvas_rect && o.rect_follows_resize && o.rect_view_width != 0 && o.rect_view_height != 0) {
    const float ow = static_cast<float>(o.rect_view_width), oh = static_cast<float>(o.rect_view_height);
    // A difference of up to 2 pixels doesn't count as a resize, and the rectangle is then used as
    // given further down.
    if (std::fabs(vw - ow) > 2 || std::fabs(vh - oh) > 2) {
      const auto& r = *o.canvas_rect;
      float rw = r[2], rh = r[3];
      // A rectangle that nearly fills the old view is taken as fitted to it and scaled to keep its
      // smaller gap. With 960×540 in 1000×600 the gaps are 40 and 60, and 40 is under the limit of
      // 74; in a view of 1200×800 it grows by 1160 / 960 to 1160×652.5. One with wider gaps, or
      // larger than the view, keeps its size.
      if (rw <= ow && rh <= oh) {
        const float m = std::min(ow - rw, oh - rh);
        if (m <= 0.12F * std::min(ow, oh) + 2) {
          const float k = std::min(std::max(vw - m, 1.0F) / rw, std::max(vh - m, 1.0F) / rh);
          rw *= k, rh *= k;
        }
      }
      if (rw >= 1 && rh >= 1) {
        // Keeps the distance between the rectangle's centre and the view's centre, so a canvas
        // that was centred stays centred.
        const float x = r[0] + r[2] / 2 - ow / 2 + vw / 2 - rw / 2;
        const float y = r[1] + r[3] / 2 - oh / 2 + vh / 2 - rh / 2;
        return place({x, y, rw, rh});
      }
      const float p = std::min(std::max(o.margin, 0.0F), 0.25F * std::min(vw, vh));
      const float s = std::min(std::max(vw - 2 * p, 1.0F) / W, std::max(vh - 2 * p, 1.0F) / H);
      const float w = std::round(s * W), h = std::round(H * s);
      return {std::trunc((vw - w) / 2), std::trunc((vh - h) / 2), w, h};
    }
  }
  // A rectangle under one pixel wide or high is ignored, and the canvas is centred instead.
  if (o.canvas_rect && (*o.canvas_rect)[2] >= 1 && (*o.canvas_rect)[3] >= 1) return place(*o.canvas_rect);
  // The margin is held to a quarter of the view's shorter side, so a large one can't use up the
  // view. For 1600×800 in a view of 800×600 with margin 20, the scale is 760 / 1600 = 0.475, which
  // gives 760×380 at 20, 110.
  const float p = std::min(std::max(o.margin, 0.0F), 0.25F * std::min(vw, vh));
  const float s = std::min(std::max(vw - 2 * p, 1.0F) / W, std::max(vh - 2 * p, 1.0F) / H);
  const float w = std::round(s * W), h = std::round(H * s);
  return {std::trunc((vw - w) / 2), std::trunc((vh - h) / 2), w, h};
}

std::vector<PreviewVertex> preview_vertices(std::uint32_t view_width, std::uint32_t view_height,
                                            std::uint32_t canvas_width, std::uint32_t canvas_height,
                                            const PreviewOverlay& o) {
  // A view size of zero counts as 1, because push_preview_quad divides by it.
  const float vw = static_cast<float>(std::max(view_width, 1U)), vh = static_cast<float>(std::max(view_height, 1U));
  const float cw = static_cast<float>(canvas_width), ch = static_cast<float>(canvas_height);
  const auto rect = compute_preview_canvas_rect(vw, vh, canvas_width, canvas_height, o);
  const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
  // View pixels per canvas pixel, taken from the width alone. It serves for heights too because
  // the rectangle keeps the canvas's shape, up to rounding.
  const float s = w / std::max(cw, 1.0F);
  auto view = [&](Point p) { return Point{x + s * p[0], y + s * p[1]}; };
  std::vector<PreviewVertex> out;
  auto quad = [&](const Quad& q, const Quad& uv, const std::array<float, 4>& color, float code) {
    push_preview_quad(vw, vh, out, q, uv, color, code);
  };

  quad(box(x, y, x + w, y + h), {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {0, 0, 0, 0}, 1);

  // Only items with a corner past the canvas get these quads. Their uv is measured on the canvas,
  // so points past it fall outside 0 to 1: a corner at 1200 on a canvas 1000 wide has u 1.2.
  if (o.outside) {
    for (const PreviewOutline& ol : o.outlines) {
      bool past = false;
      for (const Point& p : ol.corners) past = past || p[0] < 0 || p[0] > cw || p[1] < 0 || p[1] > ch;
      if (!past) continue;
      Quad corners, uvs;
      for (std::size_t k = 0; k < 4; ++k) {
        corners[k] = view(ol.corners[k]);
        uvs[k] = {ol.corners[k][0] / cw, ol.corners[k][1] / ch};
      }
      quad(corners, uvs, o.outside->tint, 2);
      // The stripe spacing travels inside the code number. It is at least 2 and then raised by 3,
      // so it can't be mistaken for codes 0 to 2; a spacing of 8 is sent as 11.
      quad(corners, uvs, o.outside->stripe, std::max(o.outside->spacing, 2.0F) + 3);
    }
  }

  // Draws each edge as a quad, made longer by half the thickness at both ends so that neighbouring
  // edges fill the corner between them. Thickness is in view pixels and doesn't grow with the
  // canvas's scale.
  auto outline = [&](const PreviewOutline& ol) {
    const float half = std::max(ol.thickness, 0.5F) * 0.5F;
    for (std::size_t k = 0; k < 4; ++k) {
      const Point p0 = view(ol.corners[k]), p1 = view(ol.corners[(k + 1) % 4]);
      const float dx = p1[0] - p0[0], dy = p1[1] - p0[1];
      // The lower limit avoids dividing by zero when two corners coincide; that edge's quad then
      // has no area.
      const float len = std::max(std::hypot(dx, dy), 0.001F);
      const Point n{dx / len * half, dy / len * half};
      const Point a{p0[0] - n[0], p0[1] - n[1]}, b{p1[0] + n[0], p1[1] + n[1]};
      const Point q{-n[1], n[0]};
      quad({{{a[0] + q[0], a[1] + q[1]},
             {b[0] + q[0], b[1] + q[1]},
             {b[0] - q[0], b[1] - q[1]},
             {a[0] - q[0], a[1] - q[1]}}},
           kNoUv, ol.color, 0);
    }
    if (!ol.selected) return;
    // Half the side of a square handle: thickness 3 gives handles of 12 view pixels, and thin
    // outlines still get 8.
    const float hs = std::max(4 * ol.thickness, 8.0F) * 0.5F;
    for (std::size_t k = 0; k < 4; ++k) {
      const Point c = view(ol.corners[k]);
      // One handle sits on each corner and one on the middle of each edge.
      const Point m = view(
          {(ol.corners[k][0] + ol.corners[(k + 1) % 4][0]) / 2, (ol.corners[k][1] + ol.corners[(k + 1) % 4][1]) / 2});
      for (const Point& p : {c, m}) quad(box(p[0] - hs, p[1] - hs, p[0] + hs, p[1] + hs), kNoUv, ol.color, 0);
    }
    // The turning handle, on a stem above the top edge's middle, away from the item; when
    // that is off the canvas (an item filling it), as far below, on the item. A picked
    // item's thickness is twice the page's scale, so the stem is 24 page pixels long,
    // where the page looks for the handle.
    const Point top{(ol.corners[0][0] + ol.corners[1][0]) / 2, (ol.corners[0][1] + ol.corners[1][1]) / 2};
    // From corner 3 to corner 0 is the item's own upward direction, so the handle turns with it.
    // This relies on corners 0 and 1 being the top edge.
    const float ux = ol.corners[0][0] - ol.corners[3][0], uy = ol.corners[0][1] - ol.corners[3][1];
    const float len = std::hypot(ux, uy);
    // Written as negated tests so that NaN also ends here. An item without height gets no turning
    // handle.
    if (!(len > 0) || !(s > 0)) return;
    // Dividing by the scale gives canvas pixels, so the stem's length in the view doesn't depend
    // on zoom: thickness 2 at scale 0.5 is 48 canvas pixels, or 24 in the view.
    const float lift = 12 * ol.thickness / s;
    Point tip{top[0] + ux / len * lift, top[1] + uy / len * lift};
    if (tip[0] < 0 || tip[0] > cw || tip[1] < 0 || tip[1] > ch)
      tip = {top[0] - ux / len * lift, top[1] - uy / len * lift};
    const Point a = view(top), b = view(tip);
    const float bx = b[0] - a[0], by = b[1] - a[1];
    const float blen = std::max(std::hypot(bx, by), 0.001F);
    const Point n{-by / blen * half, bx / blen * half};
    quad({{{a[0] + n[0], a[1] + n[1]},
           {b[0] + n[0], b[1] + n[1]},
           {b[0] - n[0], b[1] - n[1]},
           {a[0] - n[0], a[1] - n[1]}}},
         kNoUv, ol.color, 0);
    quad(box(b[0] - hs, b[1] - hs, b[0] + hs, b[1] + hs), kNoUv, ol.color, 0);
  };
  // Selected outlines wait for a second pass, so other items' outlines can't cover their handles.
  for (const PreviewOutline& ol : o.outlines) {
    if (!ol.selected) outline(ol);
  }
  for (const PreviewOutline& ol : o.outlines) {
    if (ol.selected) outline(ol);
  }

  if (o.guides && !o.outlines.empty()) {
    const auto sel =
        std::find_if(o.outlines.begin(), o.outlines.end(), [](const PreviewOutline& ol) { return ol.selected; });
    if (sel != o.outlines.end()) {
      // The item's bounding box, skipping NaN coordinates. If all of them are NaN the infinities
      // stay, and no guide passes the tests below.
      float minx = std::numeric_limits<float>::infinity(), miny = minx, maxx = -minx, maxy = -minx;
      for (const Point& p : sel->corners) {
        if (!std::isnan(p[0])) minx = std::min(minx, p[0]), maxx = std::max(maxx, p[0]);
        if (!std::isnan(p[1])) miny = std::min(miny, p[1]), maxy = std::max(maxy, p[1]);
      }
      // Holding the item's middle to the canvas keeps the guides on it when the item is partly
      // outside.
      const float cx = std::min(std::max((minx + maxx) / 2, 0.0F), cw);
      const float cy = std::min(std::max((miny + maxy) / 2, 0.0F), ch);
      struct Line {
        Point a, b;
        float value;
      };
      std::vector<Line> lines;
      // Drops gaps that would be labelled 0px, and negative ones, where the item reaches past that
      // edge.
      auto gap = [](float v) { return std::isfinite(v) && v >= 0.5F; };
      // Each line runs from the item's box to one canvas edge and is labelled in canvas pixels. On
      // a canvas 1920 wide, an item from 300 to 700 gets 300 on the left and 1220 on the right.
      if (cw > minx && gap(minx)) lines.push_back({{0, cy}, {minx, cy}, minx});
      if (maxx > 0 && gap(cw - maxx)) lines.push_back({{maxx, cy}, {cw, cy}, cw - maxx});
      if (ch > miny && gap(miny)) lines.push_back({{cx, 0}, {cx, miny}, miny});
      if (maxy > 0 && gap(ch - maxy)) lines.push_back({{cx, maxy}, {cx, ch}, ch - maxy});
      const float g = *o.guides;
      const float half = std::max(g, 0.5F) * 0.5F;
      // The side of one glyph dot in whole view pixels: a guide thickness of 2 gives dots of 3.
      const float px = std::max(std::round(1.5F * g), 1.0F);
      for (const Line& l : lines) {
        const Point a = view(l.a), b = view(l.b);
        quad(box(std::min(a[0], b[0]) - half, std::min(a[1], b[1]) - half, std::max(a[0], b[0]) + half,
                 std::max(a[1], b[1]) + half),
             kNoUv, kGuideColor, 0);
        const double rounded = std::round(static_cast<double>(l.value));
        // Converting a double too large for long long is undefined, so such values take the
        // largest number instead.
        const long long number =
            rounded >= 9.2233720368547758e18 ? std::numeric_limits<long long>::max() : static_cast<long long>(rounded);
        const std::string text = std::to_string(number) + "px";
        const float n = static_cast<float>(text.size());
        // Each character is 5 dots and a gap of 1, without the gap after the last: "300px" is 29
        // dots, or 87 view pixels with dots of 3.
        const float tw = std::max(6 * n - 1, 0.0F) * px;
        const Point mid{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
        // The box below reaches from 3 dots above ly to 10 below it, so its middle is 3.5 dots
        // down. Starting that much higher centres the label on the line.
        const float lx = std::round(mid[0] - tw / 2), ly = std::round(mid[1] - 3.5F * px);
        quad(box(lx - 3 * px, ly - 3 * px, lx + tw + 3 * px, ly + 10 * px), kNoUv, kGuideColor, 0);
        for (std::size_t j = 0; j < text.size(); ++j) {
          const auto* rows = glyph(text[j]);
          if (rows == nullptr) continue;
          for (std::size_t r = 0; r < rows->size(); ++r) {
            for (int c = 0; c < 5; ++c) {
              if (((*rows)[r] & (16 >> c)) == 0) continue;
              const float gx = lx + (6 * static_cast<float>(j) + static_cast<float>(c)) * px;
              const float gy = ly + static_cast<float>(r) * px;
              quad(box(gx, gy, gx + px, gy + px), kNoUv, kWhite, 0);
            }
          }
        }
      }
    }
  }

  // Pushed last so that it dims the picture and the whole overlay.
  if (o.dim > 0) quad(box(0, 0, vw, vh), kNoUv, {4.0F / 255, 5.0F / 255, 8.0F / 255, std::min(o.dim, 1.0F)}, 0);
  return out;
}

namespace {

// Keeps one pipeline per surface format, built under the lock. Colours come in with straight alpha
// and are multiplied by it while blending; alpha itself uses a factor of one, so what is stored is
// colour multiplied by alpha.
std::shared_ptr<vk::Pipeline> preview_pipeline(Compositor& c, VkFormat format) {
  std::lock_guard lock(c.preview_mutex);
  if (auto it = c.preview_pipelines.find(format); it != c.preview_pipelines.end()) return it->second;
  vk::PipelineDesc d{c.preview_layout,
                     shader_spirv("preview", "vs"),
                     shader_spirv("preview", "fs"),
                     format,
                     vk::BlendState{{VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_OP_ADD},
                                    {VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_OP_ADD}},
                     VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST};
  d.vertex_stride = sizeof(PreviewVertex);
  // Position, uv, colour and code, nine floats in the order push_preview_quad fills them. A change
  // to PreviewVertex must be matched here and in the shader.
  d.attributes = {{0, VK_FORMAT_R32G32_SFLOAT, 0},
                  {1, VK_FORMAT_R32G32_SFLOAT, 8},
                  {2, VK_FORMAT_R32G32B32A32_SFLOAT, 16},
                  {3, VK_FORMAT_R32_SFLOAT, 32}};
  d.label = "preview";
  auto p = c.device->create_pipeline(d);
  c.preview_pipelines.emplace(format, p);
  return p;
}

}  // namespace

// Only records commands; submitting the encoder is left to the caller. The vertex list isn't empty
// even with a bare overlay, since the picture's quad is pushed each time.
void draw_preview_pass(Compositor& c, Encoder& enc, const std::shared_ptr<vk::TextureView>& target, VkFormat format,
                       std::uint32_t view_width, std::uint32_t view_height, const Target& picture,
                       const PreviewOverlay& overlay) {
  const auto vertices = preview_vertices(view_width, view_height, picture.width, picture.height, overlay);
  auto slice =
      enc.upload({reinterpret_cast<const std::uint8_t*>(vertices.data()), vertices.size() * sizeof(PreviewVertex)});
  const auto& bg = overlay.background;
  // The background has straight alpha, so it is multiplied here to match what the blending stores:
  // white at 0.5 clears to 0.5 in all four channels.
  enc.begin_pass(target, vk::Load::Clear, {bg[0] * bg[3], bg[1] * bg[3], bg[2] * bg[3], bg[3]});
  enc.set_pipeline(preview_pipeline(c, format));
  const vk::Binding b[] = {{nullptr, 0, 0, picture.raw.get()}, {nullptr, 0, 0, nullptr, c.linear.get()}};
  enc.set_bindings(b);
  enc.set_vertex_buffer(slice);
  enc.draw(static_cast<std::uint32_t>(vertices.size()));
  enc.end_pass();
  // Keeps the picture's texture alive until the card has finished with it, even if its owner lets
  // go sooner.
  enc.hold(picture.raw);
}

}  // namespace corvalith::ziroraraz
