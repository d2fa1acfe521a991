// Reference-counted interfaces.
//
// Every object that crosses a component boundary is reached through an
// abstract interface whose first two operations are AddRef and Release.  The
// count lives in the object; the last Release destroys it.  Nobody deletes an
// interface object directly.
//
// Virtual operation order of every counted class:
//   AddRef, Release, <the interface's own operations>, OnRelease, ~destructor
#pragma once

#include <atomic>
#include <cstdint>

class IInterface {
public:
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;

protected:
  // Not deleted through this interface: the last Release does that.
  ~IInterface() = default;
};

namespace common {

// Implements the count for interface I.  Release hands every count it
// produces (not only 0) to OnRelease; a class decides there what 0 means.
template <class I>
class NotifyRefCounter : public I {
public:
  NotifyRefCounter() = default;
  NotifyRefCounter(const NotifyRefCounter&) = delete;
  NotifyRefCounter& operator=(const NotifyRefCounter&) = delete;

  int32_t AddRef() override { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }

  int32_t Release() override {
    const int32_t count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // The object may be gone after this call: return the local only.
    OnRelease(count);
    return count;
  }

  virtual void OnRelease(int32_t count) = 0;
  virtual ~NotifyRefCounter() = default;

protected:
  int32_t RefCountForTest() const { return m_refCount.load(std::memory_order_relaxed); }

private:
  std::atomic<int32_t> m_refCount{1};
};

// The usual counting: the Release that produces 0 destroys the object.
template <class I>
class SuicideRefCounter : public NotifyRefCounter<I> {
public:
  void OnRelease(int32_t count) override {
    if (count == 0)
      delete this;
  }
};

// For objects whose lifetime another object governs: counting does nothing.
template <class I>
class UncountedInterface : public I {
public:
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
};

}  // namespace common
