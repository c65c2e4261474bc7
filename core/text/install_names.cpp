#include "core/text/install_names.hpp"

namespace corvalith::core {

bool is_bare_file_with_extension(std::string_view text, std::string_view extension) noexcept {
  const auto slash = text.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? text : text.substr(slash + 1);
  if (file.empty() || file == "..") return false;
  const auto dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view tail = file.substr(dot + 1);
  if (tail.size() != 4 || tail != extension) return false;
  return text.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace corvalith::core
