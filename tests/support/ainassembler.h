// A small assembler for compiled programs, driven by the opcode table.
//
//   ; comment (also #)            version 14        gameversion 3     main Main
//   enum Mode                     group UI          string "text"     message "text"
//   global int count [group UI]
//   struct Point                  member int x      implements Shape 0
//     constructor PointInit       destructor PointFree               end
//   delegate OnClick void         arg int x                            end
//   library system                function Exit void int               end
//   switch Table int [default Label]      case 1 Label   (string tables: case "a" Label)  end
//   func Main void [lambda] [checksum N]
//     arg int x          local string s        Label:
//     Push 1             Jump Label            CallHll system Exit 0
//     raw16 999          raw32 -1              (raw words, for damaged code)
//   end
//
// A function body starts with FunctionBegin and ends with FunctionEnd; the
// function's code offset is the first instruction after FunctionBegin.
// Types: int float string bool void, struct, delegate and enum names,
// array<T>, T& (wrap), T? (option), "ref T" (two tokens), "refslot S" (89).
// Arguments of two words get their placeholder variables automatically.
// Operands: numbers (decimal, 0x hex, or a float with a '.'), labels for
// offsets, names for functions, structs, switch tables, delegate types,
// libraries and library functions, and quoted literals for strings and
// messages (entered into the string or message table on first use).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tests/support/ainwriter.h"

namespace ainassembler {

// False with "line N: what went wrong" in `error`.
bool Assemble(const std::string& source, ainwriter::SProgram& out, std::string& error);
// The same, also giving the code offset of every label (for line tables of
// debug information).
bool Assemble(const std::string& source, ainwriter::SProgram& out, std::string& error,
              std::map<std::string, uint32_t>& labels);

}  // namespace ainassembler
