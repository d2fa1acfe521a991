// The event subject, the component set's hover and forwarding, and the walk
// over a list of parts numbers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/componentset.h"
#include "parts/core/eventsubject.h"
#include "tests/parts/core/recordingview.h"

namespace {

using namespace partsengine;

// Records each event it sees as "name:type:sender".
class CRecorder : public IEventObserver {
public:
  // Several recorders can share one log. The onEvent hook lets a test change the subject in the
  // middle of a notification.
  CRecorder(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
  void OnEvent(IEventSender* sender, const IEventArgs& args) override {
    m_log.push_back(m_name + ":" + std::to_string(args.GetEventType()) + ":" + SenderName(sender));
    if (onEvent)
      onEvent();
  }
  std::function<void()> onEvent;
  // SenderName maps the sender to a word for the log, and a test can replace it to tell senders
  // apart.
  std::function<std::string(IEventSender*)> SenderName = [](IEventSender* s) { return s ? "s" : "null"; };

private:
  std::string m_name;
  std::vector<std::string>& m_log;
};

// Adding the same observer twice registers it once. The created event is delivered only on its
// first Notify, and a masked click reaches nobody. Without a given sender the subject names
// itself, an explicit sender is passed as given, and SetSender(nullptr) makes the default sender
// null.
TEST(EventSubject, CreatedOnceMaskedDroppedSendersAsGiven) {
  std::vector<std::string> log;
  CEventSubject subject;
  CRecorder a("a", log), b("b", log);
  a.SenderName = b.SenderName = [&](IEventSender* s) {
    return s == &subject ? std::string("subject") : s ? std::string("other") : std::string("null");
  };
  subject.AddObserver(&a);
  subject.AddObserver(&b);
  subject.AddObserver(&a);  // registered once
  SCreatedEventArgs created;
  subject.Notify(created);
  subject.Notify(created);
  subject.SetMasked(kEventMouseClick, true);
  SMouseClickEventArgs click(1, 2, 1);
  subject.Notify(click);
  SMouseMoveEventArgs move(3, 4);
  CEventSubject other;
  subject.Notify(move, &other);
  subject.SetSender(nullptr);
  subject.Notify(move);
  EXPECT_EQ(log, (std::vector<std::string>{"a:24:subject", "b:24:subject", "a:1:other", "b:1:other", "a:1:null",
                                           "b:1:null"}));
}

// Observers may change the observer list, or destroy the subject, while a Notify walks the list.
TEST(EventSubject, AWalkSurvivesObserversThatChangeTheList) {
  std::vector<std::string> log;
  auto subject = std::make_unique<CEventSubject>();
  CRecorder a("a", log), b("b", log), c("c", log), late("late", log);
  subject->AddObserver(&a);
  subject->AddObserver(&b);
  subject->AddObserver(&c);
  // a removes c (not called) and adds late (first called next time).
  a.onEvent = [&] {
    // c is removed before the walk reaches it, so it is not called. late is added during the walk
    // and is not called in that walk either.
    subject->RemoveObserver(&c);
    subject->AddObserver(&late);
  };
  SChangedEventArgs changed;
  subject->Notify(changed);
  EXPECT_EQ(log, (std::vector<std::string>{"a:22:s", "b:22:s"}));
  log.clear();
  a.onEvent = nullptr;
  // b destroys the subject: nobody after it is called, nothing is read.
  b.onEvent = [&] { subject.reset(); };
  // The raw pointer is taken before Notify because the reset inside b makes subject null.
  CEventSubject* raw = subject.get();
  raw->Notify(changed);
  EXPECT_EQ(log, (std::vector<std::string>{"a:22:s", "b:22:s"}));
  EXPECT_EQ(subject, nullptr);
}

// A widget's component set over a registry-less owner: sub-parts A and B.
class ComponentSetTest : public testing::Test {
protected:
  // The owner is parts 7 with no registry or other collaborators. The set's subject has the test's
  // control observer, which stands for the widget.
  void SetUp() override {
    owner = std::make_shared<CGUIComponent>(7, nullptr, nullptr, nullptr);
    set = std::make_unique<CComponentSet>(nullptr, nullptr, owner.get());
    a = set->AddComponent();
    b = set->AddComponent();
    set->Subject().AddObserver(&control);
  }
  // Sends the event straight to a sub-part with a null sender, as the parts would receive it.
  void OnCursor(CGUIComponent* part, int32_t ms) {
    SMouseOnCursorEventArgs args(0, 0, ms);
    part->OnEvent(nullptr, args);
  }
  void Leave(CGUIComponent* part) {
    SMouseLeaveEventArgs args(0, 0);
    part->OnEvent(nullptr, args);
  }
  // Returns only the events the set passed to the control during this one hover update.
  std::vector<std::string> Step() {
    control.seen.clear();
    set->UpdateMouseOver();
    return control.seen;
  }

