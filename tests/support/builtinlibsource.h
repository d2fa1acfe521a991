// The built-in libraries as assembler source, every function in its number
// order, for programs that call them ("system" and "Qeb43VM" are
// fakevmhost::SystemLibrariesSource).
//
// Array functions take the array as "ref array<T>", a value as a generic
// argument (type:74; the CallHll kind operand says what it is: 1 a number,
// 2 a string page) and a callback as a method value (type:95: push the
// object page, -1 for a plain function, then the function number).
// Functions that answer a reference answer "ref T" of the element type.
// Names are unique: a second row of one function gets a suffix ("Sort2").
#pragma once

#include <string>
#include <vector>

namespace builtinlibsource {

// `element` is the element type the reference results use ("int",
// "string" ...).
std::string ArrayLibrary(const std::string& element = "int");
std::string DelegateLibrary(const std::string& delegateType);
std::string HashMapLibrary();
std::string MainEXFileLibrary();
std::string EXWriterLibrary();

// "Int", "Float", "String" and "Math": numbers as "ref int" / "ref float"
// for the number formatting, the text to work on as a string (a "ref
// string" for the functions that change it), groups and matches as "ref
// array<string>".
std::string IntLibrary();
std::string FloatLibrary();
std::string StringLibrary();
std::string MathLibrary();

std::string AFAFactoryLibrary();
std::string CGManagerLibrary();
std::string TextSurfaceManagerLibrary();
std::string IbisInputEngineLibrary();
std::string FileOperationLibrary();
std::string InstallInfoLibrary();
// "SystemService" as far as CaptureScreen, for programs that read the screen
// back (a function's index is its place in the library).
std::string SystemServiceCaptureLibrary();
// The same, on to SaveScreenBitmap.
std::string SystemServiceScreenshotLibrary();
std::string ClipboardLibrary();
std::string FileDialogLibrary();
std::string HTTPDownloaderLibrary();

// "TextFile" and "AnteaterADVLogList" (texts read into "ref string", the
// backlog's image in a "ref array<int>"), "OutputLog" and "InputString".
std::string TextFileLibrary();
std::string AnteaterADVLogListLibrary();
std::string OutputLogLibrary();
std::string InputStringLibrary();
// "MarmotModelEngine": Update, once a frame.
std::string MarmotModelEngineLibrary();
// "KiwiSoundEngine": sets, numbered channels, sound information and group
// volumes (a group's name, volume and mute as references).
std::string KiwiSoundEngineLibrary();

// "PartsEngine": all 808 functions.  Script arrays are passed as "ref
// array<T>".
std::string PartsEngineLibrary();

// "SealEngine": all 248 functions.  Scene and instance numbers are ints;
// script arrays are passed as "ref array<T>".
std::string SealEngineLibrary();

// The functions a library source declares, in order: name, result type and
// argument types as written ("int", "ref float", "ref array<int>").
struct SDeclaredFunction {
  std::string name;
  std::string result;
  std::vector<std::string> arguments;
};
std::vector<SDeclaredFunction> DeclaredFunctions(const std::string& source);

}  // namespace builtinlibsource
