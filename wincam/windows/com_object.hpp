// What every COM object of the camera library shares: one atomic count for all its
// interfaces, one identity (the pointer QueryInterface gives for IUnknown), and
// agility: IAgileObject, and IMarshal through the free-threaded marshaler, so every
// apartment gets a direct pointer. No object supports aggregation.
#pragma once

#include <objidl.h>
#include <windows.h>

#include <atomic>

namespace corvalith::wincam {

class ComObject {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  virtual ~ComObject() = default;

  ULONG add_ref() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG release() {
    const ULONG n = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0) delete this;
    return n;
  }
  // IUnknown and IAgileObject give the identity, the object's own tables theirs,
  // IMarshal a marshaler that passes every call to the free-threaded one.
  HRESULT query(REFIID iid, void** out);

 protected:
  [[nodiscard]] virtual IUnknown* identity() = 0;
  // The table answering `iid`, or null.
  [[nodiscard]] virtual void* table_for(REFIID iid) = 0;

 private:
  std::atomic<ULONG> count_{1};
};

// Whether an interface id passed by reference is null (C callers can pass one).
[[nodiscard]] bool null_ref(const void* p);

// The three IUnknown methods of an object's every table, all going to its ComObject.
#define CORVALITH_COM_UNKNOWN                                                              \
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return query(iid, out); } \
  STDMETHODIMP_(ULONG) AddRef() override { return add_ref(); }                             \
  STDMETHODIMP_(ULONG) Release() override { return release(); }

// Runs a method's body that allocates: running out of memory is E_OUTOFMEMORY, never
// an exception through the caller's frames.
template <class Body>
HRESULT guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// Takes a new reference to a COM pointer that may be null.
template <class T>
T* take_ref(T* p) {
  if (p != nullptr) p->AddRef();
  return p;
}
template <class T>
void drop_ref(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

}  // namespace corvalith::wincam
