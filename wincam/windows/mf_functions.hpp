// The Media Foundation function table: mfplat.dll loaded once per process at the
// first need, never released, and its eight functions looked up by name. Every
// Media Foundation call of the library goes through it.
#pragma once

#include <mfapi.h>
#include <mfidl.h>
#include <windows.h>

namespace corvalith::wincam {

struct MfFunctionTable {
  HRESULT(STDAPICALLTYPE* create_event_queue)(IMFMediaEventQueue**);
  HRESULT(STDAPICALLTYPE* create_attributes)(IMFAttributes**, UINT32);
  HRESULT(STDAPICALLTYPE* create_media_type)(IMFMediaType**);
  HRESULT(STDAPICALLTYPE* create_stream_descriptor)(DWORD, DWORD, IMFMediaType**, IMFStreamDescriptor**);
  HRESULT(STDAPICALLTYPE* create_presentation_descriptor)(DWORD, IMFStreamDescriptor**, IMFPresentationDescriptor**);
  HRESULT(STDAPICALLTYPE* create_sample)(IMFSample**);
  HRESULT(STDAPICALLTYPE* create_memory_buffer)(DWORD, IMFMediaBuffer**);
  MFTIME(STDAPICALLTYPE* get_system_time)();
};

// The table, or null when mfplat.dll or any of the eight is missing.
[[nodiscard]] const MfFunctionTable* load_mf_functions();

// A new store with room for 4 items; E_NOINTERFACE without the table.
HRESULT create_mf_attributes(IMFAttributes** out);
HRESULT create_mf_event_queue(IMFMediaEventQueue** out);

}  // namespace corvalith::wincam
