// Playlists and slideshows: a worker thread per source plays its files one after
// another (media files through their own decoders; pictures held, then cut or
// cross-faded to the next) and hands what is due to the source's feed.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "ziroraraz/graph/source_spec.hpp"
#include "ziroraraz/picture/picture_file.hpp"
#include "ziroraraz/source/picture_feed.hpp"
#include "ziroraraz/source/sound_input_queue.hpp"

namespace corvalith::ziroraraz {

// What a series worker hands on: the newest picture for the frame, sound for the mixer.
struct SeriesFeed {
  PictureSlot pictures;
  SoundInputQueue sound;
};

struct PlaylistJob {
  std::vector<std::filesystem::path> files;
  bool looping = true;
  bool shuffle = false;
};
struct SlideshowJob {
  std::vector<std::filesystem::path> files;
  bool looping = true;
  bool shuffle = false;
  std::uint64_t slide_ms = 8000;
  std::uint64_t transition_ms = 700;
};

// Thread bodies; they end by themselves or within about 20 ms of `stop`.
void run_playlist(PlaylistJob job, std::shared_ptr<SeriesFeed> feed, std::shared_ptr<std::atomic<bool>> stop);
void run_slideshow(SlideshowJob job, std::shared_ptr<SeriesFeed> feed, std::shared_ptr<std::atomic<bool>> stop);

// One blend step of a cross-fade: every byte a × (1 − t) + b × t, rounded.
[[nodiscard]] std::vector<std::uint8_t> blend_pictures(const std::vector<std::uint8_t>& a,
                                                       const std::vector<std::uint8_t>& b, float t);

// The engine's feeds of the two kinds: the worker starts with the feed and is
// stopped and joined when the feed goes.
[[nodiscard]] std::shared_ptr<PictureFeed> playlist_feed(const spec::Playlist& spec);
[[nodiscard]] std::shared_ptr<PictureFeed> slideshow_feed(const spec::Slideshow& spec);

}  // namespace corvalith::ziroraraz
