// How a Studio host sentence becomes an error the program answers: its HTTP
// status, its code and its hint, chosen by fixed phrases of the sentence. The
// sentences are written by the Studio (studio_texts.hpp, stage_error.hpp, the
// library's and the importers' texts); this table is the one place that reads
// them, and its test holds every row against the Studio's own wording, so a
// reworded sentence fails a test instead of silently changing a code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvalith::studio {

enum class PhraseMatch : std::uint8_t { Begins, Contains, Is };

// One condition on the tidied sentence, with an optional second phrase that it
// must also contain.
struct PhraseClause {
  PhraseMatch match = PhraseMatch::Contains;
  std::string_view phrase;
  std::string_view and_contains;  // empty: no second condition
};

inline constexpr std::size_t kMaxClauses = 5;

struct HostErrorRow {
  std::array<PhraseClause, kMaxClauses> any_of;  // the row holds when one clause does
  std::size_t clauses = 0;
  std::uint16_t status = 422;
  std::string_view code;
  std::string_view hint;  // empty: the invalid kind (400 "invalid", no hint)
};

// "Start the Studio first." exactly, before any tidying.
inline constexpr HostErrorRow kStudioStoppedRow{
    {}, 0, 409, "studio_stopped", "Press Start in Studio, Go live."};
inline constexpr HostErrorRow kStudioFailedRow{
    {}, 0, 422, "studio_failed", "Check the settings and try again."};

struct ClassifiedHostError {
  std::string message;  // the tidied sentence
  const HostErrorRow* row = nullptr;
};

// "name: " dropped, the first ASCII letter raised, a full stop added when missing.
[[nodiscard]] std::string tidy_host_error(std::string text);
// The tidied sentence and the first row that holds (kStudioFailedRow when none).
[[nodiscard]] ClassifiedHostError classify_host_error(std::string text);

// The rows in the order they are tried.
[[nodiscard]] const std::array<HostErrorRow, 27>& host_error_rows();

}  // namespace corvalith::studio
