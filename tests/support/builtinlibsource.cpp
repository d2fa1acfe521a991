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

std::string IntLibrary() {
  return R"(
library Int
  function ToDecimalString string ref int int
  function ToFullWidthString string ref int int
  function ToUpperHexString string ref int int
  function ToLowerHexString string ref int int
  function ToCharString string ref int
end
)";
}

std::string FloatLibrary() {
  return R"(
library Float
  function ToFixedString string ref float int int
  function ToFullWidthFixedString string ref float int int
end
)";
}

std::string StringLibrary() {
  return R"(
library String
  function ParseInt int string
  function ParseFloat float string
  function GetCharCount int string
  function GetByteLength int string
  function IsEmpty bool string
  function AppendChar void ref string int
  function RemoveLastChar void ref string
  function EraseChars void ref string int int
  function InsertText void ref string int string
  function FindText int string string
  function FindLastText int string string
  function Contains bool string string
  function StartsWith bool string string
  function EndsWith bool string string
  function RegexSearch bool string string
  function RegexSearchGroups bool string ref array<string> string
  function RegexSearchAll bool string ref array<string> string
  function RegexMatch bool string string
  function RegexMatchGroups bool string ref array<string> string
  function ReplaceAll string string string string
  function RegexReplace string string string string
  function SubstringFrom string string int
  function Substring string string int int
  function PadLeft string string int
  function PadLeftWith string string int int
  function PadRight string string int
  function PadRightWith string string int int
  function ToLower string string
  function ToUpper string string
  function Trim string string
  function TrimChars string string string
  function TrimLeft string string
  function TrimLeftChars string string string
  function TrimRight string string
  function TrimRightChars string string string
  function Split array<string> string string bool
end
)";
}

std::string MathLibrary() {
  return R"(
library Math
  function Cos float float
  function Sin float float
  function Tan float float
  function Asin float float
  function Acos float float
  function Atan float float
  function Atan2 float float float
  function AbsInt int int
  function AbsFloat float float
  function Ceil int float
  function Floor int float
  function Round int float
  function Pow float float float
  function Sqrt float float
  function Log float float
  function Log10 float float
  function SeedRand521 void int
  function SeedRand521FromTime void
  function Rand521 int
  function Rand521Float float
  function SeedMTRand void int
  function SeedMTRandFromTime void
  function MTRand int
  function MTRandFloat float
  function MTRandFloat2 float
  function MinInt int int int
  function MinFloat float float float
  function MinInt3 int int int int
  function MinFloat3 float float float float
  function MinInt4 int int int int int
  function MinFloat4 float float float float float
  function MaxInt int int int
  function MaxFloat float float float
  function MaxInt3 int int int int
  function MaxFloat3 float float float float
  function MaxInt4 int int int int int
  function MaxFloat4 float float float float float
  function ClampInt int int int int
  function ClampFloat float float float float
end
)";
}

std::string AFAFactoryLibrary() {
  return R"(
library AFAFactory
  function Exists bool string
  function Open bool int string
  function GetEntryCount int int
  function GetEntryName string int int
  function FindContaining int int string
  function FindContaining2 int int string
  function FindContaining3 int int string
  function GetResultCount int int
  function GetResultName string int int
end
)";
}

std::string CGManagerLibrary() {
  return R"(
library CGManager
  function ExistsCG bool string
  function GetCGSize void string ref int ref int
  function GetCGWidth int string
  function GetCGHeight int string
end
)";
}

std::string TextSurfaceManagerLibrary() {
  // Text, width, font type, size, red, green, blue, weight, edge width,
  // edge red, green, blue.
  return R"(
library TextSurfaceManager
  function GetCharWidth bool string ref int int int int int int float float int int int
end
)";
}

