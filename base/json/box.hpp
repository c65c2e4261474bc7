// A heap-held optional value, for records that hold a value of their own
// type (a settings record whose per-platform overrides are records of the
// same kind), or a parsed Value without its header. It reads and writes like
// std::optional: null or absent is empty, json::kSkipNone leaves an empty box
// out, and so does json::kSkipEmpty.
#pragma once

#include <memory>
#include <utility>

#include "base/json/codec.hpp"

namespace corvalith::json {

template <class T>
class Box {
 public:
  Box() noexcept;
  Box(T v);  // NOLINT: converts like std::optional
  Box(const Box& o);
  Box(Box&& o) noexcept;
  Box& operator=(const Box& o);
  Box& operator=(Box&& o) noexcept;
  ~Box();

  bool has_value() const noexcept { return p_ != nullptr; }
  bool empty() const noexcept { return p_ == nullptr; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  void reset() noexcept;
  T& emplace(T v);

  bool operator==(const Box& o) const;

 private:
  std::unique_ptr<T> p_;
};

// Everything that copies, destroys or compares the value stands out of the
// class, so a record can hold a Box of a type its header only declares.
template <class T>
Box<T>::Box() noexcept = default;
template <class T>
Box<T>::Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
template <class T>
Box<T>::Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
template <class T>
Box<T>::Box(Box&& o) noexcept = default;
template <class T>
Box<T>& Box<T>::operator=(const Box& o) {
  if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
  return *this;
}
template <class T>
Box<T>& Box<T>::operator=(Box&& o) noexcept = default;
template <class T>
Box<T>::~Box() = default;
template <class T>
void Box<T>::reset() noexcept {
  p_.reset();
}
template <class T>
T& Box<T>::emplace(T v) {
  p_ = std::make_unique<T>(std::move(v));
  return *p_;
}
template <class T>
bool Box<T>::operator==(const Box& o) const {
  if (!p_ || !o.p_) return !p_ && !o.p_;
  return *p_ == *o.p_;
}

// A parsed value held by a record whose header declares Value only
// (base/json/value_fwd.hpp): its members are compiled once, in base.
extern template class Box<Value>;

namespace detail {
template <class T>
struct IsOptional<Box<T>> : std::true_type {};
}  // namespace detail

template <class T>
struct Codec<Box<T>> {
  static Status read(Deserializer& de, Box<T>& out) {
    auto null = de.read_null();
    if (!null) return std::unexpected(null.error());
    if (*null) {
      out.reset();
      return {};
    }
    T v{};
    if (auto s = Codec<T>::read(de, v); !s) return s;
    out.emplace(std::move(v));
    return {};
  }
  static void write(Serializer& s, const Box<T>& v) {
    if (v) {
      Codec<T>::write(s, *v);
    } else {
      s.write_null();
    }
  }
};

}  // namespace corvalith::json
