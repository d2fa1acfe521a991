// The event message queue of a scene: every event of the scene's parts and
// layers becomes a message that waits until the script removes it.
//
// Enter messages (MouseEnter, DropEnter) wait in the pending list until the
// engine flushes it at the end of the layer update; every other message goes
// straight to the end of the queue.  So within one update the leave messages
// always come before the enter messages, whatever order the events came in.
//
// Saved form of one list (record stream, little-endian):
//   int32 count; per message: int32 number, first tag, second tag, event
//   identifier, value count; per value a kind byte, then by kind an int32
//   (1), a float (2), a byte 0/1 (3), a zero-terminated string (4) or
//   nothing (any other kind).
// Older data (the parts data version is given to the load) has no second tag
// before kMessageSecondTagVersion and an int32 kind, of which the low byte
// counts, before kMessageByteKindVersion.
//
// Bound: each of the two lists holds at most kMaxQueuedMessages messages;
// a message past that pushes out the oldest of its list.  Events keep coming
// whether anyone reads them or not (a pointer resting over a layer raises
// MouseOnCursor every frame, a moving one MouseMove twice), and some queues
// are never read (the script reads only the main scene's; the sub scene's
// is only ever emptied): unbounded, such a queue would grow for the whole
// session.  A script that reads its messages every frame never comes near
// the bound, so what it reads is the same messages in the same order on the
// same frames; one that leaves them unread for minutes finds the latest
// kMaxQueuedMessages.  A loaded list is held to the same bound, its newest
// messages kept.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "parts/core/events.h"

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace partsengine {

inline constexpr int32_t kMessageSecondTagVersion = 41;
inline constexpr int32_t kMessageByteKindVersion = 39;
// No event has more values; a loaded message claiming more fails as a
// short read does.
inline constexpr uint32_t kMaxMessageValues = 5;
// About 2 MiB of pointer messages in a list at most: over two minutes of a
// resting pointer's messages at 60 frames a second, more than a minute of
// a moving one's.
inline constexpr size_t kMaxQueuedMessages = 8192;

class CGUIMessage {
public:
  virtual ~CGUIMessage() = default;

  // "%10d(%10d) : name(values)" with the number and first tag when detailed,
  // else "%10d : name(values)"; values joined by ", ".  An identifier outside
  // 0 to 30 is named "不明なイベント".
  std::string ToText(bool detailed) const;

  int32_t number = 0;  // 0 when the event had no sending parts
  int32_t firstTag = -1;
  int32_t secondTag = -1;
  int32_t eventType = 0;
  MessageValues values;
};

using MessageVector = std::deque<std::unique_ptr<CGUIMessage>>;

class CGUIMessageList : public IEventObserver {
public:
  CGUIMessageList() = default;
  CGUIMessageList(const CGUIMessageList&) = delete;
  CGUIMessageList& operator=(const CGUIMessageList&) = delete;
  virtual ~CGUIMessageList() = default;

  void OnEvent(IEventSender* sender, const IEventArgs& args) override;

  // Pending messages join the end of the queue in their order.
  void FlushPending();
  // Deletes every message of the queue and of pending.
  void Clear();
  // Deletes the head message; nothing on an empty queue.
  void PopHead();

  // The head message's fields; 0, -1, -1 and -1 on an empty queue.
  int32_t GetHeadNumber() const;
  int32_t GetHeadFirstTag() const;
  int32_t GetHeadSecondTag() const;
  int32_t GetHeadEventType() const;
  // The member of the head's value `index`, whatever its kind; 0, 0.0,
  // false and "" on an empty queue or an index out of range.
  int32_t GetHeadInt(int32_t index) const;
  float GetHeadFloat(int32_t index) const;
  bool GetHeadBool(int32_t index) const;
  std::string GetHeadString(int32_t index) const;

  // Moves the parts' messages to the head: its queue messages, then its
  // pending ones, then the rest of the queue.  Nothing while the queue is
  // empty, pending included.
  void PrioritizeParts(int32_t number);

  // Every queue message, then every pending one, each followed by "\r\n".
  std::string ToText(bool detailed) const;

  void SaveQueue(fileimage::CFileImageMaker& writer) const;
  void SavePending(fileimage::CFileImageMaker& writer) const;
  // Replace the list with the one read; false on a short record, the
  // messages read before it kept.  Either way the list keeps its newest
  // kMaxQueuedMessages.
  bool LoadQueue(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool LoadPending(int32_t version, fileimage::CFileImageAnalyser& reader);

  const MessageVector& Queue() const { return m_queue; }
  const MessageVector& Pending() const { return m_pending; }

private:
  // Drops the oldest messages of a list past the bound.
  static void Bound(MessageVector& messages);
  const CGUIMessage* Head() const { return m_queue.empty() ? nullptr : m_queue.front().get(); }
  const CGUIMessageVariable* HeadValue(int32_t index) const;

  MessageVector m_queue;  // index 0 is the head
  MessageVector m_pending;
};

// One list in its saved form.
void SaveMessages(const MessageVector& messages, fileimage::CFileImageMaker& writer);
// Appends the messages read; false at the first short read, the whole
// messages read before it appended.  A count with its top bit set, or 0, is
// an empty list.
bool LoadMessages(int32_t version, fileimage::CFileImageAnalyser& reader, MessageVector& out);

}  // namespace partsengine
