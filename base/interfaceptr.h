// Interface smart pointer.
//
// CInterfacePtr owns one reference to the object it points at and guards the
// raw pointer with its own slim reader/writer lock (base/slimlock.h), so one
// pointer variable may be read and replaced from several threads: copies take
// the lock shared (the object cannot be released between reading the pointer
// and adding the copy's reference), replacements take it exclusively, and a
// plain read of the raw pointer is one atomic load.  Invariant: a non-null
// raw pointer always carries exactly one reference that belongs to this
// smart pointer.
//
// The lock guards the pointer, not the object.  The old object's Release runs
// while the pointer's exclusive lock is held: code reached from that release
// must not copy or replace the same smart pointer.
#pragma once

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "base/slimlock.h"

namespace common {

// Tag for the constructions that take over the caller's reference.
struct AdoptRefTag {
  explicit AdoptRefTag() = default;
};
inline constexpr AdoptRefTag AdoptRef{};

template <class T, int N = 0>
class CInterfacePtr {
  static_assert(N == 0, "only the instance with 0 exists");

public:
  CInterfacePtr() = default;

  // Adds a reference to p (when not null).
  explicit CInterfacePtr(T* p) {
    if (p)
      p->AddRef();
    m_ptr.store(p, std::memory_order_release);
  }

  // Takes over the caller's reference to p (results of creating functions).
  CInterfacePtr(T* p, AdoptRefTag) : m_ptr(p) {}

  CInterfacePtr(const CInterfacePtr& other) {
    std::shared_lock lock(other.m_lock);
    T* p = other.m_ptr.load(std::memory_order_relaxed);
    if (p)
      p->AddRef();
    m_ptr.store(p, std::memory_order_release);
  }

  // Nobody else can reach a pointer under construction: only the source is
  // locked.
  CInterfacePtr(CInterfacePtr&& other) noexcept {
    std::unique_lock source(other.m_lock);
    m_ptr.store(other.m_ptr.exchange(nullptr, std::memory_order_acq_rel), std::memory_order_release);
  }

  // Nor can anybody reach one being destroyed: no lock, and an empty pointer
  // costs one load.
  ~CInterfacePtr() {
    if (T* old = m_ptr.load(std::memory_order_acquire)) {
      m_ptr.store(nullptr, std::memory_order_relaxed);
      old->Release();
    }
  }

  CInterfacePtr& operator=(const CInterfacePtr& other) {
    if (&other == this)
      return *this;
    std::unique_lock source(other.m_lock);
    std::unique_lock dest(m_lock);
    T* p = other.m_ptr.load(std::memory_order_relaxed);
    if (m_ptr.load(std::memory_order_relaxed) != p) {
      ReleaseLocked();
      if (p)
        p->AddRef();
      m_ptr.store(p, std::memory_order_release);
    }
    dest.unlock();
    return *this;
  }

  CInterfacePtr& operator=(CInterfacePtr&& other) noexcept {
    if (&other == this)
      return *this;
    std::unique_lock source(other.m_lock);
    std::unique_lock dest(m_lock);
    // Both holding the same object: each keeps its own reference.
    T* p = other.m_ptr.load(std::memory_order_relaxed);
    if (m_ptr.load(std::memory_order_relaxed) != p) {
      ReleaseLocked();
      m_ptr.store(p, std::memory_order_release);
      other.m_ptr.store(nullptr, std::memory_order_release);
    }
    dest.unlock();
    return *this;
  }

  // Empties the pointer, releasing the held object.
  void Release() {
    std::unique_lock lock(m_lock);
    ReleaseLocked();
  }

  // Points at p, adding a reference; nothing happens when p is already held.
  void Reset(T* p) {
    std::unique_lock lock(m_lock);
    if (p == m_ptr.load(std::memory_order_relaxed))
      return;
    ReleaseLocked();
    if (p)
      p->AddRef();
    m_ptr.store(p, std::memory_order_release);
  }

  // Takes over the caller's reference to p; the held object is released even
  // when it is p itself.
  void Attach(T* p) {
    std::unique_lock lock(m_lock);
    ReleaseLocked();
    m_ptr.store(p, std::memory_order_release);
  }

  // Hands the held reference to the caller and empties the pointer.
  [[nodiscard]] T* Detach() {
    std::unique_lock lock(m_lock);
    return m_ptr.exchange(nullptr, std::memory_order_acq_rel);
  }

  // The raw pointer without a reference: valid while this pointer holds it.
  // Reading it needs no lock: the word is atomic, and a writer stores it
  // only once the object it names carries this pointer's reference.
  T* Get() const { return m_ptr.load(std::memory_order_acquire); }
  T* operator->() const { return Get(); }
  bool IsNull() const { return Get() == nullptr; }
  bool IsNotNull() const { return Get() != nullptr; }
  explicit operator bool() const { return IsNotNull(); }

private:
  void ReleaseLocked() {
    if (T* old = m_ptr.exchange(nullptr, std::memory_order_acq_rel))
      old->Release();
  }

  std::atomic<T*> m_ptr{nullptr};
  mutable CSlimReaderWriterLock m_lock;
};

// Adopts the reference that a creating function returned.
template <class T>
CInterfacePtr<T> AdoptInterface(T* p) {
  return CInterfacePtr<T>(p, AdoptRef);
}

}  // namespace common
