// The machine's own script libraries: "system" (the host services a game
// loop needs) and "Qeb43VM" (questions about the machine itself).  Both are
// stateless dispatchers that reach the running machine through
// GetNativeMachine().
#pragma once

#include <string>
#include <vector>

namespace qeb43vm {

class CAinFile;
class CHLLArg;
class CHLLValue;
class IVMArray;

CHLLValue* systemDispatcher(CHLLValue* result, int index, std::vector<CHLLArg>* args);
CHLLValue* Qeb43VMDispatcher(CHLLValue* result, int index, std::vector<CHLLArg>* args);

// Registers both with the built-in library table.  Called once at start-up
// before any program loads; a second call changes nothing.
void RegisterMachineLibraries();

// A Shift-JIS-aware test for "@" in a function name: a trail byte that
// equals "@" does not count.
bool NameHasAtSign(const std::string& name);
// Fills a string array with the name of every script function in number
// order, leaving out empty names and names with an at sign.
bool FillFunctionNames(const CAinFile& image, IVMArray* array);

}  // namespace qeb43vm
