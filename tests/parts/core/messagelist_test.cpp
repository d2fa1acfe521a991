// The event message queue: ordering, the head accessors, the message text and
// the saved form of one list at every version gate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "parts/core/messagelist.h"
#include "parts/core/partsnumber.h"
#include "tests/support/messagelistwriter.h"

namespace {

using namespace partsengine;
namespace mw = messagelistwriter;

// A sender that always reports the number and tags it was built with, so each message can be
// traced back to it.
class CFakeSender : public IEventSender {
public:
  CFakeSender(int32_t number, int32_t firstTag, int32_t secondTag) : m_source{number, firstTag, secondTag} {}
  bool GetEventSource(SEventSource& out) const override {
    out = m_source;
    return true;
  }

private:
  SEventSource m_source;
};

// The queue (or pending list) as "number:event" items.
std::vector<std::string> Items(const MessageVector& messages) {
  std::vector<std::string> out;
  for (const auto& message : messages)
    out.push_back(std::to_string(message->number) + ":" + std::to_string(message->eventType));
  return out;
}

TEST(MessageList, EnterMessagesFollowTheOtherMessagesOfTheirUpdate) {
  CGUIMessageList list;
  CFakeSender a(5, 1, 2);
  CFakeSender b(6, 3, 4);
  list.OnEvent(&a, SMouseEnterEventArgs(1, 1));
  list.OnEvent(&b, SMouseLeaveEventArgs(1, 1));
  list.OnEvent(&b, SDropEnterEventArgs(9));
  list.OnEvent(&a, SDropLeaveEventArgs(9));
  list.OnEvent(nullptr, SKeyDownEventArgs(32));
  // Enter messages (MouseEnter 0 and DropEnter 11 here) wait in the pending list, while leave,
  // drop-leave and key-down messages queue at once; a null sender gives number 0.
  EXPECT_EQ(Items(list.Queue()), (std::vector<std::string>{"6:2", "5:14", "0:16"}));
  EXPECT_EQ(Items(list.Pending()), (std::vector<std::string>{"5:0", "6:11"}));

  // FlushPending appends the pending messages after the queue, in the order raised, and empties
  // the pending list.
  list.FlushPending();
  EXPECT_EQ(Items(list.Queue()), (std::vector<std::string>{"6:2", "5:14", "0:16", "5:0", "6:11"}));
  EXPECT_TRUE(list.Pending().empty());

  // The sender's number and tags travel with the message; none gives 0, -1, -1.
  EXPECT_EQ(list.GetHeadNumber(), 6);
  EXPECT_EQ(list.GetHeadFirstTag(), 3);
  EXPECT_EQ(list.GetHeadSecondTag(), 4);
  list.PopHead();
  list.PopHead();
  // Two pops reach the key-down message, which had no sender.
  EXPECT_EQ(list.GetHeadNumber(), 0);
  EXPECT_EQ(list.GetHeadFirstTag(), -1);
  EXPECT_EQ(list.GetHeadSecondTag(), -1);
  EXPECT_EQ(list.GetHeadEventType(), kEventKeyDown);
  EXPECT_EQ(list.GetHeadInt(0), 32);

  // Clear empties both the queue and the pending list.
  list.Clear();
  EXPECT_TRUE(list.Queue().empty());
  list.OnEvent(&a, SMouseEnterEventArgs(1, 1));
  list.Clear();
  EXPECT_TRUE(list.Pending().empty());
}

TEST(MessageList, AnEmptyQueueAnswersDefaults) {
  CGUIMessageList list;
  list.OnEvent(nullptr, SMouseEnterEventArgs(1, 1));  // pending is not read
  // Popping an empty queue leaves the pending message in place.
  list.PopHead();
  EXPECT_EQ(list.Pending().size(), 1u);
  EXPECT_EQ(list.GetHeadNumber(), 0);
  EXPECT_EQ(list.GetHeadFirstTag(), -1);
  EXPECT_EQ(list.GetHeadSecondTag(), -1);
  // An empty head reports event type −1, while its number is the same 0 that a message with no
  // sender carries.
  EXPECT_EQ(list.GetHeadEventType(), -1);
  EXPECT_EQ(list.GetHeadInt(0), 0);
  EXPECT_EQ(list.GetHeadFloat(0), 0.0f);
  EXPECT_FALSE(list.GetHeadBool(0));
  EXPECT_EQ(list.GetHeadString(0), "");
}

TEST(MessageList, HeadValuesByIndex) {
  // Loaded lists can hold every kind; each accessor reads its member.
  const mw::Bytes bytes = mw::WriteMessageList(
      {{7, 1, 2, kEventSelected, {mw::Int(-3), mw::Float(2.5f), mw::Bool(1), mw::String("text")}}}, kPartsDataVersion);
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  CGUIMessageList list;
  ASSERT_TRUE(list.LoadQueue(kPartsDataVersion, reader));
  EXPECT_EQ(list.GetHeadInt(0), -3);
  EXPECT_EQ(list.GetHeadFloat(1), 2.5f);
  EXPECT_TRUE(list.GetHeadBool(2));
  EXPECT_EQ(list.GetHeadString(3), "text");
  EXPECT_EQ(list.GetHeadInt(1), 0);  // the int member of a float value
  // An index before the first value, one past the last, or at the int32 limit gives the defaults.
  for (int32_t index : {-1, 4, INT32_MAX}) {
    EXPECT_EQ(list.GetHeadInt(index), 0);
    EXPECT_EQ(list.GetHeadFloat(index), 0.0f);
    EXPECT_FALSE(list.GetHeadBool(index));
    EXPECT_EQ(list.GetHeadString(index), "");
  }
}

TEST(MessageList, PrioritizePartsTakesItsQueueThenItsPendingMessages) {
  CGUIMessageList list;
  CFakeSender one(1, 0, 0);
  CFakeSender two(2, 0, 0);
  list.OnEvent(&one, SMouseClickEventArgs(0, 0, 1));  // 1:4
  list.OnEvent(&two, SKeyUpEventArgs(1));             // 2:18
  list.OnEvent(&one, SKeyDownEventArgs(1));           // 1:16
  list.OnEvent(&two, SMouseEnterEventArgs(0, 0));     // pending 2:0
  list.OnEvent(&one, SDropEnterEventArgs(0));         // pending 1:11
  // Parts 1's queued messages move to the front in their order, and its pending drop-enter follows
  // them. Parts 2's queued key-up comes after, and its pending enter stays pending, which gives
  // 1:4, 1:16, 1:11, 2:18.
  list.PrioritizeParts(1);
  EXPECT_EQ(Items(list.Queue()), (std::vector<std::string>{"1:4", "1:16", "1:11", "2:18"}));
  EXPECT_EQ(Items(list.Pending()), std::vector<std::string>{"2:0"});

  // While the queue is empty nothing moves, pending included.
  CGUIMessageList idle;
  idle.OnEvent(&one, SMouseEnterEventArgs(0, 0));
  idle.PrioritizeParts(1);
  EXPECT_TRUE(idle.Queue().empty());
  EXPECT_EQ(Items(idle.Pending()), std::vector<std::string>{"1:0"});
}

TEST(MessageList, PastItsBoundAListDropsItsOldestMessages) {
  // Numbers count the messages raised; the bound keeps the newest of each
  // list, flushed or not, and a parts brought to the head stays there.
  CGUIMessageList list;
  // Each number queues one on-cursor message and leaves one enter pending, so each list sees bound
  // + 100 messages and drops numbers 1 to 100.
  const int32_t raised = int32_t(kMaxQueuedMessages) + 100;
  for (int32_t number = 1; number <= raised; ++number) {
    CFakeSender sender(number, 0, 0);
    list.OnEvent(&sender, SMouseOnCursorEventArgs(1, 1, 0));
    list.OnEvent(&sender, SMouseEnterEventArgs(1, 1));
  }
  ASSERT_EQ(list.Queue().size(), kMaxQueuedMessages);
  ASSERT_EQ(list.Pending().size(), kMaxQueuedMessages);
  EXPECT_EQ(list.Queue().front()->number, 101);
  EXPECT_EQ(list.Queue().back()->number, raised);
  EXPECT_EQ(list.Pending().front()->number, 101);

  // A full queue: parts kBrought's messages and others in turn; the first
  // message is an enter message, pending.
  constexpr int32_t kBrought = 50000;
  CGUIMessageList prioritized;
  // Number 1's enter goes pending, so numbers 2 to N (N being the bound) fill N − 1 queue slots;
  // even numbers send as kBrought, odd numbers as themselves.
  for (int32_t number = 1; number <= int32_t(kMaxQueuedMessages); ++number) {
    CFakeSender sender(number % 2 == 0 ? kBrought : number, 0, 0);
    if (number == 1)
      prioritized.OnEvent(&sender, SMouseEnterEventArgs(1, 1));
    else
      prioritized.OnEvent(&sender, SMouseOnCursorEventArgs(1, 1, 0));
  }
  CFakeSender brought(kBrought, 0, 0);
  for (int i = 0; i < 3; ++i)
    prioritized.OnEvent(&brought, SDropEnterEventArgs(1));
  // Bringing in kBrought's three pending drop-enters makes N + 2 queued, two over the bound, so
  // the two oldest of the rest, 3 and 5, are dropped while all N/2 + 3 brought messages stay.
  prioritized.PrioritizeParts(kBrought);
  ASSERT_EQ(prioritized.Queue().size(), kMaxQueuedMessages);
  const size_t broughtCount = kMaxQueuedMessages / 2 + 3;
  for (size_t i = 0; i < broughtCount; ++i)
    ASSERT_EQ(prioritized.Queue()[i]->number, kBrought) << i;
  // The rest (3, 5, 7 and on) lost its two oldest.
  EXPECT_EQ(prioritized.Queue()[broughtCount]->number, 7);
  EXPECT_EQ(prioritized.Queue().back()->number, int32_t(kMaxQueuedMessages) - 1);
  EXPECT_EQ(Items(prioritized.Pending()), std::vector<std::string>{"1:0"});

  // A saved list longer than the bound loads its newest messages.
  std::vector<mw::SMessage> saved;
  for (int32_t number = 1; number <= raised; ++number)
    saved.push_back({number, -1, -1, kEventMouseOnCursor, {mw::Int(1), mw::Int(1)}});
  // The written count holds all bound + 100 messages; the loader keeps the newest, 101 to raised,
  // for the queue and the pending list alike.
  const mw::Bytes bytes = mw::WriteMessageList(saved, 45);
  for (const bool pending : {false, true}) {
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    CGUIMessageList loaded;
    ASSERT_TRUE(pending ? loaded.LoadPending(45, reader) : loaded.LoadQueue(45, reader));
    const MessageVector& messages = pending ? loaded.Pending() : loaded.Queue();
    ASSERT_EQ(messages.size(), kMaxQueuedMessages);
    EXPECT_EQ(messages.front()->number, 101);
    EXPECT_EQ(messages.back()->number, raised);
  }
}

TEST(MessageList, MessageTexts) {
  CGUIMessage click;
  click.number = 120;
  click.firstTag = 7;
  click.eventType = kEventMouseClick;
  click.values = {CGUIMessageVariable::Int(10), CGUIMessageVariable::Int(20), CGUIMessageVariable::Int(1)};
  // The number fills a right-aligned field of ten, and values are joined by a comma and a space.
  EXPECT_EQ(click.ToText(false), "       120 : MouseClick(10, 20, 1)");
  // With tags on, the first tag follows in parentheses, in its own field of ten.
  EXPECT_EQ(click.ToText(true), "       120(         7) : MouseClick(10, 20, 1)");

  CGUIMessage bare;
  bare.eventType = kEventFocus;
  EXPECT_EQ(bare.ToText(false), "         0 : Focus()");
  for (int32_t unknown : {31, -1, INT32_MIN}) {
    bare.eventType = unknown;
    // Codes with no event name, whether beyond the table or negative, all print the unknown-event
    // text.
    EXPECT_EQ(bare.ToText(false), "         0 : " + SJIS("不明なイベント") + "()") << unknown;
  }

  // A long string value is written whole.
  const std::string longText(20000, 'x');
  bare.eventType = kEventSelected;
  bare.values = {CGUIMessageVariable::String(longText), CGUIMessageVariable::Bool(true)};
  EXPECT_EQ(bare.ToText(false), "         0 : Selected(" + longText + ", 1)");

  CGUIMessageList list;
  CFakeSender sender(3, 4, 5);
  list.OnEvent(&sender, SMouseEnterEventArgs(1, 2));
  list.OnEvent(&sender, SChangedFlgEventArgs(true));
  // The list's text gives the queued ChangedFlg before the pending MouseEnter, each on its own
  // CRLF-ended line.
  EXPECT_EQ(list.ToText(true),
            "         3(         4) : ChangedFlg(1)\r\n         3(         4) : MouseEnter(1, 2)\r\n");
}

// ---- saved form -------------------------------------------------------------------------

std::vector<mw::SMessage> SampleMessages() {
  // Covers ints, a message with no values, and a float, a bool, a non-empty and an empty string,
  // and a kind 9 that has no body.
  return {
      {120, 7, 8, kEventMouseClick, {mw::Int(10), mw::Int(20), mw::Int(1)}},
      {0, -1, -1, kEventFocus, {}},
      {5, 1, 2, kEventSwiping, {mw::Float(-0.5f), mw::Bool(1), mw::String("abc"), mw::OtherKind(9), mw::String("")}},
  };
}

TEST(MessageList, VersionGatesOfTheSavedForm) {
  // Before 39 the kind is an int32 of which the low byte counts.
  mw::SMessage message{3, 10, 20, kEventScroll, {mw::Int(5), mw::Bool(1)}};
  // Bits are set above each kind's low byte, yet every version below still loads kInt and kBool.
  message.values[0].kind = 0x7F00 | CGUIMessageVariable::kInt;
  message.values[1].kind = 0x100 | CGUIMessageVariable::kBool;
  const struct {
    int32_t version;
    int32_t secondTag;
  } cases[] = {{38, -1}, {40, -1}, {41, 20}, {45, 20}};
  for (const auto& c : cases) {
    const mw::Bytes bytes = mw::WriteMessageList({message}, c.version);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    MessageVector loaded;
    ASSERT_TRUE(LoadMessages(c.version, reader, loaded)) << c.version;
    // At every version the loader consumes exactly the bytes the writer wrote.
    EXPECT_TRUE(reader.IsAtEnd()) << c.version;
    ASSERT_EQ(loaded.size(), 1u);
    const CGUIMessage& m = *loaded[0];
    EXPECT_EQ(m.number, 3);
    EXPECT_EQ(m.firstTag, 10);
    EXPECT_EQ(m.secondTag, c.secondTag) << c.version;
    EXPECT_EQ(m.eventType, kEventScroll);
    ASSERT_EQ(m.values.size(), 2u);
    EXPECT_EQ(m.values[0].type, CGUIMessageVariable::kInt);
    EXPECT_EQ(m.values[0].intValue, 5);
    EXPECT_EQ(m.values[1].type, CGUIMessageVariable::kBool);
    EXPECT_TRUE(m.values[1].boolValue);
  }
}

TEST(MessageList, BoolBytesOtherThanOneReadFalse) {
  // Byte 2 is not 1, so it reads false; only 1 reads true.
  const mw::Bytes bytes = mw::WriteMessageList({{1, 0, 0, kEventChangedFlg, {mw::Bool(2), mw::Bool(1)}}}, 45);
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  MessageVector loaded;
  ASSERT_TRUE(LoadMessages(45, reader, loaded));
  EXPECT_FALSE(loaded[0]->values[0].boolValue);
  EXPECT_TRUE(loaded[0]->values[1].boolValue);
}

TEST(MessageList, ZeroAndNegativeCountsAreEmptyLists) {
  for (int32_t count : {0, -1, INT32_MIN}) {
    const mw::Bytes bytes = mw::WriteMessageList(SampleMessages(), 45, count);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    MessageVector loaded;
    EXPECT_TRUE(LoadMessages(45, reader, loaded)) << count;
    EXPECT_TRUE(loaded.empty());
    // Only the 4-byte count is consumed; the message bytes after it are left unread.
    EXPECT_EQ(reader.GetRemaining(), bytes.size() - 4);
  }
}

TEST(MessageList, ACutListFailsKeepingTheWholeMessagesBeforeTheCut) {
  const std::vector<mw::SMessage> messages = SampleMessages();
  for (int32_t version : {38, 45}) {
    const mw::Bytes bytes = mw::WriteMessageList(messages, version);
    // Where each message ends: the count is one int32 whatever the list.
    std::vector<size_t> ends;
    for (size_t i = 1; i <= messages.size(); ++i)
      ends.push_back(mw::WriteMessageList({messages.begin(), messages.begin() + std::ptrdiff_t(i)}, version).size());
    ASSERT_EQ(ends.back(), bytes.size());
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      fileimage::CFileImageAnalyser reader(bytes.data(), cut);
      MessageVector loaded;
      // Every cut fails, from cut 0 (not even a whole count) upward; whole counts the messages
      // that end at or before the cut.
      EXPECT_FALSE(LoadMessages(version, reader, loaded)) << cut;
      size_t whole = 0;
      while (whole < ends.size() && ends[whole] <= cut)
        ++whole;
      EXPECT_EQ(loaded.size(), whole) << "version " << version << " cut " << cut;
    }
  }
}

