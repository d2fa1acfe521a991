// "PartsEngine" parts trees, flags, names and motions through the
// dispatcher: adoption and its refusals, insertion by the list as it stood,
// children sent back to the layer root, the comment without debug names,
// the model strings, the motion frames and motions that apply nothing.
#include <gtest/gtest.h>

#include <vector>

#include "parts/core/model.h"
#include "tests/parts/scriptlib/scriptengine.h"
#include "tests/support/notices.h"

namespace partstest {
namespace {

using namespace partsengine;

// The tree tests read parents and children back through the same script functions they change them
// with.
class TreeFunctionsTest : public ScriptEngineTest {
protected:
  // Reads the count, then each child by index, giving the children in their stored order.
  std::vector<int32_t> Children(int32_t parts) {
    std::vector<int32_t> out;
    const int32_t count = Int("GetPartsChildCount", h.Args().Int(parts));
    for (int32_t i = 0; i < count; ++i)
      out.push_back(Int("GetPartsChildAt", h.Args().Int(parts).Int(i)));
    return out;
  }
  void Add(int32_t parent, int32_t child) { Call("AddPartsChild", h.Args().Int(parent).Int(child)); }
  int32_t Parent(int32_t parts) { return Int("GetPartsParent", h.Args().Int(parts)); }
};

TEST_F(TreeFunctionsTest, ChildrenAreAdoptedInsertedAndSentBackToTheLayerRoot) {
  // Parts without another parent sit under the active layer's root, so adding 11..13 under 10 puts
  // 10 itself there.
  const int32_t root = Int("GetActiveLayer");
  for (int32_t child : {11, 12, 13})
    Add(10, child);
  EXPECT_EQ(Children(10), (std::vector<int32_t>{11, 12, 13}));
  EXPECT_EQ(Parent(12), 10);
  EXPECT_EQ(Parent(10), root);

  struct SStep {
    const char* what;
    int32_t index;
    int32_t child;
    std::vector<int32_t> children;
  };
  // Each index is judged on the list before the moved child leaves it: from {11, 12, 13}, moving
  // 11 to index 2 puts it before 13, giving {12, 11, 13}; -1 goes first, 99 goes last, and 14, not
  // yet a child, goes in at 1.
  const SStep inserts[] = {
      {"before the child at 2 as the list stood", 2, 11, {12, 11, 13}},
      {"below 0: first", -1, 13, {13, 12, 11}},
      {"past the end: appended", 99, 13, {12, 11, 13}},
      {"a new child", 1, 14, {12, 14, 11, 13}},
  };
  for (const SStep& step : inserts) {
    Call("InsertPartsChild", h.Args().Int(10).Int(step.index).Int(step.child));
    EXPECT_EQ(Children(10), step.children) << step.what;
  }
  Add(10, 12);  // already there: moves last
  EXPECT_EQ(Children(10), (std::vector<int32_t>{14, 11, 13, 12}));

  EXPECT_EQ(Int("HasPartsChild", h.Args().Int(10).Int(13)), 1);
  // 13 sits at index 2 of {14, 11, 13, 12}; a child that is not there gives -1, and an index past
  // the end gives 0.
  EXPECT_EQ(Int("GetPartsChildIndex", h.Args().Int(10).Int(13)), 2);
  EXPECT_EQ(Int("GetPartsChildIndex", h.Args().Int(10).Int(99)), -1);
  EXPECT_EQ(Int("GetPartsChildAt", h.Args().Int(10).Int(4)), 0);

  // A removed child is not left without a parent but goes back to the layer root.
  Call("RemovePartsChild", h.Args().Int(10).Int(13));
  EXPECT_EQ(Parent(13), root);
  EXPECT_EQ(Children(10), (std::vector<int32_t>{14, 11, 12}));
  // Parent 0 also means the layer root.
  Call("SetPartsParent", h.Args().Int(14).Int(0));
  EXPECT_EQ(Parent(14), root);
  Call("SetPartsParent", h.Args().Int(14).Int(12));
  EXPECT_EQ(Parent(14), 12);
  // Every child of 10 goes back to the root, while 14 stays under 12.
  Call("RemoveAllPartsChildren", h.Args().Int(10));
  EXPECT_EQ(Children(10), std::vector<int32_t>{});
  EXPECT_EQ(Parent(11), root);
  EXPECT_EQ(Parent(14), 12);  // grandchildren stay with their parents
}

TEST_F(TreeFunctionsTest, RefusedAdoptionsChangeNothing) {
  // The chain 10, 11, 12 is built so that adopting 10 under 12 would make a loop.
  Add(10, 11);
  Add(11, 12);
  testsupport::CNoticeCapture notices;
  // Numbers 0 and -3 are refused with a notice naming the number.
  for (int32_t child : {0, -3}) {
    Add(10, child);
    EXPECT_TRUE(notices.Saw(SJIS("無効なパーツ番号【 ") + std::to_string(child) + SJIS(" 】です\n"))) << child;
  }
  Add(12, 10);  // an ancestor of the parent
  const int32_t root = Int("GetActiveLayer");
  Add(10, root);  // a layer root
  Call("RemovePartsChild", h.Args().Int(root).Int(10));  // a layer root's child stays
  // After all the refusals the tree is as built: 10 has only 11, 12 has no children, and 10 is
  // still under the root.
  EXPECT_EQ(Children(10), std::vector<int32_t>{11});
  EXPECT_EQ(Children(12), std::vector<int32_t>{});
  EXPECT_EQ(Parent(10), root);
}

TEST_F(TreeFunctionsTest, FlagsAndStringsAsStored) {
  Call("SetPartsComment", h.Args().Int(10).String("title"));
  EXPECT_EQ(Text("GetPartsComment", h.Args().Int(10)), "");  // no debug names: emptied
  SetDebugNamesEnabled(true);
  Call("SetPartsComment", h.Args().Int(10).String("title"));
  EXPECT_EQ(Text("GetPartsComment", h.Args().Int(10)), "title");
  SetDebugNamesEnabled(false);
  Call("SetPartsComment", h.Args().Int(10).String("again"));
  EXPECT_EQ(Text("GetPartsComment", h.Args().Int(10)), "");  // and an old one goes
  // Index 3 keeps its string, while 4 and -1 read back empty.
  Call("SetPartsModelString", h.Args().Int(10).String("click").Int(3));
  Call("SetPartsModelString", h.Args().Int(10).String("lost").Int(4));
  EXPECT_EQ(Text("GetPartsModelString", h.Args().Int(10).Int(3)), "click");
  EXPECT_EQ(Text("GetPartsModelString", h.Args().Int(10).Int(4)), "");
  Call("SetPartsModelString", h.Args().Int(10).String("lost").Int(-1));
  EXPECT_EQ(Text("GetPartsModelString", h.Args().Int(10).Int(-1)), "");
  // 0x102 reads back as 2.
  Call("SetPartsSwipe", h.Args().Int(10).Int(0x102));
  EXPECT_EQ(Int("GetPartsSwipe", h.Args().Int(10)), 2);
  // The four bools come back through anchor getters 1, 2 and 4 as 1, 0 and 1.
  Call("SetPartsAnchor", h.Args().Int(10).Bool(true).Bool(false).Bool(false).Bool(true));
  EXPECT_EQ(Int("GetPartsAnchor1", h.Args().Int(10)), 1);
  EXPECT_EQ(Int("GetPartsAnchor2", h.Args().Int(10)), 0);
  EXPECT_EQ(Int("GetPartsAnchor4", h.Args().Int(10)), 1);
  // Speed-up and clickability are read here without being set in this test.
  EXPECT_EQ(Int("IsPartsSpeedUp", h.Args().Int(10)), 1);
  EXPECT_EQ(Int("IsPartsClickable", h.Args().Int(10)), 0);
  // The lock is checked on the component's model, where true is stored as 1.
  Call("SetPartsUpdateLock", h.Args().Int(10).Bool(true));
  EXPECT_EQ(Engine().GetComponent(10)->Model().updateLock, 1);
  Call("SuspendPartsTextures", h.Args().Int(10));
  EXPECT_TRUE(Engine().GetComponent(10)->Model().textureSuspend);
  Call("ResumePartsTextures", h.Args().Int(10));
  EXPECT_FALSE(Engine().GetComponent(10)->Model().textureSuspend);
}

TEST_F(TreeFunctionsTest, MotionFramesAndTheKeyAppliedAtATime) {
  SPartsMotion motion;
  // Five keys from frame 10 with alpha 100, 110, 120, 130 and 140, so the end frame is 10 + 5 =
  // 15; an unknown name gives 0.
  motion.firstFrame = 10;
  for (int32_t i = 0; i < 5; ++i) {
    SPartsMotionKey key;
    key.alpha = 100 + 10 * i;
    motion.keys.push_back(key);
  }
  Engine().Motions()["fade"] = motion;
  EXPECT_EQ(Int("GetPartsMotionFirstFrame", h.Args().String("fade")), 10);
  EXPECT_EQ(Int("GetPartsMotionEndFrame", h.Args().String("fade")), 15);
  EXPECT_EQ(Int("GetPartsMotionEndFrame", h.Args().String("none")), 0);
  struct SCase {
    int32_t time;
    int32_t alpha;
  };
  // 10 frames a second: frame = time / 100.
  // Before the first frame: the first key, toward the second on a fraction.
  for (const SCase& c : {SCase{1200, 120}, SCase{1250, 125}, SCase{0, 100}, SCase{50, 105}, SCase{99999, 140}}) {
    // Traced: 1200 is frame 12, the third key, so 120; 1250 is halfway from 120 to 130, so 125; 0
    // is before frame 10, so the first key, 100; 50 is half a frame on, so 105; 99999 is past the
    // end, so the last key, 140.
    Call("ApplyPartsMotion", h.Args().Int(10).String("fade").Int(c.time).Int(10));
    EXPECT_EQ(Int("GetPartsAlpha", h.Args().Int(10)), c.alpha) << c.time;
  }
  // A motion without keys, or none of that name, applies nothing.
  Engine().Motions()["empty"] = SPartsMotion();
  for (const char* name : {"empty", "none"}) {
    Call("ApplyPartsMotion", h.Args().Int(10).String(name).Int(100).Int(10));
    // The alpha stays at 140, the value the last case above left.
    EXPECT_EQ(Int("GetPartsAlpha", h.Args().Int(10)), 140) << name;
  }
  // An empty motion reports end frame 0, as a missing one does.
  EXPECT_EQ(Int("GetPartsMotionEndFrame", h.Args().String("empty")), 0);
}

}  // namespace
}  // namespace partstest
