/*
 * Tests the reference-counting bases and the pointer built on them. NotifyRefCounter passes each
 * new count to OnRelease. SuicideRefCounter deletes the object when the count reaches zero.
 * UncountedInterface keeps the count at 1. CInterfacePtr is checked for adopting versus adding a
 * reference, assignment in each combination, Attach, Reset and Detach, and copying while another
 * thread reassigns. Also covered are SInterfaceId parsing, comparison and printing, and the memory
 * and string wrappers.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/imemory.h"
#include "base/interface.h"
#include "base/interfaceid.h"
#include "base/interfaceptr.h"
#include "base/istring.h"

namespace {

class IProbe : public IInterface {
public:
  // Gives the probes a method to call through the interface.
  virtual int Value() = 0;
};

// Records every count Release produces and whether the object died.
struct Journal {
  std::vector<int32_t> counts;
  bool destroyed = false;
};

class CNotifyProbe : public common::NotifyRefCounter<IProbe> {
public:
  explicit CNotifyProbe(Journal& journal) : m_journal(journal) {}
  int Value() override { return 7; }
  // Receives the count after each Release; deleting at zero is left to this probe.
  void OnRelease(int32_t count) override {
    m_journal.counts.push_back(count);
    if (count == 0)
      delete this;
  }
  ~CNotifyProbe() override { m_journal.destroyed = true; }

private:
  Journal& m_journal;
};

class CSuicideProbe : public common::SuicideRefCounter<IProbe> {
public:
  explicit CSuicideProbe(Journal& journal) : m_journal(journal) {}
  int Value() override { return 1; }
  ~CSuicideProbe() override { m_journal.destroyed = true; }

private:
  Journal& m_journal;
};

TEST(RefCount, NotificationSeesEveryCountAndLastReleaseDestroys) {
  Journal journal;
  IProbe* probe = new CNotifyProbe(journal);
  // A new object starts with count 1, so the first AddRef returns 2.
  EXPECT_EQ(probe->AddRef(), 2);
  EXPECT_EQ(probe->AddRef(), 3);
  EXPECT_EQ(probe->Release(), 2);
  EXPECT_EQ(probe->Release(), 1);
  EXPECT_FALSE(journal.destroyed);
  EXPECT_EQ(probe->Release(), 0);  // returns 0 although the object is gone
  EXPECT_TRUE(journal.destroyed);
  EXPECT_EQ(journal.counts, (std::vector<int32_t>{2, 1, 0}));
}

TEST(RefCount, UncountedObjectIsNeverDestroyed) {
  class CFixed : public common::UncountedInterface<IProbe> {
  public:
    int Value() override { return 3; }
  } fixed;
  // The count stays at 1 through any number of calls, and the object lives on the stack.
  EXPECT_EQ(fixed.AddRef(), 1);
  EXPECT_EQ(fixed.Release(), 1);
  EXPECT_EQ(fixed.Release(), 1);
  EXPECT_EQ(fixed.Value(), 3);
}

TEST(RefCount, ConcurrentAddRefAndReleaseBalance) {
  Journal journal;
  IProbe* probe = new CSuicideProbe(journal);
  std::vector<std::thread> threads;
  // Four threads each do 20000 AddRef/Release pairs; if the updates are atomic, the count ends
  // back at 1.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([probe] {
      for (int i = 0; i < 20000; ++i) {
        probe->AddRef();
        probe->Release();
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_FALSE(journal.destroyed);
  EXPECT_EQ(probe->Release(), 0);
  EXPECT_TRUE(journal.destroyed);
}

using Ptr = common::CInterfacePtr<IProbe>;

TEST(InterfacePtr, AdoptAndAddRefConstruction) {
  Journal journal;
  {
    // AdoptRef takes over the initial reference, so the count stays 1.
    Ptr adopted(new CNotifyProbe(journal), common::AdoptRef);
    EXPECT_EQ(adopted->AddRef(), 2);  // adoption took no reference of its own
    adopted->Release();
    // The plain constructor adds a reference, count 2; both releases at the end of the scope bring
    // it to 0.
    Ptr added(adopted.Get());
    EXPECT_EQ(adopted->AddRef(), 3);
    adopted->Release();
  }
  EXPECT_TRUE(journal.destroyed);
  EXPECT_EQ(journal.counts.back(), 0);

  Ptr empty(static_cast<IProbe*>(nullptr));
  EXPECT_TRUE(empty.IsNull());
}

TEST(InterfacePtr, AssignmentTable) {
  struct Case {
    const char* name;
    bool sameObject;
    bool move;
    bool sourceEmpty;
    // Copying or moving the same object leaves a with 2 references. Replacing it with another
    // object releases dest's only reference to a.
    int32_t countAfter;  // count of the destination's first object, or -1 when destroyed
    bool sourceHoldsAfter;
  };
  const Case cases[] = {
      {"copy same object", true, false, false, 2, true},    {"move same object", true, true, false, 2, true},
      {"copy other object", false, false, false, -1, true}, {"move other object", false, true, false, -1, false},
      {"move from empty", false, true, true, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal first, second;
    IProbe* a = new CNotifyProbe(first);
    Ptr dest(a, common::AdoptRef);
    Ptr source;
    if (c.sameObject)
      source.Reset(a);
    else if (!c.sourceEmpty)
      source.Attach(new CNotifyProbe(second));
    if (c.move)
      dest = std::move(source);
    else
      dest = source;
    if (c.countAfter < 0) {
      EXPECT_TRUE(first.destroyed);
    } else {
      EXPECT_FALSE(first.destroyed);
      // AddRef minus 1 reads the current count, and the Release after it restores it.
      EXPECT_EQ(a->AddRef() - 1, c.countAfter);
      a->Release();
    }
    EXPECT_EQ(source.IsNotNull(), c.sourceHoldsAfter);
    if (c.sourceEmpty) {
      EXPECT_TRUE(dest.IsNull());
    }
  }
}

TEST(InterfacePtr, SelfAssignmentAndResetAndDetach) {
  Journal journal;
  Ptr p(new CNotifyProbe(journal), common::AdoptRef);
  Ptr& alias = p;
  // Self-copy and self-move keep the object alive and held.
  p = alias;
  p = std::move(alias);
  ASSERT_TRUE(p.IsNotNull());

  IProbe* raw = p.Get();
  raw->AddRef();  // the caller's reference, count 2
  p.Attach(raw);  // releases the held one, keeps the caller's
  EXPECT_FALSE(journal.destroyed);
  EXPECT_EQ(journal.counts.back(), 1);

  p.Reset(raw);  // same object: nothing happens
  EXPECT_EQ(journal.counts.size(), 1u);

  // Detach gives the held reference to the caller without releasing it, so the count stays 1.
  IProbe* detached = p.Detach();
  EXPECT_EQ(detached, raw);
  EXPECT_TRUE(p.IsNull());
  EXPECT_EQ(p.Detach(), nullptr);
  EXPECT_EQ(detached->Release(), 0);
  EXPECT_TRUE(journal.destroyed);
}

TEST(InterfacePtr, ReadersAndWritersOnOnePointer) {
  Journal j1, j2;
  Ptr shared(new CSuicideProbe(j1), common::AdoptRef);
  common::CInterfacePtr<IProbe> other(new CSuicideProbe(j2), common::AdoptRef);
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        Ptr copy(shared);
        if (copy) {
          EXPECT_EQ(copy->Value(), 1);
        }
      }
    });
  threads.emplace_back([&] {
    for (int i = 0; i < 5000; ++i) {
      Ptr keep(other);
      shared = keep;
    }
  });
  for (auto& t : threads)
    t.join();
  // The first object dies once shared no longer holds it and every reader copy has been released.
  EXPECT_TRUE(j1.destroyed);
  // Both pointers now hold the second object, so releasing both destroys it.
  shared.Release();
  other.Release();
  EXPECT_TRUE(j2.destroyed);
}

TEST(InterfaceId, ParseCompareAndPrint) {
  // Parse is constexpr, so the fields are checked at compile time.
  constexpr auto id = common::SInterfaceId::Parse("{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  static_assert(id.data1 == 0x6B29FC40 && id.data2 == 0xCA47 && id.data3 == 0x1067);
  static_assert(id.data4[0] == 0xB3 && id.data4[7] == 0xDA);
  EXPECT_EQ(id.ToString(), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  auto other = id;
  other.data4[7] ^= 1;
  EXPECT_FALSE(id == other);
  // Parse also accepts lowercase hex without braces.
  EXPECT_TRUE(id == common::SInterfaceId::Parse("6b29fc40-ca47-1067-b31d-00dd010662da"));
  // Text that does not parse gives a default-constructed id.
  EXPECT_TRUE(common::SInterfaceId::Parse("not an id") == common::SInterfaceId{});
}

TEST(Memory, AllocateResizeAndClear) {
  auto memory = common::AdoptInterface(common::CreateMemory("abcd", 4));
  // Resize keeps the 4 copied bytes and zero-fills the 2 added ones, while Allocate zeroes the
  // whole block.
  ASSERT_TRUE(memory->Resize(6));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(memory->GetData()), 6), std::string("abcd\0\0", 6));
  ASSERT_TRUE(memory->Allocate(6));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(memory->GetData()), 6), std::string(6, '\0'));
  EXPECT_FALSE(memory->Allocate(-1));
  EXPECT_FALSE(memory->Resize(-1));
  ASSERT_TRUE(memory->Allocate(0));
  EXPECT_EQ(memory->GetSize(), 0);
  // A zero-size allocation leaves no data pointer.
  EXPECT_EQ(memory->GetData(), nullptr);
  common::CStringWrapper text;
  text.Set("x");
  text.Set(nullptr);
  // Setting a null pointer leaves an empty string, not a null one.
  EXPECT_STREQ(text.c_str(), "");
}

}  // namespace
