// A heap-held optional value, for records that hold a value of their own
// type (a settings record whose per-platform overrides are records of the
// same kind). It reads and writes like std::optional: null or absent is
// empty; `empty()` lets json::kSkipEmpty leave an empty box out.
#pragma once

#include <memory>
#include <utility>

#include "base/json/codec.hpp"

namespace corvalith::json {

template <class T>
class Box {
 public:
  Box() = default;
  Box(T v) : p_(std::make_unique<T>(std::move(v))) {}  // NOLINT: converts like std::optional
  Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() = default;

  bool has_value() const noexcept { return p_ != nullptr; }
  bool empty() const noexcept { return p_ == nullptr; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  void reset() noexcept { p_.reset(); }
  T& emplace(T v) {
    p_ = std::make_unique<T>(std::move(v));
    return *p_;
  }

  friend bool operator==(const Box& a, const Box& b) {
    if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
    return *a.p_ == *b.p_;
  }

 private:
  std::unique_ptr<T> p_;
};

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
