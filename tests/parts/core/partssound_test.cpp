// Parts sounds on a recording sound output: the sets of the three kinds of
// handle, memory images (held by the handle, refused when empty), the state
// sounds of a low-level parts, the sets' setup, and their release when a
// parts engine is made and when it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/imemory.h"
#include "parts/core/engine.h"
#include "parts/core/llparts.h"
#include "parts/core/partssound.h"
#include "tests/parts/core/recordingsoundoutput.h"

namespace {

using namespace partsengine;
using partstest::CRecordingSoundOutput;

common::CInterfacePtr<IMemory> Bytes(const std::string& text) {
  return common::AdoptInterface<IMemory>(common::CreateMemory(text.data(), int32_t(text.size())));
}

TEST(PartsSound, EachKindPlaysOnItsSet) {
  CRecordingSoundOutput output;
  EXPECT_TRUE(CreateFlatSound("wave")->Play());
  EXPECT_TRUE(CreatePartsStateSound("click")->Play());
  common::CInterfacePtr<ISound> memory = CreateFlatMemorySound(Bytes("RIFF").Get());
  EXPECT_TRUE(memory->Play());
  EXPECT_TRUE(memory->Play());  // each play is a new one
  output.answer = false;
  EXPECT_FALSE(CreateFlatSound("missing")->Play());
  EXPECT_EQ(output.calls, (std::vector<std::string>{"named 2 wave []", "named 3 click []", "memory 2 RIFF from 0",
                                                    "memory 2 RIFF from 0", "named 2 missing []"}));
}

TEST(PartsSound, AMemorySoundHoldsItsBytesAndRefusesNone) {
  CRecordingSoundOutput output;
  common::CInterfacePtr<ISound> sound;
  {
    common::CInterfacePtr<IMemory> bytes = Bytes("OggS");
    sound = CreateFlatMemorySound(bytes.Get());
  }  // the producer lets go of its buffer
  EXPECT_TRUE(sound->Play());
  EXPECT_FALSE(CreateFlatMemorySound(Bytes("").Get())->Play());
  EXPECT_FALSE(CreateFlatMemorySound(nullptr)->Play());
  EXPECT_EQ(output.calls, (std::vector<std::string>{"memory 2 OggS from 0"}));
}

TEST(PartsSound, NothingPlaysWithoutASoundEngine) {
  EXPECT_FALSE(CreatePartsStateSound("click")->Play());
  EXPECT_FALSE(CreateFlatMemorySound(Bytes("RIFF").Get())->Play());
  ReleasePartsSoundChannels();
  SetupPartsSoundChannels();
}

TEST(PartsSound, TheStateSoundsOfALowLevelParts) {
  CRecordingSoundOutput output;
  common::CInterfacePtr<CLLParts> parts(new CLLParts(1, nullptr, nullptr, nullptr, nullptr), common::AdoptRef);
  EXPECT_FALSE(parts->PlayOnCursorSound());
  parts->SetName("over", 2);
  parts->SetName("press", 3);
  EXPECT_TRUE(parts->PlayOnCursorSound());
  EXPECT_TRUE(parts->PlayClickSound());
  parts->SetName("", 2);
  EXPECT_FALSE(parts->PlayOnCursorSound());
  EXPECT_EQ(output.calls, (std::vector<std::string>{"named 3 over []", "named 3 press []"}));
}

TEST(PartsSound, AnEngineReleasesBothSetsWhenMadeAndGoneAndSetsThemUp) {
  CRecordingSoundOutput output;
  SetupPartsSoundChannels();
  EXPECT_EQ(output.calls, (std::vector<std::string>{"setup 2 50 overlap", "setup 3 50 overlap"}));
  output.calls.clear();
  { CGUIEngine first; }
  EXPECT_EQ(output.calls, (std::vector<std::string>{"release 2", "release 3", "release 2", "release 3"}));
  output.calls.clear();
  CGUIEngine rebuilt;
  EXPECT_EQ(output.calls, (std::vector<std::string>{"release 2", "release 3"}));
}

}  // namespace
