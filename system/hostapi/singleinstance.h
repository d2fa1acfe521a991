// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// The single-instance rule: the first process that takes the lock of a name
// (the "BootName" setting) keeps it for its lifetime; a later process of the
// same user and name is refused and must not start.  The lock goes away with
// the holder, also when the holder crashes.
#pragma once

#include <memory>
#include <string>

namespace platform {
class CInstanceLock;
}

namespace win32only {

class CDualBoot {
public:
  CDualBoot();
  virtual ~CDualBoot();
  CDualBoot(const CDualBoot&) = delete;
  CDualBoot& operator=(const CDualBoot&) = delete;

  // Lets go of a lock held before, then takes the lock of the name.  True
  // when this object now holds it; false when another process (or another
  // object) holds it, or the lock could not be made at all.
  bool Create(const std::string& name);
  // True when the last Create failed because the name is held elsewhere (the
  // "already running" case), as opposed to a system failure.
  bool IsHeldElsewhere() const { return m_heldElsewhere; }
  // After a failed Create: the lock folder or file (host path) that was
  // refused as unsafe, empty when the failure had another cause.
  std::string UnsafeLockPath() const;
  bool IsHeld() const;

private:
  std::unique_ptr<platform::CInstanceLock> m_lock;
  bool m_heldElsewhere = false;
};

}  // namespace win32only
