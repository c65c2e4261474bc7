// Per-character folds used by the word matchers of the chat rules: the
// look-alike fold (a digit, symbol or Greek or Cyrillic letter typed for the
// Latin letter it imitates) and the full lower-case mapping of one character.
#pragma once

#include <string>

namespace corvalith::core {

// The Latin letter `c` imitates, or `c` itself. Only lower-case forms are in
// the table, so callers lower-case first.
char32_t fold_lookalike(char32_t c) noexcept;

// Appends the full lower-case mapping of one character (one character may
// become several), in the root locale.
void append_lower_char(std::string& out, char32_t c);

}  // namespace corvalith::core
