/*
 * Turns each reason for refusing a pack into the sentence the user reads, and wraps that sentence
 * as a store error. The two damaged-pack helpers work at the other end: they put a reader's
 * message or a system error's text into a refusal.
 */
#include "store/pack/pack_error.hpp"

#include <fmt/format.h>

#include "base/overload.hpp"

namespace corvalith::store {

using base::Overload;

std::string fmt_pack_error(const PackError& e) {
  // std::visit needs a handler for every alternative, so a new kind of refusal doesn't compile
  // until it has its text here.
  return std::visit(Overload{
                        [](const PackError::NotAPack&) { return std::string("That file isn't a .corvapack."); },
                        [](const PackError::Damaged& d) { return "The pack is damaged: " + d.text; },
                        [](const PackError::TooNew& t) {
                          return fmt::format(
                              "This pack was made by a newer Corvalith (pack version {}). Update Corvalith, then "
                              "import it.",
                              t.version);
                        },
                        [](const PackError::TooBig& t) { return t.text; },
                        [](const PackError::UnsafeName& u) { return "The pack has an unsafe file name: " + u.name; },
                    },
                    e.value);
}

StoreError pack_store_error(const PackError& e) { return {StoreError::Pack{fmt_pack_error(e)}}; }

PackError pack_damaged_from_zip(std::string reader_text) { return {PackError::Damaged{std::move(reader_text)}}; }

PackError pack_damaged_from_io(const std::error_code& ec) { return {PackError::Damaged{io_error_text(ec)}}; }

}  // namespace corvalith::store
