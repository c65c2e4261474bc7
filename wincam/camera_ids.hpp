// The class identifiers of the camera library and the system's identifiers it
// writes into the registry, as plain data: the registration's records are built
// and checked without the Windows headers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace corvalith::wincam {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  friend bool operator==(const Guid&, const Guid&) = default;
};

// The DirectShow camera filter and the Media Foundation camera class; the desktop
// program names the same values.
inline constexpr Guid CLSID_CameraFilter{0x9e5eb714, 0x9b33, 0x4cdf, {0x9b, 0xeb, 0xa8, 0x53, 0xa1, 0xc3, 0xf8, 0x11}};
inline constexpr Guid CLSID_CameraActivate{
    0x942c76ef, 0xbc51, 0x414a, {0x8e, 0x9a, 0xa5, 0xbb, 0x83, 0xc5, 0x2c, 0x93}};

inline constexpr Guid kVideoInputDeviceCategory{
    0x860bb310, 0x5d01, 0x11d0, {0xbd, 0x3b, 0x00, 0xa0, 0xc9, 0x11, 0xce, 0x86}};
inline constexpr Guid kPinCategoryCapture{0xfb6c4281, 0x0353, 0x11d1, {0x90, 0x5f, 0x00, 0x00, 0xc0, 0xcc, 0x16, 0xba}};
inline constexpr Guid kMediaTypeVideo{0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// {FOURCC-0000-0010-8000-00AA00389B71}, the FOURCC read as a little-endian u32.
[[nodiscard]] constexpr Guid fourcc_subtype(std::uint32_t fourcc) {
  return Guid{fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
}
[[nodiscard]] constexpr std::uint32_t fourcc_of(const char (&code)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(code[0])} | std::uint32_t{static_cast<std::uint8_t>(code[1])} << 8 |
         std::uint32_t{static_cast<std::uint8_t>(code[2])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(code[3])} << 24;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case.
[[nodiscard]] std::string registry_form(const Guid& id);

}  // namespace corvalith::wincam
