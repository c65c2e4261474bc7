/*
 * Builds the FFmpeg arguments that open a local clip, and escapes text for use in a filter
 * description.
 */
#include "engine/ffmpeg/ffmpeg_input.hpp"

#include "engine/ffmpeg/tool_ffmpeg.hpp"

namespace corvalith::engine {

namespace {

bool is_mkv(const std::filesystem::path& clip) {
  const std::string name = clip.filename().string();
  const auto dot = name.rfind('.');
  // A name such as ".mkv" is a hidden file without an extension, not a Matroska clip.
  if (dot == std::string::npos || dot == 0) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == "mkv";
}

}  // namespace

std::vector<std::string> ffmpeg_input_args(const std::filesystem::path& clip) {
  // These are input options, so they must come before the "-i" they apply to.
  std::vector<std::string> args{"-protocol_whitelist", "file"};
  if (is_mkv(clip)) {
    args.insert(args.end(), {"-f", "matroska"});
  } else {
    // Keeps the mov reader from following references to other files.
    args.insert(args.end(), {"-f", "mov", "-enable_drefs", "0"});
  }
  args.insert(args.end(), {"-i", ffmpeg_file_arg(clip)});
  return args;
}

std::string escape_filter_path(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // "C:\a" becomes "C\:\\a", so the filter parser doesn't take the colon as a separator.
    if (c == '\'' || c == ',' || c == ':' || c == ';' || c == '[' || c == '\\' || c == ']') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace corvalith::engine
