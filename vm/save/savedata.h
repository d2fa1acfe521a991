// The save-data store: the one way the engine reads and writes whole files in
// the per-user save folder (globals::SaveFolder()).
//
// A name is a file name relative to the save folder, or a relative path of
// plain names joined by "\" or "/" ("sub\file.asd", "sub/file.asd"), which
// reaches that subfolder of the save folder.  The store never makes folders:
// a write into a subfolder that does not exist fails (the save folder itself
// is made by the main system at start).  A name that could leave the save folder (empty elements, "..", a
// leading "\" or "/", a drive letter) is refused like a missing file.
//
// Every write replaces the file atomically (base/file.h): a reader, or a
// process killed in the middle of a write, sees either the old file or the
// whole new one.  Before it writes a file, the atomic writer removes what
// earlier writes of that file that were cut short left behind (their
// temporary files), so crashes do not pile files up in the save folder.
// Writes and deletions are confined as every write a script names is
// (base/file.h): a link below the save folder that leads out of the places
// scripts write is refused with a debug line, and so is a name the store
// does not take; a save file that is a link or has other hard links (a save
// folder backed up with "cp -al") is replaced, or when deleted removed, as
// a name, never written through.  The store keeps no state of its own and
// shows no message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/isavedata.h"

namespace savedata {

// A file of the save folder holds at most this many bytes; a bigger one
// cannot be read.
constexpr uint32_t kMaxSaveFileBytes = 256u << 20;

// False without a save folder, for a refused name, or when the file cannot be
// written whole; an empty buffer makes an empty file.
bool WriteSaveFile(const std::string& fileName, const std::vector<uint8_t>& bytes);
// The whole file; false without a save folder, for a refused name, or a file
// that cannot be read or holds more than maxBytes (at most kMaxSaveFileBytes;
// the buffer is then unusable).
bool ReadSaveFile(const std::string& fileName, std::vector<uint8_t>& bytes, uint32_t maxBytes = kMaxSaveFileBytes);
// True for an existing file that is not a folder.
bool SaveFileExists(const std::string& fileName);
// True when there is nothing to delete (no save folder, a refused name, no
// such file, a folder) or the file was deleted.
bool DeleteSaveFile(const std::string& fileName);

// The engine path of a name in the save folder; empty when there is no save
// folder or the name is refused.
std::string SaveFilePath(const std::string& fileName);

}  // namespace savedata
