// The "TextFile" library: plain text files by engine path, read or written
// whole in one call or opened under a handle and read line by line or
// written piece by piece.
//
// Handles are ids 0 to 999998, the lowest free one first; readers and
// writers share them, so a handle names at most one open file.  Writing turns
// every line feed not preceded by a carriage return into CR LF, leaving the
// trail bytes of Shift-JIS characters alone; the carriage-return state
// carries from one write to the next on a handle.  Reading a line drops every
// carriage return and ends at a line feed or the end of the file.  Texts
// given to the script end at their first zero byte.
//
// Files are written in place: opening for writing makes the file or empties
// it, and every write goes straight to it, so a script reads back what it
// wrote and a log keeps what was written before a crash.  A path already
// open for writing (under a handle here, or by another program writing in
// place) cannot be opened for writing again until it is closed.  A whole
// file read gives at most kMaxReadBytes.  Files are written only where
// scripts may write (the confined writes of base/file.h: the game folder,
// the save root and the save folder), never through a symbolic link or into
// a file with more than one hard link: a refusal writes a debug line saying
// what was refused and why.  No function shows a message box: every failure
// is false or -1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/file.h"
#include "base/idmanager.h"
#include "vm/hll/hlltable.h"

namespace textfile {

inline constexpr int32_t kFirstHandle = 0;
inline constexpr int32_t kHandleCount = 999999;
// The most a whole-file read hands a script.
inline constexpr uint32_t kMaxReadBytes = 256u << 20;

// The line-end conversion of one write: the output bytes of `text`, with
// the carriage-return state carried in and out.
std::string ConvertLineEnds(const std::string& text, bool& afterCarriageReturn);

class CTextFileReader {
public:
  bool Open(const std::string& path);
  bool Close();
  bool IsOpen() const { return m_file.IsOpen(); }
  // The whole file from its first byte; the position is then at the end.
  bool ReadAll(std::string& text);
  bool ReadLine(std::string& line);
  bool IsAtEnd() const { return !m_file.IsOpen() || Position() >= m_file.GetSize(); }

private:
  uint32_t Position() const { return m_file.GetPosition() - uint32_t(m_buffer.size() - m_next); }

  filesystem::CFile m_file;
  // Bytes read ahead of the position for line reads.
  std::vector<uint8_t> m_buffer;
  size_t m_next = 0;
};

class CTextFileWriter {
public:
  ~CTextFileWriter() { Close(); }

  bool Open(const std::string& path);
  bool Close();
  bool Write(const std::string& text);

private:
  filesystem::CFile m_file;
  bool m_afterCarriageReturn = false;
};

// The library's state, one per engine run.
class CTextFiles {
public:
  // The new handle, or -1.
  int32_t OpenRead(const std::string& path);
  int32_t OpenWrite(const std::string& path);
  bool Close(int32_t handle);
  // Null for a handle that names no such file.
  CTextFileReader* Reader(int32_t handle);
  CTextFileWriter* Writer(int32_t handle);

private:
  template <class File>
  int32_t Enter(std::unordered_map<int32_t, std::unique_ptr<File>>& files, std::unique_ptr<File> file);

  common::CIDManager m_ids{kFirstHandle, kHandleCount};
  std::unordered_map<int32_t, std::unique_ptr<CTextFileWriter>> m_writers;
  std::unordered_map<int32_t, std::unique_ptr<CTextFileReader>> m_readers;
};

// Null before CreateComponent and after DestroyComponent.
CTextFiles* GetTextFiles();
// Closes every open file of the old state and makes a new one; true.
bool CreateComponent();
void DestroyComponent();

// Whole files in one call.
bool WriteTextFile(const std::string& path, const std::string& text);
bool ReadTextFile(const std::string& path, std::string& text);

TAZRE_HLL_LIBRARY_DECL(TextFile);

}  // namespace textfile
