// The CG manager over a game folder: the written CG archive composes exact
// pixels, the lookup order with "<save>" files and debug folders, the cache,
// the size and header queries, and start-up with a missing or damaged archive.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "interfaces/icginfo.h"
#include "media/cg/cgcache.h"
#include "media/cg/cgmanager.h"
#include "tests/media/cg/cgtestsupport.h"
#include "tests/support/cginfowriter.h"

namespace {

using cgtest::Bytes;
using cgtest::FirstDifference;
using cgtest::SPicture;
using cgtest::Tinted;
using common::CInterfacePtr;
using imagewriters::Pattern;

// The archive every test here starts from:
//   ev001     QNT 64 x 48
//   bg        PNG 40 x 30
//   ev001a    DCF over ev001: blocks with column + row even from ev001
//   trim      PCF: canvas 80 x 60, margins left 5, top 6, right 7, bottom 8
//   cut       CCR over trim: (2, 3) 30 x 20 on the canvas, scales 150 / 50
//   photo     JPEG 24 x 16
struct SPictures {
  // The trimmed picture is the canvas less its margins: 80 - 5 - 7 = 68 wide and 60 - 6 - 8 = 46
  // high.
  SPicture ev001 = Pattern(64, 48, 1);
  SPicture bg = Pattern(40, 30, 2);
  // The DCF's own image is tinted so that blocks taken from it differ from blocks taken from
  // ev001.
  SPicture ev001a = Tinted(Pattern(64, 48, 3), 0x6C);
  SPicture trim = Pattern(68, 46, 4);
  SPicture photo = Pattern(24, 16, 5);
};

// A checkerboard of blocks: (0,0) and (1,1) are taken and (1,0) is not.
bool TakeEvenBlock(int32_t column, int32_t row) { return (column + row) % 2 == 0; }

// The entries carry extensions, while the tests load by bare name, such as "ev001" for
// "ev001.qnt", and in another case ("BG.png").
afawriter::CAFAWriter StandardArchive(const SPictures& p) {
  cginfowriter::SDCF dcf;
  dcf.width = 64, dcf.height = 48, dcf.base = "ev001";
  dcf.flags = cginfowriter::BlockFlags(64, 48, TakeEvenBlock);
  dcf.image = imagewriters::WriteQNT(p.ev001a, true, true);
  cginfowriter::SPCF pcf;
  pcf.width = 80, pcf.height = 60, pcf.name = "trim", pcf.left = 5, pcf.top = 6, pcf.right = 7, pcf.bottom = 8;
  pcf.image = imagewriters::WriteQNT(p.trim, true, true);
  cginfowriter::SCCR ccr;
  ccr.x = 2, ccr.y = 3, ccr.width = 30, ccr.height = 20, ccr.scaleX = 150, ccr.scaleY = 50, ccr.base = "trim";
  afawriter::CAFAWriter writer(3);
  writer.Add("ev001.qnt", imagewriters::WriteQNT(p.ev001, true, true))
      .Add("bg.png", imagewriters::WritePNG(p.bg, PNG_COLOR_TYPE_RGB_ALPHA, 8))
      .Add("ev001a.dcf", cginfowriter::WriteDCF(dcf))
      .Add("trim.pcf", cginfowriter::WritePCF(pcf))
      .Add("cut.ccr", cginfowriter::WriteCCR(ccr))
      .Add("photo.jpg", imagewriters::WriteJPEG(p.photo));
  return writer;
}

class CGManager : public cgtest::CCGGameFolder {
protected:
  // Adds the standard archive to the game folder, then starts the manager, optionally in debug
  // mode.
  void StartWithStandardArchive(bool debugMode = false) {
    PutArchive(StandardArchive(m_pictures));
    ASSERT_TRUE(Start(debugMode));
  }
  CInterfacePtr<ISurface> Load(const std::string& name) { return cgmanager::LoadCGSurface(name); }

