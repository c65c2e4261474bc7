// A profile or scene collection looked up by id for a Studio operation: the
// entry, or the library's "There's no profile with the id "abc"." refusal.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "store/studio/library.hpp"

namespace corvalith::store {

template <class T>
[[nodiscard]] std::expected<T, LibraryError> missing_collection_error(std::optional<T> found, LibraryKind kind,
                                                                      std::string_view id) {
  if (found) return std::move(*found);
  return std::unexpected(LibraryError{library_error::NoSuchEntry{kind, std::string(id)}});
}

}  // namespace corvalith::store
