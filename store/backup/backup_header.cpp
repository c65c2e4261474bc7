#include "store/backup/backup_header.hpp"

#include <string_view>

#include "base/text/utf8.hpp"

namespace corvalith::store {

namespace {

constexpr std::string_view kMagic = "corvalith-backup v1";
constexpr std::string_view kPassphrase = "passphrase ";

// One line without its line feed, taken from what is left of `allowance`;
// none when the line doesn't end within it.
std::optional<std::string> read_line(std::istream& in, std::size_t& allowance) {
  std::string line;
  while (allowance > 0) {
    const auto c = in.get();
    if (c == std::char_traits<char>::eof()) return std::nullopt;
    --allowance;
    if (c == '\n') return line;
    line.push_back(static_cast<char>(c));
  }
  return std::nullopt;
}

}  // namespace

std::optional<BackupHeader> read_backup_header(std::istream& in) {
  std::size_t allowance = kBackupHeaderLimit;
  BackupHeader header;
  bool first = true;
  for (;;) {
    auto line = read_line(in, allowance);
    if (!line || !base::valid_utf8(*line)) return std::nullopt;
    if (first) {
      if (*line != kMagic) return std::nullopt;
      first = false;
      continue;
    }
    if (line->empty()) return header;
    if (std::string_view(*line).starts_with(kPassphrase)) header.passphrase = line->substr(kPassphrase.size());
  }
}

}  // namespace corvalith::store
