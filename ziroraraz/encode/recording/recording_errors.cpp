/*
 * Turns a failed write into words for the user and brings the damaged recording file to a close.
 * describe_write_error sorts an IoError by its kind and system code into one fixed pair of reason
 * and advice. stop_recording_after_error takes over the writer, has the file cut back to the
 * length the writer reports as kept, and returns the text with that length in it, so a caller only
 * has to store the result.
 */
#include "ziroraraz/encode/recording/recording_errors.hpp"

#include <cerrno>

#include "base/log.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::encode"};
constexpr std::size_t kDetailErrorChars = 200;

struct Reason {
  const char* reason;
  const char* advice;
};
constexpr Reason kFull{"the disk is full", "Free some space or choose another drive, then record again."};
constexpr Reason kQuota{"the disk quota is used up", "Free some space or choose another drive, then record again."};
constexpr Reason kGone{"the drive isn't there anymore", "Connect it again or choose another folder, then record again."};
constexpr Reason kDenied{"the folder can't be written", "Choose a folder you can write to, then record again."};
constexpr Reason kOther{"the file couldn't be written", "Check the drive, or choose another folder, then record again."};

// The codes by which this system says a disk is full, over quota, or gone.
bool code_in(const std::optional<int>& code, std::initializer_list<int> codes) {
  if (!code) return false;
  for (int c : codes)
    if (*code == c) return true;
  return false;
}

}  // namespace

WriteErrorText describe_write_error(const IoError& e) {
  // Kind and code are both asked because kind_of_code has no kind for some codes: EIO arrives as
  // IoKind::Other and is recognised as a lost drive only through the list of codes below.
  const bool full = e.kind == IoKind::StorageFull || code_in(e.code, {ENOSPC});
  const bool quota = e.kind == IoKind::QuotaExceeded || code_in(e.code, {EDQUOT});
  const bool gone = e.kind == IoKind::NotFound || e.kind == IoKind::NotConnected || e.kind == IoKind::BrokenPipe ||
                    code_in(e.code, {ENXIO, ENODEV, EIO, ESTALE, ENOMEDIUM});
  const bool read_only_code = code_in(e.code, {EROFS});
  const bool denied = e.kind == IoKind::PermissionDenied || e.kind == IoKind::ReadOnlyFilesystem;
  const Reason* r = &kOther;
  // The first match wins; an error that matches nothing keeps kOther.
  if (full) {
    r = &kFull;
  } else if (quota) {
    r = &kQuota;
  } else if (gone) {
    r = &kGone;
  } else if (denied || (e.code && read_only_code)) {
    r = &kDenied;
  }
  const auto text = to_text(e);
  WriteErrorText out;
  out.reason = r->reason;
  out.detail = std::string(r->advice) + " What was recorded until now is saved and plays. (" +
               std::string(base::take_chars(text, kDetailErrorChars)) + ")";
  return out;
}

void close_recording_file(RecordingFile& file, std::uint64_t length) { file.close_at(length); }

WriteErrorText stop_recording_after_error(RecordingWriter writer, const IoError& error) {
  // The length is read first because take_file moves the file out of the writer. The same value
  // then cuts the file, goes into the log and is returned.
  const auto kept = writer.kept_length();
  auto file = std::move(writer).take_file();
  { auto released = std::move(writer); }
  close_recording_file(file, kept);
  auto text = describe_write_error(error);
  base::log_error(kTarget, "the recording stopped; the file so far was kept error={} reason={} kept={}", to_text(error),
                  text.reason, kept);
  text.kept_bytes = kept;
  return text;
}

}  // namespace corvalith::ziroraraz
