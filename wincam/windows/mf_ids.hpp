// What the Windows 11 camera needs of Media Foundation and kernel streaming that
// mingw-w64's headers don't declare: the published interfaces IMFMediaStream2,
// IMFSampleAllocatorControl and IKsControl's layout, and the device-stream keys.
#pragma once

#include <mfidl.h>
#include <windows.h>

namespace corvalith::wincam {

inline constexpr GUID kIidMediaStream2{0xc5bc37d6, 0x75c7, 0x46a1, {0xa1, 0x32, 0x81, 0xb5, 0xf7, 0x23, 0xc2, 0x0f}};
inline constexpr GUID kIidSampleAllocatorControl{
    0xda62b958, 0x3a38, 0x4a97, {0xbd, 0x27, 0x14, 0x9c, 0x64, 0x0c, 0x07, 0x71}};
inline constexpr GUID kIidKsControl{0x28f54685, 0x06fd, 0x11d2, {0xb2, 0x7a, 0x00, 0xa0, 0xc9, 0x22, 0x31, 0x96}};

inline constexpr GUID kDeviceStreamCategory{
    0x2939e7b8, 0xa62e, 0x4579, {0xb6, 0x74, 0xd4, 0x07, 0x3d, 0xfa, 0xbb, 0xba}};
inline constexpr GUID kDeviceStreamId{0x11bd5120, 0xd124, 0x446b, {0x88, 0xe6, 0x17, 0x06, 0x02, 0x57, 0xff, 0xf9}};
inline constexpr GUID kDeviceStreamFrameServerShared{
    0x1cb378e9, 0xb279, 0x41d4, {0xaf, 0x97, 0x34, 0xa2, 0x43, 0xe6, 0x83, 0x20}};
inline constexpr GUID kDeviceStreamFrameSourceTypes{
    0x17145fd1, 0x1b2b, 0x423c, {0x80, 0x01, 0x2b, 0x68, 0x33, 0xed, 0x35, 0x88}};
inline constexpr UINT32 kFrameSourceTypesColor = 1;
inline constexpr DWORD kUsesCustomAllocator = 1;  // MFSampleAllocatorUsage_UsesCustomAllocator
// HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND): no property, method or event set is supported.
inline constexpr HRESULT kSetNotFound = static_cast<HRESULT>(0x80070492);

struct MediaStream2 : public IMFMediaStream {
  virtual HRESULT STDMETHODCALLTYPE SetStreamState(MF_STREAM_STATE value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStreamState(MF_STREAM_STATE* value) = 0;
};

struct SampleAllocatorControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetDefaultAllocator(DWORD output_stream, IUnknown* allocator) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAllocatorUsage(DWORD output_stream, DWORD* input_stream, DWORD* usage) = 0;
};

// The kernel-streaming structures are passed through untouched, so plain pointers.
struct KsControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE KsProperty(void* property, ULONG length, void* data, ULONG data_length,
                                               ULONG* returned) = 0;
  virtual HRESULT STDMETHODCALLTYPE KsMethod(void* method, ULONG length, void* data, ULONG data_length,
                                             ULONG* returned) = 0;
  virtual HRESULT STDMETHODCALLTYPE KsEvent(void* event, ULONG length, void* data, ULONG data_length,
                                            ULONG* returned) = 0;
};

}  // namespace corvalith::wincam
