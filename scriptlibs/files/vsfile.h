// The "VSFile" library: a sequence of typed values saved into a file of the
// save folder and read back in the same order.  One value file is open at a
// time, for writing or for reading.  A file being written is built in memory
// and stored when it is closed (also by the next opening, and at the engine's
// restart and end); a file being read is loaded whole when it is opened.
//
// Value file (integers little-endian):
//   "VSF" and a zero byte, version (int32, 0), then the values one after
//   another, each a tag byte (EValueTag) and its payload: the low byte of a
//   small int, an int32, a float's 4 bytes, or a text's bytes and a zero
//   byte.  No count, no end marker.
//
// Reading checks the tag before the payload: a value of the wrong kind
// answers false with its tag byte consumed, so the next read starts at its
// payload.  No function shows a message; a name the save-data store does not
// take (one leading out of the save folder) is refused with a debug line, by
// the opening for reading and by the close that would store it for writing
// (an opening for writing touches no disk).  A file that cannot be stored
// fails the close (or the opening) that stores it and is dropped: one
// refusal never keeps the library from opening the next file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "vm/hll/hlltable.h"

namespace vsfile {

inline constexpr char kFileTag[] = "VSF";
inline constexpr int32_t kFileVersion = 0;

enum EValueTag : uint8_t { kTagSmallInt = 0, kTagInt = 1, kTagFloat = 2, kTagString = 3 };

class CVSFile {
public:
  // Stores a pending write (ignoring the result).
  ~CVSFile();

  // Stores a pending write and closes; false when storing failed (the
  // values are dropped and nothing stays open).  True when nothing is open.
  bool Close();
  bool OpenWrite(const std::string& name);
  bool OpenRead(const std::string& name);
  // The reading side over bytes at hand (a file's contents): true for an
  // empty buffer (nothing to read) and a right header.
  bool OpenBytes(std::vector<uint8_t> bytes, const std::string& name);

  bool WriteSmallInt(int32_t value);
  bool WriteInt(int32_t value);
  bool WriteFloat(float value);
  bool WriteString(const std::string& text);

  bool ReadSmallInt(int32_t& value);
  bool ReadInt(int32_t& value);
  bool ReadFloat(float& value);
  bool ReadString(std::string& text);

  bool IsWriting() const { return m_writing; }
  bool IsReading() const { return m_reading; }

private:
  // Takes the next tag byte; false when none is left or it is not `tag`.
  bool TakeTag(EValueTag tag);

  std::unique_ptr<fileimage::CFileImageMaker> m_writer;
  std::vector<uint8_t> m_bytes;
  std::unique_ptr<fileimage::CFileImageAnalyser> m_reader;
  bool m_writing = false;
  bool m_reading = false;
  std::string m_name;
};

// Null before CreateComponent and after DestroyComponent.
CVSFile* GetVSFile();
// Deletes the old object (storing a pending write) and makes a new one; true.
bool CreateComponent();
void DestroyComponent();

TAZRE_HLL_LIBRARY_DECL(VSFile);

}  // namespace vsfile