  SPictures m_pictures;
};

TEST_F(CGManager, ArchiveCGsComposeExactPixels) {
  StartWithStandardArchive();
  const SPictures& p = m_pictures;
  SPicture dcf = p.ev001a;
  // The expected DCF starts from its own image and copies ev001's 4-byte pixels into every
  // 16-pixel block that TakeEvenBlock selects.
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x)
      if (TakeEvenBlock(x / 16, y / 16))
        std::memcpy(dcf.At(x, y), p.ev001.At(x, y), 4);
  // The cut starts left of the trimmed picture's 5 columns and above its 6
  // rows: it lands at (3, 3) and holds the picture's top-left 27 x 17.
  SPicture cut{30, 20, Bytes(30 * 20 * 4, 0)};
  // On the canvas the picture starts at (5, 6) and the cut at (2, 3). So the picture lands at 5 -
  // 2 = 3 and 6 - 3 = 3 in the cut, leaving 30 - 3 = 27 columns and 20 - 3 = 17 rows. Every other
  // pixel stays zero.
  for (int32_t y = 0; y < 17; ++y)
    for (int32_t x = 0; x < 27; ++x)
      std::memcpy(cut.At(3 + x, 3 + y), p.trim.At(x, y), 4);
  const struct {
    const char* name;
    const SPicture& expected;
  } cases[] = {{"ev001", p.ev001}, {"BG.png", p.bg}, {"ev001a", dcf}, {"trim", p.trim}, {"cut", cut}};
  for (const auto& c : cases)
    EXPECT_EQ(FirstDifference(Load(c.name).Get(), c.expected), "") << c.name;
  // The pixels are not compared, only the decoded width.
  EXPECT_EQ(Load("photo")->GetWidth(), 24) << "JPEG decodes all the same";
  EXPECT_FALSE(Load("missing"));
}

// The sizes follow each kind: the PCF gives its 80 x 60 canvas, and the CCR gives 45 x 10, its
// scaled cut. An archive JPEG has no size, so the outputs keep their -1 and the width and height
// queries give 0.
TEST_F(CGManager, SizesAndHeadersWithoutDecoding) {
  StartWithStandardArchive();
  const struct {
    const char* name;
    bool found;
    int32_t width, height;
  } sizes[] = {
      {"ev001", true, 64, 48}, {"bg", true, 40, 30},     {"ev001a", true, 64, 48},   {"trim", true, 80, 60},
      {"cut", true, 45, 10},   {"photo", false, -1, -1}, {"missing", false, -1, -1},
  };
  for (const auto& c : sizes) {
    int32_t width = -1, height = -1;
    EXPECT_EQ(cgmanager::GetCGSize(c.name, width, height), c.found) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
    EXPECT_EQ(height, c.height) << c.name;
    EXPECT_EQ(cgmanager::GetCGWidth(c.name), c.found ? c.width : 0) << c.name;
    EXPECT_EQ(cgmanager::GetCGHeight(c.name), c.found ? c.height : 0) << c.name;
  }

  // Every kind reports depth 32. A plain CG's name is the name as asked ("EV001"), while the DCF
  // and CCR give their base names.
  const struct {
    const char* name;
    int32_t type, width, height, depth;
    const char* infoName;
    std::vector<int32_t> marginsAndScales;  // left, top, right, bottom, x scale, y scale
  } infos[] = {
      {"EV001", kCGInfoPlain, 64, 48, 32, "EV001", {0, 0, 0, 0, 100, 100}},
      {"ev001a", kCGInfoDCF, 64, 48, 32, "ev001", {0, 0, 0, 0, 100, 100}},
      {"trim", kCGInfoPCF, 80, 60, 32, "trim", {5, 6, 7, 8, 100, 100}},
      {"cut", kCGInfoCCR, 30, 20, 32, "trim", {0, 0, 0, 0, 150, 50}},
  };
  for (const auto& c : infos) {
    CInterfacePtr<ICGInfo> info = cgmanager::GetCGInfo(c.name);
    ASSERT_TRUE(info) << c.name;
    EXPECT_EQ(info->GetType(), c.type) << c.name;
    EXPECT_EQ((std::vector<int32_t>{info->GetWidth(), info->GetHeight(), info->GetDepth()}),
              (std::vector<int32_t>{c.width, c.height, c.depth}))
        << c.name;
    EXPECT_STREQ(info->GetName(), c.infoName);
    EXPECT_EQ((std::vector<int32_t>{info->GetMarginLeft(), info->GetMarginTop(), info->GetMarginRight(),
                                    info->GetMarginBottom(), info->GetScaleX(), info->GetScaleY()}),
              c.marginsAndScales)
        << c.name;
  }
  EXPECT_FALSE(cgmanager::GetCGInfo("photo")) << "an archive JPEG has no size";
  EXPECT_FALSE(cgmanager::GetCGInfo("missing"));
  // A cache count of 0 shows that none of these queries decoded a picture.
  EXPECT_EQ(Manager().GetCache()->GetCount(), 0u) << "nothing was decoded";
}

