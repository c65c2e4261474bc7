/*
 * Takes a platform's column text from its JSON name, which read_platform_column reads back.
 */
#include "store/tables/columns.hpp"

namespace corvalith::store {

std::string_view platform_text(core::Platform p) { return json::enum_name(p); }

}  // namespace corvalith::store
