// Composing the description files over their bases, pixel by pixel, with
// bases from a table instead of the CG manager.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "media/cg/cgcompose.h"
#include "media/cg/cginfo.h"
#include "media/codec/decodecg.h"
#include "tests/media/cg/cgtestsupport.h"
#include "media/cg/cginfofile.h"
#include "tests/support/cginfowriter.h"
#include "tests/support/largefiles.h"

namespace {

using cgtest::FirstDifference;
using cgtest::SPicture;
using cgtest::Tinted;
using cgtest::ToSurface;
using common::CInterfacePtr;
using imagewriters::Pattern;

// Bases by name: a surface and the header information the manager would give.
class CBaseTable final : public cgmanager::ICGBaseSource {
public:
  // Replaces any base already held under this name.
  void Add(const std::string& name, CInterfacePtr<ISurface> surface, CInterfacePtr<ICGInfo> info) {
    m_bases[name] = {std::move(surface), std::move(info)};
  }
  // The header size equals the surface's own size, with no trimmed margins.
  void AddPlain(const std::string& name, CInterfacePtr<ISurface> surface) {
    const int32_t w = surface->GetWidth(), h = surface->GetHeight();
    Add(name, std::move(surface), common::AdoptInterface<ICGInfo>(new cgmanager::CCGInfo(w, h, name)));
  }
  // The header gives the whole canvas and the trimmed margins, while the surface holds only the
  // picture inside them: a 100 x 50 canvas trimmed by 8, 4, 12 and 6 holds 80 x 40.
  void AddTrimmed(const std::string& name, CInterfacePtr<ISurface> surface, int32_t width, int32_t height, int32_t left,
                  int32_t top, int32_t right, int32_t bottom) {
    Add(name, std::move(surface),
        common::AdoptInterface<ICGInfo>(new cgmanager::CPCFInfo(width, height, 32, name, left, top, right, bottom)));
  }
  // A name not in the table gives a null pointer, which the loaders treat as a missing base.
  CInterfacePtr<ISurface> LoadBase(const std::string& name) override {
    auto found = m_bases.find(name);
    return found == m_bases.end() ? CInterfacePtr<ISurface>() : found->second.surface;
  }
  CInterfacePtr<ICGInfo> GetBaseInfo(const std::string& name) override {
    auto found = m_bases.find(name);
    return found == m_bases.end() ? CInterfacePtr<ICGInfo>() : found->second.info;
  }

private:
  struct SBase {
    CInterfacePtr<ISurface> surface;
    CInterfacePtr<ICGInfo> info;
  };
  std::map<std::string, SBase> m_bases;
};

// SetUp creates the surface factory and graph components, and TearDown destroys them in reverse
// order.
class Compose : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(surfacefactory::CreateComponent());
    ASSERT_TRUE(graph::CreateComponent());
  }
  void TearDown() override {
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
  }

  // A DCF over "base" whose picture is `picture`, with flags chosen per block.
  static cginfowriter::Bytes DCF(const SPicture& picture, const std::function<bool(int32_t, int32_t)>& take,
                                 bool colour = true, bool alpha = true) {
    // The flags come from `take`, called once per block column and row. The picture is encoded as
    // QNT with the chosen colour and alpha channels, and the base is always named "base".
    cginfowriter::SDCF dcf;
    dcf.width = picture.width;
    dcf.height = picture.height;
    dcf.base = "base";
    dcf.flags = cginfowriter::BlockFlags(picture.width, picture.height, take);
    dcf.image = imagewriters::WriteQNT(picture, colour, alpha);
    return cginfowriter::WriteDCF(dcf);
  }
  // Decodes through the fixture's decoder and finds bases in m_bases, so a test must fill the
  // table before loading.
  CInterfacePtr<ISurface> LoadDCF(const cginfowriter::Bytes& file) {
    return cgmanager::LoadDCF(file.data(), file.size(), &m_decoder, m_bases);
  }
  CInterfacePtr<ISurface> LoadCCR(const cginfowriter::SCCR& ccr) {
    const cginfowriter::Bytes file = cginfowriter::WriteCCR(ccr);
    return cgmanager::LoadCCR(file.data(), file.size(), m_bases);
  }

  surfacefactory::CSurfaceFactory m_factory;
  // Members are built in declaration order, so m_factory exists before the decoder takes a pointer
  // to it.
  decodecg::CDecodeCG m_decoder{CInterfacePtr<ISurfaceFactory>(&m_factory)};
  CBaseTable m_bases;
};

