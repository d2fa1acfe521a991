// What the "PartsEngine" sprite function tests share: a parts engine with a
// CG manager over an in-memory archive (the sprite tests' fixture CGs plus
// the loop CG frames "frame1" and "frame2"), glyph boxes for text, and
// readers of the calls that write four or ten references.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "parts/core/partsview.h"
#include "tests/parts/scriptlib/scriptengine.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/glyphboxes.h"

namespace partstest {

// A font's ten values in the script's order.
struct STestFont {
  int32_t type = -7, size = -7, red = -7, green = -7, blue = -7;
  float weight = -7;
  int32_t edgeRed = -7, edgeGreen = -7, edgeBlue = -7;
  float edge = -7;
  bool operator==(const STestFont&) const = default;
};

inline void PrintTo(const STestFont& f, std::ostream* out) {
  *out << "{" << f.type << ", " << f.size << ", " << f.red << ", " << f.green << ", " << f.blue << ", " << f.weight
       << ", " << f.edgeRed << ", " << f.edgeGreen << ", " << f.edgeBlue << ", " << f.edge << "}";
}

// The default text font: gothic, size 16, white, no weight, no edge.
inline constexpr STestFont kDefaultTextFont{0, 16, 255, 255, 255, 0.0f, 0, 0, 0, 0.0f};

class SpriteFunctionsTest : public ScriptEngineTest {
protected:
  void SetUp() override {
    spritestest::PutFixtureCGs(*archive.Get(), pictures);
    archive->Put("frame1", imagewriters::WriteQNT(pictures.abc, true, true));
    archive->Put("frame2", imagewriters::WriteQNT(pictures.plain, true, true));
    components = std::make_unique<spritestest::CCGComponents>(archive.Get());
    ASSERT_TRUE(components->ready);
    ScriptEngineTest::SetUp();
  }
  void TearDown() override {
    ScriptEngineTest::TearDown();
    components.reset();
  }

  partsengine::CGUIPartsView& View(int32_t parts) { return *Stack().GetPartsView(parts); }
  int32_t TypeOf(int32_t parts, int32_t state) { return Int("GetPartsType", h.Args().Int(parts).Int(state)); }

  // A getter of four references (x, y, width, height) into variables that
  // start at -7.
  std::vector<int32_t> Four(std::string_view getter, int32_t parts, int32_t state) {
    std::vector<SSlot> slots;
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts);
    for (int i = 0; i < 4; ++i) {
      slots.push_back(h.NewIntVariable(-7));
      args.RefInt(slots.back());
    }
    args.Int(state);
    Call(getter, args);
    std::vector<int32_t> out;
    for (SSlot slot : slots)
      out.push_back(h.ReadSlot(slot));
    return out;
  }

  // A font getter's ten values, read from variables that start at -7;
  // `missing` names no variable for that one.
  STestFont Font(std::string_view getter, int32_t parts, int32_t state, int missing = -1) {
    std::vector<SSlot> slots;
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts);
    for (int i = 0; i < 10; ++i) {
      const bool real = i == 5 || i == 9;
      slots.push_back(i == missing ? NoVariable() : real ? h.NewFloatVariable(-7) : h.NewIntVariable(-7));
      args.Ref(real ? qeb43vm::kTypeRefFloat : qeb43vm::kTypeRefInt, slots.back());
    }
    args.Int(state);
    Call(getter, args);
    auto i = [&](int k) { return k == missing ? -7 : h.ReadSlot(slots[size_t(k)]); };
    auto f = [&](int k) { return k == missing ? -7.0f : SlotFloat(h, slots[size_t(k)]); };
    return STestFont{i(0), i(1), i(2), i(3), i(4), f(5), i(6), i(7), i(8), f(9)};
  }
  // The ten values of a font setter, then the state.
  static hllharness::CArgBuilder& FontArgs(hllharness::CArgBuilder& args, const STestFont& font, int32_t state) {
    return args.Int(font.type)
        .Int(font.size)
        .Int(font.red)
        .Int(font.green)
        .Int(font.blue)
        .Float(font.weight)
        .Int(font.edgeRed)
        .Int(font.edgeGreen)
        .Int(font.edgeBlue)
        .Float(font.edge)
        .Int(state);
  }

  spritestest::SPictures pictures;
  common::CInterfacePtr<spritestest::CMemoryArchive> archive =
      common::AdoptInterface(new spritestest::CMemoryArchive);
  std::unique_ptr<spritestest::CCGComponents> components;
  glyphboxes::CGlyphBoxes boxes;
  glyphboxes::CUseGlyphBoxes useBoxes{boxes};
};

}  // namespace partstest