// "<save>" names are read from the SaveData folder, with backslashes as separators. Each load
// decodes anew, a folder does not count as a CG, and an empty file loads nothing.
TEST_F(CGManager, SaveNamesReadTheSaveFolder) {
  StartWithStandardArchive();
  const SPicture shot = Pattern(12, 10, 7);
  Put("SaveData/shot/a.png", imagewriters::WritePNG(shot, PNG_COLOR_TYPE_RGB_ALPHA, 8));
  Put("SaveData/shot/p.jpg", imagewriters::WriteJPEG(m_pictures.photo));
  Put("SaveData/empty.png", {});

  CInterfacePtr<ISurface> first = Load("<save>shot\\a.png");
  EXPECT_EQ(FirstDifference(first.Get(), shot), "");
  EXPECT_NE(Load("<save>shot\\a.png").Get(), first.Get()) << "save files are not cached";
  EXPECT_TRUE(cgmanager::ExistsCG("<save>shot\\a.png"));
  EXPECT_FALSE(cgmanager::ExistsCG("<save>shot")) << "a folder";
  EXPECT_FALSE(Load("<SAVE>shot\\a.png")) << "the prefix is case-sensitive";
  EXPECT_FALSE(Load("<save>empty.png"));

  int32_t width = -1, height = -1;
  // A loose JPEG gives its size even though an archive JPEG does not.
  EXPECT_TRUE(cgmanager::GetCGSize("<save>shot\\p.jpg", width, height)) << "the marker walk of a loose JPEG";
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 16);
  CInterfacePtr<ICGInfo> info = cgmanager::GetCGInfo("<save>shot\\p.jpg");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetWidth(), 24);
  // The info's name is the whole requested name, prefix included.
  EXPECT_STREQ(info->GetName(), "<save>shot\\p.jpg");
  EXPECT_FALSE(cgmanager::GetCGSize("<save>empty.png", width, height));
}

// As the cases expect, 01_First's ev001 wins over the archive entry, and "ev001.qnt" finds it too.
// "EV001" misses the debug key and falls back to the archive. 02_Last's bg.png loses to the
// archive's bg, and only its extra, absent from the archive, is found.
TEST_F(CGManager, DebugFoldersOverrideAndExtendTheArchive) {
  const SPicture first = Pattern(20, 10, 8);
  const SPicture last = Pattern(8, 8, 9);
  Put("DebugData/01_First/CG/sub/ev001.png", imagewriters::WritePNG(first, PNG_COLOR_TYPE_RGB_ALPHA, 8));
  Put("DebugData/02_Last/CG/extra.png", imagewriters::WritePNG(last, PNG_COLOR_TYPE_RGB_ALPHA, 8));
  Put("DebugData/02_Last/CG/bg.png", imagewriters::WritePNG(last, PNG_COLOR_TYPE_RGB_ALPHA, 8));
  StartWithStandardArchive(true);
  const struct {
    const char* name;
    const SPicture& expected;
  } cases[] = {
      {"ev001", first}, {"ev001.qnt", first}, {"EV001", m_pictures.ev001}, {"extra", last}, {"bg", m_pictures.bg},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FirstDifference(Load(c.name).Get(), c.expected), "") << c.name;
  // "sub\\ev001" does not name the file in the debug subfolder.
  EXPECT_FALSE(Load("sub\\ev001")) << "debug keys carry no folder; the archive has no such entry";
  int32_t width = 0, height = 0;
  EXPECT_TRUE(cgmanager::GetCGSize("ev001", width, height));
  // The size query reads the same source as the load: the 20 x 10 debug file, not the 64 x 48
  // archive entry.
  EXPECT_EQ(width, 20) << "sizes come from the same source";
  EXPECT_TRUE(cgmanager::ExistsCG("extra"));
  EXPECT_FALSE(cgmanager::ExistsCG("Extra"));

  // Without debug mode the folders are not looked at.
  ASSERT_TRUE(Start(false));
  EXPECT_EQ(FirstDifference(Load("ev001").Get(), m_pictures.ev001), "");
  EXPECT_FALSE(Load("extra"));
  EXPECT_FALSE(cgmanager::ExistsCG("extra"));
}

