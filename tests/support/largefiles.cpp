/*
 * Makes sparse fixture files with POSIX calls and reads this process's peak resident size from
 * getrusage.
 */
#include "tests/support/largefiles.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

bool WriteSparseFile(const std::string& hostPath, const std::vector<uint8_t>& head, uint64_t size) {
  const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  const bool written =
      head.empty() || ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
  // ftruncate past the head leaves a hole, so size can exceed free disk space. A size below the
  // head's length cuts the head short.
  const bool sized = written && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  return ::close(fd) == 0 && sized;
}

int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss counts kilobytes on Linux, hence the factor 1024.
  return int64_t{usage.ru_maxrss} * 1024;
}

}  // namespace testsupport
