// Masking what looks like a secret in one log line: values after known markers
// ("key=", "token=", "bearer ", ...), the path of a streaming address (where its
// key goes), the credentials of an address ("user:pass@"), and lone words that
// look like keys. Each becomes "•••"; the rest of the line stays as it was.
//
// write_log applies the line form without the lone-word rule to every line the
// program writes, so a key never reaches a log file; the log shown to the page
// gets the whole rule.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::base {

inline constexpr std::string_view kLogMask = "\u2022\u2022\u2022";

// At least 16 bytes of ASCII letters, digits, "-", "_" and ".", with a digit and a letter.
[[nodiscard]] bool looks_like_secret(std::string_view text) noexcept;

// Every rule: the form for log text handed to the page.
[[nodiscard]] std::string redact_log_line(std::string_view line);
// The form every written line gets: markers that always carry a secret
// ("stream_key=", "token=", "password=", "bearer ", ...), addresses and "live_"
// words, so names and identifiers (ids, hashes) stay readable in the log file.
[[nodiscard]] std::string redact_written_line(std::string_view line);

}  // namespace corvalith::base
