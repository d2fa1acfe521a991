// IAFAFile: the reader of one or more ".afa" archives merged under one
// archive number.
//
// Names.  Every entry name and every name a caller passes is brought into key
// form: '/' becomes '\', ASCII A-Z become lower case, and the extension (from
// the last '.' after the last '\') is removed, all Shift-JIS aware.  So
// "BG/Room.png", "bg\room" and "BG\ROOM.QNT" name the same entry, and every
// name handed out is in key form.  When names repeat, the entry read first
// wins and the name is listed once, at its first position.
//
// Threads.  Exists, Read and ReadAll may be called from any thread, also
// while another thread reads.  Searches (which replace the result list) and
// the listing belong to the main thread.
#pragma once

#include <cstdint>

#include "base/imemory.h"
#include "base/interface.h"
#include "base/interfaceid.h"
#include "base/istring.h"

class IAFAFile : public IInterface {
public:
  // A new buffer (the caller's reference) with the entry's first bytes: the
  // whole entry for maximum 0, otherwise the lesser of its size and maximum.
  // An entry of size 0 gives an empty buffer.  Null when there is no such
  // entry or it cannot be read.
  virtual IMemory* Read(const char* name, uint32_t maximum) = 0;
  virtual IMemory* ReadAll(const char* name) = 0;
  virtual bool Exists(const char* name) = 0;

  // The number of distinct names, and the name at a position of the list
  // (first-seen order); an index out of range sets "".  A null out string is
  // left alone.
  virtual int32_t GetEntryCount() = 0;
  virtual void GetEntryName(IString* out, int32_t index) = 0;

  // Searches the names (byte comparison against the key in key form; the
  // empty key matches every name), replaces the result list with the matches
  // in list order and answers their number.
  virtual int32_t FindContaining(const char* key) = 0;
  virtual int32_t FindPrefix(const char* key) = 0;
  virtual int32_t FindSuffix(const char* key) = 0;
  virtual int32_t GetResultCount() = 0;
  virtual void GetResultName(IString* out, int32_t index) = 0;

protected:
  ~IAFAFile() = default;
};

TAZRE_INTERFACE_ID(IAFAFile, "{AD6DF9EF-8398-4187-A2B3-3354FDFA794D}");
