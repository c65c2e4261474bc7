// The desktop's D-Bus session bus, found without libdbus's or GIO's own lookup:
// with no address given they start a bus of their own (dbus-launch --autolaunch),
// which can block the caller for good and outlives the program.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::base {

// The address given, else the usual socket in the runtime folder; empty when
// there is neither.
std::string session_bus_address(std::string_view address, std::string_view runtime_dir);

// The same from DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR.
std::string desktop_session_bus();

}  // namespace corvalith::base
