// A value of the Studio's window thread with a run-time borrow check: any number
// of readers, or one writer. The check catches re-entrance on that one thread (an
// engine callback or a nested operation reaching a value while it is being
// changed); it is not a lock between threads. A conflicting borrow is a fault of
// the program: it is logged with the place that asked and answered as the
// operation's internal failure, so the operation changes nothing and the program
// goes on.
#pragma once

#include <cstdint>
#include <expected>
#include <source_location>
#include <utility>

#include "studio/document/stage_error.hpp"

namespace corvalith::studio {

void log_borrow_conflict(bool wanted_write, const std::source_location& where) noexcept;

template <class T>
class BorrowCell {
 public:
  BorrowCell() = default;
  explicit BorrowCell(T value) : value_(std::move(value)) {}
  BorrowCell(const BorrowCell&) = delete;
  BorrowCell& operator=(const BorrowCell&) = delete;

  class Reader {
   public:
    Reader(Reader&& o) noexcept : cell_(std::exchange(o.cell_, nullptr)) {}
    Reader& operator=(Reader&&) = delete;
    ~Reader() {
      if (cell_ != nullptr) --cell_->state_;
    }
    const T& operator*() const { return cell_->value_; }
    const T* operator->() const { return &cell_->value_; }

   private:
    friend class BorrowCell;
    explicit Reader(BorrowCell* cell) : cell_(cell) { ++cell_->state_; }
    BorrowCell* cell_;
  };

  class Writer {
   public:
    Writer(Writer&& o) noexcept : cell_(std::exchange(o.cell_, nullptr)) {}
    Writer& operator=(Writer&&) = delete;
    ~Writer() {
      if (cell_ != nullptr) cell_->state_ = 0;
    }
    T& operator*() const { return cell_->value_; }
    T* operator->() const { return &cell_->value_; }

   private:
    friend class BorrowCell;
    explicit Writer(BorrowCell* cell) : cell_(cell) {
      cell_->state_ = -1;
      ++cell_->writes_;
    }
    BorrowCell* cell_;
  };

  [[nodiscard]] StageResult<Reader> read(std::source_location where = std::source_location::current()) {
    if (state_ < 0) {
      log_borrow_conflict(false, where);
      return std::unexpected(failure::busy());
    }
    return Reader(this);
  }
  [[nodiscard]] StageResult<Writer> write(std::source_location where = std::source_location::current()) {
    if (state_ != 0) {
      log_borrow_conflict(true, where);
      return std::unexpected(failure::busy());
    }
    return Writer(this);
  }
  [[nodiscard]] bool free() const { return state_ == 0; }
  [[nodiscard]] bool writing() const { return state_ < 0; }
  // Raised by every write borrow: what was read before it may have changed.
  [[nodiscard]] std::uint64_t writes() const { return writes_; }
  // Where the value lives, to tell it from a copy; never read through.
  [[nodiscard]] const T* address() const { return &value_; }

 private:
  T value_{};
  std::int32_t state_ = 0;  // 0 free, n > 0 readers, -1 the writer
  std::uint64_t writes_ = 0;
};

}  // namespace corvalith::studio