  // Records each event's identifier, and for the on-cursor event also its milliseconds.
  struct SControl : IEventObserver {
    void OnEvent(IEventSender*, const IEventArgs& args) override {
      std::string text = std::to_string(args.GetEventType());
      if (args.GetEventType() == kEventMouseOnCursor)
        text += "=" + std::to_string(static_cast<const SMouseOnCursorEventArgs&>(args).milliseconds);
      seen.push_back(text);
    }
    std::vector<std::string> seen;
  } control;
  std::shared_ptr<CGUIComponent> owner;
  std::unique_ptr<CComponentSet> set;
  CGUIComponent* a = nullptr;
  CGUIComponent* b = nullptr;
};

// Moving from A to B gives no leave and no enter, and the hover time keeps adding up (100 + 50 =
// 150). Leaving B ends the hover, resets the time to -1, and the next update reports nothing.
TEST_F(ComponentSetTest, HoverAcrossSubPartsIsOneHoverOfTheControl) {
  OnCursor(a, 100);
  EXPECT_EQ(Step(), (std::vector<std::string>{"0", "6=100"}));
  Leave(a);
  OnCursor(b, 50);
  EXPECT_EQ(Step(), (std::vector<std::string>{"6=150"}));
  Leave(b);
  EXPECT_EQ(Step(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(set->GetHoverTime(), -1);
  EXPECT_EQ(Step(), (std::vector<std::string>{}));
}

// A click on B reaches the control with B's subject as its sender, but a focus event on A is not
// passed on. B's event source still names the owning parts 7.
TEST_F(ComponentSetTest, SubPartEventsReachTheControlWithTheSubPartAsSender) {
  std::vector<const IEventSender*> senders;
  struct SSenders : IEventObserver {
    std::vector<const IEventSender*>* out;
    void OnEvent(IEventSender* sender, const IEventArgs&) override { out->push_back(sender); }
  } watcher;
  watcher.out = &senders;
  set->Subject().AddObserver(&watcher);
  SMouseClickEventArgs click(1, 1, 1);
  b->OnEvent(nullptr, click);
  SFocusEventArgs focus;
  a->OnEvent(nullptr, focus);  // dropped
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], &b->Subject());
  // The sub-parts' events stand for the top owning parts.
  SEventSource source;
  ASSERT_TRUE(b->Subject().GetEventSource(source));
  EXPECT_EQ(source.number, 7);
}

TEST_F(ComponentSetTest, FocusGoesToOneSubPartOrNone) {
  // Both sub-parts get recording views, so their focus state can be read.
  auto* viewA = partstest::InstallRecordingView(*a, kPartsTypeLowLevel);
  auto* viewB = partstest::InstallRecordingView(*b, kPartsTypeLowLevel);
  set->SetFocusTo(b);
  EXPECT_FALSE(viewA->focused);
  EXPECT_TRUE(viewB->focused);
  EXPECT_TRUE(set->HasFocus());
  // The owner is not one of the set's sub-parts, so handing it the focus clears the focus from B
  // without giving it to anyone.
  set->SetFocusTo(owner.get());  // no child: nobody keeps it
  EXPECT_FALSE(viewB->focused);
  EXPECT_FALSE(set->HasFocus());
}

// Only numbers with existing parts are yielded, in list order. Absent, zero and negative numbers
// are skipped, and an empty list gives an empty range.
TEST(ComponentNumberRange, YieldsTheExistingComponentsInListOrder) {
  CPartsListTable registry(nullptr, nullptr);
  registry.GetOrCreateComponent(7);
  registry.GetOrCreateComponent(9);
  const std::vector<int32_t> numbers = {5, 0, 7, -3, 9, 12};
  std::vector<int32_t> seen;
  for (const std::shared_ptr<CGUIComponent>& component : CComponentNumberRange(&registry, numbers))
    seen.push_back(component->GetNumber());
  EXPECT_EQ(seen, (std::vector<int32_t>{7, 9}));
  const std::vector<int32_t> none;
  EXPECT_EQ(CComponentNumberRange(&registry, none).begin(), CComponentNumberRange(&registry, none).end());
  // The block count stays at one, which shows the walk looked the numbers up without creating
  // parts for them.
  EXPECT_EQ(registry.GetBlockCount(), 1u);  // the walk made nothing
}

}  // namespace
