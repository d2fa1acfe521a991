/*
 * Returns assembler source declaring the MainEXFile library. The text is a raw string literal, so
 * the returned pointer stays valid for the whole program. Each function line gives the function's
 * name followed by its types, and ref marks a reference parameter. The lines must keep the
 * library's own order, because a compiled program calls a library's functions by their place in
 * it.
 */
#include "tests/support/mainexfilesource.h"

namespace testsupport {

// The text opens with a newline right after the delimiter and ends with one before "end" closes
// it.
const char* MainEXFileLibrarySource() {
  return R"(
library MainEXFile
  function Reload bool
  function LoadFile int string
  function ReleaseFile void int
  function AddMainFile bool string
  function AddMainTextFile bool string
  function SaveLoadedFiles bool ref array<int>
  function RestoreLoadedFiles bool ref array<int>
  function GetTableRowCount int string int
  function GetArrayCount int string int
  function GetType int string int
  function GetArrayType int string int int
  function GetTableType int string int int int
  function Exists bool string int
  function ExistsInArray bool string int int
  function ExistsInTable bool string int int int
  function GetInt int string int int
  function GetFloat float string float int
  function GetString string string string int
  function GetArrayInt int string int int int
  function GetArrayFloat float string int float int
  function GetArrayString string string int string int
  function GetTableInt int string int int int int
  function GetTableFloat float string int int float int
  function GetTableString string string int int string int
  function FindRowByInt int string int int
  function FindRowByString int string string int
  function GetColumnIndex int string string int
  function GetNodeCount int string int
  function GetValueCount int string int
  function GetNodeName bool string int ref string int
  function GetValueName bool string int ref string int
  function ListNodeNames bool string ref array<string> int
  function ListValueNames bool string ref array<string> int
end
)";
}

}  // namespace testsupport
