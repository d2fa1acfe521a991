// The machine's own script libraries: "system" (the host services a game
// loop needs) and "Qeb43VM" (questions about the machine itself).  Both are
// stateless dispatchers that reach the running machine through
// GetNativeMachine().
#pragma once

#include <string>
#include <vector>

#include "vm/hll/hlltable.h"

namespace qeb43vm {

class CAinFile;
class CHLLArg;
class CHLLValue;
class IVMArray;

// systemDispatcher, systemLibrary(), Qeb43VMDispatcher, Qeb43VMLibrary();
// both are listed with the other built-in libraries by the main system.
TAZRE_HLL_LIBRARY_DECL(system);
TAZRE_HLL_LIBRARY_DECL(Qeb43VM);

// A Shift-JIS-aware test for "@" in a function name: a trail byte that
// equals "@" does not count.
bool NameHasAtSign(const std::string& name);
// Fills a string array with the name of every script function in number
// order, leaving out empty names and names with an at sign.
bool FillFunctionNames(const CAinFile& image, IVMArray* array);

}  // namespace qeb43vm
