#include "store/design/design_file_error.hpp"

#include <fmt/format.h>

namespace corvalith::store {

namespace {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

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

StoreError design_write_error(const ZipWriteError& e) {
  return StoreError::file(zip_write_error_code(ZipArchiveKind::DesignFile, e));
}

}  // namespace corvalith::store
