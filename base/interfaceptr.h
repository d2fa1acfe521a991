// Interface smart pointer.
//
// CInterfacePtr owns one reference to the object it points at and guards the
// raw pointer with its own reader/writer lock, so one pointer variable may be
// read and replaced from several threads.  Invariant: a non-null raw pointer
// always carries exactly one reference that belongs to this smart pointer.
//
// The lock guards the pointer, not the object.  The old object's Release runs
// while the pointer's exclusive lock is held: code reached from that release
// must not touch the same smart pointer.
#pragma once

#include <mutex>
#include <shared_mutex>
#include <utility>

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
    std::unique_lock lock(m_lock);
    m_ptr = p;
    if (m_ptr)
      m_ptr->AddRef();
  }

  // Takes over the caller's reference to p (results of creating functions).
  CInterfacePtr(T* p, AdoptRefTag) : m_ptr(p) {}

  CInterfacePtr(const CInterfacePtr& other) {
    std::shared_lock lock(other.m_lock);
    m_ptr = other.m_ptr;
    if (m_ptr)
      m_ptr->AddRef();
  }

  CInterfacePtr(CInterfacePtr&& other) noexcept { *this = std::move(other); }

  ~CInterfacePtr() { Release(); }

  CInterfacePtr& operator=(const CInterfacePtr& other) {
    if (&other == this)
      return *this;
    std::unique_lock source(other.m_lock);
    std::unique_lock dest(m_lock);
    if (m_ptr != other.m_ptr) {
      ReleaseLocked();
      m_ptr = other.m_ptr;
      if (m_ptr)
        m_ptr->AddRef();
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
    if (m_ptr != other.m_ptr) {
      ReleaseLocked();
      m_ptr = other.m_ptr;
      other.m_ptr = nullptr;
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
    if (p == m_ptr)
      return;
    ReleaseLocked();
    m_ptr = p;
    if (m_ptr)
      m_ptr->AddRef();
  }

  // Takes over the caller's reference to p; the held object is released even
  // when it is p itself.
  void Attach(T* p) {
    std::unique_lock lock(m_lock);
    ReleaseLocked();
    m_ptr = p;
  }

  // Hands the held reference to the caller and empties the pointer.
  [[nodiscard]] T* Detach() {
    std::unique_lock lock(m_lock);
    return std::exchange(m_ptr, nullptr);
  }

  // The raw pointer without a reference: valid while this pointer holds it.
  T* Get() const {
    std::shared_lock lock(m_lock);
    return m_ptr;
  }
  T* operator->() const { return Get(); }
  bool IsNull() const { return Get() == nullptr; }
  bool IsNotNull() const { return Get() != nullptr; }
  explicit operator bool() const { return IsNotNull(); }

private:
  void ReleaseLocked() {
    if (T* old = std::exchange(m_ptr, nullptr))
      old->Release();
  }

  T* m_ptr = nullptr;
  mutable std::shared_mutex m_lock;
};

// Adopts the reference that a creating function returned.
template <class T>
CInterfacePtr<T> AdoptInterface(T* p) {
  return CInterfacePtr<T>(p, AdoptRef);
}

}  // namespace common
