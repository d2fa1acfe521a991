/*
 * Turns events into messages kept in two deques, lets the script read and remove the head message,
 * and dumps, saves and loads both lists. OnEvent builds a CGUIMessage from the sender's source and
 * the event's values. It appends enter events to the pending list and every other event to the
 * queue, and FlushPending later moves pending onto the queue's end. Readers see only the queue's
 * front, through Head and HeadValue, and PopHead removes it. Each method that grows a list ends in
 * Bound, and SaveMessages and LoadMessages share one record layout, with the load branching on the
 * data version.
 */
#include "parts/core/messagelist.h"

#include <algorithm>
#include <iterator>

#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/sjis.h"

namespace partsengine {

// ===========================================================================
// CGUIMessage
// ===========================================================================

std::string CGUIMessage::ToText(bool detailed) const {
  // An identifier above 30 compared unsigned: negative ones are unknown too.
  const std::string* name =
      static_cast<uint32_t>(eventType) < static_cast<uint32_t>(kEventTypeCount) ? GetEventName(eventType) : nullptr;
  std::string valueText;
  // The separator goes only between neighbours: two values give their texts joined by ", ", and no
  // values leave an empty string, so the line ends in "()".
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0)
      valueText += ", ";
    valueText += values[i].ToText();
  }
  // The head goes through the formatter; the name and values are appended
  // whole so that a long string value is never cut.
  std::string text =
      detailed ? common::FormatString("%10d(%10d) : ", number, firstTag) : common::FormatString("%10d : ", number);
  text += name ? *name : SJIS("不明なイベント");
  text += "(";
  text += valueText;
  text += ")";
  return text;
}

// ===========================================================================
// The queue
// ===========================================================================

void CGUIMessageList::OnEvent(IEventSender* sender, const IEventArgs& args) {
  // Fields the sender does not fill keep the CGUIMessage defaults, number 0 and both tags -1, when
  // there is no sender or GetEventSource returns false.
  auto message = std::make_unique<CGUIMessage>();
  message->eventType = args.GetEventType();
  message->values = args.ToMessageVariables();
  SEventSource source;
  if (sender && sender->GetEventSource(source)) {
    message->number = source.number;
    message->firstTag = source.firstTag;
    message->secondTag = source.secondTag;
  }
  const bool enter = message->eventType == kEventMouseEnter || message->eventType == kEventDropEnter;
  MessageVector& list = enter ? m_pending : m_queue;
  list.push_back(std::move(message));
  // Bounding right after the push drops from the front, so the newest message always survives:
  // with 8192 already queued, the next push removes the oldest one.
  Bound(list);
}

void CGUIMessageList::Bound(MessageVector& messages) {
  // A loop rather than one pop lets the same helper trim loaded and merged lists, which can be
  // over the bound by many messages.
  while (messages.size() > kMaxQueuedMessages)
    messages.pop_front();
}

void CGUIMessageList::FlushPending() {
  // Moving the unique pointers leaves null entries behind in pending, so the clear that follows is
  // needed before pending is used again.
  std::move(m_pending.begin(), m_pending.end(), std::back_inserter(m_queue));
  m_pending.clear();
  // Each list is bounded on its own, so the merged queue can reach twice the bound; this trims it
  // back, dropping the oldest queue messages first.
  Bound(m_queue);
}

void CGUIMessageList::Clear() {
  m_queue.clear();
  m_pending.clear();
}

void CGUIMessageList::PopHead() {
  if (!m_queue.empty())
    m_queue.pop_front();
}

// Each getter goes through Head, so on an empty queue it returns its fallback without touching the
// deque.
int32_t CGUIMessageList::GetHeadNumber() const { return Head() ? Head()->number : 0; }
int32_t CGUIMessageList::GetHeadFirstTag() const { return Head() ? Head()->firstTag : -1; }
int32_t CGUIMessageList::GetHeadSecondTag() const { return Head() ? Head()->secondTag : -1; }
int32_t CGUIMessageList::GetHeadEventType() const { return Head() ? Head()->eventType : -1; }

