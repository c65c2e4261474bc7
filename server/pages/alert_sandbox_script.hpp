// The script of the custom alert sandbox page, with "__IMAGE_HOSTS__" where the
// page puts the JSON array of the image hosts its policy names.
#pragma once

#include <string_view>

namespace corvalith::server {

std::string_view alert_sandbox_script_template();

}  // namespace corvalith::server
