// The "FileOperation" library: files and folders named by engine paths
// (Shift-JIS, backslashes; relative paths start in the game folder).  Every
// path goes through the file layer (base/file.h): no shell ever sees one,
// and names are found in any letter case.  Anything may be read and listed;
// what is written, copied to, made or deleted is confined to the places
// scripts may write (the game folder, the save root and the save folder),
// never through a link and never into a file with more than one hard link
// (base/file.h, "Confined writes"), a refusal writing a debug line.  Hidden
// files (names beginning with ".") are neither listed, copied nor deleted
// with their folder.  Failures answer false, 0 or an empty list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/hll/hlltable.h"

namespace fileoperation {

// The path exists and is a file (FileExists) or a folder (FolderExists).
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Deletes a file (not a folder).
bool DeleteFile(const std::string& path);
// Copies the file source to destination, replacing an existing file; the
// destination's folder must exist.
bool CopyFile(const std::string& destination, const std::string& source);
// For an existing file (not a folder): true, with the low 32 bits of its
// size, or 0 when it cannot be opened.  Otherwise false and 0.
bool GetFileSize(const std::string& path, uint32_t& size);
// Creates the folder (one trailing "\" allowed) and any missing parents;
// true when it exists afterwards.
bool CreateFolder(const std::string& path);
// Copies every folder and listed file of source into destination, replacing
// files of the same name.
bool CopyFolder(const std::string& destination, const std::string& source);
// Deletes the folder with everything listed in it; true when there is no
// such folder.
bool DeleteFolder(const std::string& path);
// Shows an existing folder in the desktop's file manager; false, starting
// nothing, for a missing path or a file.
bool OpenFolder(const std::string& path);
// The paths (folder, "\", name) of every listed file below the folder: the
// files of each subfolder first, recursively in name order, then the
// folder's own files in name order.  Walks stop 64 folders deep.
std::vector<std::string> ListFilesRecursive(const std::string& folder);

}  // namespace fileoperation

TAZRE_HLL_LIBRARY_DECL(FileOperation);
