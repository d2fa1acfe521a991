// Files that claim to be large without taking the disk, and the process's
// peak memory, for tests that show a reader refuses what it cannot need
// before it reads or reserves anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Writes head at the start of a (host) file and extends it with a hole to
// `size` bytes.  False when the file system cannot hold such a file.
bool WriteSparseFile(const std::string& hostPath, const std::vector<uint8_t>& head, uint64_t size);

// The peak resident size of this process so far, in bytes.
int64_t PeakResidentBytes();

// How much the peak resident size grew while it lived.  A reader that
// touched the memory a damaged size asked for shows here.
class CPeakGrowth {
public:
  CPeakGrowth() : m_before(PeakResidentBytes()) {}
  int64_t Bytes() const { return PeakResidentBytes() - m_before; }

private:
  int64_t m_before;
};

// Far above what the readers need for the small fixtures, far below what
// the damaged sizes ask for.
inline constexpr int64_t kModestGrowthBytes = int64_t{64} << 20;

}  // namespace testsupport
