/*
 * Points descriptor 2 at /dev/null and keeps a duplicate, from which the destructor restores it.
 */
#include "platform/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

namespace zz::platform {

QuietStandardError::QuietStandardError() {
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  // Numbered 3 or higher, so the copy never fills a closed standard descriptor's slot.
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ >= 0 && dup2(null, STDERR_FILENO) < 0) {
    close(saved_);
    saved_ = -1;
  }
  close(null);
}

QuietStandardError::~QuietStandardError() {
  if (saved_ < 0) return;
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

}  // namespace zz::platform