const CGUIMessageVariable* CGUIMessageList::HeadValue(int32_t index) const {
  const CGUIMessage* head = Head();
  // The sign is checked before the cast to size_t: with two values, index 1 gives the second
  // value, and index 2 or -1 gives null.
  if (!head || index < 0 || static_cast<size_t>(index) >= head->values.size())
    return nullptr;
  return &head->values[static_cast<size_t>(index)];
}

int32_t CGUIMessageList::GetHeadInt(int32_t index) const {
  const CGUIMessageVariable* value = HeadValue(index);
  // A null result from HeadValue covers both an empty queue and a bad index, so one check gives
  // the fallback for either.
  return value ? value->intValue : 0;
}

float CGUIMessageList::GetHeadFloat(int32_t index) const {
  const CGUIMessageVariable* value = HeadValue(index);
  return value ? value->floatValue : 0.0f;
}

bool CGUIMessageList::GetHeadBool(int32_t index) const {
  const CGUIMessageVariable* value = HeadValue(index);
  return value ? value->boolValue : false;
}

std::string CGUIMessageList::GetHeadString(int32_t index) const {
  const CGUIMessageVariable* value = HeadValue(index);
  return value ? value->stringValue : std::string();
}

void CGUIMessageList::PrioritizeParts(int32_t number) {
  if (m_queue.empty())
    return;
  // Splits a list into the parts' messages and the others, both in order.
  auto take = [number](MessageVector& from) {
    MessageVector taken;
    MessageVector kept;
    // Each pointer goes to taken or kept in visiting order, and reassigning from discards the
    // moved-from null slots.
    for (auto& message : from)
      (message->number == number ? taken : kept).push_back(std::move(message));
    from = std::move(kept);
    return taken;
  };
  // The parts' queue messages come first, then its pending ones, the order the script would have
  // met them after a flush.
  MessageVector head = take(m_queue);
  MessageVector fromPending = take(m_pending);
  std::move(fromPending.begin(), fromPending.end(), std::back_inserter(head));
  // Past the bound, the oldest of the rest go: the parts' messages stay at
  // the head.
  const size_t room = kMaxQueuedMessages - std::min(head.size(), kMaxQueuedMessages);
  const size_t dropped = m_queue.size() - std::min(m_queue.size(), room);
  std::move(m_queue.begin() + long(dropped), m_queue.end(), std::back_inserter(head));
  m_queue = std::move(head);
  // This matters when the parts' messages alone exceed the bound: room is 0, every other message
  // is dropped, and this trims the oldest parts messages too.
  Bound(m_queue);
}

std::string CGUIMessageList::ToText(bool detailed) const {
  std::string text;
  // The queue is listed before pending, the order the script will meet them after the next flush.
  for (const MessageVector* list : {&m_queue, &m_pending}) {
    for (const auto& message : *list) {
      text += message->ToText(detailed);
      text += "\r\n";
    }
  }
  return text;
}

void CGUIMessageList::SaveQueue(fileimage::CFileImageMaker& writer) const { SaveMessages(m_queue, writer); }
void CGUIMessageList::SavePending(fileimage::CFileImageMaker& writer) const { SaveMessages(m_pending, writer); }

bool CGUIMessageList::LoadQueue(int32_t version, fileimage::CFileImageAnalyser& reader) {
  // LoadMessages appends, so clearing first makes the load replace the list.
  m_queue.clear();
  const bool loaded = LoadMessages(version, reader, m_queue);
  Bound(m_queue);
  return loaded;
}

bool CGUIMessageList::LoadPending(int32_t version, fileimage::CFileImageAnalyser& reader) {
  m_pending.clear();
  const bool loaded = LoadMessages(version, reader, m_pending);
  Bound(m_pending);
  return loaded;
}

// ===========================================================================
// Saved form
// ===========================================================================

