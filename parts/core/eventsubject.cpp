/*
 * Implements the observer list and its notification walk. Notify filters by mask and by the
 * once-only Created rule, then walks a copy of the list. m_changes lets the walk skip observers
 * removed meanwhile. m_destroyed points at a flag on the walk's stack, so the destructor can stop
 * a running walk before it touches freed members.
 */
#include "parts/core/eventsubject.h"

#include <algorithm>

namespace partsengine {

CEventSubject::~CEventSubject() {
  // Set only while a walk runs; raising its flag makes that walk return at once.
  if (m_destroyed)
    *m_destroyed = true;
}

bool CEventSubject::GetEventSource(SEventSource& out) const {
  return m_source != nullptr && m_source->GetEventSource(out);
}

void CEventSubject::SetMasked(int32_t type, bool masked) {
  if (type >= 0 && type < kEventTypeCount)
    m_mask[type] = masked;
}

bool CEventSubject::IsMasked(int32_t type) const { return type >= 0 && type < kEventTypeCount && m_mask[type]; }

void CEventSubject::AddObserver(IEventObserver* observer) {
  if (!observer || HasObserver(observer))
    return;
  m_observers.push_back(observer);
  // Counting the change makes a running walk re-check membership.
  ++m_changes;
}

void CEventSubject::RemoveObserver(IEventObserver* observer) {
  auto found = std::find(m_observers.begin(), m_observers.end(), observer);
  if (found == m_observers.end())
    return;
  m_observers.erase(found);
  ++m_changes;
}

bool CEventSubject::HasObserver(const IEventObserver* observer) const {
  return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

void CEventSubject::Notify(const IEventArgs& args, IEventSender* sender) {
  const int32_t type = args.GetEventType();
  if (IsMasked(type))
    return;
  // The mask is checked first, so a masked Created does not count as sent; an unmasked one is
  // marked sent even when no observer hears it.
  if (type == kEventCreated) {
    if (m_createdSent)
      return;
    m_createdSent = true;
  }
  if (m_observers.empty())
    return;
  IEventSender* const from = sender ? sender : GetSender();
  // The observers of the moment the walk began.  One observer, the common
  // case, needs no copy.
  IEventObserver* single = nullptr;
  std::vector<IEventObserver*> snapshot;
  if (m_observers.size() == 1)
    single = m_observers.front();
  else
    snapshot = m_observers;
  IEventObserver* const* begin = single ? &single : snapshot.data();
  const size_t count = single ? 1 : snapshot.size();

  bool destroyed = false;
  bool* const outer = m_destroyed;
  // Each nested walk has its own flag; keeping the previous pointer lets a destruction reach the
  // enclosing walk too.
  m_destroyed = &destroyed;
  const uint32_t changesAtStart = m_changes;
  for (size_t i = 0; i < count; ++i) {
    IEventObserver* observer = begin[i];
    // Once the list changed, an observer no longer registered may be gone.
    if (m_changes != changesAtStart && !HasObserver(observer))
      continue;
    observer->OnEvent(from, args);
    if (destroyed) {
      if (outer)
        *outer = true;
      // m_destroyed is not restored, since the subject is gone.
      return;
    }
  }
  m_destroyed = outer;
}

}  // namespace partsengine
