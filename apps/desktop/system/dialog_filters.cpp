/*
 * Turns a dialog's filter text into labelled lists of extensions. The text is cut at every ";;",
 * then each piece is split at its first "(" into a label and patterns, and pieces that yield no
 * plain extension are passed over. The pieces are views into the caller's text; only the finished
 * filters own their strings.
 */
#include "apps/desktop/system/dialog_filters.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::desktop {

namespace {

constexpr std::string_view kSeparator = ";;";

std::vector<std::string_view> split_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  while (true) {
    const auto at = text.find(kSeparator);
    // Without a further separator this takes all that is left, so an empty text still gives one
    // empty piece.
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + kSeparator.size());
  }
  return pieces;
}

}  // namespace

std::vector<std::string> dialog_filter_extensions(std::string_view patterns) {
  std::vector<std::string> out;
  for (auto token : base::split_white_space(patterns)) {
    if (!token.starts_with("*.")) continue;
    const auto ext = token.substr(2);
    if (ext.empty() || !std::ranges::all_of(ext, base::is_ascii_alnum)) continue;
    out.push_back(base::ascii_lower(ext));
  }
  return out;
}

std::optional<DialogFilter> dialog_filter_entry(std::span<const std::string_view>& pieces) {
  while (!pieces.empty()) {
    const auto piece = pieces.front();
    // The piece is taken off before it is judged, so a skipped one isn't met again by the next
    // call.
    pieces = pieces.subspan(1);
    const auto open = piece.find('(');
    if (open == std::string_view::npos) continue;
    auto patterns = piece.substr(open + 1);
    while (patterns.ends_with(')')) patterns.remove_suffix(1);
    auto extensions = dialog_filter_extensions(patterns);
    if (extensions.empty()) continue;
    return DialogFilter{std::string(base::trim(piece.substr(0, open))), std::move(extensions)};
  }
  return std::nullopt;
}

std::vector<DialogFilter> parse_dialog_filters(std::string_view text) {
  const auto all = split_pieces(text);
  std::span<const std::string_view> rest(all);
  std::vector<DialogFilter> out;
  while (auto entry = dialog_filter_entry(rest)) out.push_back(std::move(*entry));
  return out;
}

}  // namespace corvalith::desktop
