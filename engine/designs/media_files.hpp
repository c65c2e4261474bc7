// The media library's files as the overlay pages are served them: the item
// and the file of an id, and the file opened for reading.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "engine/error.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::engine {

struct MediaFile {
  store::MediaItem item;
  std::filesystem::path path;
};

// None for an id the library doesn't hold.
[[nodiscard]] async::Task<EngineResult<std::optional<MediaFile>>> find_media_file(std::shared_ptr<store::Database> db,
                                                                                  std::string id);

// The open descriptor (close-on-exec), or -1 when the file can't be opened.
[[nodiscard]] async::Task<EngineResult<int>> open_media_file(std::filesystem::path path);

}  // namespace corvalith::engine
