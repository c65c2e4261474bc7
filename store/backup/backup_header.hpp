// The plain-text header in front of a cloud backup's encrypted body: the
// magic line "corvalith-backup v1", optional lines (the last "passphrase "
// line counts), and an empty line after which the body starts.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace corvalith::store {

inline constexpr std::size_t kBackupHeaderLimit = 8192;  // the whole header, every line counted

struct BackupHeader {
  std::optional<std::string> passphrase;  // the text after "passphrase "
  friend bool operator==(const BackupHeader&, const BackupHeader&) = default;
};

// The header, with `in` left at the body's first byte; none when the file is
// not one of our backups (wrong magic, a line that isn't UTF-8 or doesn't end,
// a header over the limit, a read error).
[[nodiscard]] std::optional<BackupHeader> read_backup_header(std::istream& in);

}  // namespace corvalith::store
