/*
 * Builds the text of library declarations in a line format: a "library" header, one "function
 * <name> <result> <argument types...>" line per function, and a closing "end" line.
 * DeclaredFunctions parses such text back into SDeclaredFunction records. Most builders return
 * fixed text that ignores any input. ArrayLibrary and DelegateLibrary splice a caller's type name
 * into their lines, FileOperationLibrary reuses one argument list for three lines, and
 * SystemServiceScreenshotLibrary extends the capture library's text. DeclaredFunctions reads only
 * the function lines and treats "ref" plus the next word as one type, so the first type after the
 * name is the result and the rest are arguments. None of these functions keeps state between
 * calls.
 */
#include "tests/support/builtinlibsource.h"

#include <sstream>

namespace builtinlibsource {

// Returns the Array library declarations with element spliced into every array and element type,
// so each element type gets its own declaration text. Every line ends in "\n" and the text closes
// with "end\n". For example, ArrayLibrary("int") includes "  function PushBack void ref array<int>
// type:74", which DeclaredFunctions reads as result "void" with arguments "ref array<int>" and
// "type:74". The element text is not checked. If it contains whitespace, DeclaredFunctions splits
// it into several types: "a b" turns the receiver into "ref array<a" and "b>".
std::string ArrayLibrary(const std::string& element) {
  // Receiver type for every line here. It starts with a space so it can follow a result word such
  // as "void" or another type directly; for element "int" it is " ref array<int>". Lines that take
  // two arrays, such as AllocCopy, Append, EraseEach, Copy and Equal, append it twice, which gives
  // two "ref array<int>" arguments when parsed back.
  const std::string a = " ref array<" + element + ">";
  // Reference to one element, used only as the result of EmplaceBack, At, Front, Back, Min, Max
  // and their If, By and 2 variants. It has no leading space because it always follows "function
  // Name ", which already ends in a space. For "int" this gives "  function At ref int ref
  // array<int> int", read back as result "ref int" with arguments "ref array<int>" and "int".
  const std::string r = "ref " + element;
  // The receiver text without its leading space, used where the whole array is the result: Filter
  // and the Sort and QuickSort lines. Like r, it sits right after the space that ends "function
  // Name ", so types stay one space apart. A doubled space would still parse, because
  // DeclaredFunctions reads words with >>, but a missing space would fuse two types into one word.
  const std::string self = "ref array<" + element + ">";
  // Appended as one word to the value-taking lines: ReallocFill, PushBack, Insert, Fill,
  // FillRange, Exist, and the Find, LowerBound, UpperBound and BinarySearch lines that have no If
  // or By. It does not start with "ref", so DeclaredFunctions keeps it as a single argument type,
  // exactly as written.
  const std::string v = " type:74";
  // Always the last argument of the predicate-style lines, such as EraseFirstIf, CountIf, AllOf,
  // SortBy, FindIfRange, Select, UniqueBy, FrontIf and MaxBy2. DelegateLibrary builds the same
  // text as its own local m. The two are separate locals, so editing one leaves the other as it
  // is. Like v, it parses as one argument type.
  const std::string c = " type:95";
  // The first operand is two adjacent literals that the compiler joins into one. Each + then has a
  // std::string on one side, which is what lets the chain compile; a new line must keep that
  // pattern, because + between two bare literals is ill-formed. Fixed types and the line's newline
  // sit in the literal after a splice, as in " int\n" after Realloc's receiver. GetRefArray and
  // GetRefArray2 return "array<E&>" and Select returns "array<E>", written without "ref", so each
  // comes back as one non-reference result word.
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

// Returns the Delegate library declarations with delegateType spliced into each receiver. Equal
// appends d twice, giving two "ref <type>" arguments. Set, Add, Exist and Erase end with m. For
// DelegateLibrary("D"), the Set line is "  function Set void ref D type:95", read back as result
// "void" with arguments "ref D" and "type:95". GetNames returns a plain "string", and Numof, Empty
// and Clear take only the receiver.
std::string DelegateLibrary(const std::string& delegateType) {
  // An empty delegateType leaves "ref" followed by two spaces, so DeclaredFunctions joins "ref"
  // with whatever word comes next. The Set line would then yield the single argument "ref
  // type:95". On the Numof line, where "ref" is the last word, the lone "ref" would be stored as
  // the only argument.
  const std::string d = " ref " + delegateType;
  // Same text as c in ArrayLibrary; it ends every line here that takes a value after the receiver.
  const std::string m = " type:95";
  // The two-space indent before each "function" is only for layout. DeclaredFunctions skips
  // leading whitespace, and it ignores the header and "end" lines because their first word is not
  // "function".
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

// Fixed text built from adjacent string literals, so unlike the raw-string builders it starts
// directly with "library HashMap", with no leading blank line, and returns the same text on every
// call. Get reads back as result "bool" with arguments "int", "string" and "ref int". Create has
// an empty argument list. GetKeys and GetValues return "array<string>" and "array<int>" as single
// words, and Save and Load each take one "ref array<int>".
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

// Returns fixed text; the parameterless MainEXFile declarations never change between calls. Reload
// is the only line without arguments. A long line such as GetTableString reads back as result
// "string" with arguments "string", "int", "int", "string", "int". GetNodeName and GetValueName
// take a "ref string", and ListNodeNames and ListValueNames take a "ref array<string>", each
// counted as one argument between plain ones.
std::string MainEXFileLibrary() {
  // The raw string begins right after "(" with a newline, so the returned text opens with an empty
  // line and ends with "end\n". DeclaredFunctions skips that empty line because reading a first
  // word from it fails. The other raw-string builders below share this layout.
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

// Fixed EXWriter declarations in the same raw-string form. Create is the only line with no
// arguments, and every other line begins its argument list with "int". SaveText is the only line
// with a reference, read back as arguments "int" and "ref string". AddIntColumn and
// AddStringColumn end with a "bool", which AddFloatColumn lacks.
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

// Each of the five Int declarations returns "string" and takes "ref int" first. The four
// formatting lines add one plain "int", while ToCharString takes only the reference. For example,
// "function ToUpperHexString string ref int int" reads back as result "string" with arguments "ref
// int" and "int".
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

// Both Float lines return "string" and take "ref float" followed by two ints. DeclaredFunctions
// gives three arguments for each: "ref float", "int", "int".
std::string FloatLibrary() {
  return R"(
library Float
  function ToFixedString string ref float int int
  function ToFullWidthFixedString string ref float int int
end
)";
}

// References appear only in the editing lines AppendChar, RemoveLastChar, EraseChars and
// InsertText, which take "ref string" first, and in RegexSearchGroups, RegexSearchAll and
// RegexMatchGroups, which take "ref array<string>" between two strings. Split reads back as result
// "array<string>" with arguments "string", "string", "bool". ReplaceAll and RegexReplace each take
// three strings, and PadLeftWith and PadRightWith take a string and two ints.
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

// No Math line uses "ref", so DeclaredFunctions reads every word after the name as its own type.
// SeedRand521FromTime, SeedMTRandFromTime and the generators Rand521, Rand521Float, MTRand,
// MTRandFloat and MTRandFloat2 take no arguments, which leaves their argument lists empty. MinInt4
// reads back as result "int" with four "int" arguments, and ClampFloat as result "float" with
// three "float" arguments.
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

// Fixed AFAFactory text with no reference types. Exists takes one string, and every other line
// starts with "int". Open and the three FindContaining lines add a string, GetEntryName and
// GetResultName add an int, and GetEntryCount and GetResultCount take only the int.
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

// GetCGSize returns "void" and takes a string followed by two "ref int", read back as "string",
// "ref int", "ref int". ExistsCG, GetCGWidth and GetCGHeight each take only the string.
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

// One declaration, long enough that the meaning of each position is listed just below.
// DeclaredFunctions returns it as result "bool" with twelve arguments, counting "ref int" once,
// which matches the twelve items of that list.
std::string TextSurfaceManagerLibrary() {
  // Text, width, font type, size, red, green, blue, weight, edge width,
  // edge red, green, blue.
  return R"(
library TextSurfaceManager
  function GetCharWidth bool string ref int int int int int int float float int int int
end
)";
}

// GetCursorPos and GetWheelCount each take two "ref int". IsCursorHidden, NotifyPadUse,
// ResetWheel, MarkJoystickStale and GetJoystickCount take none, so their argument lists come back
// empty. GetJoystickAxis reads back as result "float" with arguments "int" and "int", and
// IsJoystickButtonDown as result "bool" with the same two ints.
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

// Built from adjacent literals and one shared piece, time, so the three file-time lines get
// identical argument lists. Because time ends in "\n", the literal after each use starts the next
// line with its indent. Without that newline, two declarations would share one line, and
// DeclaredFunctions would read the second "function" and its name as extra argument types of the
// first.
std::string FileOperationLibrary() {
  // A string followed by seven "ref int". For GetFileCreationTime, DeclaredFunctions gives result
  // "bool" and eight arguments: "string", then "ref int" seven times. The leading space lets it
  // follow "bool" directly, as a does in ArrayLibrary.
  const std::string time = " string ref int ref int ref int ref int ref int ref int ref int\n";
  // After the three time lines, the text is plain literals again. GetFileSize takes a string and a
  // "ref int", and GetFileList, GetFileListWithSubFolder and GetFolderList return "array<string>"
  // for a single string. The last literal closes with "end\n" like the other builders.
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

// IsInstalled returns "bool" for one string. GetPackageKind returns "int" with no arguments, so
// its argument list comes back empty.
std::string InstallInfoLibrary() {
  return R"(
library InstallInfo
  function IsInstalled bool string
  function GetPackageKind int
end
)";
}

// SetText returns "void" for one string. GetText returns "string" with no arguments.
std::string ClipboardLibrary() {
  return R"(
library Clipboard
  function SetText void string
  function GetText string
end
)";
}

// The two file dialogs take a "ref string" first and end with two plain "array<string>" arguments.
// Without "ref", each array is read as a single word. FolderDialog puts its "ref string" last,
// after two plain strings, so DeclaredFunctions returns "string", "string", "ref string" for it.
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

// StartPost takes two strings and StartGet one, while IsBusy, Stop and GetSize take none. Every
// Read line and the four conversion lines take exactly one reference: "ref int" for ReadByte and
// ReadInt, "ref float" for ReadFloat, and "ref string" for ReadAll, ReadString, Utf8ToShiftJis,
// ShiftJisToUtf8, EncodeLetters and DecodeLetters.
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

// Write and Read take a string first, while Close, WriteString, WriteLine, ReadAll, ReadLine and
// IsEOF take an int first. OpenToWrite and OpenToRead return "int" for one string. Read, ReadAll
// and ReadLine end with "ref string", so ReadLine reads back as arguments "int" and "ref string".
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

// Reset, NewLine and Commit return "void" with no arguments, and GetCount and IsEnabled also take
// none. GetLineCount and GetPairCount take one int, and GetLine, GetPairKey and GetPairValue take
// two. AddText and AddPair take two strings, and SaveToArray and LoadFromArray each take a single
// "ref array<int>".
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

// No reference types. CreateLog returns "int" for a string, and every other line takes an int
// first. AppendLog, SaveLog and AppendLogSecondText add a string, so SaveLog reads back as result
// "int" with arguments "int" and "string".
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

// Only SetIMEFont and SetIMEPosition take arguments: "int", "string", "int" for the first and two
// ints for the second. Every other InputString line reads back with an empty argument list.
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

// A single declaration. DeclaredFunctions returns one entry named "Update" with result "bool" and
// no arguments, because the types vector then holds only the result.
std::string MarmotModelEngineLibrary() {
  return R"(
library MarmotModelEngine
  function Update bool
end
)";
}

