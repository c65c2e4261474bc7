// The smallest drawing units: canvases, picture textures, one quad, one picture.
#include <cstring>

#include "ziroraraz/gpu/compositor_state.hpp"

namespace corvalith::ziroraraz {

Affine compose(const Affine& p, const Affine& m) {
  return Affine{p.a * m.a + p.c * m.b,          p.b * m.a + p.d * m.b,
                p.a * m.c + p.c * m.d,          p.b * m.c + p.d * m.d,
                p.a * m.tx + p.c * m.ty + p.tx, p.b * m.tx + p.d * m.ty + p.ty};
}

Target create_canvas_target(Compositor& c, std::uint32_t width, std::uint32_t height) {
  auto& d = *c.device;
  auto t = d.create_texture({width, height, 1, false, kRaw, kSrgb,
                             VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                             "canvas"});
  return Target{t, d.create_view(t, kSrgb), d.create_view(t, kRaw), width, height};
}

void clear_target(Encoder& enc, const Target& target) {
  enc.begin_pass(target.raw, std::array<float, 4>{0, 0, 0, 0});
  enc.end_pass();
}

Target make_picture_texture(Compositor& c, const Pixels& pixels) {
  auto& d = *c.device;
  auto t = d.create_texture(
      {pixels.width, pixels.height, 1, false, kRaw, kSrgb, VK_IMAGE_USAGE_SAMPLED_BIT, "picture"});
  d.write_texture(t, *pixels.bytes, pixels.width * 4, pixels.width, pixels.height);
  return Target{t, d.create_view(t, kSrgb), d.create_view(t, kRaw), pixels.width, pixels.height};
}

std::expected<SourceTexture, EngineError> find_source_texture(Compositor& c, std::uint64_t key) {
  std::lock_guard lock(c.texture_mutex);
  auto it = c.textures.find(key);
  if (it == c.textures.end()) return std::unexpected(engine_errors::PictureMissing{key});
  return it->second;
}

std::optional<EngineError> check_scene_pictures(Compositor& c, const std::vector<DrawItem>& items) {
  for (const DrawItem& item : items) {
    std::optional<EngineError> e = std::visit(
        [&](const auto& content) -> std::optional<EngineError> {
          using T = std::decay_t<decltype(content)>;
          if constexpr (std::is_same_v<T, Pixels>) {
            if (auto bad = check_side(c, content.width, content.height)) return bad;
            const std::size_t want = std::size_t{content.width} * content.height * 4;
            if (!content.bytes || content.bytes->size() != want) {
              return engine_errors::PictureBytes{content.width, content.height};
            }
            return std::nullopt;
          } else if constexpr (std::is_same_v<T, Texture>) {
            std::lock_guard lock(c.texture_mutex);
            auto it = c.textures.find(content.source);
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

void draw_item_quad(Compositor& c, Encoder& enc, const Target& target, const QuadDraw& q) {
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
  enc.begin_pass(target.view(q.srgb_target), std::nullopt);
  enc.set_pipeline(get_item_pipeline(c, q.filter, q.blend, q.srgb_target));
  const vk::Binding bindings[] = {
      {uniform.buffer.get(), uniform.offset, sizeof u},
      {nullptr, 0, 0, q.view.get()},
      {nullptr, 0, 0, nullptr, q.point_sampler ? c.point.get() : c.linear.get()}};
  enc.set_bindings(bindings);
  enc.set_vertex_buffer(vbuf);
  enc.draw(4);
  enc.end_pass();
  enc.hold(q.view);
}

namespace {

std::array<std::array<float, 2>, 4> corners_of(const Affine& m, float w, float h) {
  auto at = [&](float x, float y) {
    return std::array<float, 2>{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
  };
  return {at(0, 0), at(w, 0), at(0, h), at(w, h)};
}

std::shared_ptr<vk::TextureView> source_view(Compositor& c, const SourceTexture& s, bool srgb) {
  if (s.format == VK_FORMAT_B8G8R8A8_UNORM) {
    return c.device->create_view(s.target.texture,
                                 srgb ? VK_FORMAT_B8G8R8A8_SRGB : VK_FORMAT_B8G8R8A8_UNORM);
  }
  return s.target.view(srgb);
}

}  // namespace

std::optional<EngineError> draw_picture(Compositor& c, Encoder& enc, const Target& target,
                                        const PictureRef& pic, const Affine& transform,
                                        std::uint32_t width, std::uint32_t height, bool srgb) {
  QuadDraw q;
  q.corners = corners_of(transform, static_cast<float>(width), static_cast<float>(height));
  q.width = width;
  q.height = height;
  q.srgb_target = srgb;
  if (const auto* drawn = std::get_if<TargetRef>(&pic.what)) {
    q.view = (*drawn)->view(srgb);
    enc.hold(*drawn);
  } else if (const auto* px = std::get_if<const Pixels*>(&pic.what)) {
    Target t = make_picture_texture(c, **px);
    q.view = t.view(srgb);
    q.straight = !(*px)->premultiplied;
  } else if (const auto* tex = std::get_if<const Texture*>(&pic.what)) {
    auto s = find_source_texture(c, (*tex)->source);
    if (!s) return s.error();
    q.view = source_view(c, *s, srgb);
    q.straight = !(*tex)->premultiplied;
  } else if (const auto* nested = std::get_if<const NestedScene*>(&pic.what)) {
    return draw_items(c, enc, target, (*nested)->items, transform);
  } else if (const auto* group = std::get_if<const Group*>(&pic.what)) {
    return draw_items(c, enc, target, (*group)->items, transform);
  }
  draw_item_quad(c, enc, target, q);
  return std::nullopt;
}

std::shared_ptr<vk::TextureView> source_texture_view(Compositor& c, const SourceTexture& s,
                                                     bool srgb) {
  return source_view(c, s, srgb);
}

}  // namespace corvalith::ziroraraz
