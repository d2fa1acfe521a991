// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
#include "system/hostapi/singleinstance.h"

#include "platform/instancelock.h"

namespace win32only {

CDualBoot::CDualBoot() : m_lock(std::make_unique<platform::CInstanceLock>()) {}

CDualBoot::~CDualBoot() = default;

bool CDualBoot::Create(const std::string& name) {
  const auto result = m_lock->Acquire(name);
  m_heldElsewhere = result == platform::CInstanceLock::EResult::HeldElsewhere;
  return result == platform::CInstanceLock::EResult::Acquired;
}

bool CDualBoot::IsHeld() const { return m_lock->IsHeld(); }

std::string CDualBoot::UnsafeLockPath() const { return m_lock->RefusedPath(); }

}  // namespace win32only
