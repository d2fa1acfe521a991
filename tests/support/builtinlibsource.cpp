#include "tests/support/builtinlibsource.h"

namespace builtinlibsource {

std::string ArrayLibrary(const std::string& element) {
  const std::string a = " ref array<" + element + ">";
  const std::string r = "ref " + element;
  const std::string self = "ref array<" + element + ">";
  const std::string v = " type:74";
  const std::string c = " type:95";
  return "library Array\n"
         "  function Alloc void" +
         a +
         " int\n"
         "  function Realloc void" +
         a +
         " int\n"
         "  function ReallocFill void" +
         a + " int" + v +
         "\n"
         "  function AllocCopy void" +
         a + a +
         "\n"
         "  function GetRefArray array<" +
         element + "&>" + a +
         "\n"
         "  function GetRefArray2 array<" +
         element + "&>" + a +
         "\n"
         "  function Free void" +
         a +
         "\n"
         "  function PushBack void" +
         a + v +
         "\n"
         "  function PopBack void" +
         a +
         "\n"
         "  function EmplaceBack " +
         r + a +
         "\n"
         "  function Append void" +
         a + a +
         "\n"
         "  function Insert void" +
         a + " int" + v +
         "\n"
         "  function Erase bool" +
         a +
         " int int\n"
         "  function EraseFirstIf bool" +
         a + c +
         "\n"
         "  function EraseEach bool" +
         a + a +
         "\n"
         "  function EraseAllIf bool" +
         a + c +
         "\n"
         "  function Filter " +
         self + a + c +
         "\n"
         "  function Numof int" +
         a +
         "\n"
         "  function CountIf int" +
         a + c +
         "\n"
         "  function Empty bool" +
         a +
         "\n"
         "  function AllOf bool" +
         a + c +
         "\n"
         "  function NotEmpty bool" +
         a +
         "\n"
         "  function AnyOf bool" +
         a + c +
         "\n"
         "  function Fill int" +
         a + v +
         "\n"
         "  function FillRange int" +
         a + " int int" + v +
         "\n"
         "  function Copy int" +
         a + a +
         "\n"
         "  function CopyTo int" +
         a + " int" + a +
         "\n"
         "  function CopyFrom int" +
         a + a +
         " int int\n"
         "  function CopyRange int" +
         a + " int" + a +
         " int int\n"
         "  function SortBy " +
         self + a + c +
         "\n"
         "  function Sort2 " +
         self + a +
         "\n"
         "  function Sort " +
         self + a +
         "\n"
         "  function SortDescending " +
         self + a +
         "\n"
         "  function QuickSort " +
         self + a +
         "\n"
         "  function QuickSortBy " +
         self + a + c +
         "\n"
         "  function Equal bool" +
         a + a +
         "\n"
         "  function EqualBy bool" +
         a + a + c +
         "\n"
         "  function Find int" +
         a + v +
         "\n"
         "  function FindLast int" +
         a + v +
         "\n"
         "  function FindRange int" +
         a + " int int" + v +
         "\n"
         "  function FindLastRange int" +
         a + " int int" + v +
         "\n"
         "  function FindIf int" +
         a + c +
         "\n"
         "  function FindLastIf int" +
         a + c +
         "\n"
         "  function FindIfRange int" +
         a + " int int" + c +
         "\n"
         "  function FindLastIfRange int" +
         a + " int int" + c +
         "\n"
         "  function LowerBound int" +
         a + v +
         "\n"
         "  function LowerBoundBy int" +
         a + c +
         "\n"
         "  function UpperBound int" +
         a + v +
         "\n"
         "  function UpperBoundBy int" +
         a + c +
         "\n"
         "  function BinarySearch int" +
         a + v +
         "\n"
         "  function BinarySearchBy int" +
         a + c +
         "\n"
         "  function Exist bool" +
         a + v +
         "\n"
         "  function AnyOf2 bool" +
         a + c +
         "\n"
         "  function Select array<" +
         element + ">" + a + c +
         "\n"
         "  function Reverse void" +
         a +
         "\n"
         "  function Shuffle void" +
         a +
         " int\n"
         "  function Unique void" +
         a +
         "\n"
         "  function UniqueBy void" +
         a + c +
         "\n"
         "  function At " +
         r + a +
         " int\n"
         "  function At2 " +
         r + a +
         " int\n"
         "  function Front " +
         r + a +
         "\n"
         "  function Front2 " +
         r + a +
         "\n"
         "  function FrontIf " +
         r + a + c +
         "\n"
         "  function FrontIf2 " +
         r + a + c +
         "\n"
         "  function Back " +
         r + a +
         "\n"
         "  function Back2 " +
         r + a +
         "\n"
         "  function BackIf " +
         r + a + c +
         "\n"
         "  function BackIf2 " +
         r + a + c +
         "\n"
         "  function Min " +
         r + a +
         "\n"
         "  function Min2 " +
         r + a +
         "\n"
         "  function MinBy " +
         r + a + c +
         "\n"
         "  function MinBy2 " +
         r + a + c +
         "\n"
         "  function Max " +
         r + a +
         "\n"
         "  function Max2 " +
         r + a +
         "\n"
         "  function MaxBy " +
         r + a + c +
         "\n"
         "  function MaxBy2 " +
         r + a + c +
         "\n"
         "end\n";
}

std::string DelegateLibrary(const std::string& delegateType) {
  const std::string d = " ref " + delegateType;
  const std::string m = " type:95";
  return "library Delegate\n"
         "  function Set void" +
         d + m +
         "\n"
         "  function Add void" +
         d + m +
         "\n"
         "  function Numof int" +
         d +
         "\n"
         "  function Empty bool" +
         d +
         "\n"
         "  function Equal bool" +
         d + d +
         "\n"
         "  function Exist bool" +
         d + m +
         "\n"
         "  function Erase void" +
         d + m +
         "\n"
         "  function Clear void" +
         d +
         "\n"
         "  function GetNames string" +
         d +
         "\n"
         "end\n";
}

std::string HashMapLibrary() {
  return "library HashMap\n"
         "  function Create int\n"
         "  function Delete void int\n"
         "  function Clear void int\n"
         "  function Set bool int string int\n"
         "  function Erase void int string\n"
         "  function Numof int int\n"
         "  function Empty bool int\n"
         "  function NotEmpty bool int\n"
         "  function Exist bool int string\n"
         "  function Get bool int string ref int\n"
         "  function GetKeys array<string> int\n"
         "  function GetValues array<int> int\n"
         "  function Save bool ref array<int>\n"
         "  function Load bool ref array<int>\n"
         "end\n";
}

std::string MainEXFileLibrary() {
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

std::string EXWriterLibrary() {
  return R"(
library EXWriter
  function Create int
  function Release void int
  function LoadFile bool int string
  function SaveFile bool int string
  function LoadText bool int string
  function SaveText bool int ref string
  function Remove bool int string
  function Move bool int string string
  function SetPartial bool int string bool
  function SetInt bool int string int
  function SetFloat bool int string float
  function SetString bool int string string
  function AddArrayInt bool int string int
  function AddArrayFloat bool int string float
  function AddArrayString bool int string string
  function AddIntColumn bool int string string bool
  function AddFloatColumn bool int string string
  function AddStringColumn bool int string string bool
  function AddTableInt bool int string int
  function AddTableFloat bool int string float
  function AddTableString bool int string string
end
)";
}

}  // namespace builtinlibsource
