// The test client's Windows 11 camera modes: the activation object loaded
// straight from the library and followed through a sample, and the library
// where mfplat.dll can't be loaded.
#pragma once

#include <string>

namespace corvalith::wincam::client {

// EXPECT: "placeholder" or "pattern".
int run_media_foundation(const std::string& expect, const wchar_t* dll);
int run_without_media_foundation(const wchar_t* dll);

}  // namespace corvalith::wincam::client
