// The file-type filters of a file-dialog request, read from its filter text
// ("Images (*.png *.jpg);;All files (*.*)") into what the native dialog
// takes: a label and the extensions it lets through.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::desktop {

struct DialogFilter {
  std::string label;                    // may be empty
  std::vector<std::string> extensions;  // never empty: lower case, without "*."
  bool operator==(const DialogFilter&) const = default;
};

// The extensions of one entry's patterns, in order: of each "*.ext" token the
// ext when it is ASCII letters and digits only; "*", "*.*" and "*.tar.gz" give none.
[[nodiscard]] std::vector<std::string> dialog_filter_extensions(std::string_view patterns);

// The next entry with at least one extension, taken from the front of the
// pieces (the filter text split at every ";;"); nothing once they run out.
[[nodiscard]] std::optional<DialogFilter> dialog_filter_entry(std::span<const std::string_view>& pieces);

[[nodiscard]] std::vector<DialogFilter> parse_dialog_filters(std::string_view text);

}  // namespace corvalith::desktop