TEST(MessageList, CountsTheRecordCannotHoldFailWithoutReservingForThem) {
  std::vector<mw::SMessage> messages = SampleMessages();
  // The second message claims INT32_MAX values but holds one, under a list count of INT32_MAX; the
  // load fails on that message and keeps only the first.
  messages[1].valueCount = INT32_MAX;
  messages[1].values = {mw::Int(1)};
  const mw::Bytes bytes = mw::WriteMessageList(messages, 45, INT32_MAX);
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  MessageVector loaded;
  EXPECT_FALSE(LoadMessages(45, reader, loaded));
  EXPECT_EQ(loaded.size(), 1u);
}

TEST(MessageList, AMessageCarriesAtMostFiveValues) {
  // Values of one byte each (a kind without body): five load, a sixth
  // fails the list as a short read does, keeping the messages before it.
  for (size_t count : {size_t{5}, size_t{6}}) {
    std::vector<mw::SMessage> messages = SampleMessages();
    messages[1].values.assign(count, mw::OtherKind(9));
    const mw::Bytes bytes = mw::WriteMessageList(messages, 45);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    MessageVector loaded;
    // Five values pass and six fail against kMaxMessageValues.
    EXPECT_EQ(LoadMessages(45, reader, loaded), count <= kMaxMessageValues) << count;
    if (count <= kMaxMessageValues) {
      ASSERT_EQ(loaded.size(), messages.size());
      EXPECT_EQ(loaded[1]->values.size(), count);
    } else {
      // Only the first message, which lies whole before the overfull one, is kept.
      EXPECT_EQ(loaded.size(), 1u);
    }
  }
}