// References appear only in the group getters: GetGroupName ends with "ref string", GetGroupVolume
// and GetGroupDefaultVolume with "ref int", and GetGroupMute with "ref bool". FadeChannel reads
// back as result "bool" with arguments "int", "int", "float", "bool", "int". SetPlayInBackground
// takes one bool, and GetGroupCount takes no arguments.
std::string KiwiSoundEngineLibrary() {
  return R"(
library KiwiSoundEngine
  function SetPlayInBackground void bool
  function FindFreeSetNumber int int int
  function ExistsSet bool int
  function SetSetOptions bool int int bool
  function PlaySetSound bool int string string
  function ReleaseSet bool int
  function IsSetPlaying bool int
  function FindFreeChannelNumber int int int
  function ExistsChannel bool int
  function LoadChannel bool int string string bool
  function RemoveChannel bool int
  function PlayChannel bool int
  function StopChannel bool int
  function IsChannelPlaying bool int
  function SetChannelLoopCount bool int int
  function GetChannelLoopCount int int
  function PauseChannel bool int
  function ResumeChannel bool int
  function IsChannelPaused bool int
  function FadeChannel bool int int float bool int
  function StopChannelFade bool int
  function IsChannelFading bool int
  function SetChannelPosition bool int int
  function GetChannelPosition int int
  function GetChannelLength int int
  function GetChannelGroup int int
  function ExistsSound bool string
  function GetSoundLength int string
  function GetSoundGroup int string
  function GetGroupVolumeFactor float int
  function MulDiv1000 int int int
  function GetGroupCount int
  function GetGroupName bool int ref string
  function GetGroupVolume bool int ref int
  function GetGroupDefaultVolume bool int ref int
  function GetGroupMute bool int ref bool
  function SetGroupName bool int string
  function SetGroupVolume bool int int
  function SetGroupMute bool int bool
end
)";
}

