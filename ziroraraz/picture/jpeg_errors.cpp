/*
 * Turns a libjpeg failure into text and a jump to the caller's setjmp.
 */
#include "ziroraraz/picture/jpeg_errors.hpp"

namespace corvalith::ziroraraz {

void jpeg_fail(j_common_ptr info) {
  // The cast holds only while mgr stays the first member of JpegError.
  auto* e = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, e->text);
  std::longjmp(e->jump, 1);
}

}  // namespace corvalith::ziroraraz
