// Script libraries as name tables.
//
// A built-in library is one table of rows {function name, handler}, in the
// order of the library's function numbers: the compiled program calls a
// function by its number alone, so row N is function N.  One generic
// dispatcher indexes the table; an index outside it answers the none value
// (type -1), which the library-call instruction reports as a failed call.
//
//   namespace {
//   qeb43vm::CHLLValue Add(qeb43vm::HLLArgs args) {
//     return qeb43vm::CHLLValue::ConstructInt(qeb43vm::ArgAt(args, 0).GetInt() +
//                                             qeb43vm::ArgAt(args, 1).GetInt());
//   }
//   constexpr qeb43vm::SHLLRow kRows[] = {{"Add", Add}};
//   }  // namespace
//   TAZRE_HLL_LIBRARY(Int, kRows)   // IntDispatcher, IntLibrary()
//
// Handlers return their value; they read arguments through ArgAt (see
// dispatcher.h), so a program that declares fewer arguments reads missing
// ones as 0, "", false or null.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "vm/hll/dispatcher.h"
#include "vm/pages/hllvalue.h"
#include "vm/program/ainfile.h"

namespace qeb43vm {

// The argument records of one call; may be null (no arguments declared).
using HLLArgs = std::vector<CHLLArg>*;
using HLLHandler = CHLLValue (*)(HLLArgs args);

struct SHLLRow {
  const char* name;
  HLLHandler handler;
};

// What a library registers: its exact name, its rows and the dispatcher
// bound to them.
struct SHLLTable {
  const char* name;
  std::span<const SHLLRow> rows;
  HLLDispatcher dispatcher;
};

// The generic dispatcher: runs row `index` and builds its value in *result.
CHLLValue* DispatchHLLRow(std::span<const SHLLRow> rows, CHLLValue* result, int index, HLLArgs args);

// Serves the table's dispatcher under its name to the programs loaded from
// now on.  True when it is served (also when it already was); false for a
// name that is no built-in library's or is served by another dispatcher.
// The main system registers every built-in library from one list
// (system/mainsystem/libraries.cpp) before any program is loaded.
bool RegisterHLLLibrary(const SHLLTable& table);

}  // namespace qeb43vm

// Defines `<Name>Dispatcher` (the dispatcher the program binds) and
// `const qeb43vm::SHLLTable& <Name>Library()` over a table of rows, in the
// enclosing namespace.  `Name` is the library's exact script name.
#define TAZRE_HLL_LIBRARY(Name, rowsArray)                                                                           \
  qeb43vm::CHLLValue* Name##Dispatcher(qeb43vm::CHLLValue* result, int index, std::vector<qeb43vm::CHLLArg>* args) { \
    return qeb43vm::DispatchHLLRow(std::span<const qeb43vm::SHLLRow>(rowsArray), result, index, args);               \
  }                                                                                                                  \
  const qeb43vm::SHLLTable& Name##Library() {                                                                        \
    static const qeb43vm::SHLLTable table{#Name, std::span<const qeb43vm::SHLLRow>(rowsArray), &Name##Dispatcher};   \
    return table;                                                                                                    \
  }

// Declares what TAZRE_HLL_LIBRARY defines, for a library's header.
#define TAZRE_HLL_LIBRARY_DECL(Name)                                                                                \
  qeb43vm::CHLLValue* Name##Dispatcher(qeb43vm::CHLLValue* result, int index, std::vector<qeb43vm::CHLLArg>* args); \
  const qeb43vm::SHLLTable& Name##Library()
