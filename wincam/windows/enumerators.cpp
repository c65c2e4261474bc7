#include "wincam/windows/enumerators.hpp"

#include <limits>
#include <mutex>
#include <new>

#include "wincam/windows/com_object.hpp"
#include "wincam/windows/media_types.hpp"

namespace corvalith::wincam {

namespace {

std::uint64_t advanced(std::uint64_t position, ULONG n) {
  return position > std::numeric_limits<std::uint64_t>::max() - n ? std::numeric_limits<std::uint64_t>::max()
                                                                  : position + n;
}

class PinEnumerator final : public ComObject, public IEnumPins {
 public:
  PinEnumerator(IPin* pin, std::uint64_t position) : pin_(take_ref(pin)), position_(position) {}
  ~PinEnumerator() override { pin_->Release(); }

  CORVALITH_COM_UNKNOWN

  STDMETHODIMP Next(ULONG n, IPin** pins, ULONG* fetched) override {
    if (pins == nullptr || (n != 1 && fetched == nullptr)) return E_POINTER;
    ULONG given = 0;
    {
      std::lock_guard g(lock_);
      if (n >= 1 && position_ == 0) {
        pins[0] = take_ref(pin_);
        position_ = 1;
        given = 1;
      }
    }
    if (fetched != nullptr) *fetched = given;
    return given == n ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG n) override {
    std::lock_guard g(lock_);
    position_ = advanced(position_, n);
    return position_ <= 1 ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    std::lock_guard g(lock_);
    position_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumPins** out) override {
    if (out == nullptr) return E_POINTER;
    std::lock_guard g(lock_);
    *out = make_pin_enumerator(pin_, position_);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 protected:
  IUnknown* identity() override { return static_cast<IEnumPins*>(this); }
  void* table_for(REFIID iid) override {
    return IsEqualIID(iid, IID_IEnumPins) ? static_cast<IEnumPins*>(this) : nullptr;
  }

 private:
  IPin* pin_;
  std::mutex lock_;
  std::uint64_t position_;
};

class MediaTypeEnumerator final : public ComObject, public IEnumMediaTypes {
 public:
  MediaTypeEnumerator(std::shared_ptr<const std::vector<CameraFormat>> formats, std::uint64_t position)
      : formats_(std::move(formats)), position_(position) {}

  CORVALITH_COM_UNKNOWN

  STDMETHODIMP Next(ULONG n, AM_MEDIA_TYPE** types, ULONG* fetched) override {
    if (types == nullptr || (n != 1 && fetched == nullptr)) return E_POINTER;
    ULONG given = 0;
    HRESULT failed = S_OK;
    {
      std::lock_guard g(lock_);
      while (given < n && position_ < formats_->size()) {
        failed = new_am_media_type((*formats_)[position_], &types[given]);
        if (FAILED(failed)) break;
        ++given;
        ++position_;
      }
    }
    if (fetched != nullptr) *fetched = given;
    if (FAILED(failed)) return failed;
    return given == n ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG n) override {
    std::lock_guard g(lock_);
    position_ = advanced(position_, n);
    return position_ <= formats_->size() ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    std::lock_guard g(lock_);
    position_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumMediaTypes** out) override {
    if (out == nullptr) return E_POINTER;
    std::lock_guard g(lock_);
    *out = make_media_type_enumerator(formats_, position_);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 protected:
  IUnknown* identity() override { return static_cast<IEnumMediaTypes*>(this); }
  void* table_for(REFIID iid) override {
    return IsEqualIID(iid, IID_IEnumMediaTypes) ? static_cast<IEnumMediaTypes*>(this) : nullptr;
  }

 private:
  std::shared_ptr<const std::vector<CameraFormat>> formats_;
  std::mutex lock_;
  std::uint64_t position_;
};

}  // namespace

IEnumPins* make_pin_enumerator(IPin* pin, std::uint64_t position) {
  return static_cast<IEnumPins*>(new (std::nothrow) PinEnumerator(pin, position));
}

IEnumMediaTypes* make_media_type_enumerator(std::shared_ptr<const std::vector<CameraFormat>> formats,
                                            std::uint64_t position) {
  return static_cast<IEnumMediaTypes*>(new (std::nothrow) MediaTypeEnumerator(std::move(formats), position));
}

}  // namespace corvalith::wincam
