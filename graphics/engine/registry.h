// The resource registry: for each kind of resource, the list of every object
// the engine made (one reference each, creation order) and the release set
// of those whose count fell to 1.
//
// Invariant: every object in the release set is in the list, so it is alive;
// the purge drops those that only the list still holds.  Objects taken
// again after entering the set stay.
#pragma once

#include <algorithm>
#include <set>
#include <vector>

#include "base/interfaceptr.h"

namespace graphengined3d11 {

template <class T>
class CResourceKind {
public:
  // Keeps one reference to the new object.
  void Add(T* object) { m_list.emplace_back(object); }

  // The object's count fell to 1.
  void EnterReleaseSet(T* object) { m_releaseSet.insert(object); }

  void Purge() {
    if (m_releaseSet.empty())
      return;
    const std::vector<T*> candidates(m_releaseSet.begin(), m_releaseSet.end());
    for (T* object : candidates) {
      // The count seen after adding is 2 exactly when only the list holds it.
      const int32_t count = object->AddRef();
      object->Release();
      if (count != 2)
        continue;
      auto found = std::find_if(m_list.begin(), m_list.end(), [object](const auto& p) { return p.Get() == object; });
      if (found != m_list.end())
        m_list.erase(found);  // releases the list's reference: the object deletes itself
    }
    m_releaseSet.clear();
  }

  // The objects in creation order (no references added).
  std::vector<T*> Objects() const {
    std::vector<T*> objects;
    objects.reserve(m_list.size());
    for (const auto& p : m_list)
      objects.push_back(p.Get());
    return objects;
  }

  size_t Size() const { return m_list.size(); }

  // Lets go of every object: each first hears that its engine is gone.
  template <class Orphan>
  void Clear(Orphan orphan) {
    m_releaseSet.clear();
    for (auto& p : m_list)
      orphan(p.Get());
    m_list.clear();
  }

private:
  std::vector<common::CInterfacePtr<T>> m_list;
  std::set<T*> m_releaseSet;
};

}  // namespace graphengined3d11
