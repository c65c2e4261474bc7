#include "studio/scenes/collection_set_aside.hpp"

#include <ctime>
#include <system_error>
#include <utility>

#include "base/async/blocking.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/save_queue.hpp"

namespace corvalith::studio {

std::filesystem::path set_aside_path(const std::filesystem::path& path, std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  char stamp[32] = "00000000-000000";
  if (localtime_r(&seconds, &local) != nullptr) (void)std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path aside = path;
  aside.replace_extension(std::string("json.removed-") + stamp);
  return aside;
}

void set_aside_collection_file(const std::filesystem::path& path, std::chrono::system_clock::time_point now) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) (void)store::rename_with_retry(path, set_aside_path(path, now));
  const std::filesystem::path bak = store::bak_path(path);
  // A queued save of the copy would bring it back after the removal.
  store::wait_for_queued_save(bak);
  (void)store::remove_file_with_retry(bak);
}

async::Task<void> set_aside_collection_file_job(std::filesystem::path path) {
  auto job = [path = std::move(path)] { set_aside_collection_file(path, std::chrono::system_clock::now()); };
  // A job that never ran set nothing aside; the install goes on either way.
  (void)co_await async::spawn_blocking(std::move(job));
}

}  // namespace corvalith::studio