// The picture where every pixel that `fromBase` picks comes from base at
// (x - dx, y - dy).
SPicture Mixed(const SPicture& own, const SPicture& base, int32_t dx, int32_t dy,
               const std::function<bool(int32_t, int32_t)>& fromBase) {
  // Copies 4 bytes per picked pixel from `base`. No bounds check is made, so (x - dx, y - dy) must
  // lie inside `base` for every pixel that `fromBase` picks.
  SPicture out = own;
  for (int32_t y = 0; y < own.height; ++y)
    for (int32_t x = 0; x < own.width; ++x)
      if (fromBase(x, y))
        std::memcpy(out.At(x, y), base.At(x - dx, y - dy), 4);
  return out;
}

TEST_F(Compose, DCFTakesFlaggedWholeBlocksFromTheBase) {
  const SPicture base = Pattern(100, 50, 1);
  const SPicture own = Tinted(Pattern(100, 50, 2), 0x5A);
  m_bases.AddPlain("base", ToSurface(base));
  const struct {
    const char* what;
    std::function<bool(int32_t, int32_t)> take;
  } cases[] = {
      {"no block", [](int32_t, int32_t) { return false; }},
      {"every block", [](int32_t, int32_t) { return true; }},
      {"a checkerboard", [](int32_t c, int32_t r) { return (c + r) % 2 == 0; }},
  };
  // Blocks are 16 x 16, so 100 x 50 holds 6 x 3 = 18 whole blocks covering 96 x 48. Block (x / 16,
  // y / 16) follows `take`.
  for (const auto& c : cases) {
    CInterfacePtr<ISurface> result = LoadDCF(DCF(own, c.take));
    ASSERT_TRUE(result) << c.what;
    // The rightmost 4 columns and the bottom 2 rows lie in no whole block.
    const SPicture expected =
        Mixed(own, base, 0, 0, [&](int32_t x, int32_t y) { return x < 96 && y < 48 && c.take(x / 16, y / 16); });
    EXPECT_EQ(FirstDifference(result.Get(), expected), "") << c.what;
  }
}

TEST_F(Compose, DCFOverATrimmedBaseLeavesTheMarginsAlone) {
  // Canvas 100 x 50; 8 left, 4 top, 12 right, 6 bottom trimmed: 80 x 40.
  const SPicture trimmed = Pattern(80, 40, 3);
  m_bases.AddTrimmed("base", ToSurface(trimmed), 100, 50, 8, 4, 12, 6);
  const SPicture own = Tinted(Pattern(100, 50, 4), 0x33);
  CInterfacePtr<ISurface> result = LoadDCF(DCF(own, [](int32_t, int32_t) { return true; }));
  ASSERT_TRUE(result);
  // The base picture covers canvas x 8 to 87 and y 4 to 43 (8 + 80 - 1 and 4 + 40 - 1). Margin
  // pixels, and pixels outside whole blocks, keep the DCF's own picture.
  const SPicture expected = Mixed(own, trimmed, 8, 4, [](int32_t x, int32_t y) {
    return x >= 8 && x <= 87 && y >= 4 && y <= 43 && x < 96 && y < 48;
  });
  EXPECT_EQ(FirstDifference(result.Get(), expected), "");
}

TEST_F(Compose, DCFBaseSmallerThanItsCanvasGivesOnlyThePixelsItHas) {
  // The header says 100 x 50; the picture behind it is 40 x 30.
  const SPicture small = Pattern(40, 30, 5);
  m_bases.Add("base", ToSurface(small), common::AdoptInterface<ICGInfo>(new cgmanager::CCGInfo(100, 50, "base")));
  const SPicture own = Tinted(Pattern(100, 50, 6), 0x11);
  CInterfacePtr<ISurface> result = LoadDCF(DCF(own, [](int32_t, int32_t) { return true; }));
  ASSERT_TRUE(result);
  // Only the top-left 40 x 30 comes from the base; every other pixel keeps the DCF picture.
  EXPECT_EQ(
      FirstDifference(result.Get(), Mixed(own, small, 0, 0, [](int32_t x, int32_t y) { return x < 40 && y < 30; })),
      "");
}

