// The "MainEXFile" library as a compiled program declares it (assembler
// source, every function in the library's order), for program tests and
// the sample game.
#pragma once

namespace testsupport {

const char* MainEXFileLibrarySource();

}  // namespace testsupport