// The longest fixed text here; DeclaredFunctions returns its entries in text order. Reference
// arguments are written out one per value, so GetPartsScreenPos reads back as "int", "ref float",
// "ref float", and GetPartsCorners as an int, eight "ref float" and a trailing int. The
// parts-text, ruby and numeral font lines take one more int after the ten font values than the
// button and box font lines do. Array arguments appear only as "ref array<...>", as in
// AddPartsConstructionStep and SavePartsData.
std::string PartsEngineLibrary() {
  // A font is ten values: type, size, red, green, blue, weight, edge red,
  // green, blue, edge width; a font getter takes ten references to them.
  return R"(
library PartsEngine
  function RemoveParts void int
  function AllocatePartsNumber int
  function ExistsParts bool int
  function CreateLayer int int
  function RemoveLayer void ref array<int> int
  function SetActiveLayer void int
  function GetActiveLayer int
  function MoveLayer void int int
  function GetLayerIndex int int
  function GetLayerRootAt int int
  function GetLayerCount int
  function GetBaseLayerRoot int
  function UpdateFrame void int int bool float float
  function SetMessageWindowState void bool float float
  function SuspendInput void
  function ResumeInput void
  function SetInputEnabled void bool
  function IsInputEnabled bool
  function GetActiveComponent int
  function SaveScreenThumbnail bool string int
  function SetLayerClickSound void string
  function GetLayerClickSound string
  function GetActiveLayerHitParts int
  function StopPartsSounds void
  function IsActivityLoaded bool string
  function CreateActivity bool string
  function ReleaseActivity bool string ref array<int>
  function GetActivityText bool ref string string
  function LoadActivityFromText bool string string bool
  function LoadActivity bool string string bool
  function SaveActivity bool string string
  function ExistsActivityFile bool string
  function AddActivityParts bool string string int
  function RemoveActivityParts bool string string
  function ClearActivityParts bool string
  function GetActivityPartsCount int string
  function GetActivityPartsAt bool int string ref string ref int
  function ExistsActivityParts bool string string
  function ActivityHasParts bool string int
  function GetActivityPartsNumber int string string
  function GetActivityPartsName string string int
  function GetActivityExtensionNumber int string
  function SetActivityExtension void string string
  function GetActivityExtension string string
  function SetActivityBackgroundImage void string string
  function GetActivityBackgroundImage string string
  function SetActivityPartsClosed void string string
  function IsActivityPartsClosed bool string string
  function SetActivityPartsLocked void string string
  function IsActivityPartsLocked bool string string
  function AddActivityEndKey void string int
  function RemoveActivityEndKey void string int
  function HasActivityEndKey bool string int
  function GetActivityEndKeyCount int string
  function GetActivityEndKeyAt int string int
  function ClearMessages void
  function PopMessage void
  function BringMessagesToFront void int
  function GetMessagePartsNumber int
  function GetMessageUserID int
  function GetMessageUserSubID int
  function GetMessageEventID int
  function GetMessageArgInt int int
  function GetMessageArgFloat float int
  function GetMessageArgBool bool int
  function GetMessageArgString string int
  function SetPartsUserID void int int int
  function GetPartsUserID int int
  function SetPartsFocusable void int bool
  function IsPartsFocusable bool int
  function SetPartsFocus void int
  function IsPartsFocused bool int
  function SetPartsInputAllowed void int bool
  function IsPartsInputAllowed bool int
  function SetPartsType void int int int
  function GetPartsType int int int
  function IsPartsFocusWidget bool int
  function SetPartsPositionOffset void int float float
  function SetPartsPos void int float float
  function SetPartsZ void int int
  function GetPartsPosX float int
  function GetPartsPosY float int
  function GetPartsZ int int
  function GetPartsScreenPos void int ref float ref float
  function GetPartsScreenX float int
  function GetPartsScreenY float int
  function GetPartsAbsoluteZ int int
  function GetPartsMaxAbsoluteZ int int
  function GetPartsCorners void int ref float ref float ref float ref float ref float ref float ref float ref float int
  function GetPartsScreenTopLeft void int ref float ref float int
  function GetPartsScreenLeft float int int
  function GetPartsScreenTop float int int
  function SetPartsState void int int
  function GetPartsState int int
  function SetPartsStateLocked void int bool
  function IsPartsStateLocked bool int
  function SetPartsOriginMode void int int
  function GetPartsOriginMode int int
  function GetPartsSize void int ref int ref int int
  function GetPartsWidth int int int
  function GetPartsHeight int int int
  function SetPartsShow void int bool
  function IsPartsShow bool int
  function SetPartsEditorShow void int bool
  function IsPartsEditorShow bool int
  function SetPartsMessageWindowShowLink void int bool
  function IsPartsMessageWindowShowLink bool int
  function SetPartsMessageWindowEffectLink void int bool
  function IsPartsMessageWindowEffectLink bool int
  function SetPartsAlpha void int int
  function GetPartsAlpha int int
  function SetPartsAddColor void int int int int
  function GetPartsAddColorR int int
  function GetPartsAddColorG int int
  function GetPartsAddColorB int int
  function SetPartsSubtractColorMode void int bool
  function IsPartsSubtractColorMode bool int
  function SetPartsMultiplyColor void int int int int
  function GetPartsMultiplyColorR int int
  function GetPartsMultiplyColorG int int
  function GetPartsMultiplyColorB int int
  function SetPartsDrawFilter void int int
  function GetPartsDrawFilter int int
  function SetPartsScaleX void int float
  function SetPartsScaleY void int float
  function GetPartsScaleX float int
  function GetPartsScaleY float int
  function SetPartsRotateX void int float
  function SetPartsRotateY void int float
  function SetPartsRotateZ void int float
  function GetPartsRotateX float int
  function GetPartsRotateY float int
  function GetPartsRotateZ float int
  function SetPartsClipEnabled void int bool
  function IsPartsClipEnabled bool int
  function SetPartsClipArea void int int int int int
  function GetPartsClipX int int
  function GetPartsClipY int int
  function GetPartsClipWidth int int
  function GetPartsClipHeight int int
  function SetPartsReverseTB void int bool
  function SetPartsReverseLR void int bool
  function IsPartsReverseTB bool int
  function IsPartsReverseLR bool int
  function SetPartsMargin void int int int int int
  function GetPartsMargin1 int int
  function GetPartsMargin2 int int
  function GetPartsMargin3 int int
  function GetPartsMargin4 int int
  function SetPartsAlphaClipper void int int
  function GetPartsAlphaClipper int int
  function SetPartsOnCursorShowLink void int int
  function GetPartsOnCursorShowLink int int
  function SetPartsScrollXLink void int int
  function SetPartsScrollYLink void int int
  function GetPartsScrollXLink int int
  function GetPartsScrollYLink int int
  function SetPartsScrollAlphaLink void int int
  function GetPartsScrollAlphaLink int int
  function SetPartsCheckBoxShowLink void int int
  function GetPartsCheckBoxShowLink int int
  function SetPartsTextureFilter void int int
  function GetPartsTextureFilter int int
  function SetPartsTextureAddressing void int int
  function GetPartsTextureAddressing int int
  function SetPartsMipmap void int bool
  function IsPartsMipmap bool int
  function SetPartsParent void int int
  function GetPartsParent int int
  function HasPartsChild bool int int
  function RemoveAllPartsChildren void int
  function AddPartsChild void int int
  function InsertPartsChild void int int int
  function RemovePartsChild void int int
  function GetPartsChildCount int int
  function GetPartsChildIndex int int int
  function GetPartsChildAt int int int
  function SetPartsOnCursorPassThrough void int bool
  function IsPartsOnCursorPassThrough bool int
  function SetPartsClickable void int bool
  function IsPartsClickable bool int
  function SetPartsComment void int string
  function GetPartsComment string int
  function SetPartsDrag void int bool
  function IsPartsDrag bool int
  function SetPartsSwipe void int int
  function GetPartsSwipe int int
  function EndSwipe void
  function SetPartsFocusPointUpdate void int bool
  function IsPartsFocusPointUpdate bool int
  function SetPartsAnchor void int bool bool bool bool
  function GetPartsAnchor1 bool int
  function GetPartsAnchor2 bool int
  function GetPartsAnchor3 bool int
  function GetPartsAnchor4 bool int
  function SetPartsModelString void int string int
  function GetPartsModelString string int int
  function SetPartsPixelHitTest void int bool
  function IsPartsPixelHitTest bool int
  function SetPartsPositionRateMode void int bool
  function IsPartsPositionRateMode bool int
  function SetPartsUpdateLock void int bool
  function IsPartsUpdateLock bool int
  function SetPartsWheelEnabled void int bool
  function ApplyPartsMotion void int string int int
  function GetPartsMotionFirstFrame int string
  function GetPartsMotionEndFrame int string
  function SuspendPartsTextures void int
  function ResumePartsTextures void int
  function SetPartsSpeedUp void int bool
  function IsPartsSpeedUp bool int
  function SetButtonSize void int int int
  function SetButtonEnabled void int bool
  function IsButtonEnabled bool int
  function SetButtonColor void int int int int
  function GetButtonColorR int int
  function GetButtonColorG int int
  function GetButtonColorB int int
  function SetButtonFont void int int int int int int float int int int float
  function GetButtonFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float
  function SetButtonCGName void int string
  function GetButtonCGName string int
  function SetButtonFlatName void int string
  function GetButtonFlatName string int
  function SetButtonText void int string
  function GetButtonText string int
  function SetButtonTextPosition void int int
  function GetButtonTextPosition int int
  function SetButtonCharSpacing void int int
  function GetButtonCharSpacing int int
  function SetButtonLineSpacing void int int
  function GetButtonLineSpacing int int
  function SetCheckBoxSize void int int int
  function GetCheckBoxWidth int int
  function GetCheckBoxHeight int int
  function SetCheckBoxEnabled void int bool
  function IsCheckBoxEnabled bool int
  function SetCheckBoxChecked void int bool
  function IsCheckBoxChecked bool int
  function SetCheckBoxColor void int int int int
  function GetCheckBoxColorR int int
  function GetCheckBoxColorG int int
  function GetCheckBoxColorB int int
  function SetCheckBoxFont void int int int int int int float int int int float
  function GetCheckBoxFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float
  function SetCheckBoxCGName void int string
  function GetCheckBoxCGName string int
  function SetCheckBoxOverrideCGName void int string
  function GetCheckBoxOverrideCGName string int
  function SetCheckBoxOverrideCheckCGName void int string
  function GetCheckBoxOverrideCheckCGName string int
  function SetCheckBoxFlatName void int string
  function GetCheckBoxFlatName string int
  function SetCheckBoxOverrideFlatName void int string
  function GetCheckBoxOverrideFlatName string int
  function SetCheckBoxOverrideCheckFlatName void int string
  function GetCheckBoxOverrideCheckFlatName string int
  function SetCheckBoxText void int string
  function GetCheckBoxText string int
  function SetCheckBoxTextPosition void int int
  function GetCheckBoxTextPosition int int
  function SetCheckBoxButtonMode void int bool
  function IsCheckBoxButtonMode bool int
  function SetCheckBoxCharSpacing void int int
  function GetCheckBoxCharSpacing int int
  function SetCheckBoxLineSpacing void int int
  function GetCheckBoxLineSpacing int int
  function SetVScrollbarSize void int int int
  function SetVScrollbarPrevSize void int int
  function SetVScrollbarNextSize void int int
  function GetVScrollbarPrevSize int int
  function GetVScrollbarNextSize int int
  function SetVScrollbarTotal void int int
  function SetVScrollbarVisible void int int
  function SetVScrollbarPos void int int
  function SetVScrollbarRate void int float
  function SetVScrollbarClickStep void int int
  function GetVScrollbarTotal int int
  function GetVScrollbarVisible int int
  function GetVScrollbarPos int int
  function GetVScrollbarRate float int
  function GetVScrollbarClickStep int int
  function SetVScrollbarCGName void int string
  function GetVScrollbarCGName string int
  function SetVScrollbarPrevCGName void int string
  function GetVScrollbarPrevCGName string int
  function SetVScrollbarNextCGName void int string
  function GetVScrollbarNextCGName string int
  function SetVScrollbarBarCGName void int string
  function GetVScrollbarBarCGName string int
  function SetVScrollbarBackgroundCGName void int string
  function GetVScrollbarBackgroundCGName string int
  function SetVScrollbarFlatName void int string
  function GetVScrollbarFlatName string int
  function SetVScrollbarPrevFlatName void int string
  function GetVScrollbarPrevFlatName string int
  function SetVScrollbarNextFlatName void int string
  function GetVScrollbarNextFlatName string int
  function SetVScrollbarBarFlatName void int string
  function GetVScrollbarBarFlatName string int
  function SetVScrollbarBackgroundFlatName void int string
  function GetVScrollbarBackgroundFlatName string int
  function SetVScrollbarTotalLink void int int
  function SetVScrollbarVisibleLink void int int
  function GetVScrollbarTotalLink int int
  function GetVScrollbarVisibleLink int int
  function SetHScrollbarSize void int int int
  function SetHScrollbarPrevSize void int int
  function SetHScrollbarNextSize void int int
  function GetHScrollbarPrevSize int int
  function GetHScrollbarNextSize int int
  function SetHScrollbarTotal void int int
  function SetHScrollbarVisible void int int
  function SetHScrollbarPos void int int
  function SetHScrollbarRate void int float
  function SetHScrollbarClickStep void int int
  function GetHScrollbarTotal int int
  function GetHScrollbarVisible int int
  function GetHScrollbarPos int int
  function GetHScrollbarRate float int
  function GetHScrollbarClickStep int int
  function SetHScrollbarCGName void int string
  function GetHScrollbarCGName string int
  function SetHScrollbarPrevCGName void int string
  function GetHScrollbarPrevCGName string int
  function SetHScrollbarNextCGName void int string
  function GetHScrollbarNextCGName string int
  function SetHScrollbarBarCGName void int string
  function GetHScrollbarBarCGName string int
  function SetHScrollbarBackgroundCGName void int string
  function GetHScrollbarBackgroundCGName string int
  function SetHScrollbarFlatName void int string
  function GetHScrollbarFlatName string int
  function SetHScrollbarPrevFlatName void int string
  function GetHScrollbarPrevFlatName string int
  function SetHScrollbarNextFlatName void int string
  function GetHScrollbarNextFlatName string int
  function SetHScrollbarBarFlatName void int string
  function GetHScrollbarBarFlatName string int
  function SetHScrollbarBackgroundFlatName void int string
  function GetHScrollbarBackgroundFlatName string int
  function SetHScrollbarTotalLink void int int
  function SetHScrollbarVisibleLink void int int
  function GetHScrollbarTotalLink int int
  function GetHScrollbarVisibleLink int int
  function SetTextBoxSize void int int int
  function SetTextBoxFont void int int int int int int float int int int float
  function GetTextBoxFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float
  function SetTextBoxReadOnly void int bool
  function IsTextBoxReadOnly bool int
  function SetTextBoxText void int string
  function GetTextBoxText string int
  function SetTextBoxMaxChars void int int
  function GetTextBoxMaxChars int int
  function SetTextBoxBackColor void int int int int
  function GetTextBoxBackColorR int int
  function GetTextBoxBackColorG int int
  function GetTextBoxBackColorB int int
  function SetTextBoxReadOnlyBackColor void int int int int
  function GetTextBoxReadOnlyBackColorR int int
  function GetTextBoxReadOnlyBackColorG int int
  function GetTextBoxReadOnlyBackColorB int int
  function SetTextBoxFrameColor void int int int int
  function GetTextBoxFrameColorR int int
  function GetTextBoxFrameColorG int int
  function GetTextBoxFrameColorB int int
  function SetTextBoxSelectColor void int int int int
  function GetTextBoxSelectColorR int int
  function GetTextBoxSelectColorG int int
  function GetTextBoxSelectColorB int int
  function SetTextBoxCGName void int string
  function GetTextBoxCGName string int
  function SetTextBoxCharSpacing void int int
  function GetTextBoxCharSpacing int int
  function SetTextBoxInputState void int bool
  function GetTextBoxInputState bool int
  function ResetTextBoxInput void int
  function SetListBoxSize void int int int
  function SetListBoxRowHeight void int int
  function GetListBoxRowHeight int int
  function SetListBoxMargin void int int int
  function GetListBoxMarginX int int
  function GetListBoxMarginY int int
  function SetListBoxCGName void int string
  function GetListBoxCGName string int
  function SetListBoxScrollPos void int int
  function GetListBoxScrollPos int int
  function AddListBoxItem void int string
  function InsertListBoxItem void int int string
  function SetListBoxItem void int int string
  function GetListBoxItemCount int int
  function GetListBoxItem string int int
  function RemoveListBoxItem void int int
  function ClearListBoxItems void int
  function GetListBoxCursorIndex int int
  function GetListBoxCursorItem string int
  function SetListBoxFont void int int int int int int float int int int float
  function GetListBoxFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float
  function SelectListBoxItem void int int
  function GetListBoxSelectedIndex int int
  function SetListBoxCharSpacing void int int
  function GetListBoxCharSpacing int int
  function SetComboBoxSize void int int int
  function SetComboBoxMargin void int int int
  function GetComboBoxMarginX int int
  function GetComboBoxMarginY int int
  function SetComboBoxCGName void int string
  function GetComboBoxCGName string int
  function SetComboBoxText void int string
  function GetComboBoxText string int
  function SetComboBoxFont void int int int int int int float int int int float
  function GetComboBoxFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float
  function SetComboBoxCharSpacing void int int
  function GetComboBoxCharSpacing int int
  function SetComboBoxListSize void int int
  function SetComboBoxListRowHeight void int int
  function GetComboBoxListSize int int
  function GetComboBoxListRowHeight int int
  function SetComboBoxListMargin void int int int
  function GetComboBoxListMarginX int int
  function GetComboBoxListMarginY int int
  function SetComboBoxListScrollPos void int int
  function GetComboBoxListScrollPos int int
  function AddComboBoxItem void int string
  function InsertComboBoxItem void int int string
  function SetComboBoxItem void int int string
  function GetComboBoxItemCount int int
  function GetComboBoxItem string int int
  function RemoveComboBoxItem void int int
  function ClearComboBoxItems void int
  function SetComboBoxListFont void int int int int int int float int int int float
  function GetComboBoxListFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float
  function SelectComboBoxItem void int int
  function GetComboBoxSelectedIndex int int
  function SetComboBoxListCharSpacing void int int
  function GetComboBoxListCharSpacing int int
  function IsComboBoxListShown bool int
  function SetMultiTextBoxSize void int int int
  function SetMultiTextBoxFont void int int int int int int float int int int float
  function GetMultiTextBoxFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float
  function SetMultiTextBoxReadOnly void int bool
  function IsMultiTextBoxReadOnly bool int
  function SetMultiTextBoxText void int string
  function GetMultiTextBoxText string int
  function SetMultiTextBoxMaxChars void int int
  function GetMultiTextBoxMaxChars int int
  function SetMultiTextBoxBackColor void int int int int
  function GetMultiTextBoxBackColorR int int
  function GetMultiTextBoxBackColorG int int
  function GetMultiTextBoxBackColorB int int
  function SetMultiTextBoxReadOnlyBackColor void int int int int
  function GetMultiTextBoxReadOnlyBackColorR int int
  function GetMultiTextBoxReadOnlyBackColorG int int
  function GetMultiTextBoxReadOnlyBackColorB int int
  function SetMultiTextBoxFrameColor void int int int int
  function GetMultiTextBoxFrameColorR int int
  function GetMultiTextBoxFrameColorG int int
  function GetMultiTextBoxFrameColorB int int
  function SetMultiTextBoxSelectionColor void int int int int
  function GetMultiTextBoxSelectionColorR int int
  function GetMultiTextBoxSelectionColorG int int
  function GetMultiTextBoxSelectionColorB int int
  function SetMultiTextBoxScrollBarShown1 void int bool
  function SetMultiTextBoxScrollBarShown2 void int bool
  function IsMultiTextBoxScrollBarShown1 bool int
  function IsMultiTextBoxScrollBarShown2 bool int
  function SetMultiTextBoxCGName void int string
  function GetMultiTextBoxCGName string int
  function SetMultiTextBoxCharSpacing void int int
  function GetMultiTextBoxCharSpacing int int
  function SetMultiTextBoxLineSpacing void int int
  function GetMultiTextBoxLineSpacing int int
  function SetMultiTextBoxPadding void int int int int int
  function GetMultiTextBoxPadding1 int int
  function GetMultiTextBoxPadding2 int int
  function GetMultiTextBoxPadding3 int int
  function GetMultiTextBoxPadding4 int int
  function SetLayoutBoxType void int int
  function GetLayoutBoxType int int
  function SetLayoutBoxWrap void int bool float
  function IsLayoutBoxWrap bool int
  function GetLayoutBoxWrapSize float int
  function SetLayoutBoxWrapSizeIsRate void int bool
  function IsLayoutBoxWrapSizeRate bool int
  function SetLayoutBoxAlignment void int int
  function GetLayoutBoxAlignment int int
  function SetLayoutBoxPadding void int int int int int
  function GetLayoutBoxPadding1 int int
  function GetLayoutBoxPadding2 int int
  function GetLayoutBoxPadding3 int int
  function GetLayoutBoxPadding4 int int
  function IsRadioButtonBoxMember bool int int
  function ClearRadioButtonBox void int
  function AddRadioButtonBoxMember void int int
  function RemoveRadioButtonBoxMember void int int
  function GetRadioButtonBoxMemberCount int int
  function GetRadioButtonBoxMember int int int
  function SetMessageWindowActive void int bool
  function SetMessageWindowInactiveColor void int int int int
  function GetMessageWindowInactiveColorR int int
  function GetMessageWindowInactiveColorG int int
  function GetMessageWindowInactiveColorB int int
  function SetMessageWindowCGName void int string
  function GetMessageWindowCGName string int
  function SetMessageWindowFlatName void int string
  function GetMessageWindowFlatName string int
  function SetMessageWindowFlatEndFrame void int int
  function GetMessageWindowFlatEndFrame int int
  function IsMessageWindowFlatAtEnd bool int
  function RestartMessageWindowFlat bool int
  function SeekMessageWindowFlatToEnd bool int
  function SetMessageWindowKeyWaitCG void int string int int int
  function GetMessageWindowKeyWaitCG void int ref string ref int ref int ref int
  function SetMessageWindowKeyWaitFlatName void int string
  function GetMessageWindowKeyWaitFlatName string int
  function SetMessageWindowKeyWaitPos void int int int int
  function GetMessageWindowKeyWaitPosX int int
  function GetMessageWindowKeyWaitPosY int int
  function GetMessageWindowKeyWaitPosZ int int
  function SetMessageWindowKeyWaitShown void int bool
  function IsMessageWindowKeyWaitShown bool int
  function SetMessageWindowText void int string int string int int
  function GetMessageWindowText string int
  function RefreshMessageWindowText void int
  function IsMessageWindowTextAtStart bool int
  function SetMessageWindowTextArea void int int int int int
  function GetMessageWindowTextArea void int ref int ref int ref int ref int
  function SetMessageWindowTextPosition void int int
  function GetMessageWindowTextPosition int int
  function SetMessageWindowFont void int int int int int int float int int int float
  function GetMessageWindowFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float
  function SetMessageWindowCharSpeed void int int
  function GetMessageWindowCharSpeed int int
  function SetMessageWindowSpacing void int int int
  function GetMessageWindowSpacing void int ref int ref int
  function SetSpinBoxSize void int int int
  function SetSpinBoxFont void int int int int int int float int int int float
  function GetSpinBoxFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float
  function SetSpinBoxReadOnly void int bool
  function IsSpinBoxReadOnly bool int
  function SetSpinBoxValue void int float
  function GetSpinBoxValue float int
  function SetSpinBoxDefaultValue void int float
  function GetSpinBoxDefaultValue float int
  function SetSpinBoxMax void int float
  function GetSpinBoxMax float int
  function SetSpinBoxMin void int float
  function GetSpinBoxMin float int
  function SetSpinBoxStep void int float
  function GetSpinBoxStep float int
  function SetSpinBoxDecimals void int int
  function GetSpinBoxDecimals int int
  function SetSpinBoxBackColor void int int int int
  function GetSpinBoxBackColorR int int
  function GetSpinBoxBackColorG int int
  function GetSpinBoxBackColorB int int
  function SetSpinBoxReadOnlyBackColor void int int int int
  function GetSpinBoxReadOnlyBackColorR int int
  function GetSpinBoxReadOnlyBackColorG int int
  function GetSpinBoxReadOnlyBackColorB int int
  function SetSpinBoxFrameColor void int int int int
  function GetSpinBoxFrameColorR int int
  function GetSpinBoxFrameColorG int int
  function GetSpinBoxFrameColorB int int
  function SetSpinBoxSelectionColor void int int int int
  function GetSpinBoxSelectionColorR int int
  function GetSpinBoxSelectionColorG int int
  function GetSpinBoxSelectionColorB int int
  function SetSpinBoxCGName void int string
  function GetSpinBoxCGName string int
  function SetSpinBoxCharSpacing void int int
  function GetSpinBoxCharSpacing int int
  function ResetSpinBoxInput void int
  function SetPanelSize void int int int
  function SetPanelColor void int int int int int
  function GetPanelColorR int int
  function GetPanelColorG int int
  function GetPanelColorB int int
  function GetPanelColorA int int
  function SetPanelAlphaGradation1 void int int
  function SetPanelAlphaGradation2 void int int
  function SetPanelAlphaGradation3 void int int
  function SetPanelAlphaGradation4 void int int
  function GetPanelAlphaGradation1 int int
  function GetPanelAlphaGradation2 int int
  function GetPanelAlphaGradation3 int int
  function GetPanelAlphaGradation4 int int
  function CloseForm void int
  function CancelFormClose void int
  function SetFormSize void int int int
  function SetFormMinSize void int int int
  function GetFormMinWidth int int
  function GetFormMinHeight int int
  function SetFormMaxSize void int int int
  function GetFormMaxWidth int int
  function GetFormMaxHeight int int
  function SetFormResizable void int bool
  function IsFormResizable bool int
  function SetFormTitleBarExtra void int int
  function GetFormTitleBarExtra int int
  function SetFormIcon void int string
  function GetFormIcon string int
  function SetFormTitle void int string
  function GetFormTitle string int
  function SetFormCaptionColor void int int int int
  function GetFormCaptionColorR int int
  function GetFormCaptionColorG int int
  function GetFormCaptionColorB int int
  function SetFormClientColor void int int int int
  function GetFormClientColorR int int
  function GetFormClientColorG int int
  function GetFormClientColorB int int
  function SetFormFolded void int bool
  function IsFormFolded bool int
  function SetFormCloseButtonEnabled void int bool
  function IsFormCloseButtonEnabled bool int
  function SetFormVScrollPos void int int
  function GetFormVScrollPos int int
  function GetFormVScrollTotal int int
  function GetFormVScrollVisible int int
  function SetFormHScrollPos void int int
  function GetFormHScrollPos int int
  function GetFormHScrollTotal int int
  function GetFormHScrollVisible int int
  function GetFormGroupCount int int
  function GetFormGroupFlags void int int ref bool ref bool ref bool ref bool
  function GetFormGroupListCount int int int
  function GetFormGroupListLength int int int int
  function GetFormGroupMember int int int int int
  function ClearFormGroups void int
  function SetFormGroupFlags void int int bool bool bool bool
  function ClearFormGroup void int int
  function AddFormGroupMember void int int int int
  function SetUserComponentName void int string
  function GetUserComponentName string int
  function SetUserComponentData void int string string
  function GetUserComponentData string int string
  function SetPartsCGWithTransform bool int string int int
  function SetPartsCG bool int string int
  function GetPartsCGName string int int
  function GetPartsCGTransform int int int
  function SetPartsCGSurfaceArea bool int int int int int int
  function GetPartsCGSurfaceArea void int ref int ref int ref int ref int int
  function SetPartsLoopCG bool int string int int int int
  function SetPartsLoopCGSurfaceArea bool int int int int int int
  function GetPartsLoopCGSurfaceArea void int ref int ref int ref int ref int int
  function GetPartsLoopCGName string int int
  function GetPartsLoopCGStart int int int
  function GetPartsLoopCGCount int int int
  function GetPartsLoopCGTime int int int
  function SetPartsText bool int string int
  function GetPartsText string int int
  function AppendPartsText bool int string int
  function DeletePartsTextFirstLine bool int int
  function SetPartsTextSurfaceArea bool int int int int int int
  function GetPartsTextSurfaceArea void int ref int ref int ref int ref int int
  function SetPartsTextHighlight void int int int int int int int
  function AddPartsTextHighlight void int int int int int int int
  function ClearPartsTextHighlights void int int
  function SetPartsTextShowNewline void int bool int
  function GetPartsTextShowNewline bool int int
  function SetPartsTextCharDisplayTime void int int int
  function GetPartsTextCharDisplayTime int int int
  function SetPartsTextPosition void int int int
  function GetPartsTextPosition int int int
  function SetPartsTextTagProcessing void int bool int
  function GetPartsTextTagProcessing bool int int
  function ResetPartsTextLineProgress void int int
  function IsPartsTextLineProgressZero bool int int
  function SetPartsTextFont bool int int int int int int float int int int float int
  function GetPartsTextFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float int
  function SetPartsTextFontType bool int int int
  function SetPartsTextFontSize bool int int int
  function SetPartsTextFontColor bool int int int int int
  function SetPartsTextFontWeight bool int float int
  function SetPartsTextFontEdgeColor bool int int int int int
  function SetPartsTextFontEdge bool int float int
  function SetPartsTextCharSpacing bool int int int
  function SetPartsTextLineSpacing bool int int int
  function GetPartsTextCharSpacing int int int
  function GetPartsTextLineSpacing int int int
  function SetPartsTextRubyFont void int int int int int int float int int int float int
  function GetPartsTextRubyFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float int
  function SetPartsTextRubyCharSpacing void int int int
  function GetPartsTextRubyCharSpacing int int int
  function SetPartsHGaugeCG bool int string int
  function GetPartsHGaugeCG string int int
  function SetPartsHGaugeRate bool int float float int
  function GetPartsHGaugeNumerator float int int
  function GetPartsHGaugeDenominator float int int
  function SetPartsHGaugeReverse void int bool int
  function IsPartsHGaugeReverse bool int int
  function SetPartsHGaugeSurfaceArea bool int int int int int int
  function GetPartsHGaugeSurfaceArea void int ref int ref int ref int ref int int
  function SetPartsVGaugeCG bool int string int
  function GetPartsVGaugeCG string int int
  function SetPartsVGaugeRate bool int float float int
  function GetPartsVGaugeNumerator float int int
  function GetPartsVGaugeDenominator float int int
  function SetPartsVGaugeReverse void int bool int
  function IsPartsVGaugeReverse bool int int
  function SetPartsVGaugeSurfaceArea bool int int int int int int
  function GetPartsVGaugeSurfaceArea void int ref int ref int ref int ref int int
  function SetPartsNumeralCG bool int string int
  function GetPartsNumeralCG string int int
  function SetPartsNumeralCGWithWidths bool int string int int int int int int int int int int int int int
  function GetPartsNumeralWidths void int ref int ref int ref int ref int ref int ref int ref int ref int ref int ref int ref int ref int int
  function SetPartsNumeralFont void int int int int int int float int int int float int
  function GetPartsNumeralFont void int ref int ref int ref int ref int ref int ref float ref int ref int ref int ref float int
  function SetPartsNumeralFullWidth void int bool int
  function IsPartsNumeralFullWidth bool int int
  function SetPartsNumeralValue bool int int int
  function GetPartsNumeralValue int int int
  function SetPartsNumeralComma bool int bool int
  function IsPartsNumeralComma bool int int
  function SetPartsNumeralSpacing bool int int int
  function GetPartsNumeralSpacing int int int
  function SetPartsNumeralDigits bool int int int
  function GetPartsNumeralDigits int int int
  function SetPartsNumeralSurfaceArea bool int int int int int int
  function GetPartsNumeralSurfaceArea void int ref int ref int ref int ref int int
  function SetPartsNumeralDisplayType void int int int
  function GetPartsNumeralDisplayType int int int
  function SetPartsNumeralZeroPadding void int bool int
  function IsPartsNumeralZeroPadding bool int int
  function SetPartsDetectionRectSize bool int int int int
  function SetPartsDetectionQuad void int int int int int int int int int int
  function GetPartsDetectionQuad void int ref int ref int ref int ref int ref int ref int ref int ref int int
  function SetPartsDetectionSurfaceArea bool int int int int int int
  function GetPartsDetectionSurfaceArea void int ref int ref int ref int ref int int
  function SetPartsCGDetectionCG bool int string int
  function GetPartsCGDetectionCG string int int
  function SetPartsCGDetectionSurfaceArea bool int int int int int int
  function GetPartsCGDetectionSurfaceArea void int ref int ref int ref int ref int int
  function SetPartsFlat bool int string int
  function SetPartsFlatPaused bool int string int
  function SetPartsFlatAsync bool int string int
  function GetPartsFlatName string int int
  function PausePartsFlat bool int int
  function ResumePartsFlat bool int int
  function IsPartsFlatAtEnd bool int int
  function IsPartsFlatPaused bool int int
  function GetPartsFlatFrame int int int
  function RestartPartsFlat bool int int
  function SeekPartsFlatToEnd bool int int
  function SeekPartsFlat bool int int int
  function GetPartsFlatLastFrame int int int
  function SetPartsFlatStartSeek void int int int
  function GetPartsFlatStartSeek int int int
  function GetPartsFlatLabelFrame int int string int
  function SeekPartsFlatToLabel void int string int
  function SetPartsFlatSurfaceArea bool int int int int int int
  function GetPartsFlatSurfaceArea void int ref int ref int ref int ref int int
  function GetPartsFlatImageCount int int int
  function GetPartsFlatImageName string int int int
  function SetPartsFlatCGPair void int string string int
  function GetPartsFlatCGPair string int string int
  function RemovePartsFlatCGPair void int string int
  function ClearPartsFlatCGPairs void int int
  function GetPartsFlatSoundCount int int int
  function GetPartsFlatSoundName string int int int
  function SetPartsFlatSoundPair void int string string int
  function GetPartsFlatSoundPair string int string int
  function RemovePartsFlatSoundPair void int string int
  function ClearPartsFlatSoundPairs void int int
  function SetPartsFlatRate void int float int
  function GetPartsFlatRate float int int
  function GetPartsFlatFrameRate int int int
  function SetPartsFlatLayerEnabled void int string bool int
  function IsPartsFlatLayerEnabled bool int string int
  function GetPartsFlatViewWidth int int int
  function GetPartsFlatViewHeight int int int
  function GetPartsFlatInfo string int int
  function ExistsFlat bool string
  function ClearPartsConstruction bool int int
  function BuildPartsConstruction bool int int
  function BuildPartsConstructionAsync bool int int
  function SetPartsConstructionSurfaceArea bool int int int int int int
  function GetPartsConstructionSurfaceArea void int ref int ref int ref int ref int int
  function GetPartsConstructionStepCount int int int
  function AddPartsConstructionStep void int ref array<int> ref array<float> ref array<string> ref array<int> int
  function GetPartsConstructionStep void int int ref array<int> ref array<float> ref array<string> ref array<int> int
  function CreateParts3DLayer bool int int
  function GetParts3DLayerPluginId int int int
  function ReleaseParts3DLayer bool int int
  function CreatePartsMovie bool int string int int int int int int
  function ReleasePartsMovie bool int int
  function PlayPartsMovie bool int int int
  function ResetPartsMovieToTime bool int int int
  function IsPartsMovieFinished bool int int
  function GetPartsMovieLength int int int
  function GetPartsMovieTime int int int
  function IsPartsSpriteLoading bool int int
  function IsPartsEngineLoading bool
  function PlayPartsStateSound void int int
  function HitTestParts bool int int int int
  function RecreateSubScene void
  function SetSubSceneMessageWindowFontColor void int int int int int
  function SetSubScenePartsShow void int bool
  function AllocateEngineId int
  function ReleaseEngineId void int
  function SavePartsData bool ref array<int> bool
  function SavePartsDataForSubScene bool ref array<int>
  function LoadPartsData bool ref array<int>
  function LoadPartsDataIntoSubScene bool ref array<int>
  function SavePartsTreeData bool int ref array<int>
  function LoadPartsTreeData bool int ref array<int>
  function GetPartsDrawBounds void int ref int ref int ref int ref int int
end
)";
}

