// The Media Foundation functions the camera library calls, looked up by name in
// mfplat.dll at run time so that the library loads, and its DirectShow camera works,
// where Media Foundation is missing. The table is all of them or none.
#pragma once

#include <array>
#include <functional>
#include <optional>

namespace corvalith::wincam {

inline constexpr std::array<const char*, 8> kMfFunctionNames = {"MFCreateEventQueue",
                                                                "MFCreateAttributes",
                                                                "MFCreateMediaType",
                                                                "MFCreateStreamDescriptor",
                                                                "MFCreatePresentationDescriptor",
                                                                "MFCreateSample",
                                                                "MFCreateMemoryBuffer",
                                                                "MFGetSystemTime"};

// The eight addresses in the order of the names, or nothing when any one is missing.
[[nodiscard]] std::optional<std::array<void*, 8>> look_up_mf_functions(
    const std::function<void*(const char* name)>& find);

}  // namespace corvalith::wincam
