// The scenes' message queues over a game's length of frames, with the
// pointer over the view: the main scene's read and popped every frame as a
// game reads it, or never read; the sub scene's, which no script function
// reads, never.  Every queue stays within its bound, and a game that reads
// every frame reads the same messages every frame, none lost.  (Here with
// the memory runs, in the build without sanitizers: a hundred thousand
// frames take seconds there.)
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/events.h"
#include "parts/core/messagelist.h"
#include "parts/core/partsview.h"
#include "parts/scriptlib/partskinds.h"
#include "tests/parts/core/fakeinput.h"
#include "tests/support/partsscreen.h"

namespace {

using namespace partsengine;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// A game's length of frames: half an hour at 60 frames a second.
constexpr int kFrames = 100000;

size_t Held(CGUIScene& scene) { return scene.Messages().Queue().size() + scene.Messages().Pending().size(); }

class MessageBoundTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_screen.ready);
    StartPartsKinds();
    m_input.x = kWidth / 2;
    m_input.y = kHeight / 2;
    m_engine = std::make_unique<CGUIEngine>();
    // A parts that takes clicks under the pointer, in each scene.
    for (CGUIScene* scene : {&m_engine->MainScene(), &m_engine->SubScene()}) {
      std::shared_ptr<CGUIComponent> parts = scene->Stack().GetOrCreateComponent(10);
      parts->GetPartsView()->SetDetectionRectSize(kWidth, kHeight, 1);
      parts->Model().clickAllowed = true;
      scene->Stack().GetTopController();
      scene->Stack().UpdateTrees(true, 1.0f, 1.0f);
    }
  }
  void TearDown() override { m_engine.reset(); }

  // One frame; the pointer moves by one pixel when `moving`.
  void Frame(int frame, bool moving) {
    if (moving)
      m_input.x = kWidth / 4 + frame % (kWidth / 2);
    m_engine->Update(16, 16, true, 1.0f, 1.0f);
  }
  // Reads and pops the main queue as a game does every frame: the events
  // read, by name.
  std::map<int32_t, int> ReadMainQueue() {
    std::map<int32_t, int> read;
    CGUIMessageList& messages = m_engine->MainScene().Messages();
    for (int32_t event; (event = messages.GetHeadEventType()) != -1; messages.PopHead())
      ++read[event];
    return read;
  }

  testsupport::CPartsScreen m_screen{kWidth, kHeight};
  partstest::CFakeInput m_input{m_screen.System()};
  std::unique_ptr<CGUIEngine> m_engine;
};

TEST_F(MessageBoundTest, AGameReadingEveryFrameReadsTheSameMessagesAndTheSubScenesQueueStaysBounded) {
  for (const bool moving : {false, true}) {
    SCOPED_TRACE(moving ? "the pointer moving" : "the pointer resting");
    m_engine->RecreateSubScene();
    // The first frames: the pointer enters.
    for (int frame = 0; frame < 3; ++frame) {
      Frame(frame, moving);
      ReadMainQueue();
    }
    Frame(3, moving);
    const std::map<int32_t, int> each = ReadMainQueue();
    ASSERT_FALSE(each.empty());
    size_t mostQueued = 0;
    size_t mostPending = 0;
    int differing = 0;
    for (int frame = 4; frame < kFrames; ++frame) {
      Frame(frame, moving);
      if (ReadMainQueue() != each)
        ++differing;
      mostQueued = std::max(mostQueued, m_engine->SubScene().Messages().Queue().size());
      mostPending = std::max(mostPending, m_engine->SubScene().Messages().Pending().size());
    }
    EXPECT_EQ(differing, 0);
    // The sub scene's queue fills up to the bound and no further.
    EXPECT_EQ(mostQueued, kMaxQueuedMessages);
    EXPECT_LE(mostPending, kMaxQueuedMessages);
    EXPECT_EQ(Held(m_engine->MainScene()), 0u);
  }
}

TEST_F(MessageBoundTest, QueuesNobodyReadsKeepTheirNewestMessagesWithinTheBound) {
  for (int frame = 0; frame < kFrames; ++frame)
    Frame(frame, frame % 1000 < 500);
  for (CGUIScene* scene : {&m_engine->MainScene(), &m_engine->SubScene()}) {
    EXPECT_LE(scene->Messages().Queue().size(), kMaxQueuedMessages);
    EXPECT_LE(scene->Messages().Pending().size(), kMaxQueuedMessages);
  }
  // The newest message is the last frame's: the oldest went.
  const CGUIMessageList& main = m_engine->MainScene().Messages();
  ASSERT_EQ(main.Queue().size(), kMaxQueuedMessages);
  EXPECT_EQ(main.Queue().back()->eventType, kEventMouseOnCursor);
}

}  // namespace
