// The MainEXFile component: the game's main EX data and the EX files that
// scripts and components load, read by number.
//
// Numbers: 0 is the main list (the compiled main file, in debug mode with
// the text folders DebugData\01_First\EX before it and DebugData\02_Last\EX
// after it); 1 is the 3D engine's list; 2 and above are loaded files, handed
// out lowest first and never handed out twice while the component lives
// (also not after their reader was released, and not once a number was
// stored directly).
//
// One global instance, made at every engine start and restart and dropped
// at the next one and at shutdown.  Everything but the main-list pointer is
// used on the main thread only; the main list is read and replaced under its
// pointer's own lock.
#pragma once

#include <cstdint>
#include <string>

#include "base/interfaceptr.h"
#include "exdata/exreader.h"
#include "vm/hll/hlltable.h"

class IMainSystem;

namespace mainexfile {

// Replaces the state with a new empty one (main list, numbers, tables); true.
bool CreateComponent();
// Drops every reader and the main list; nothing when there is no state.
void DestroyComponent();
bool ComponentExists();

// A new reference to the main list; empty before CreateComponent.
common::CInterfacePtr<IEXReaderList> GetMainEXReaderList();

// Loads "<game folder>\<CodeName without extension>EX.ex" into the main list
// (and the debug text folders in debug mode) and stores the list under 0.
// False when a source fails to load (its dialog has been shown), when there
// is no component or the main system has no start-up settings.
bool LoadMainEXFile(IMainSystem* mainSystem);

// Releases the number, then stores the reader under it (a new reference)
// when not null; a number of the handed-out range counts as handed out.
void SetEXReaderByID(int32_t number, IEXReader* reader);
// Stores the reader (a new reference) under a new number; -1 for a null
// reader, without a component or when every number is handed out.
int32_t AddEXReader(IEXReader* reader);
// Drops the reader and the path entries of the number (it stays handed out).
void ReleaseEXReaderByID(int32_t number);
// The reader under a number, borrowed; null when none.
IEXReader* GetEXReaderByID(int32_t number);
// Reads a compiled or text EX file into a new reader under a new number;
// -1 when the file cannot be read or no reader can be made from it.
int32_t LoadEXFileByPath(const std::string& path);

// Adds the compiled file "<name without extension>.ex" (or the text file
// `name`) in front of the main data, replacing what the same name added
// before.
bool AddMainEXFile(const std::string& name);
bool AddMainEXTextFile(const std::string& name);

// Reads through the reader under `number`, answering the default without one.
std::string GetString(const std::string& name, const std::string& defaultText, int32_t number = 0);
int32_t GetArrayInt(const std::string& name, int32_t index, int32_t defaultValue, int32_t number = 0);

}  // namespace mainexfile

namespace qeb43vm {
class IVMArray;
}

namespace mainexfile {

// The list of added and loaded files as a byte string in a script int array
// (see mainexfile.cpp for the layout), and the files loaded again from it.
bool SaveLoadedFiles(qeb43vm::IVMArray* array);
bool RestoreLoadedFiles(qeb43vm::IVMArray* array);

}  // namespace mainexfile

namespace mainexfile {

// The "MainEXFile" script library (33 functions): MainEXFileDispatcher and
// MainEXFileLibrary().
TAZRE_HLL_LIBRARY_DECL(MainEXFile);

}  // namespace mainexfile
