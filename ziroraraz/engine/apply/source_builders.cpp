/*
 * Turns a source spec into a BuiltSource, which holds an optional first picture and an optional
 * feed. build_source picks a row of kBuilders by the spec's kind, and the builder reads its own
 * alternative out of the spec. Colours and texts give a picture with no feed, countdowns and
 * slideshows a feed with no picture, visualizers and external pictures both. Errors come back to
 * the caller as values through CORVALITH_TRY or std::unexpected. Device kinds have no builder
 * here.
 */
#include "ziroraraz/engine/apply/source_builders.hpp"

#include <algorithm>
#include <array>
#include <functional>

#include "base/try.hpp"
#include "ziroraraz/audio/thread/audio_thread.hpp"
#include "ziroraraz/engine/picture_checks.hpp"
#include "ziroraraz/engine/sources/media_player.hpp"
#include "ziroraraz/engine/sources/visualizer_feed.hpp"
#include "ziroraraz/graph/source_kinds.hpp"
#include "ziroraraz/sources/countdown_source.hpp"
#include "ziroraraz/sources/input_overlay.hpp"
#include "ziroraraz/sources/series_sources.hpp"
#include "ziroraraz/sources/web_text.hpp"

namespace corvalith::ziroraraz {
namespace {

using Shared = std::shared_ptr<EngineShared>;
using Built = EngineResult<BuiltSource>;

// Fills a picture with one colour, lowest byte first: 0x44332211 becomes the bytes 11 22 33 44 in
// each pixel. A width or height of 0 is raised to 1, so the buffer is never empty.
EngineResult<RgbaPicture> solid_picture(std::uint32_t w, std::uint32_t h, std::uint32_t color) {
  w = std::max(w, 1U);
  h = std::max(h, 1U);
  // Sizes come from 32-bit settings: refuse what cannot be a picture rather than
  // trying to allocate it.
  if (auto ok = check_picture_size(w, h); !ok) return std::unexpected(ok.error());
  // The cast comes first so the product is computed in size_t; in 32 bits, 65536 by 65536 would
  // wrap to 0.
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(w) * h * 4);
  const std::uint8_t px[4] = {static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                              static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 24)};
  for (std::size_t i = 0; i < bytes->size(); i += 4)
    std::copy(px, px + 4, bytes->begin() + static_cast<std::ptrdiff_t>(i));
  return RgbaPicture{std::move(bytes), w, h};
}

// Wraps a picture that needs no feed, passing a failed one on as the error.
Built still(EngineResult<RgbaPicture> picture) {
  CORVALITH_TRY(auto first, std::move(picture));
  return BuiltSource{std::move(first), nullptr};
}

Built color(const Shared&, SourceId, const SourceSpec& spec, std::uint64_t) {
  const auto& c = std::get<spec::Color>(spec);
  return still(solid_picture(c.width, c.height, c.color));
}

Built image(const Shared& shared, SourceId, const SourceSpec& spec, std::uint64_t now) {
  // This service wins when it is set, as it can supply a feed along with the first picture; the
  // plain decoder below gives a still only.
  if (shared->services.open_picture) {
    CORVALITH_TRY(auto opened, shared->services.open_picture(spec, now));
    return BuiltSource{std::move(opened.first), std::move(opened.feed)};
  }
  if (!shared->services.decode_picture_file) return std::unexpected(not_available("reading picture files"));
  return still(shared->services.decode_picture_file(spec));
}

Built text(const Shared& shared, SourceId, const SourceSpec& spec, std::uint64_t) {
  // The service is an optional function, and calling an empty one would throw, so its absence is
  // reported as an error.
  if (!shared->services.render_text) return std::unexpected(not_available("drawing text"));
  return still(shared->services.render_text(spec));
}

// The workers of the text kinds draw on threads of their own into the feed's slot.
EngineResult<std::shared_ptr<TextRenderer>> text_system(const Shared& shared) {
  // The countdown, input overlay and web text builders go through this check, so the feeds they
  // create get a renderer that isn't null.
  if (!shared->text) return std::unexpected(not_available("drawing text"));
  return shared->text;
}

Built countdown(const Shared& shared, SourceId, const SourceSpec& spec, std::uint64_t) {
  CORVALITH_TRY(auto text, text_system(shared));
  return BuiltSource{std::nullopt, countdown_feed(std::get<spec::Countdown>(spec), std::move(text))};
}

Built input_overlay(const Shared& shared, SourceId, const SourceSpec& spec, std::uint64_t) {
  CORVALITH_TRY(auto text, text_system(shared));
  return BuiltSource{std::nullopt, input_overlay_feed(std::get<spec::InputOverlay>(spec), std::move(text))};
}

Built web_text(const Shared& shared, SourceId, const SourceSpec& spec, std::uint64_t) {
  CORVALITH_TRY(auto text, text_system(shared));
  return BuiltSource{std::nullopt, web_text_feed(std::get<spec::WebText>(spec), std::move(text))};
}

