// Load-time verification of a program image.  After it passes, every code
// offset a function, a switch table or an instruction names is the start of
// an instruction inside the code, every number an operand names (function,
// struct, string, message, switch table, delegate type, native library and
// function) exists, every type descriptor names existing structs, delegate
// types and enums, and the code cannot run off its end.  The interpreter
// relies on this and makes none of these checks itself.
#pragma once

#include <string>

namespace qeb43vm {

class CAinFile;

// False with a short English reason when the program is not sound; a
// reason about code names the function holding it and the code offset.
bool VerifyProgram(const CAinFile& image, std::string* reason = nullptr);

}  // namespace qeb43vm