void SaveMessages(const MessageVector& messages, fileimage::CFileImageMaker& writer) {
  writer.WriteInt32(static_cast<int32_t>(messages.size()));
  for (const auto& message : messages) {
    writer.WriteInt32(message->number);
    writer.WriteInt32(message->firstTag);
    writer.WriteInt32(message->secondTag);
    writer.WriteInt32(message->eventType);
    writer.WriteInt32(static_cast<int32_t>(message->values.size()));
    for (const CGUIMessageVariable& value : message->values) {
      // The kind is written for every value, even a kind with no payload, so each value record
      // starts with one byte.
      writer.WriteU8(value.type);
      switch (value.type) {
        case CGUIMessageVariable::kInt:
          writer.WriteInt32(value.intValue);
          break;
        case CGUIMessageVariable::kFloat:
          writer.WriteFloat(value.floatValue);
          break;
        case CGUIMessageVariable::kBool:
          writer.WriteBool(value.boolValue);
          break;
        case CGUIMessageVariable::kString:
          writer.WriteCString(value.stringValue);
          break;
        default:
          break;
      }
    }
  }
}

namespace {

bool LoadValue(int32_t version, fileimage::CFileImageAnalyser& reader, CGUIMessageVariable& value) {
  if (version < kMessageByteKindVersion) {
    int32_t kind = 0;
    if (!reader.ReadInt32(kind))
      return false;
    // Only the low byte of the old int32 kind counts: 0x00000104 becomes kind 4, a string.
    value.type = kind & 0xFF;
  } else {
    uint8_t kind = 0;
    if (!reader.ReadU8(kind))
      return false;
    value.type = kind;
  }
  switch (value.type) {
    case CGUIMessageVariable::kInt:
      return reader.ReadInt32(value.intValue);
    case CGUIMessageVariable::kFloat:
      return reader.ReadFloat(value.floatValue);
    case CGUIMessageVariable::kBool:
      return reader.ReadBool(value.boolValue);
    case CGUIMessageVariable::kString:
      return reader.ReadCString(value.stringValue);
    default:
      // An unknown kind has no payload, so the read succeeds and the value keeps its defaults, as
      // the save side writes nothing for it.
      return true;
  }
}

bool LoadMessage(int32_t version, fileimage::CFileImageAnalyser& reader, CGUIMessage& message) {
  if (!reader.ReadInt32(message.number) || !reader.ReadInt32(message.firstTag))
    return false;
  // Data before kMessageSecondTagVersion has no second tag, so secondTag keeps its default of -1.
  if (version >= kMessageSecondTagVersion && !reader.ReadInt32(message.secondTag))
    return false;
  // Read unsigned, a negative value count on file, such as -1, becomes 0xFFFFFFFF and fails the
  // kMaxMessageValues check.
  uint32_t count = 0;
  if (!reader.ReadInt32(message.eventType) || !reader.ReadUInt32(count))
    return false;
  // A value of one byte costs a whole record in memory: no more are read
  // than an event can carry.
  if (count > kMaxMessageValues)
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    CGUIMessageVariable value;
    if (!LoadValue(version, reader, value))
      return false;
    // Values are appended, so the message must start empty; LoadMessages passes a fresh one each
    // time.
    message.values.push_back(std::move(value));
  }
  return true;
}

}  // namespace

bool LoadMessages(int32_t version, fileimage::CFileImageAnalyser& reader, MessageVector& out) {
  uint32_t count = 0;
  if (!reader.ReadUInt32(count))
    return false;
  // A count such as -1 on file has the top bit set, so the list loads as empty and the call
  // returns true.
  if (count == 0 || (count & 0x80000000u) != 0)
    return true;
  for (uint32_t i = 0; i < count; ++i) {
    auto message = std::make_unique<CGUIMessage>();
    // A message that fails part-way is not appended; its unique_ptr frees it, so out holds only
    // whole messages.
    if (!LoadMessage(version, reader, *message))
      return false;
    out.push_back(std::move(message));
  }
  return true;
}

}  // namespace partsengine
