// The forms of the services that open what a source spec names: capture devices on
// a worker, picture files, texts. The engine is started with them and calls them when
// a source is built; each capability provides its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ziroraraz/engine_error.hpp"
#include "ziroraraz/engine_params.hpp"
#include "ziroraraz/gpu/source_picture.hpp"
#include "ziroraraz/graph/source_spec.hpp"

namespace corvalith::ziroraraz {

class PictureFeed;

// What a picture source starts with: its first frame (straight alpha), and a feed
// when the file holds more than one.
struct OpenedPicture {
  RgbaPicture first;
  std::shared_ptr<PictureFeed> feed;
};

// Opens what a device spec names (a screen, a window, a camera, sound), on a worker.
using SourceOpener = std::function<EngineResult<std::shared_ptr<PictureFeed>>(const SourceSpec& spec,
                                                                              const EngineParams& params)>;
// Draws a picture file or a text into RGBA.
using PictureMaker = std::function<EngineResult<RgbaPicture>(const SourceSpec& spec)>;
// Opens a picture file with a feed that plays it when it is animated.
using PictureSourceOpener = std::function<EngineResult<OpenedPicture>(const SourceSpec& spec, std::uint64_t now_ns)>;

}  // namespace corvalith::ziroraraz
