// The error value of failures that are no caller's fault: a job that threw, a task
// that was cancelled, a worker that went away. It carries one text for the log and
// for whoever turns it into a user-facing record.
#pragma once

#include <string>

namespace corvalith::base {

struct InternalError {
  std::string message;

  friend bool operator==(const InternalError&, const InternalError&) = default;
};

inline const std::string& to_text(const InternalError& e) { return e.message; }

}  // namespace corvalith::base
