// "PartsEngine" event messages: events raised by parts of the main scene
// read back from the queue's head with the user ids the parts had, the
// value readers whatever the value's kind, the move of a parts' messages to
// the head, and the answers of an empty queue.
#include <gtest/gtest.h>

#include <vector>

#include "parts/core/events.h"
#include "tests/parts/scriptlib/scriptengine.h"

namespace partstest {
namespace {

using namespace partsengine;

class MessageFunctionsTest : public ScriptEngineTest {
protected:
  void Raise(int32_t number, const IEventArgs& args) { Engine().GetComponent(number)->OnEvent(nullptr, args); }
  // Each queued message as (parts number, event), popped from the head.
  std::vector<std::pair<int32_t, int32_t>> Drain() {
    std::vector<std::pair<int32_t, int32_t>> out;
    while (Int("GetMessageEventID") != -1) {
      out.emplace_back(Int("GetMessagePartsNumber"), Int("GetMessageEventID"));
      Call("PopMessage");
    }
    return out;
  }
};

TEST_F(MessageFunctionsTest, AnEmptyQueueAnswersZeroAndMinusOnes) {
  Call("PopMessage");  // nothing to pop
  EXPECT_EQ(Int("GetMessagePartsNumber"), 0);
  EXPECT_EQ(Int("GetMessageUserID"), -1);
  EXPECT_EQ(Int("GetMessageUserSubID"), -1);
  EXPECT_EQ(Int("GetMessageEventID"), -1);
  EXPECT_EQ(Int("GetMessageArgInt", h.Args().Int(0)), 0);
  EXPECT_EQ(Float("GetMessageArgFloat", h.Args().Int(0)), 0.0f);
  EXPECT_EQ(Int("GetMessageArgBool", h.Args().Int(0)), 0);
  EXPECT_EQ(Text("GetMessageArgString", h.Args().Int(0)), "");
}

TEST_F(MessageFunctionsTest, MessagesCarryTheIdsTheirPartsHadAndTheirValues) {
  Raise(5, SMouseClickEventArgs(30, 40, 2));  // before any id: -1, -1
  Call("SetPartsUserID", h.Args().Int(5).Int(11).Int(12));
  Raise(5, SChangedFlgEventArgs(true));

  EXPECT_EQ(Int("GetMessagePartsNumber"), 5);
  EXPECT_EQ(Int("GetMessageUserID"), -1);
  EXPECT_EQ(Int("GetMessageUserSubID"), -1);
  EXPECT_EQ(Int("GetMessageEventID"), kEventMouseClick);
  struct SValue {
    int32_t index;
    int32_t asInt;
    bool asBool;
  };
  // The int slots of the three values; the bool slot is not filled; past
  // the values every slot is empty.
  for (const SValue& v : {SValue{0, 30, false}, SValue{1, 40, false}, SValue{2, 2, false}, SValue{3, 0, false},
                          SValue{-1, 0, false}}) {
    EXPECT_EQ(Int("GetMessageArgInt", h.Args().Int(v.index)), v.asInt) << v.index;
    EXPECT_EQ(Int("GetMessageArgBool", h.Args().Int(v.index)) != 0, v.asBool) << v.index;
    EXPECT_EQ(Text("GetMessageArgString", h.Args().Int(v.index)), "") << v.index;
  }
  Call("PopMessage");
  EXPECT_EQ(Int("GetMessageUserID"), 11);
  EXPECT_EQ(Int("GetMessageUserSubID"), 12);
  EXPECT_EQ(Int("GetMessageEventID"), kEventChangedFlg);
  EXPECT_EQ(Int("GetMessageArgBool", h.Args().Int(0)), 1);
  EXPECT_EQ(Int("GetMessageArgInt", h.Args().Int(0)), 0);
  Call("PopMessage");
  EXPECT_EQ(Int("GetMessageEventID"), -1);
}

TEST_F(MessageFunctionsTest, APartsMessagesGoToTheHeadQueueFirstThenPending) {
  Raise(5, SChangedEventArgs());      // A
  Raise(7, SChangedEventArgs());      // B
  Raise(5, SFixedEventArgs());        // C
  Raise(5, SMouseEnterEventArgs(1, 2));  // D, pending until the frame's end
  Call("BringMessagesToFront", h.Args().Int(5));
  EXPECT_TRUE(Engine().MainScene().Messages().Pending().empty());
  EXPECT_EQ(Drain(), (std::vector<std::pair<int32_t, int32_t>>{
                         {5, kEventChanged}, {5, kEventFixed}, {5, kEventMouseEnter}, {7, kEventChanged}}));

  // With an empty queue nothing moves, pending messages included.
  Raise(5, SMouseEnterEventArgs(1, 2));
  Call("BringMessagesToFront", h.Args().Int(5));
  EXPECT_EQ(Engine().MainScene().Messages().Pending().size(), 1u);
  EXPECT_EQ(Int("GetMessageEventID"), -1);
}

TEST_F(MessageFunctionsTest, ClearingEmptiesBothScenesQueuesAndPendingLists) {
  Raise(5, SChangedEventArgs());
  Raise(5, SMouseEnterEventArgs(1, 2));
  Engine().SubScene().Stack().GetOrCreateComponent(6)->OnEvent(nullptr, SChangedEventArgs());
  ASSERT_EQ(Engine().SubScene().Messages().Queue().size(), 1u);
  Call("ClearMessages");
  for (CGUIScene* scene : {&Engine().MainScene(), &Engine().SubScene()}) {
    EXPECT_TRUE(scene->Messages().Queue().empty());
    EXPECT_TRUE(scene->Messages().Pending().empty());
  }
}

TEST_F(MessageFunctionsTest, TheUserIdIsFoundNeverMade) {
  EXPECT_EQ(Int("GetPartsUserID", h.Args().Int(40)), -1);
  EXPECT_FALSE(Exists(40));
  Call("SetPartsUserID", h.Args().Int(40).Int(3).Int(4));
  EXPECT_TRUE(Exists(40));
  EXPECT_EQ(Int("GetPartsUserID", h.Args().Int(40)), 3);
  Call("SetPartsUserID", h.Args().Int(0).Int(3).Int(4));
  EXPECT_EQ(Int("GetPartsUserID", h.Args().Int(0)), -1);
}

}  // namespace
}  // namespace partstest