// Fixed text; DeclaredFunctions returns its entries in text order. Most lines start with int
// arguments, and many return "bool" with values passed back through references, so GetPos reads
// back as "int", "int", "ref float", "ref float", "ref float". Array arguments are always "ref
// array<...>": LoadInstances takes an int array then a string array, and CreatePolygonModel takes
// six arrays and a trailing bool. GetMotionFileList returns a plain "array<string>", and ExportFBX
// returns a "string".
std::string SealEngineLibrary() {
  // Scene and instance numbers are ints; script arrays are "ref array<T>".
  return R"(
library SealEngine
  function GetSceneCount int
  function ExistsScene bool int
  function ExistsResourceFile bool string int
  function HasMotionFiles bool string
  function GetMotionFileList array<string> string
  function ReloadDefinitions void
  function SetUpdateRate void int
  function CreateInstance int int
  function DeleteInstance bool int int
  function LoadInstances bool int ref array<int> ref array<string>
  function LoadInstance bool int int string
  function SaveLightParamFile bool int int string
  function IsInstanceLoading bool int int
  function CreatePolygonModel bool int int ref array<float> ref array<float> ref array<float> ref array<int> ref array<int> ref array<int> bool
  function ExistsInstanceResourceFile bool int int string
  function GetInstanceName bool int int ref string
  function SetInstanceKind bool int int int
  function SetPos bool int int float float float
  function GetPos bool int int ref float ref float ref float
  function SetRotateY bool int int float
  function SetRotateX bool int int float
  function SetRotateZ bool int int float
  function GetRotateY bool int int ref float
  function GetRotateX bool int int ref float
  function GetRotateZ bool int int ref float
  function GetScaleX float int int
  function GetScaleY float int int
  function GetScaleZ float int int
  function SetScaleX bool int int float
  function SetScaleY bool int int float
  function SetScaleZ bool int int float
  function SetCornerPos bool int int int float float float
  function SetCornerUV bool int int int float float
  function SetMulColor bool int int float float float
  function GetMulColor bool int int ref float ref float ref float
  function SetAddColor bool int int float float float
  function GetAddColor bool int int ref float ref float ref float
  function SetAlpha bool int int float
  function GetAlpha bool int int ref float
  function SetMaterialFactor bool int int float
  function GetMaterialFactor bool int int ref float
  function SetShow bool int int bool
  function SetDrawFlagA bool int int bool
  function SetDrawFlagB bool int int bool
  function IsShow bool int int
  function GetDrawFlagA bool int int
  function GetDrawFlagB bool int int
  function SetDrawSwitch bool int int int int
  function GetDrawSwitch bool int int int ref int
  function LoadMotion bool int int string
  function ExistsMotionFile bool int int string
  function GetMotionState int int int
  function GetMotionFrame float int int
  function SetMotionState bool int int int
  function SetMotionFrame bool int int float
  function SetMotionFrameRange bool int int float float
  function SetMotionLoopRange bool int int float float
  function LoadNextMotion bool int int string
  function SetNextMotionState bool int int int
  function SetNextMotionFrame bool int int float
  function SetNextMotionFrameRange bool int int float float
  function SetNextMotionLoopRange bool int int float float
  function SetMotionBlendRate bool int int float
  function SetMotionBlend bool int int bool
  function IsMotionBlend bool int int
  function SwapMotions bool int int
  function ClearNextMotion bool int int
  function GetMaterialCount int int int
  function GetMaterialName bool int int int ref string
  function NoOpFloat float int int int int
  function NoOpBoolA bool int int int int float
  function NoOpBoolB bool int int
  function SetLink bool int int int int
  function GetLink int int int int
  function GetMotionFPS float int int
  function SetMotionFPS bool int int float
  function GetBoneCount int int int
  function GetBoneName bool int int int ref string
  function GetBoneParent bool int int int ref int
  function FindMotionTrack int int int string
  function TransformBonePoint bool int int int float float float ref float ref float ref float
  function SaveBoneFile bool int int
  function IsBonePhysics bool int int int
  function SetBonePhysics bool int int int bool
  function GetBoneRotation bool int int int ref float ref float ref float
  function GetBoneAngleMin bool int int int ref float ref float ref float
  function GetBoneAngleMax bool int int int ref float ref float ref float
  function SetBoneAngleMin bool int int int float float float
  function SetBoneAngleMax bool int int int float float float
  function SetBoneMass bool int int int float
  function SetBoneDamping bool int int int float
  function SetBoneCollisionVelocityScale bool int int int float
  function GetBoneMass float int int int
  function GetBoneDamping float int int int
  function GetBoneCollisionVelocityScale float int int int
  function GetColliderCount int int int
  function GetColliderType int int int int
  function GetColliderPoint1 bool int int int ref float ref float ref float
  function GetColliderPoint2 bool int int int ref float ref float ref float
  function GetColliderRadius float int int int
  function GetColliderBone int int int int
  function SetColliderType bool int int int int
  function SetColliderPoint1 bool int int int float float float
  function SetColliderPoint2 bool int int int float float float
  function SetColliderRadius bool int int int float
  function SetColliderBone bool int int int int
  function AddCollider bool int int
  function RemoveCollider bool int int int
  function GetPolygonCount int int int
  function GetVertexCount int int int
  function GetNormalCount int int int
  function GetObjectCount int int int
  function GetObjectName bool int int int ref string
  function GetObjectMaterial1 int int int int
  function GetObjectMaterial2 int int int int
  function GetObjectPolygonCount int int int int
  function IsObjectAlpha bool int int int
  function GetTextureCount int int int
  function GetModelInfoText string int int
  function GetMaterialInfoText string int int
  function GetBoundingBox bool int int ref float ref float ref float ref float ref float ref float
  function GetHeightAt bool int int float float ref float
  function ClearDebugLines bool int int
  function AddDebugLine bool int int float float float int float float float int
  function GetRadius float int int
  function SetRadius bool int int float
  function CopySceneLightToInstance bool int int
  function CopyInstanceLightToScene bool int int
  function SetFollowSceneRate bool int int bool
  function IsFollowSceneRate bool int int
  function GetScriptFlag bool int int
  function SetScriptFlag bool int int bool
  function DrawSkeletonLines bool int int int int int
  function DrawColliderLines bool int int int int int
  function GetParticleFrameRange bool int int ref int ref int
  function SetCameraPos bool int float float float
  function SetCameraYaw bool int float
  function SetCameraPitch bool int float
  function GetCameraPos bool int ref float ref float ref float
  function GetCameraYaw bool int ref float
  function GetCameraPitch bool int ref float
  function GetCameraAxisX bool int ref float ref float ref float
  function GetCameraAxisY bool int ref float ref float ref float
  function GetCameraAxisZ bool int ref float ref float ref float
  function SetPostEffect bool int bool
  function SetPostEffectValue1 bool int float
  function SetPostEffectValue2 bool int float
  function SetPostEffectValue3 bool int float
  function IsPostEffect bool int ref bool
  function GetPostEffectValue1 bool int ref float
  function GetPostEffectValue2 bool int ref float
  function GetPostEffectValue3 bool int ref float
  function SetShadowDirection bool int float float float
  function GetShadowDirection bool int ref float ref float ref float
  function SetShadowValueC bool int float
  function GetShadowValueC float int
  function GetShadowListA float int int
  function GetShadowSplitCount int int
  function GetShadowListB float int int
  function SetShadowOption bool int int
  function SetShadowDirection2 bool int float float float
  function SetShadowBias bool int float
  function SetShadowListA bool int int float
  function SetShadowSplitCount bool int int
  function SetShadowListB bool int int float
  function SetShadowValueD bool int float
  function GetShadowValueD float int
  function SetRenderMode bool int int
  function SetRenderValue1 bool int float
  function SetRenderValue2 bool int float
  function SetRenderColor bool int float float float
  function GetRenderMode int int
  function GetRenderValue1 float int
  function GetRenderValue2 float int
  function GetRenderColor void int ref float ref float ref float
  function SetRenderValue3 bool int float
  function GetRenderValue3 float int
  function SetRenderValue4 bool int float
  function GetRenderValue4 float int
  function SetRenderValue5 bool int float
  function GetRenderValue5 float int
  function SetRenderVector bool int float float float
  function GetRenderVector bool int ref float ref float ref float
  function SetViewport bool int int int int int
  function SetProjection bool int float float float float float
  function SetDrawMode bool int int
  function GetDrawMode int int
  function SetLightListEntry bool int int int
  function GetLightListEntry int int int
  function SetShadowMode bool int int
  function SetLightOption1 bool int int
  function SetLightOption4 bool int int
  function SetLightOption5 bool int int
  function SetLightOption6 bool int int
  function SetLightOption7 bool int int
  function SetLightOption8 bool int int
  function SetRenderOptionA bool int int
  function GetShadowMode int int
  function GetLightOption1 int int
  function GetLightOption4 int int
  function GetLightOption5 int int
  function GetLightOption6 int int
  function GetLightOption7 int int
  function GetLightOption8 int int
  function GetRenderOptionA int int
  function SetRenderSwitch bool int int int
  function GetRenderSwitch int int int
  function GetRenderOptionB int int
  function GetRenderOptionC int int
  function SetRenderOptionB bool int int
  function SetRenderOptionC bool int int
  function GetLightOption2 int int
  function SetLightOption2 bool int int
  function GetLightOption3 int int
  function SetLightOption3 bool int int
  function GetRenderTable float int int
  function SetRenderTable bool int int float
  function PickInstance bool int int int int ref float ref float ref float
  function GetCollisionHeight bool int float float ref float
  function MoveWithCollision bool int float float float float float float float ref float ref float ref float
  function PickCollision bool int int int ref float ref float ref float
  function FindRoute bool int float float float float float float
  function GetRoutePoints bool int ref array<float> ref array<float> ref array<float>
  function GetSmoothedRoutePoints bool int ref array<float> ref array<float> ref array<float>
  function WorldToScreen bool int float float float ref int ref int
  function IsSceneBusy bool int
  function ResetLightParams bool int
  function SetLightParam bool int int float
  function GetLightParam float int int
  function SetBackgroundLoading bool int bool
  function IsBackgroundLoading bool int
  function ClearResourceCaches bool int
  function SuspendScene bool int
  function IsSceneSuspended bool int
  function ResumeScene bool int
  function GetFrameHistogram bool int ref array<int>
  function GetInstanceSlotCount int int
  function GetScreenRay bool int int int ref float ref float ref float ref float ref float ref float
  function ReloadParticleEffectText bool int int string
  function GetEmitterPosition bool int int int ref float ref float ref float
  function GetEmitterFrameRange bool int int int ref int ref int
  function SetEmitterSwitch bool int int int int bool
  function SetEmitterOptionA bool int int int bool
  function SetEmitterOptionB bool int int int bool
  function EvaluateCurve float float float float float float
  function ApplyModelDefinitionText bool string string
  function ApplyMotionDefinitionText bool string string string
  function ExportFBX string int int
end
)";
}

