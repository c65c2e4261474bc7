/*
 * Turns a StoreError into the sentence shown to the user and tells damaged stored values from
 * failures of the database. to_text visits the variant with one lambda for each alternative, so
 * adding an alternative without its text stops the build. File errors take their wording from
 * io_error_text.
 */
#include "store/db/store_error.hpp"

#include <fmt/format.h>

#include "base/overload.hpp"

namespace corvalith::store {

using base::Overload;

std::string io_error_text(const std::error_code& ec) {
  // Only in these two categories is the value an operating system error number worth showing, as
  // in "No such file or directory (os error 2)"; other categories give their message alone.
  if (ec.category() == std::system_category() || ec.category() == std::generic_category()) {
    return fmt::format("{} (os error {})", ec.message(), ec.value());
  }
  return ec.message();
}

std::string to_text(const StoreError& e) {
  return std::visit(
      Overload{
          [](const StoreError::Open& x) { return "the database couldn't be opened: " + x.message; },
          [](const StoreError::TooNew& x) {
            return fmt::format("the database is newer (version {}) than this app (version {}); update Corvalith",
                               x.found, x.supported);
          },
          [](const StoreError::Backup& x) { return "couldn't back up the database before updating it: " + x.message; },
          [](const StoreError::NotFound& x) { return x.what + " not found"; },
          [](const StoreError::Invalid& x) { return x.message; },
          [](const StoreError::Changed& x) { return "this " + x.what + " changed since it was loaded"; },
          [](const StoreError::Damaged& x) { return "stored data is damaged (" + x.what + "): " + x.detail; },
          [](const StoreError::Database& x) { return "database error: " + x.error.message; },
          [](const StoreError::Encode& x) { return "couldn't save: " + x.message; },
          [](const StoreError::File& x) { return "file error: " + io_error_text(x.error); },
          [](const StoreError::Pack& x) { return x.text; },
      },
      e.value);
}

bool is_decoding_failure(const StoreError& e) {
  // A Database error can be either kind, so its decoding flag decides; of the other alternatives
  // only Damaged counts.
  if (const auto* db = e.as<StoreError::Database>()) return db->error.decoding;
  return e.is<StoreError::Damaged>();
}

}  // namespace corvalith::store