std::string IbisInputEngineLibrary() {
  return R"(
library IbisInputEngine
  function GetCursorPos bool ref int ref int
  function SetCursorPos bool int int
  function SetCursorHidden bool bool
  function IsCursorHidden bool
  function NotifyPadUse void
  function ResetWheel void
  function GetWheelCount void ref int ref int
  function IsKeyDown bool int
  function MarkJoystickStale void
  function GetJoystickCount int
  function IsJoystickButtonDown bool int int
  function GetJoystickAxis float int int
end
)";
}

std::string FileOperationLibrary() {
  const std::string time = " string ref int ref int ref int ref int ref int ref int ref int\n";
  return "library FileOperation\n"
         "  function ExistsFile bool string\n"
         "  function DeleteFile bool string\n"
         "  function CopyFile bool string string\n"
         "  function CopyFolder bool string string\n"
         "  function GetFileCreationTime bool" +
         time + "  function GetFileLastAccessTime bool" + time + "  function GetFileLastWriteTime bool" + time +
         "  function GetFileSize bool string ref int\n"
         "  function ExistsFolder bool string\n"
         "  function CreateFolder bool string\n"
         "  function DeleteFolder bool string\n"
         "  function OpenFolder bool string\n"
         "  function GetFileList array<string> string\n"
         "  function GetFileListWithSubFolder array<string> string\n"
         "  function GetFolderList array<string> string\n"
         "end\n";
}

std::string InstallInfoLibrary() {
  return R"(
library InstallInfo
  function IsInstalled bool string
  function GetPackageKind int
end
)";
}

std::string ClipboardLibrary() {
  return R"(
library Clipboard
  function SetText void string
  function GetText string
end
)";
}

std::string FileDialogLibrary() {
  // Path, title, initial folder, filter names, filter patterns; the folder
  // dialog: an unused text, title, folder.
  return R"(
library FileDialog
  function OpenFileDialog bool ref string string string array<string> array<string>
  function SaveFileDialog bool ref string string string array<string> array<string>
  function FolderDialog bool string string ref string
end
)";
}

std::string HTTPDownloaderLibrary() {
  return R"(
library HTTPDownloader
  function StartGet bool string
  function StartPost bool string string
  function IsBusy bool
  function Stop void
  function GetSize int
  function ReadAll bool ref string
  function ReadByte bool ref int
  function ReadInt bool ref int
  function ReadFloat bool ref float
  function ReadString bool ref string
  function Utf8ToShiftJis bool ref string
  function ShiftJisToUtf8 bool ref string
  function EncodeLetters bool ref string
  function DecodeLetters bool ref string
end
)";
}

std::string TextFileLibrary() {
  return R"(
library TextFile
  function Close bool int
  function Write bool string string
  function OpenToWrite int string
  function WriteString bool int string
  function WriteLine bool int string
  function Read bool string ref string
  function OpenToRead int string
  function ReadAll bool int ref string
  function ReadLine bool int ref string
  function IsEOF bool int
end
)";
}

std::string AnteaterADVLogListLibrary() {
  return R"(
library AnteaterADVLogList
  function Reset void
  function AddText void string string
  function NewLine void
  function Commit void
  function AddPair void string string
  function SetEnabled void bool
  function IsEnabled bool
  function GetCount int
  function GetLineCount int int
  function GetLine string int int
  function GetPairCount int int
  function GetPairKey string int int
  function GetPairValue string int int
  function SaveToArray bool ref array<int>
  function LoadFromArray bool ref array<int>
end
)";
}

std::string OutputLogLibrary() {
  return R"(
library OutputLog
  function CreateLog int string
  function AppendLog void int string
  function ClearLog void int
  function SaveLog int int string
  function AppendLogSecondText bool int string
  function ClearLogSecondText bool int
end
)";
}

std::string InputStringLibrary() {
  return R"(
library InputString
  function SetIMEFont void int string int
  function SetIMEPosition void int int
  function BeginInput void
  function EndInput void
  function OpenIME void
  function CloseIME void
  function IsIMEOpen bool
  function GetInputText string
  function ClearInputText void
  function IsComposing bool
  function HasCandidates bool
end
)";
}

}  // namespace builtinlibsource
