// Why a design file is refused or cannot be written, with the texts the user
// reads; the design routes map each variant to its own answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/error.hpp"
#include "core/design/checks/design_check.hpp"
#include "store/archive/zip_writer.hpp"
#include "store/db/store_error.hpp"

namespace corvalith::store {

struct DesignFileError {
  struct NotADesignFile {};
  struct ForbiddenFile { std::string name; };  // the name in double quotes, at most 80 characters inside
  struct Damaged { std::string text; };
  struct BadMedia { std::string text; };
  struct TooNew { std::uint32_t version = 0; };
  struct Invalid { std::string text; };
  struct TooLarge { std::string text; };
  // In this order: the variant's index is its number for the routes.
  std::variant<NotADesignFile, ForbiddenFile, Damaged, BadMedia, TooNew, Invalid, TooLarge> value;
};

std::string fmt_design_file_error(const DesignFileError& e);

// A design entry that doesn't read as a design: made by a newer program when
// its "schema" is a whole number above 3, else "{entry} can't be read: {error}.".
DesignFileError design_read_failure(std::string_view bytes, std::string_view entry, const json::Error& error);

// A design the design check refuses: newer, or "{entry}: {message}"; none when it passes.
std::optional<DesignFileError> design_check_failure(std::string_view entry, const core::DesignCheck& check);

// The writer's failure as the store's file error: "file error: the design
// file couldn't be written: ...".
StoreError design_write_error(const ZipWriteError& e);

}  // namespace corvalith::store
