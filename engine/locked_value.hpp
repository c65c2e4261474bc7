// A value behind a lock of its own, for the engine's services: the lock is
// held only to copy, swap or change the value in place, never across a wait,
// and a replaced value is freed after the lock is released.
//
//   LockedValue<core::ShowConfig, std::shared_mutex> show;
//   show.set(std::move(next));
//   auto countdown = show.read([](const core::ShowConfig& s) { return s.countdown_s; });
#pragma once

#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <utility>

namespace corvalith::engine {

template <class T, class Mutex = std::mutex>
class LockedValue {
 public:
  LockedValue() = default;
  explicit LockedValue(T value) : value_(std::move(value)) {}
  LockedValue(const LockedValue&) = delete;
  LockedValue& operator=(const LockedValue&) = delete;

  [[nodiscard]] T get() const {
    auto lock = read_lock();
    return value_;
  }

  void set(T value) { (void)exchange(std::move(value)); }

  [[nodiscard]] T exchange(T value) {
    {
      std::unique_lock lock(mutex_);
      std::swap(value_, value);
    }
    return value;
  }

  // `f` sees the value under the (shared) lock and hands back a copy of what
  // it needs; it must not wait.
  template <class F>
  auto read(F&& f) const -> std::decay_t<std::invoke_result_t<F&, const T&>> {
    auto lock = read_lock();
    return f(value_);
  }

  // `f` changes the value in place under the lock; it must not wait.
  template <class F>
  auto update(F&& f) -> std::decay_t<std::invoke_result_t<F&, T&>> {
    std::unique_lock lock(mutex_);
    return f(value_);
  }

 private:
  auto read_lock() const {
    if constexpr (std::is_same_v<Mutex, std::shared_mutex>) {
      return std::shared_lock(mutex_);
    } else {
      return std::unique_lock(mutex_);
    }
  }

  mutable Mutex mutex_;
  T value_{};
};

}  // namespace corvalith::engine
