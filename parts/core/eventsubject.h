// The event subject: the list of observers an object reports its events to.
// Every component, view, component set, parts controller and layer input
// controller has one.  It drops masked identifiers and lets Created through
// only once.
//
// The subject is also the sender its notifications name unless the caller
// names another: an observer that compares senders (a component set telling
// its children apart) compares subjects.  Who the events stand for (the parts
// number and script tags a message records) is answered by the subject's
// source, the component or view that owns it.
//
// A walk over the observers calls exactly those registered when Notify began,
// in registration order, each at most once; an observer removed during the
// walk (by any observer) is not called any more, and an observer added
// during the walk is first called by the next Notify.  The subject itself may
// be destroyed by an observer: the walk then stops.  Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "parts/core/events.h"

namespace partsengine {

class CEventSubject : public IEventSender {
public:
  CEventSubject() = default;
  CEventSubject(const CEventSubject&) = delete;
  CEventSubject& operator=(const CEventSubject&) = delete;
  virtual ~CEventSubject();

  // sender: null means the subject's own sender.
  void Notify(const IEventArgs& args, IEventSender* sender = nullptr);
  // Appends the observer unless it is registered already (or null).
  void AddObserver(IEventObserver* observer);
  // Removes its first registration; nothing when absent.
  void RemoveObserver(IEventObserver* observer);
  bool HasObserver(const IEventObserver* observer) const;
  size_t GetObserverCount() const { return m_observers.size(); }

  // The sender observers receive when a notification names none: the
  // subject itself unless set (null: events without a sending parts).
  void SetSender(IEventSender* sender) { m_sender = sender; m_senderSet = true; }
  IEventSender* GetSender() { return m_senderSet ? m_sender : this; }
  // Who answers for the events of this subject; null: nobody.
  void SetSource(const IEventSender* source) { m_source = source; }
  bool GetEventSource(SEventSource& out) const override;

  void MarkCreatedSent() { m_createdSent = true; }
  bool IsCreatedSent() const { return m_createdSent; }
  // Identifiers outside 0..30 are ignored.
  void SetMasked(int32_t type, bool masked);
  bool IsMasked(int32_t type) const;

private:
  std::vector<IEventObserver*> m_observers;
  IEventSender* m_sender = nullptr;
  bool m_senderSet = false;
  const IEventSender* m_source = nullptr;
  bool m_createdSent = false;
  bool m_mask[kEventTypeCount] = {};
  // Changes of the list since construction: a walk re-checks membership
  // only after a change.
  uint32_t m_changes = 0;
  // Set while a walk runs: the innermost walk's flag, raised by the
  // destructor.
  bool* m_destroyed = nullptr;
};

}  // namespace partsengine