// Returns one SDeclaredFunction per "function" line, in text order. The library header, "end" and
// blank lines produce nothing, and duplicate names stay as separate entries. Library boundaries
// are not recorded, so text holding several libraries yields one merged list. For "  function
// GetCGSize void string ref int ref int" it gives name "GetCGSize", result "void" and arguments
// "string", "ref int", "ref int".
std::vector<SDeclaredFunction> DeclaredFunctions(const std::string& source) {
  // Filled in the order the lines appear; an input with no "function" lines returns it empty.
  std::vector<SDeclaredFunction> functions;
  // getline splits the text at "\n" and drops the newline, and a final line without a trailing
  // newline is still read.
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    // A fresh stream per line means a failed read on one line cannot affect the next.
    std::istringstream words(line);
    std::string word;
    // Operator >> skips leading whitespace, so the two-space indent does not matter. It fails on
    // an empty or all-space line, which is skipped, and so is every line whose first word is not
    // exactly "function", such as "library X" and "end".
    if (!(words >> word) || word != "function")
      continue;
    // Each entry starts default-constructed, so fields the line does not supply keep those default
    // values.
    SDeclaredFunction function;
    // If the line holds only "function", this read fails and the stream stays failed. No types are
    // read, and an entry with its name and result still default-constructed is added.
    words >> function.name;
    // A type is one word, or "ref" and the word after it.
    std::vector<std::string> types;
    // Each remaining whitespace-separated word is one type unless it is "ref". Types such as
    // "array<int&>" or "type:74" stay single words as long as they contain no whitespace.
    while (words >> word) {
      // Declared inside the loop so it starts empty for each word. It is read only when word is
      // "ref", because && stops before the extraction otherwise.
      std::string next;
      // If "ref" is the last word on the line, the extraction fails and the lone "ref" is stored
      // as a type. "ref ref int" gives "ref ref" and then "int", since only one following word is
      // joined.
      if (word == "ref" && words >> next)
        word += " " + next;
      types.push_back(word);
    }
    // The first type is the result and the rest are arguments, so "function Update bool" gives
    // result "bool" and no arguments. When no types follow the name, result and arguments keep
    // their default-constructed values.
    if (!types.empty()) {
      function.result = types.front();
      function.arguments.assign(types.begin() + 1, types.end());
    }
    // Entries are pushed even when the name is missing, so the result has exactly one entry per
    // "function" line.
    functions.push_back(function);
  }
  return functions;
}

