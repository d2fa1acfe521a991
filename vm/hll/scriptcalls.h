// Calls from native code into the script: the three script functions every
// program defines for the engine (required-function slots 0 to 2), and the
// conversions every native-to-script call shares.
//
// Arguments are CHLLValue records built in parameter order; destroying them
// after the call writes bound references back into the caller's variables.
// Only the thread that runs the machine makes these calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/pages/hllvalue.h"

namespace qeb43vm {

class CJaffaVM;
struct SRunResult;

// The argument words of a native-to-script call.  The callee takes over one
// reference to every owned page (strings, structs, arrays, delegates), so
// each gets a reference of its own here; a none value (a string that could
// not be made) passes as "no page" so that the call is still made.
bool FlattenScriptArguments(CPageTable& table, const std::vector<CHLLValue>& arguments, std::vector<int32_t>& words);

// The result of a run as an argument record that owns the reference the
// script handed back; empty for a failed run or a function without result.
void AdoptRunResult(const CObjType& returnType, const SRunResult& run, CHLLArg& result);

// Slot 0, "message": (message number, message total, text).
CHLLArg CallScriptMessage(CJaffaVM& vm, int32_t number, int32_t total, const std::string& text);
// Slot 1, "message::detail::GetMessageSpeedRate": the float result.
CHLLArg CallScriptGetMessageSpeedRate(CJaffaVM& vm);
// Slot 2, "message::detail::GetReadMessageTextColor": the three ints are
// passed by reference and hold what the script stored when the call returns.
CHLLArg CallScriptGetReadMessageTextColor(CJaffaVM& vm, int32_t& red, int32_t& green, int32_t& blue);

// The same on the process's machine; an empty result without one.
CHLLArg CallScriptMessage(int32_t number, int32_t total, const std::string& text);
CHLLArg CallScriptGetMessageSpeedRate();
CHLLArg CallScriptGetReadMessageTextColor(int32_t& red, int32_t& green, int32_t& blue);

}  // namespace qeb43vm