TEST_F(Compose, DCFRefusesWhatDoesNotFit) {
  const SPicture picture = Pattern(100, 50, 7);
  auto all = [](int32_t, int32_t) { return true; };
  cginfowriter::SDCF shortFlags;
  // 17 flags for 100 x 50, which holds 18 blocks, is one too few.
  shortFlags.width = 100, shortFlags.height = 50, shortFlags.base = "base";
  shortFlags.flags.assign(17, 1);
  shortFlags.image = imagewriters::WriteQNT(picture, true, true);
  // 18 flags is the right count, so in this case only the undecodable image can cause the failure.
  cginfowriter::SDCF undecodable = shortFlags;
  undecodable.flags.assign(18, 1);
  undecodable.image = {'?', '?', '?', '?'};
  const struct {
    const char* what;
    std::function<void(CBaseTable&)> bases;
    cginfowriter::Bytes file;
  } cases[] = {
      {"no base", [](CBaseTable&) {}, DCF(picture, all)},
      {"no base information", [&](CBaseTable& t) { t.Add("base", ToSurface(picture), {}); }, DCF(picture, all)},
      {"15 pixels wide", [&](CBaseTable& t) { t.AddPlain("base", ToSurface(Pattern(15, 32))); },
       DCF(Pattern(15, 32), all)},
      {"15 pixels high", [&](CBaseTable& t) { t.AddPlain("base", ToSurface(Pattern(32, 15))); },
       DCF(Pattern(32, 15), all)},
      {"base of another size", [&](CBaseTable& t) { t.AddPlain("base", ToSurface(Pattern(100, 49))); },
       DCF(picture, all)},
      {"base without alpha", [&](CBaseTable& t) { t.AddPlain("base", ToSurface(picture, true, false)); },
       DCF(picture, all)},
      {"picture without alpha", [&](CBaseTable& t) { t.AddPlain("base", ToSurface(picture)); },
       DCF(picture, all, true, false)},
      {"17 flags for 18 blocks", [&](CBaseTable& t) { t.AddPlain("base", ToSurface(picture)); },
       cginfowriter::WriteDCF(shortFlags)},
      {"an undecodable picture", [&](CBaseTable& t) { t.AddPlain("base", ToSurface(picture)); },
       cginfowriter::WriteDCF(undecodable)},
  };
  for (const auto& c : cases) {
    // Resets the table so each case sees only the bases its own setup adds.
    m_bases = CBaseTable();
    c.bases(m_bases);
    EXPECT_FALSE(LoadDCF(c.file)) << c.what;
  }
}

TEST_F(Compose, PCFIsItsTrimmedPicture) {
  cginfowriter::SPCF pcf;
  // 64 - 4 - 10 leaves 50 columns and 48 - 8 - 0 leaves 40 rows, the picture's size. The result is
  // the trimmed picture itself, not the picture placed on the canvas.
  pcf.width = 64, pcf.height = 48, pcf.name = "p", pcf.left = 4, pcf.right = 10, pcf.top = 8, pcf.bottom = 0;
  const SPicture trimmed = Pattern(50, 40, 8);
  pcf.image = imagewriters::WriteQNT(trimmed, true, true);
  const cginfowriter::Bytes file = cginfowriter::WritePCF(pcf);
  CInterfacePtr<ISurface> result = cgmanager::LoadPCF(file.data(), file.size(), &m_decoder);
  EXPECT_EQ(FirstDifference(result.Get(), trimmed), "");
  // The same file with version 3 is refused.
  pcf.version = 3;
  const cginfowriter::Bytes bad = cginfowriter::WritePCF(pcf);
  EXPECT_FALSE(cgmanager::LoadPCF(bad.data(), bad.size(), &m_decoder));
}

