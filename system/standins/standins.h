// STAND-INS for subsystems that are not built yet.
//
// Everything in this folder takes the place of another subsystem's work until
// it lands: the components' start-up and destruction functions and the calls
// of the engine-side start.
// Each stand-in succeeds and logs what it did with DebugPrintLine; the order
// log (mainsystem::OrderLog) is written by the component table and the
// engine-start list that call them, so it stays the same when a stand-in is
// replaced.
//
// Only the component table (system/mainsystem/componenttable.cpp), the
// engine-start list (system/mainsystem/enginestart.cpp) and tests include
// the headers of this folder; the rest of the engine declares what it needs
// of a stand-in in its own header and the stand-in defines it.  When a
// subsystem lands, its owner deletes its entry below (and its definition in
// standins.cpp), declares the same functions in its own header and includes
// that header where the entry was used.
#pragma once

#include <cstdint>
#include <string>

#include "base/interfaceid.h"

class IComponentSupplier;

// ---- components --------------------------------------------------------------
// X(namespace, parameters of CreateComponent).  Each stand-in replaces its
// global with a new one and answers true unless a test made it fail.
// Every component has landed: the list is empty.
#define TAZRE_STANDIN_COMPONENTS(X) \
  /* every entry ends with a backslash; the list ends here */

#define TAZRE_STANDIN_DECLARE(ns, parameters) \
  namespace ns {                              \
  bool CreateComponent parameters;            \
  void DestroyComponent();                    \
  bool ComponentExists();                     \
  }
TAZRE_STANDIN_COMPONENTS(TAZRE_STANDIN_DECLARE)
#undef TAZRE_STANDIN_DECLARE

namespace mainsystem::standins {

// A start that fails, by its name in the order log, for tests of a failed
// component start; empty: none fails.  With every stand-in landed the 3D
// engine's row ("sealengine") still asks it (StepFailsForTest).
void SetFailingStep(const std::string& name);
bool StepFailsForTest(const std::string& name);

}  // namespace mainsystem::standins
