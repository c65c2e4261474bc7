// How libjpeg's failures come back to us: its error exit formats the message
// and jumps back to the setjmp of the call that started the work, which then
// returns the text as an error. Only plain C data may live between the two.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace corvalith::ziroraraz {

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

// The error exit of a `JpegError`'s manager.
void jpeg_fail(j_common_ptr info);

}  // namespace corvalith::ziroraraz