// "dup" is in a folder and in its subfolder. "x" is in two subfolders with different extensions,
// so the key ignores the extension.
TEST_F(CGManager, RepeatedDebugKeysKeepTheFirstFile) {
  const SPicture own = Pattern(4, 4, 10), sub = Pattern(5, 5, 11), a = Pattern(6, 6, 12), b = Pattern(7, 7, 13);
  Put("DebugData/01_First/CG/dup.png", imagewriters::WritePNG(own, PNG_COLOR_TYPE_RGB_ALPHA, 8));
  Put("DebugData/01_First/CG/a/dup.png", imagewriters::WritePNG(sub, PNG_COLOR_TYPE_RGB_ALPHA, 8));
  Put("DebugData/01_First/CG/a/x.png", imagewriters::WritePNG(a, PNG_COLOR_TYPE_RGB_ALPHA, 8));
  Put("DebugData/01_First/CG/b/x.bmp", imagewriters::WriteBMP(b, 32));
  CDebugOutputCapture capture;
  ASSERT_TRUE(Start(true));
  EXPECT_EQ(FirstDifference(Load("dup").Get(), own), "") << "a folder's own files come before its subfolders'";
  EXPECT_EQ(FirstDifference(Load("x").Get(), a), "") << "subfolders in name order";
  const std::vector<std::string> lines = capture.Lines();
  // Each repeated key is reported once, with the key in brackets.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), SJIS("デバッグＣＧフォルダ内で重複が発生しています【dup】")), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), SJIS("デバッグＣＧフォルダ内で重複が発生しています【x】")), 1);
}

