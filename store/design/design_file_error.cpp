/*
 * Builds the errors for design files and their wording for the user. Problems found while reading
 * become a DesignFileError, either from JSON that didn't fit or from a design check that refused
 * it, and fmt_design_file_error turns that into a sentence. Failures while writing go another way
 * and become a StoreError that holds a file error.
 */
#include "store/design/design_file_error.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "base/overload.hpp"

namespace corvalith::store {

using base::Overload;

std::string fmt_design_file_error(const DesignFileError& e) {
  using E = DesignFileError;
  return std::visit(
      Overload{
          [](const E::NotADesignFile&) { return std::string("That file isn't a .corvadesign."); },
          [](const E::ForbiddenFile& f) {
            return fmt::format(
                "The design file has a file Corvalith never imports: {}. Design files only carry designs, pictures, "
                "sounds and videos.",
                f.name);
          },
          [](const E::Damaged& d) { return "The design file is damaged: " + d.text; },
          [](const E::BadMedia& b) { return b.text; },
          [](const E::TooNew& t) {
            return fmt::format(
                "This design file was made by a newer Corvalith (format {}). Update Corvalith, then import it.",
                t.version);
          },
          [](const E::Invalid& i) { return i.text; },
          [](const E::TooLarge& t) { return t.text; },
      },
      e.value);
}

DesignFileError design_read_failure(std::string_view bytes, std::string_view entry, const json::Error& error) {
  // Parses the bytes again as plain JSON, because a newer format may be the very reason that the
  // typed read failed; "update the app" then helps more than the parse error.
  auto value = json::parse_value(bytes);
  if (value && value->is_object()) {
    auto schema = value->find("schema");
    // Schema 4 gives TooNew, while 3, a negative number, a string or no schema at all falls
    // through to Invalid with the original error.
    if (schema != value->end() && schema->is_number_unsigned() && schema->get<std::uint64_t>() > 3) {
      // Limited before the cast to 32 bits: 5000000000 becomes 4294967295, where a plain cast
      // would wrap to 705032704.
      const auto n = std::min<std::uint64_t>(schema->get<std::uint64_t>(), 4294967295u);
      return {DesignFileError::TooNew{static_cast<std::uint32_t>(n)}};
    }
  }
  return {DesignFileError::Invalid{fmt::format("{} can't be read: {}.", entry, json::to_text(error))}};
}

// Returns nullopt for any check result other than TooNew and Invalid, so an empty result means
// that there is nothing to report.
std::optional<DesignFileError> design_check_failure(std::string_view entry, const core::DesignCheck& check) {
  if (const auto* newer = std::get_if<core::design_check::TooNew>(&check)) {
    return DesignFileError{DesignFileError::TooNew{newer->schema}};
  }
  if (const auto* refused = std::get_if<core::design_check::Invalid>(&check)) {
    return DesignFileError{DesignFileError::Invalid{fmt::format("{}: {}", entry, refused->message)}};
  }
  return std::nullopt;
}

StoreError design_write_error(const ZipWriteError& e) {
  return StoreError::file(zip_write_error_code(ZipArchiveKind::DesignFile, e));
}

}  // namespace corvalith::store
