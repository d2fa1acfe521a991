// The "EXWriter" script library: definition sets that a script builds in
// memory, fills from EX text or value by value, edits by path and writes out
// as EX text (exdata/text/textwriter.h).
//
// Sets are addressed by handles, the indexes of one process-wide list; a
// released handle leaves an empty slot that the next new set takes (lowest
// first).  A handle is valid when it indexes a slot that holds a set; every
// function given another does nothing and answers false.  The list is
// emptied, destroying every set, at each engine start, restart and
// shutdown: the sets never outlive the program run that made them, and they
// are never part of the main EX data (a script writes a set to a file and
// loads that with "MainEXFile").
//
// Used on the main thread only.
#pragma once

#include <memory>
#include <vector>

#include "vm/hll/hlltable.h"

namespace exfile {
class CDefineDataFactory;
}

namespace exwriter {

// The list of sets by handle; null entries are released handles.
std::vector<std::unique_ptr<exfile::CDefineDataFactory>>& GetWriterState();
// Destroys every set and empties the list (the component step); cannot fail.
void ClearFactories();

// The "EXWriter" script library (21 functions): EXWriterDispatcher and
// EXWriterLibrary().
TAZRE_HLL_LIBRARY_DECL(EXWriter);

}  // namespace exwriter
