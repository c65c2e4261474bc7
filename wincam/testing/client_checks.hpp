// The test client's checks, shared by its modes: one line per check, and the
// count of those that failed for the exit code.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "wincam/camera_formats.hpp"
#include "wincam/camera_ids.hpp"

namespace corvalith::wincam::client {

inline int failures = 0;

inline void check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}
inline std::string hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}
inline void check_hr(HRESULT got, HRESULT want, const std::string& what) {
  check(got == want, what + " gives " + hex(want) + " (got " + hex(got) + ")");
}

inline GUID to_guid(const wincam::Guid& id) {
  GUID g{id.data1, id.data2, id.data3, {}};
  std::memcpy(g.Data4, id.data4.data(), 8);
  return g;
}
inline GUID subtype_of(PixelKind kind) { return to_guid(wincam::fourcc_subtype(wincam::fourcc_of_kind(kind))); }

inline IUnknown* identity(IUnknown* p) {
  IUnknown* u = nullptr;
  if (FAILED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u)))) return nullptr;
  u->Release();
  return u;
}

}  // namespace corvalith::wincam::client
