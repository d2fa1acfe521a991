// The message-skip store: one read flag per message of the loaded program and
// a table of read-position records by key, kept in "<prefix>MsgSkip.msk" in
// the save folder.  The "MsgSkip" library marks and asks both; the message
// window asks IsRead and IsReadPositionReached the same way.
//
// Made uninitialised at every engine start and restart; initialised (and
// loaded) once by the engine-side start with the program's message count and
// the game's file-name prefix; written by the main window before every
// restart and when it closes; destroyed without writing.  A program without
// messages neither loads nor writes the file.
//
// Flags: message n is bit (0x80 >> n % 8) of byte n / 8.
//
// File (no compression; integers little-endian):
//   "MSK" and a zero byte, version (int32, 0), a carried text and a zero
//   byte, message count when written (int32), flag byte count L (int32,
//   (count + 7) / 8), L flag bytes, record count k (int32), then k records:
//   key bytes and a zero byte, tag (int32), position (int32).
// A file's flags are taken only when they cover no more messages than the
// program has: (min(file count, program count) + 7) / 8 must be at least L
// and at most the program's flag bytes; otherwise every flag reads unread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/isavedata.h"
#include "vm/hll/hlltable.h"

namespace msgskip {

inline constexpr char kFileTag[] = "MSK";
inline constexpr int32_t kFileVersion = 0;
inline constexpr char kFileName[] = "MsgSkip.msk";

// Read-flag bytes of a message count (none for a count below 1).
size_t FlagByteCount(int32_t messageCount);

class CMsgSkip {
public:
  using Record = std::pair<int32_t, int32_t>;  // tag, position

  CMsgSkip();

  // The first call stores the count and the prefix, clears the flags and
  // the records and loads the file (ignoring the result); later calls change
  // nothing.  True.
  bool Init(int32_t messageCount, const std::string& prefix);
  // Reads a file's bytes into the flags (cleared first) and the records; the
  // flags and count must be set.  False for a damaged or ill-fitting file.
  bool LoadFromBytes(const uint8_t* data, size_t size);
  std::vector<uint8_t> SaveToBytes() const;
  bool Save();

  void MarkRead(int32_t message);
  bool IsRead(int32_t message) const;
  void SetReadPosition(const std::string& key, int32_t tag, int32_t position);
  bool IsReadPositionReached(const std::string& key, int32_t tag, int32_t position) const;

  bool IsInitialised() const { return m_initialised; }
  std::string FileName() const { return m_prefix + kFileName; }
  const std::vector<uint8_t>& Flags() const { return m_flags; }
  const std::map<std::string, Record>& Records() const { return m_records; }
  const std::string& StoredText() const { return m_storedText; }

private:
  bool Load();
  bool IsMessage(int32_t message) const {
    return m_initialised && !m_flags.empty() && message >= 0 && message < m_messageCount;
  }

  common::CInterfacePtr<ISaveData> m_saveData;
  bool m_initialised = false;
  int32_t m_messageCount = 0;
  std::vector<uint8_t> m_flags;
  std::string m_prefix;
  std::string m_storedText;  // carried from the file to the file
  std::map<std::string, Record> m_records;
};

// Null before CreateComponent and after DestroyComponent.
CMsgSkip* GetMsgSkip();
// Replaces the store by a new uninitialised one without writing the old;
// true.
bool CreateComponent();
void DestroyComponent();

// The engine-side start's step; false only without a store.
bool Init(int messageCount, const std::string& prefix);
// The main window's call; true without a store.
bool Save();
// The message window's questions; false without an initialised store.
bool IsRead(int32_t message);
bool IsReadPositionReached(const std::string& key, int32_t tag, int32_t position);

TAZRE_HLL_LIBRARY_DECL(MsgSkip);

}  // namespace msgskip
