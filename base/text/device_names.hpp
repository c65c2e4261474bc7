// Windows refuses files named after its devices (CON, PRN, AUX, NUL, COM1 to COM9
// and LPT1 to LPT9, the last two also with ¹, ² or ³), in any letter case and
// whatever follows the first dot. Names that travel to a Windows PC are held to it.
#pragma once

#include <string_view>

namespace corvalith::base {

[[nodiscard]] bool is_windows_device_name(std::string_view name);

}  // namespace corvalith::base
