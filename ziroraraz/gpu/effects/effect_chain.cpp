// An item's effects run as a chain of full-picture passes on pooled scratch targets.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ziroraraz/gpu/compositor_state.hpp"
#include "ziroraraz/gpu/effects/effect_chain.hpp"
#include "ziroraraz/gpu/effects/filter_cache.hpp"
#include "ziroraraz/gpu/effects/scratch_pool.hpp"
#include "ziroraraz/gpu/effects/shader_effect_cache.hpp"

namespace corvalith::ziroraraz {

// One uploaded colour table. The weak pointer keeps the entry from prolonging the table's life,
// and `identity` is only compared, never followed. lut_view drops expired entries before it
// compares, so a new table at a reused address can't match the old one's texture.
struct LutTexture {
  std::weak_ptr<const Lut> lut;
  const Lut* identity = nullptr;
  Target target;
};

namespace {

// effect_pass writes this 16 as a literal when it picks fs_blur_over and fs_shadow_over. The two
// must change together: if this one rose alone, a radius in between would run an entry that
// expects a small-size picture while the blank one is bound.
constexpr float kSmallSizeRadius = 16;
constexpr float kQuarterSizeRadius = 32;

// Kind 15, the user's shader, stays out of linear light whatever the item asks for. The other
// kinds follow the item unless linear_kind forces them.
bool works_linear(const Effect& e, bool linear_light) {
  return linear_kind(e) || (effect_kind(e) != 15 && linear_light);
}

// Every pass into a scratch target writes all of it, so nothing is cleared first.
std::shared_ptr<Target> take(Compositor& c, std::uint32_t w, std::uint32_t h) {
  return c.scratch->take(c, std::max(w, 1U), std::max(h, 1U));
}

// What a pass reads besides its input. Either may stay null, and run_pass then binds a blank one
// in its place.
struct Extra {
  std::shared_ptr<vk::TextureView> second;
  std::shared_ptr<vk::TextureView> cube;
};

// `load`: a built-in pass writes every pixel; a user's effect may discard some, so
// its target starts cleared and its pipeline blends over it.
void run_pass(Compositor& c, Encoder& enc, const std::shared_ptr<vk::Pipeline>& pipeline,
              const Target& input, const Target& output, EffectUniform u, bool linear,
              const Extra& extra, vk::Load load = vk::Load::Discard) {
  // Both sizes are overwritten here from the real targets, so callers can leave them unset.
  u.size[0] = static_cast<float>(input.width);
  u.size[1] = static_cast<float>(input.height);
  u.out_size[0] = static_cast<float>(output.width);
  u.out_size[1] = static_cast<float>(output.height);
  auto slice = enc.upload({reinterpret_cast<const std::uint8_t*>(&u), sizeof u});
  // The binding list has the same five slots for each entry point, so a slot the effect doesn't
  // use still needs a picture.
  const auto& second = extra.second ? extra.second : c.blank.view(linear);
  const auto& cube = extra.cube ? extra.cube : c.blank_cube;
  enc.begin_pass(output.view(linear), load);
  enc.set_pipeline(pipeline);
  const vk::Binding b[] = {{slice.buffer.get(), slice.offset, sizeof u},
                           {nullptr, 0, 0, input.view(linear).get()},
                           {nullptr, 0, 0, nullptr, c.linear.get()},
                           {nullptr, 0, 0, second.get()},
                           {nullptr, 0, 0, cube.get()}};
  enc.set_bindings(b);
  enc.draw(4);
  // The bindings carry only raw pointers, so the encoder is also given the owning ones. The input
  // is not held here: whoever owns that target must do it.
  enc.hold(second);
  enc.hold(cube);
}

// For passes whose values all fit in `p`. Values the caller leaves out are zero, as are the
// colour, `q`, `r` and `m`.
void run_effect_pass(Compositor& c, Encoder& enc, const std::string& entry, bool linear,
                     const Target& input, const Target& output, std::array<float, 6> p) {
  EffectUniform u;
  for (int i = 0; i < 6; ++i) u.p[i] = p[static_cast<std::size_t>(i)];
  run_pass(c, enc, get_effect_pipeline(c, entry, linear), input, output, u, linear, {});
}

// Rounds up, so 5 becomes 3 and 1 stays 1: repeated halving never takes a real side down to
// nothing.
std::uint32_t half_up(std::uint32_t v) { return (v + 1) / 2; }

}  // namespace

// Returns a blurred copy smaller than the picture, which the caller's pass reads as its second
// picture. Each halving also halves the radius left to blur: 1920x1080 with radius 40 goes to
// 960x540, then 480x270, and is blurred there with radius 10. Below 16 nothing is halved.
std::shared_ptr<Target> blur_at_small_size(Compositor& c, Encoder& enc,
                                           const std::shared_ptr<Target>& picture, float radius,
                                           bool linear) {
  const int levels = radius >= kQuarterSizeRadius ? 2 : (radius >= kSmallSizeRadius ? 1 : 0);
  std::shared_ptr<Target> current = picture;
  for (int i = 0; i < levels; ++i) {
    auto next = take(c, half_up(current->width), half_up(current->height));
    run_effect_pass(c, enc, "fs_half", linear, *current, *next, {});
    enc.hold(current);
    current = std::move(next);
  }
  auto out = take(c, current->width, current->height);
  // The values follow effect_pass's layout for this entry: no pixelation, the scaled radius, then
  // an area of 0, 0, 100, 100 percent, so the whole picture is blurred. Limiting it to the
  // effect's own area is left to the later pass.
  run_effect_pass(c, enc, "fs_blur_area", linear, *current, *out,
                  {0, radius / static_cast<float>(1 << levels), 0, 0, 100, 100});
  enc.hold(current);
  return out;
}

// Unlike the plain blur, this always halves once, and adds the pad in that same step. A 100x50
// input with pad 52 and radius 40 gives 102x77, then 51x39, blurred with radius 10.
std::shared_ptr<Target> shadow_at_small_size(Compositor& c, Encoder& enc,
                                             const std::shared_ptr<Target>& input, std::uint32_t pad,
                                             float radius, bool linear) {
  const float gw = static_cast<float>(input->width + 2 * pad);
  const float gh = static_cast<float>(input->height + 2 * pad);
  auto a = take(c, half_up(input->width + 2 * pad), half_up(input->height + 2 * pad));
  // The exact padded size goes along as values because the target can't give it back: a side of
  // 101 is stored as 51, and twice that is 102.
  run_effect_pass(c, enc, "fs_shadow_half", linear, *input, *a, {gw, gh, static_cast<float>(pad)});
  bool quarter = false;
  if (radius >= kQuarterSizeRadius) {
    auto b = take(c, half_up(a->width), half_up(a->height));
    run_effect_pass(c, enc, "fs_half", linear, *a, *b, {});
    enc.hold(a);
    a = std::move(b);
    quarter = true;
  }
  auto out = take(c, a->width, a->height);
  run_effect_pass(c, enc, "fs_shadow_blur", linear, *a, *out, {quarter ? radius / 4 : radius / 2});
  enc.hold(a);
  return out;
}

namespace {

// Finds the table's texture or uploads it. The lock covers both steps, so two threads can't upload
// the same table twice. Matching is by address, so two equal tables held separately get a texture
// each.
std::shared_ptr<vk::TextureView> lut_view(Compositor& c, const std::shared_ptr<const Lut>& lut) {
  std::lock_guard lock(c.lut_mutex);
  auto& v = c.lut_textures;
  v.erase(std::remove_if(v.begin(), v.end(), [](const auto& e) { return e->lut.expired(); }), v.end());
  for (const auto& e : v) {
    if (e->identity == lut.get()) return e->target.raw;
  }
  auto& d = *c.device;
  const bool half = lut->format == LutFormat::Rgba16Float;
  const VkFormat format = half ? VK_FORMAT_R16G16B16A16_SFLOAT : kRaw;
  const std::uint32_t n = lut->size;
  // A one-dimensional table becomes a picture n wide and 1 high; a cube gets n on all three sides.
  vk::TextureDesc desc{n, lut->one_dimensional ? 1 : n, lut->one_dimensional ? 1 : n,
                       !lut->one_dimensional, format, half ? VK_FORMAT_UNDEFINED : kSrgb,
                       VK_IMAGE_USAGE_SAMPLED_BIT, "lut"};
  auto t = d.create_texture(desc);
  // A row is n texels of four channels, at two bytes each for half floats and one byte otherwise.
  d.write_texture(t, lut->data, n * (half ? 8 : 4), n, desc.height, desc.depth);
  auto entry = std::make_shared<LutTexture>();
  entry->lut = lut;
  entry->identity = lut.get();
  // A byte cube is always read through its sRGB view.
  entry->target = Target{t, half ? nullptr : d.create_view(t, kSrgb),
                         d.create_view(t, half ? format : kSrgb), n, desc.height};
  v.push_back(entry);
  return entry->target.raw;
}

}  // namespace

// Draws the item's content into a scratch target of its own size, then lets each effect read the
// current target and write the next. The item must have at least one effect, since front() is read
// without a check. An error ends the chain at once.
std::expected<ChainResult, EngineError> run_effect_chain(Compositor& c, Encoder& enc,
                                                         const DrawItem& item) {
  std::optional<FilterCacheEntry> key = filter_cache_key(c, item);
  // A hit returns the stored picture before anything is recorded. Without a key the chain runs in
  // full and its result isn't stored.
  if (key) {
    if (auto hit = filter_cache_lookup(c, *key)) return *hit;
  }
  std::uint32_t w = 1, h = 1;
  bool premultiplied = true;
  std::visit([&](const auto& content) { w = std::max(content.width, 1U), h = std::max(content.height, 1U); },
             item.content);
  // The content is drawn in the light the first effect works in.
  const bool first_linear = works_linear(item.effects.front(), item.linear_light);
  std::shared_ptr<Target> current = take(c, w, h);
  auto cover = [&](const std::shared_ptr<vk::TextureView>& view, bool straight) {
    QuadDraw q;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    q.corners = {{{0, 0}, {fw, 0}, {0, fh}, {fw, fh}}};
    q.width = w;
    q.height = h;
    q.view = view;
    q.srgb_target = first_linear;
    q.straight = straight;
    // This quad spans the whole target, so the old contents may be discarded. A nested scene or
    // group can leave gaps, which is why those start from a cleared target.
    draw_item_quad(c, enc, *current, q, vk::Load::Discard, false);
  };
  if (const auto* px = std::get_if<Pixels>(&item.content)) {
    Target t = make_picture_texture(c, *px);
    cover(t.view(first_linear), !px->premultiplied);
  } else if (const auto* tex = std::get_if<Texture>(&item.content)) {
    auto s = find_source_texture(c, tex->source);
    if (!s) return std::unexpected(s.error());
    cover(source_texture_view(c, *s, first_linear), !tex->premultiplied);
  } else if (const auto* nested = std::get_if<NestedScene>(&item.content)) {
    if (auto e = draw_items(c, enc, *current, nested->items, Affine{}, TargetStart::Clear)) {
      return std::unexpected(*e);
    }
  } else if (const auto* group = std::get_if<Group>(&item.content)) {
    if (auto e = draw_items(c, enc, *current, group->items, Affine{}, TargetStart::Clear)) {
      return std::unexpected(*e);
    }
  }
  (void)premultiplied;

  for (const Effect& effect : item.effects) {
    const auto kind = effect_kind(effect);
    // Freeze and VideoDelay have no pass: effect_pass would return an empty entry name for them.
    if (kind == 16 || kind == 17) continue;
    const bool linear = works_linear(effect, item.linear_light);
    std::shared_ptr<vk::Pipeline> pipeline;
    if (const auto* fx = std::get_if<effects::ShaderEffect>(&effect)) {
      if (!fx->text) continue;
      pipeline = get_shader_effect_pipeline(c, *fx->text);
      if (!pipeline) continue;  // refused: the item is drawn without it
    }
    std::uint32_t pad = 0;
    if (const auto* s = std::get_if<effects::Shadow>(&effect)) pad = shadow_pad(*s);
    const auto out = effect_output_size(effect, current->width, current->height);
    // Checked before the target is taken, because a shadow's output size has no upper limit of its
    // own. The clamp keeps a large 64-bit value from wrapping into a small one that would pass.
    if (auto e = check_side(c, static_cast<std::uint32_t>(std::clamp<std::int64_t>(out[0], 0, UINT32_MAX)),
                            static_cast<std::uint32_t>(std::clamp<std::int64_t>(out[1], 0, UINT32_MAX)))) {
      return std::unexpected(*e);
    }
    Extra extra;
    std::optional<Size2> second_size;
    if (const auto* b = std::get_if<effects::BlurArea>(&effect); b && !b->pixelate && b->strength >= kSmallSizeRadius) {
      // Neither BlurArea nor Shadow is a linear kind, so the item's setting passed here equals
      // `linear`, and the small picture is read back in the light it was made in.
      auto blurred = blur_at_small_size(c, enc, current, b->strength, item.linear_light);
      extra.second = blurred->view(linear);
      enc.hold(blurred);
    } else if (const auto* s = std::get_if<effects::Shadow>(&effect); s && s->blur >= kSmallSizeRadius) {
      auto shadow = shadow_at_small_size(c, enc, current, pad, s->blur, item.linear_light);
      extra.second = shadow->view(linear);
      enc.hold(shadow);
    } else if (const auto* m = std::get_if<effects::MaskBlend>(&effect)) {
      auto pic = find_source_texture(c, m->picture);
      if (!pic) return std::unexpected(pic.error());
      extra.second = source_texture_view(c, *pic, linear);
      // effect_pass needs the mask's own size to fit it inside the picture without distortion.
      second_size = Size2{pic->target.width, pic->target.height};
    } else if (const auto* r = std::get_if<effects::RemoveBackground>(&effect)) {
      auto mask = find_source_texture(c, r->person_mask);
      if (!mask) return std::unexpected(mask.error());
      extra.second = source_texture_view(c, *mask, linear);
    } else if (const auto* l = std::get_if<effects::ApplyLut>(&effect); l && l->lut) {
      auto view = lut_view(c, l->lut);
      // A one-dimensional table is a flat picture and takes the second slot; only a real cube fits
      // the cube slot.
      if (l->lut->one_dimensional) {
        extra.second = view;
      } else {
        extra.cube = view;
      }
    }
    EffectPass pass = effect_pass(effect, linear, Size2{current->width, current->height}, second_size);
    pass.uniform.pad = static_cast<float>(pad);
    // A user's shader already has its pipeline from the check above.
    if (!pipeline) pipeline = get_effect_pipeline(c, pass.entry, linear);
    auto output = take(c, static_cast<std::uint32_t>(out[0]), static_cast<std::uint32_t>(out[1]));
    run_pass(c, enc, pipeline, *current, *output, pass.uniform, linear, extra,
             kind == 15 ? vk::Load::Clear : vk::Load::Discard);
    // The encoder must get the input before `current` is replaced, as this may be the chain's last
    // reference to it.
    enc.hold(current);
    current = std::move(output);
  }
  // The size can differ from the content's: crops, scrolls and shadows change it on the way.
  ChainResult result{current, current->width, current->height};
  if (key) {
    // Only a finished chain gets here, so a failure is never stored.
    key->result = result;
    filter_cache_insert(std::move(*key));
  }
  return result;
}

}  // namespace corvalith::ziroraraz
