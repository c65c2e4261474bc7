#include "store/pack/pack_path_match.hpp"

#include <limits>

#include "base/json/value.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::store {

namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A path that names a parent folder or starts at the root could reach outside
// the pack; such paths take part in no match. (A match only ever picks one of
// the pack's own entries, and this keeps it that way for whoever opens it.)
bool stays_inside(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool ends_at_slash(std::string_view text, std::string_view tail) {
  return text.size() > tail.size() && text.ends_with(tail) && text[text.size() - tail.size() - 1] == '/';
}

}  // namespace

std::string normalize_pack_path(std::string_view wanted) {
  std::string out(base::trim(wanted));
  for (char& c : out) c = c == '\\' ? '/' : lower_ascii(c);
  std::string_view v = out;
  for (;;) {
    if (v.starts_with("./")) {
      v.remove_prefix(2);
    } else if (v.starts_with('/')) {
      v.remove_prefix(1);
    } else {
      break;
    }
  }
  return std::string(v);
}

std::optional<std::size_t> pack_path_suffix_match(std::string_view wanted, std::span<const std::string> entry_paths,
                                                  std::size_t from) {
  if (!stays_inside(wanted)) return std::nullopt;
  for (std::size_t k = from; k < entry_paths.size(); ++k) {
    std::string entry = entry_paths[k];
    for (char& c : entry) c = lower_ascii(c);
    if (!stays_inside(entry)) continue;
    if (ends_at_slash(wanted, entry) || ends_at_slash(entry, wanted)) return k;
  }
  return std::nullopt;
}

std::optional<std::int64_t> max_numeric_id(const json::Value& list) {
  if (!list.is_array()) return std::nullopt;
  std::optional<std::int64_t> best;
  for (const auto& e : list) {
    if (!e.is_object()) continue;
    auto it = e.find("id");
    if (it == e.end() || !it->is_number_integer()) continue;
    std::int64_t id = 0;
    if (it->is_number_unsigned()) {
      const auto u = it->get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) continue;
      id = static_cast<std::int64_t>(u);
    } else {
      id = it->get<std::int64_t>();
    }
    if (!best || id > *best) best = id;
  }
  return best;
}

}  // namespace corvalith::store
