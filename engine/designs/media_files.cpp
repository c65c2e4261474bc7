/*
 * Looks up and opens media files through run_blocking, so the calling coroutine awaits the store
 * read and the open call.
 */
#include "engine/designs/media_files.hpp"

#include <fcntl.h>

#include <utility>

#include "base/try.hpp"
#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

async::Task<EngineResult<std::optional<MediaFile>>> find_media_file(std::shared_ptr<store::Database> db,
                                                                    std::string id) {
  auto lookup = run_blocking(std::move(db), [id = std::move(id)](store::Database& d) { return store::get_media(d, id); });
  CORVALITH_CO_TRY(auto found, co_await std::move(lookup));
  // An unknown id is a success holding nothing, which keeps it apart from a failed lookup.
  if (!found) co_return std::optional<MediaFile>{};
  co_return std::optional<MediaFile>(MediaFile{std::move(found->first), std::move(found->second)});
}

async::Task<EngineResult<int>> open_media_file(std::filesystem::path path) {
  // A failed open arrives as the value -1, not as an error; any other descriptor is the caller's
  // to close.
  auto open = run_blocking([path = std::move(path)] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  co_return co_await std::move(open);
}

}  // namespace corvalith::engine
