// The built-in "Array", "Delegate", "HashMap", "MainEXFile" and "EXWriter"
// libraries as assembler source, every function in its number order, for
// programs that call them.
//
// Array functions take the array as "ref array<T>", a value as a generic
// argument (type:74; the CallHll kind operand says what it is: 1 a number,
// 2 a string page) and a callback as a method value (type:95: push the
// object page, -1 for a plain function, then the function number).
// Functions that answer a reference answer "ref T" of the element type.
// Names are unique: a second row of one function gets a suffix ("Sort2").
#pragma once

#include <string>

namespace builtinlibsource {

// `element` is the element type the reference results use ("int",
// "string" ...).
std::string ArrayLibrary(const std::string& element = "int");
std::string DelegateLibrary(const std::string& delegateType);
std::string HashMapLibrary();
std::string MainEXFileLibrary();
std::string EXWriterLibrary();

}  // namespace builtinlibsource