TEST(MessageList, SavedListsLoadBackAsTheyWere) {
  const mw::Bytes bytes = mw::WriteMessageList(SampleMessages(), 45);
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  CGUIMessageList list;
  ASSERT_TRUE(list.LoadPending(45, reader));
  fileimage::CFileImageMaker saved;
  list.SavePending(saved);
  EXPECT_EQ(saved.GetBytes(), bytes);  // the writer's form at the current version

  // A load replaces what the list held.
  fileimage::CFileImageAnalyser again(saved.GetData(), saved.GetSize());
  // Loading into a list that already holds three messages leaves three, not six.
  ASSERT_TRUE(list.LoadPending(45, again));
  EXPECT_EQ(list.Pending().size(), 3u);
  // The body-less kind 9 and the string come through the save and reload unchanged.
  EXPECT_EQ(list.Pending()[2]->values[3].type, 9);
  EXPECT_EQ(list.Pending()[2]->values[2].stringValue, "abc");

  CGUIMessageList queue;
  CFakeSender sender(2, 3, 4);
  queue.OnEvent(&sender, SDragEndEventArgs(1, true));
  fileimage::CFileImageMaker out;
  queue.SaveQueue(out);
  // SaveQueue writes the sender's number and both tags along with the drag-end values 1 and true.
  EXPECT_EQ(out.GetBytes(), mw::WriteMessageList({{2, 3, 4, kEventDragEnd, {mw::Int(1), mw::Bool(1)}}}, 45));
}

}  // namespace
