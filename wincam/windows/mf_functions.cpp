#include "wincam/windows/mf_functions.hpp"

#include <cstring>
#include <optional>

#include "wincam/mf_function_table.hpp"

namespace corvalith::wincam {

namespace {

std::optional<MfFunctionTable> build_table() {
  HMODULE mfplat = LoadLibraryW(L"mfplat.dll");
  if (mfplat == nullptr) return std::nullopt;
  const auto found = look_up_mf_functions(
      [mfplat](const char* name) { return reinterpret_cast<void*>(GetProcAddress(mfplat, name)); });
  if (!found) return std::nullopt;
  MfFunctionTable table;
  static_assert(sizeof table == sizeof *found, "one address per function, in the names' order");
  std::memcpy(&table, found->data(), sizeof table);
  return table;
}

template <class T>
HRESULT checked(HRESULT hr, T** out) {
  if (FAILED(hr)) return hr;
  return *out == nullptr ? E_POINTER : S_OK;
}

}  // namespace

const MfFunctionTable* load_mf_functions() {
  // A one-time initialisation: other threads wait until it is complete.
  static const std::optional<MfFunctionTable> table = build_table();
  return table ? &*table : nullptr;
}

HRESULT create_mf_attributes(IMFAttributes** out) {
  *out = nullptr;
  const auto* mf = load_mf_functions();
  if (mf == nullptr) return E_NOINTERFACE;
  return checked(mf->create_attributes(out, 4), out);
}

HRESULT create_mf_event_queue(IMFMediaEventQueue** out) {
  *out = nullptr;
  const auto* mf = load_mf_functions();
  if (mf == nullptr) return E_NOINTERFACE;
  return checked(mf->create_event_queue(out), out);
}

}  // namespace corvalith::wincam
