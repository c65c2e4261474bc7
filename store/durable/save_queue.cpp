/*
 * Provides the single queue object, the key its maps are indexed by, and an unlimited wait on one
 * path.
 */
#include "store/durable/save_queue.hpp"

namespace corvalith::store {

SaveQueue& save_queue() {
  static SaveQueue* queue = new SaveQueue();  // never destroyed: the worker may outlive statics
  return *queue;
}

// "/a//b/./c/" gives "/a/b/c"; ".." is kept as an ordinary component.
std::string save_path_key(const std::filesystem::path& path) {
  const std::string s = path.string();
  std::string key;
  if (!s.empty() && (s[0] == '/' || s[0] == '\\')) key += '/';
  std::size_t i = 0;
  bool first = true;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == '/' || s[i] == '\\')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != '/' && s[j] != '\\') ++j;
    const std::string_view part(s.data() + i, j - i);
    if (!part.empty() && part != ".") {
      if (!first) key += '/';
      key += part;
      first = false;
    }
    i = j;
  }
  return key;
}

void wait_for_queued_save(const std::filesystem::path& path) {
  SaveQueue& q = save_queue();
  const std::string key = save_path_key(path);
  std::unique_lock lock(q.mutex);
  // An entry stays in pending until its job has finished, so this returns after the write, not at
  // its start.
  q.changed.wait(lock, [&] { return !q.pending.contains(key); });
}

}  // namespace corvalith::store