// "bg.bmp" exists although the archive holds bg.png, so the extension is ignored. "late" is found
// only in 02_Last, and an empty name never exists.
TEST_F(CGManager, ExistenceFollowsTheLookupOrderWithoutTheCache) {
  Put("DebugData/02_Last/CG/late.tga", imagewriters::WriteTGA(Pattern(2, 2), 32, false));
  StartWithStandardArchive(true);
  const struct {
    const char* name;
    bool exists;
  } cases[] = {{"ev001", true}, {"BG", true}, {"bg.bmp", true}, {"late", true}, {"missing", false}, {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(cgmanager::ExistsCG(c.name), c.exists) << c.name;
}

// "ev001.qnt" decodes into a second cache entry, which is why the count is 2.
TEST_F(CGManager, LoadsShareOneSurfaceThroughTheCache) {
  StartWithStandardArchive();
  CInterfacePtr<ISurface> first = Load("ev001");
  EXPECT_EQ(Load("ev001").Get(), first.Get());
  EXPECT_NE(Load("ev001.qnt").Get(), first.Get()) << "the cache compares names exactly";
  // Changing a byte through one holder shows up in the next load, so both hold one object.
  first->GetPixelAddress(0, 0)[0] ^= 0xFF;
  EXPECT_EQ(Load("ev001")->GetPixelAddress(0, 0)[0], first->GetPixelAddress(0, 0)[0]) << "one object for every holder";
  EXPECT_EQ(Manager().GetCache()->GetCount(), 2u);
}

TEST_F(CGManager, TheCacheDropsTheLeastRecentlyUsedBeyondItsBudget) {
  StartWithStandardArchive();
  // ev001 is 64 x 48 (pitch 256): 12288 bytes; bg 40 x 30 (pitch 160): 4800.
  Manager().SetCacheBudget(12288 + 4800);
  // Start again with the budget set and an empty cache.
  ASSERT_TRUE(Start());
  cgmanager::CCGCache& cache = *Manager().GetCache();
  CInterfacePtr<ISurface> ev001 = Load("ev001");
  CInterfacePtr<ISurface> bg = Load("bg");
  EXPECT_EQ(cache.GetTotalSize(), 12288u + 4800u);
  ASSERT_TRUE(Load("ev001"));  // used last: bg is now the oldest
  // Adding 12512 makes 29600. Dropping bg leaves 24800, still above 17088. Dropping ev001 leaves
  // 12512, which fits, so one entry remains.
  ASSERT_TRUE(Load("trim"));   // 68 x 46 (pitch 272): 12512 bytes
  EXPECT_FALSE(cache.Get("bg")) << "the least recently used left";
  EXPECT_FALSE(cache.Get("ev001")) << "and the next, until the total fits";
  EXPECT_EQ(cache.GetCount(), 1u);
  EXPECT_NE(Load("ev001").Get(), ev001.Get()) << "decoded anew";
  EXPECT_EQ(bg->GetWidth(), 40) << "holders keep evicted surfaces";
}

// The generation tells a holder of a loaded surface when a load of its name
// may answer another one: it moves when a cached CG leaves, never on hits
// or additions that keep every listed CG.
TEST_F(CGManager, TheCacheGenerationMovesWhenACachedCGMayChange) {
  // A loaded ev001 and bg fill the budget. Loading trim then evicts both, while a miss or a hit
  // changes nothing.
  StartWithStandardArchive();
  Manager().SetCacheBudget(12288 + 4800);  // ev001 and bg, as above
  ASSERT_TRUE(Start());
  uint64_t generation = cgmanager::GetCacheGeneration();
  ASSERT_TRUE(Load("ev001"));
  ASSERT_TRUE(Load("bg"));
  ASSERT_TRUE(Load("ev001"));
  EXPECT_FALSE(Load("missing"));
  EXPECT_EQ(cgmanager::GetCacheGeneration(), generation) << "loads that evict nothing";
  ASSERT_TRUE(Load("trim"));
  EXPECT_NE(cgmanager::GetCacheGeneration(), generation) << "an eviction";
  generation = cgmanager::GetCacheGeneration();
  ASSERT_TRUE(Start());
  EXPECT_NE(cgmanager::GetCacheGeneration(), generation) << "Init drops the cache";
  generation = cgmanager::GetCacheGeneration();
  Manager().Reset();
  EXPECT_NE(cgmanager::GetCacheGeneration(), generation) << "Reset drops the cache";
  generation = cgmanager::GetCacheGeneration();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Load("ev001"));
  cgmanager::DestroyComponent();
  EXPECT_NE(cgmanager::GetCacheGeneration(), generation) << "the manager goes";

  // "<save>" names are read from their file on every load.
  EXPECT_FALSE(cgmanager::IsCachedCGName("<save>shot.png"));
  // IsCachedCGName is false only for the exact lowercase "<save>" prefix. The uppercase prefix and
  // even an empty name count as cached names.
  EXPECT_TRUE(cgmanager::IsCachedCGName("<SAVE>shot.png")) << "the prefix is case-sensitive";
  EXPECT_TRUE(cgmanager::IsCachedCGName("ev001"));
  EXPECT_TRUE(cgmanager::IsCachedCGName(""));
}

// "self" names itself as base, "ping" and "pong" name each other, and "selfcut" is a CCR over
// itself. Each must fail instead of recursing without end.
TEST_F(CGManager, BaseChainsAreBounded) {
  const SPicture p = Pattern(32, 32, 14);
  auto dcfOver = [&](const std::string& base) {
    cginfowriter::SDCF dcf;
    dcf.width = 32, dcf.height = 32, dcf.base = base;
    dcf.flags = cginfowriter::BlockFlags(32, 32, [](int32_t, int32_t) { return true; });
    dcf.image = imagewriters::WriteQNT(p, true, true);
    return cginfowriter::WriteDCF(dcf);
  };
  cginfowriter::SCCR ccr;
  ccr.width = 4, ccr.height = 4, ccr.base = "selfcut";
  // A chain of kMaxBaseDepth DCFs over a QNT still loads; one more does not.
  afawriter::CAFAWriter writer(2);
  writer.Add("self", dcfOver("self")).Add("ping", dcfOver("pong")).Add("pong", dcfOver("ping"));
  writer.Add("selfcut", cginfowriter::WriteCCR(ccr)).Add("plain", imagewriters::WriteQNT(p, true, true));
  // chain1 lies over plain, and each chainN over chain(N-1), so chainN needs N bases before the
  // QNT.
  for (int i = 1; i <= cgmanager::kMaxBaseDepth + 1; ++i)
    writer.Add("chain" + std::to_string(i), dcfOver(i == 1 ? "plain" : "chain" + std::to_string(i - 1)));
  PutArchive(writer);
  ASSERT_TRUE(Start());
  for (const char* name : {"self", "ping", "selfcut"})
    EXPECT_FALSE(Load(name)) << name;
  EXPECT_EQ(FirstDifference(Load("chain" + std::to_string(cgmanager::kMaxBaseDepth)).Get(), p), "");
  ASSERT_TRUE(Start());  // an empty cache: the whole chain is walked again
  // The chain one longer than kMaxBaseDepth fails.
  EXPECT_FALSE(Load("chain" + std::to_string(cgmanager::kMaxBaseDepth + 1)));
}

// A missing archive starts quietly with nothing to load. A damaged one, cut to 40 bytes, still
// starts, but logs a warning in console mode, and then loads and size queries fail.
TEST_F(CGManager, StartsWithoutTheArchiveFileAndWarnsOfADamagedOne) {
  {
    CDebugOutputCapture capture;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(capture.Lines().empty()) << "a missing archive is no fault";
    EXPECT_FALSE(Load("ev001"));
    EXPECT_FALSE(cgmanager::ExistsCG("ev001"));
  }
  Bytes damaged = StandardArchive(m_pictures).Build();
  damaged.resize(40);
  Put("codeCG.afa", damaged);
  ASSERT_TRUE(afafactory::CreateComponent());  // a fresh factory opens the file again
  CDebugOutputCapture capture;
  globals::ConsoleMode() = true;
  EXPECT_TRUE(Start());
  globals::ConsoleMode() = false;
  const std::vector<std::string> lines = capture.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), SJIS("CGAFAファイルの読み込みに失敗しました")), lines.end());
  EXPECT_FALSE(Load("ev001"));
  int32_t width = 0, height = 0;
  EXPECT_FALSE(cgmanager::GetCGSize("ev001", width, height));
}

