/*
 * Turns a failure into the sentence the user reads. Invalid and Refused already hold a whole
 * sentence; for the other kinds the text is just the name put into one.
 */
#include "golive/direct/link_error.hpp"

namespace corvalith::golive {

std::string format_link_error(const LinkError& e) {
  switch (e.kind) {
    case LinkErrorKind::Invalid:
    case LinkErrorKind::Refused:
      return e.text;
    case LinkErrorKind::Unreachable:
      return "Couldn't reach " + e.text + ".";
    case LinkErrorKind::TimedOut:
      return e.text + " took too long to answer.";
    case LinkErrorKind::Broken:
      return "The connection to " + e.text + " broke.";
  }
  return e.text;
}

}  // namespace corvalith::golive
