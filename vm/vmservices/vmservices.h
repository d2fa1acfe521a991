// The machine as the rest of the engine reaches it: one machine per process
// behind a process-wide pointer, and free functions that call the script
// functions the engine needs, read script globals and function parameters by
// name, and serve the "Qeb43VM" library's requests.
//
// Every service copies the machine pointer under the pointer's lock and then
// uses the machine on the calling thread, which is always the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/ivm.h"

class IString;

namespace qeb43vm {

class IVMArray;
class IVMGlobal;
struct SRunResult;

// The process's machine is made, handed out (as IVM) and dropped by
// CreateJaffaVM, GetVM and ReleaseJaffaVM of interfaces/ivm.h; the machine's
// own code reaches the concrete machine through machineholder.h.

// Runs the required "message" function.
bool CallMessageFunction(int32_t number, int32_t count, const std::string& text);
// Runs "message::detail::GetMessageSpeedRate"; the rate, or 1.0 when the
// call fails.
float GetMessageSpeedRate();
// Runs a script method on an object page with argument words.
SRunResult RunScriptMethod(int32_t function, int32_t object, const std::vector<int32_t>& arguments);

// Script globals by name.
IVMGlobal* GetGlobalInterface();
int32_t FindGlobalIndex(const std::string& name);
int32_t GetGlobalType(const std::string& name);
bool GetGlobalInt(const std::string& name, int32_t& value);
bool GetGlobalFloat(const std::string& name, float& value);
bool GetScriptGlobalBool(const std::string& name, bool& value);
bool GetGlobalString(const std::string& name, IString* value);

// Script function parameters by name (counted per parameter, not per word).
bool GetFunctionParameterTypes(const std::string& function, std::vector<int32_t>& types);
bool GetParameterDefaultInt(int32_t& value, const std::string& function, int32_t parameter);
bool GetParameterDefaultFloat(float& value, const std::string& function, int32_t parameter);
bool GetParameterDefaultBool(bool& value, const std::string& function, int32_t parameter);
bool GetParameterDefaultString(std::string& value, const std::string& function, int32_t parameter);

// The names of every script function in number order, leaving out empty
// names and names with an at sign, into a string array.
bool GetFunctionNames(IVMArray* array);

}  // namespace qeb43vm