// Without the decoder, Init fails, and loads and requests fail with it. Once the manager is
// destroyed, Start fails, ExistsCG is false and widths read 0.
TEST_F(CGManager, InitialisationNeedsTheDecoder) {
  PutArchive(StandardArchive(m_pictures));
  decodecg::DestroyComponent();
  EXPECT_FALSE(Start());
  EXPECT_FALSE(Load("ev001"));
  EXPECT_FALSE(cgmanager::RequestCGSurface("ev001"));
  cgmanager::DestroyComponent();
  EXPECT_FALSE(Start()) << "no manager";
  EXPECT_FALSE(cgmanager::ExistsCG("ev001"));
  EXPECT_EQ(cgmanager::GetCGWidth("ev001"), 0);
}

// The whole cache budget: 16 MiB surfaces, the fifth pushes the first out.
TEST(CGCache, SixtyFourMebibytes) {
  cgmanager::CCGCache cache;
  auto big = [] { return common::AdoptInterface<ISurface>(surfacefactory::CSurface::Create(1024, 4096, true, true)); };
  std::vector<CInterfacePtr<ISurface>> kept;
  for (int i = 0; i < 4; ++i)
    kept.push_back(cache.Add("s" + std::to_string(i), big()));
  // 4 * 16777216 = 67108864 equals the budget, so all four stay.
  EXPECT_EQ(cache.GetTotalSize(), 67108864u);
  EXPECT_EQ(cache.GetCount(), 4u) << "exactly the budget stays";
  CInterfacePtr<ISurface> other = big();
  // Adding a listed name returns the surface already held and ignores the new one.
  EXPECT_EQ(cache.Add("s1", other).Get(), kept[1].Get()) << "a listed name keeps its surface";
  // The fifth surface makes 80 MiB, so s0, the oldest, is evicted, while s1 stays.
  cache.Add("s4", big());
  EXPECT_FALSE(cache.Get("s0"));
  EXPECT_TRUE(cache.Get("s1"));
  EXPECT_EQ(cache.GetCount(), 4u);

  // With a budget of 100 bytes, the newest surface stays even when it alone is over budget. Adding
  // another still evicts the older one.
  cgmanager::CCGCache small(100);
  small.Add("a", big());
  EXPECT_TRUE(small.Get("a")) << "a single surface above the budget stays";
  small.Add("b", big());
  EXPECT_FALSE(small.Get("a"));
  EXPECT_TRUE(small.Get("b"));
}

}  // namespace
