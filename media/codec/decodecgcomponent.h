// The image decoder component: one global IDecodeCG2.
//
// It is replaced at every start of the components and takes the global
// surface factory as it is then, so the surface factory component must be
// made first.  The global pointer is read and replaced under its own lock.
#pragma once

#include "base/interfaceptr.h"
#include "interfaces/idecodecg.h"

namespace decodecg {

// Releases the current global decoder and installs a new one.  True.
bool CreateComponent();
// Releases the global decoder.
void DestroyComponent();
// The global decoder with a new reference; empty when there is none.  Both
// answer the same object.
common::CInterfacePtr<IDecodeCG> GetDecodeCG();
common::CInterfacePtr<IDecodeCG2> GetDecodeCG2();

}  // namespace decodecg