// Fixed text in raw-string form, opening with an empty line and closing with "end\n".
// SystemServiceScreenshotLibrary builds on this text, so any line added here also appears in that
// library, and "end\n" must stay the last line for that builder to cut the text correctly.
// CaptureScreen is the only line with a reference argument, "ref array<int>". SetViewSize and
// SetWindowPosition take two ints, and SetDisplayScale takes a float.
std::string SystemServiceCaptureLibrary() {
  return R"(
library SystemService
  function GetGameVersion int
  function GetGameNameSetting string
  function IsFullScreen bool
  function ChangeToWindow bool
  function ChangeToFullScreen bool
  function RestoreWindow bool
  function UpdateScreen bool
  function GetWindowClientWidth int
  function GetWindowClientHeight int
  function GetViewWidth int
  function GetViewHeight int
  function SetDisplayScale void float
  function GetDisplayScale float
  function SetViewSize void int int
  function SetWindowPosition void int int
  function GetWindowX int
  function GetWindowY int
  function CaptureScreen bool ref array<int>
end
)";
}

// Returns the capture library's text with four more declarations inserted before its closing line,
// under the same "library SystemService" header. DeclaredFunctions yields every capture entry in
// its original order, followed by CaptureScreenReduced, SetViewFollowsWindow,
// IsViewFollowingWindow and SaveScreenBitmap.
std::string SystemServiceScreenshotLibrary() {
  std::string library = SystemServiceCaptureLibrary();
  // rfind finds the last "end\n", which is the closing line, and erase(pos) removes it and
  // everything after it. The text then ends with the newline after the CaptureScreen line.
  // Searching from the back keeps an earlier match, such as a name ending in "end" at a line end,
  // from cutting the text short. Without any "end\n", rfind would return npos and erase would
  // throw std::out_of_range.
  library.erase(library.rfind("end\n"));
  // The appended raw string starts with the two-space indent and has no leading newline, so the
  // first new line follows the kept newline with no blank line between, and it supplies its own
  // closing "end\n". CaptureScreenReduced reads back as "ref array<int>" and "int", and
  // SaveScreenBitmap as result "bool" with arguments "string" and four "int".
  return library + R"(  function CaptureScreenReduced bool ref array<int> int
  function SetViewFollowsWindow void bool
  function IsViewFollowingWindow bool
  function SaveScreenBitmap bool string int int int int
end
)";
}

}  // namespace builtinlibsource