Built visualizer(const Shared&, SourceId, const SourceSpec& spec, std::uint64_t) {
  auto vis = std::make_shared<VisualizerFeed>(std::get<spec::Visualizer>(spec), kMixRate);
  // The size is read from the feed's settings, so the feed has to be built first. Colour 0 makes
  // the first picture fully transparent.
  CORVALITH_TRY(auto first, solid_picture(vis->settings().width, vis->settings().height, 0));
  return BuiltSource{std::move(first), std::move(vis)};
}

// Refuses with an error, yet needs a row of its own: the check on the table allows a null builder
// for devices only.
Built derived(const Shared&, SourceId, const SourceSpec&, std::uint64_t) {
  return std::unexpected(not_available("a picture taken from another source"));
}

Built media_file(const Shared& shared, SourceId id, const SourceSpec& spec, std::uint64_t) {
  const auto& file = std::get<spec::MediaFile>(spec);
  // A refused path ends here, before a player or its callback is made.
  if (auto ok = check_media_path(file.path); !ok) return std::unexpected(ok.error());
  std::function<void()> reset_sound;
  {
    std::lock_guard guard(shared->lock);
    // Read under the engine lock. With no sound pump, reset_sound stays empty and the player is
    // handed an empty function.
    if (shared->sound_pump_commands) {
      // The callback owns a copy of the sender and the id, so it can run later without the engine
      // lock and doesn't keep EngineShared alive. It is mutable so that send can be called on that
      // copy, and the result is dropped on purpose.
      reset_sound = [pump = *shared->sound_pump_commands, id]() mutable { (void)pump.send(pump_command::Flush{id}); };
    }
  }
  // The player opens when the source is first shown, or at a play command.
  return BuiltSource{std::nullopt, std::make_shared<MediaPlayerFeed>(file, std::move(reset_sound))};
}

Built slideshow(const Shared&, SourceId, const SourceSpec& spec, std::uint64_t) {
  return BuiltSource{std::nullopt, slideshow_feed(std::get<spec::Slideshow>(spec))};
}

Built playlist(const Shared&, SourceId, const SourceSpec& spec, std::uint64_t) {
  return BuiltSource{std::nullopt, playlist_feed(std::get<spec::Playlist>(spec))};
}

Built external(const Shared&, SourceId, const SourceSpec& spec, std::uint64_t) {
  const auto& x = std::get<spec::ExternalPicture>(spec);
  // A transparent picture of the set size stands in until the feed has one; a size that fails the
  // check stops the build.
  CORVALITH_TRY(auto first, solid_picture(x.width, x.height, 0));
  return BuiltSource{std::move(first), std::make_shared<ExternalFeed>(x.sound)};
}

using Builder = Built (*)(const Shared&, SourceId, const SourceSpec&, std::uint64_t);
struct BuilderRow {
  SourceKind kind;
  Builder build;  // none: a device
};

// Rows are found by position, so they must keep the order of SourceKind. A new kind needs its row
// at the same place here as in kSourceKinds.
constexpr std::array<BuilderRow, kSourceKindCount> kBuilders = {{
    {SourceKind::Color, color},
    {SourceKind::Image, image},
    {SourceKind::Text, text},
    {SourceKind::Countdown, countdown},
    {SourceKind::InputOverlay, input_overlay},
    {SourceKind::WebText, web_text},
    {SourceKind::Visualizer, visualizer},
    {SourceKind::Derived, derived},
    {SourceKind::ScreenCapture, nullptr},
    {SourceKind::WindowCapture, nullptr},
    {SourceKind::AppAudio, nullptr},
    {SourceKind::DesktopAudio, nullptr},
    {SourceKind::Camera, nullptr},
    {SourceKind::MicrophoneAudio, nullptr},
    {SourceKind::MediaFile, media_file},
    {SourceKind::Slideshow, slideshow},
    {SourceKind::Playlist, playlist},
    {SourceKind::ExternalPicture, external},
}};

// Compares the table with kSourceKinds row by row at compile time. Swapping Color and Image would
// fail at index 0, and so would a null builder on a kind that isn't a device.
constexpr bool builders_follow_the_kinds() {
  for (std::size_t i = 0; i < kBuilders.size(); ++i) {
    if (kBuilders[i].kind != kSourceKinds[i].kind) return false;
    if ((kBuilders[i].build == nullptr) != kSourceKinds[i].device) return false;
  }
  return true;
}
static_assert(builders_follow_the_kinds(), "builder n builds the n-th kind, and every kind but the devices has one");

}  // namespace

// The spec must not be of a device kind, because that row's function pointer is null. The engine
// lock must not be held by the caller, since media_file takes it.
EngineResult<BuiltSource> build_source(const std::shared_ptr<EngineShared>& shared, SourceId id, const SourceSpec& spec,
                                       std::uint64_t now_ns) {
  return kBuilders[static_cast<std::size_t>(source_kind(spec))].build(shared, id, spec, now_ns);
}

}  // namespace corvalith::ziroraraz