// Cuts: source rectangle on the base's canvas, where the copy lands in the
// cut, and how much of it.
TEST_F(Compose, CCRCutsOnTheBaseCanvas) {
  const SPicture plain = Pattern(64, 48, 9);
  const SPicture trimmed = Pattern(50, 40, 10);  // canvas 60 x 40, 10 trimmed on the left
  m_bases.AddPlain("plain", ToSurface(plain));
  m_bases.AddTrimmed("trimmed", ToSurface(trimmed), 60, 40, 10, 0, 0, 0);
  // For the trimmed base, canvas x 4 lies 6 left of the picture's start at 10. The copy lands 6
  // columns in and takes 20 - 6 = 14 columns from picture x 0. A cut at x 50 that is 20 wide
  // reaches canvas 70, but the picture ends at 60, so 10 columns come from picture x 40.
  const struct {
    const char* what;
    const char* base;
    int32_t x, y, w, h;
    int32_t dx, dy;          // where the copy lands in the cut
    int32_t sx, sy, cw, ch;  // what of the base picture it is
  } cases[] = {
      {"inside a plain base", "plain", 10, 5, 20, 12, 0, 0, 10, 5, 20, 12},
      {"left of a trimmed base's picture", "trimmed", 4, 2, 20, 10, 6, 0, 0, 2, 14, 10},
      {"past a trimmed base's right edge", "trimmed", 50, 0, 20, 10, 0, 0, 40, 0, 10, 10},
      {"hanging off a plain base's left and top", "plain", -5, -3, 10, 10, 5, 3, 0, 0, 5, 7},
      {"past a plain base's right and bottom", "plain", 60, 40, 10, 10, 0, 0, 60, 40, 4, 8},
      {"wholly outside a plain base", "plain", 100, 0, 10, 10, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    cginfowriter::SCCR ccr;
    ccr.x = c.x, ccr.y = c.y, ccr.width = c.w, ccr.height = c.h, ccr.base = c.base, ccr.scaleX = 200;
    CInterfacePtr<ISurface> cut = LoadCCR(ccr);
    ASSERT_TRUE(cut) << c.what;
    const SPicture& base = std::string(c.base) == "plain" ? plain : trimmed;
    // Pixels of the cut that the base does not cover stay zero.
    SPicture expected{c.w, c.h, cgtest::Bytes(size_t(c.w) * size_t(c.h) * 4, 0)};
    for (int32_t y = 0; y < c.ch; ++y)
      for (int32_t x = 0; x < c.cw; ++x)
        std::memcpy(expected.At(c.dx + x, c.dy + y), base.At(c.sx + x, c.sy + y), 4);
    EXPECT_EQ(FirstDifference(cut.Get(), expected), "") << c.what << " (the scale is not applied)";
  }
}

// A cut or a canvas beyond the decoders' image cap is refused before a
// surface is made for it: a cut-out of a few dozen bytes asking for 16383 x 16383 pixels
// must not clear a gigabyte.
TEST_F(Compose, SizesBeyondTheImageCapAreRefusedBeforeAnySurface) {
  m_bases.AddPlain("b", ToSurface(Pattern(16, 16, 12)));
  const struct {
    int32_t width, height;
    bool made;
  } cuts[] = {{16383, 16383, false}, {8193, 8192, false}, {1, 67108865, false}, {64, 32, true}};
  for (const auto& c : cuts) {
    cginfowriter::SCCR ccr;
    ccr.width = c.width, ccr.height = c.height, ccr.base = "b";
    // Peak growth is measured around each load, so a refusal must come before any surface of the
    // requested size is allocated.
    const testsupport::CPeakGrowth growth;
    EXPECT_EQ(bool(LoadCCR(ccr)), c.made) << c.width << " x " << c.height;
    EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes) << c.width << " x " << c.height;
  }
  cginfowriter::SPCF pcf;
  pcf.width = 16383, pcf.height = 16383, pcf.name = "p";
  pcf.image = imagewriters::WriteQNT(Pattern(8, 8), true, true);
  const cginfowriter::Bytes file = cginfowriter::WritePCF(pcf);
  cgmanager::SPCFFile parsed;
  // A 16383 x 16383 PCF canvas fails both the parse and the header read, even though its picture
  // is 8 x 8.
  EXPECT_FALSE(cgmanager::ParsePCF(file.data(), file.size(), parsed));
  EXPECT_TRUE(cgmanager::ReadPCFInfo(file.data(), file.size()).IsNull());
}

TEST_F(Compose, CCRSurfaceCarriesTheBaseFlags) {
  const SPicture picture = Pattern(32, 32, 11);
  // Covers colour with alpha, colour alone and alpha alone.
  const struct { bool colour, alpha; } kinds[] = {{true, true}, {true, false}, {false, true}};
  for (const auto& k : kinds) {
    m_bases.AddPlain("b", ToSurface(picture, k.colour, k.alpha));
    cginfowriter::SCCR ccr;
    ccr.width = 8, ccr.height = 8, ccr.base = "b";
    CInterfacePtr<ISurface> cut = LoadCCR(ccr);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->HasColour(), k.colour);
    EXPECT_EQ(cut->HasAlpha(), k.alpha);
  }
  cginfowriter::SCCR missing;
  missing.width = 8, missing.height = 8, missing.base = "nothing";
  EXPECT_FALSE(LoadCCR(missing));
  cginfowriter::SCCR present = missing;
  present.base = "b";
  // With the graph component gone, the cut cannot be made even though the base exists.
  graph::DestroyComponent();
  EXPECT_FALSE(LoadCCR(present)) << "no pixel operations";
}

}  // namespace
