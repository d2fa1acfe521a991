// The common base of the engine's registered resources.
//
// Each resource keeps a plain pointer to its engine and counts references
// with a notification: at count 1 (only the registry still holds it) it
// enters its kind's release set, at 0 it deletes itself.  When the engine
// goes first, it orphans its resources: an orphan keeps its description but
// can reach no device and enters no release set.
#pragma once

#include "base/interface.h"

namespace graphengined3d11 {

class CGraphEngine;

template <class I, class Self>
class CRegisteredResource : public common::NotifyRefCounter<I> {
public:
  // The engine is going away.
  void Orphan() {
    static_cast<Self*>(this)->ReleaseDeviceObjects();
    m_engine = nullptr;
  }

  void OnRelease(int32_t count) override {
    if (count == 0) {
      delete this;
      return;
    }
    if (count == 1 && m_engine != nullptr)
      Self::KindOf(*m_engine).EnterReleaseSet(static_cast<Self*>(this));
  }

protected:
  explicit CRegisteredResource(CGraphEngine* engine) : m_engine(engine) {}

  CGraphEngine* m_engine;
};

}  // namespace graphengined3d11
