/*
 * Routes interface queries for the configurable test main system. The main window is asked first,
 * then the test's served answers in order, then the fallback main system.
 */
#include "tests/support/fakemainsystem.h"

namespace testsupport {

CFakeMainSystem::CFakeMainSystem(EServices services) {
  // A default-built system serves nothing and keeps an empty version text.
  if (services != kWithSettings)
    return;
  versionText = "1.02";
  Serve<IQeb40Ini2>(&ini);
  Serve<IDebugMode>(&debugMode);
  Serve<IQeb4xPath>(&paths);
}

void CFakeMainSystem::Serve(const SInterfaceId& id, std::function<void*()> answer) {
  // Dropping any earlier entry first keeps one answer per identifier, so the latest Serve wins.
  Withhold(id);
  m_services.emplace_back(id, std::move(answer));
}

void CFakeMainSystem::Withhold(const SInterfaceId& id) {
  std::erase_if(m_services, [&](const auto& service) { return service.first == id; });
}

void* CFakeMainSystem::QueryInterface(const SInterfaceId* id) {
  if (id == nullptr)
    return nullptr;
  if (window != nullptr) {
    if (void* answer = window->QueryService(id))
      return answer;
  }
  for (const auto& [served, answer] : m_services) {
    if (served == *id)
      return answer();
  }
  return fallback != nullptr ? fallback->QueryInterface(id) : nullptr;
}

}  // namespace testsupport
