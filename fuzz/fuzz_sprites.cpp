// The save blocks of the sprite kinds and of the alpha-clipper registry.
// Input: the 32-bit type code (little-endian: 17 the CG sprite, 23 the
// rectangle detection sprite, 18 the loop CG sprite, 19 the text sprite, 20 and 21 the gauges, 22
// the numeral, 25 the CG detection sprite, 27 the 3D layer, 28 the movie
// sprite, 0 the registry, any other code the CG sprite as the parts tree
// makes it), one byte choosing the parts data version (34 + byte % 12),
// then the block.  A CG sprite finds the CGs "abc" and "trim" (a trimmed
// CG) in an in-memory archive; text is drawn with glyph boxes of at most
// 128 pixels a side.  A 3D layer's plug-in state is one int32 kept by a
// stand-in scene.  A movie opens names in a private game folder that holds
// "m.apg" (a written 32 x 16 movie of 233 ms) on a clock that stands
// still; a block naming a path with a folder in it is skipped, so nothing
// outside that folder is opened.
//
// Every block loads or fails without a crash and without reserving memory
// from a count; a block that loaded saves to a form that loads back and
// saves to the same bytes; the loaded sprite is placed, hit-tested and
// dumped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "base/file.h"
#include "base/fileimage.h"
#include "base/globals/globals.h"
#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "fuzz/spritesfuzz.h"
#include "interfaces/i3dlayerscene.h"
#include "interfaces/iafafile.h"
#include "interfaces/imainsystem.h"
#include "media/cg/cgcache.h"
#include "media/cg/cgmanager.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surface.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/alphaclippermanager.h"
#include "parts/core/partsnumber.h"
#include "parts/core/surfacepack.h"
#include "parts/sprites/cgdetectionsprite.h"
#include "parts/sprites/cgsprite.h"
#include "parts/sprites/gaugesprite.h"
#include "parts/sprites/layer3dsprite.h"
#include "parts/sprites/loopcgsprite.h"
#include "parts/sprites/moviesprite.h"
#include "parts/sprites/numeralsprite.h"
#include "parts/sprites/rectangledetectionsprite.h"
#include "parts/sprites/textline.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "platform/clock.h"
#include "tests/support/apegwriter.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/glyphboxes.h"
#include "tests/support/scratchfolder.h"

namespace {

class CFuzzArchive final : public common::SuicideRefCounter<IAFAFile> {
public:
  IMemory* Read(const char* name, uint32_t maximum) override {
    const auto found = spritesfuzz::Entries().find(name);
    if (found == spritesfuzz::Entries().end())
      return nullptr;
    const size_t size = maximum == 0 ? found->second.size() : std::min<size_t>(maximum, found->second.size());
    return common::CreateMemory(found->second.data(), static_cast<int32_t>(size));
  }
  IMemory* ReadAll(const char* name) override { return Read(name, 0); }
  bool Exists(const char* name) override { return spritesfuzz::Entries().count(name) > 0; }
  int32_t GetEntryCount() override { return 0; }
  void GetEntryName(IString*, int32_t) override {}
  int32_t FindContaining(const char*) override { return 0; }
  int32_t FindPrefix(const char*) override { return 0; }
  int32_t FindSuffix(const char*) override { return 0; }
  int32_t GetResultCount() override { return 0; }
  void GetResultName(IString*, int32_t) override {}
};

glyphboxes::CGlyphBoxes& Boxes() {
  static glyphboxes::CGlyphBoxes boxes;
  return boxes;
}

// One plug-in id, 0, whose state is one int32.
class CFuzzLayerScene final : public I3DLayerScene {
public:
  int32_t CreatePlugin() override { return 0; }
  bool BindPlugin(int32_t id, int32_t) override { return id == 0; }
  bool UnbindPlugin(int32_t id) override { return id == 0; }
  bool ReleasePlugin(int32_t) override { return true; }
  bool SaveSceneState(int32_t id, fileimage::CFileImageMaker& writer) override {
    writer.WriteInt32(m_state);
    return id == 0;
  }
  bool LoadSceneState(int32_t id, fileimage::CFileImageAnalyser& reader) override {
    return id == 0 && reader.ReadInt32(m_state);
  }
  int32_t GetPluginSlotCount() override { return 1; }
  void TrimEmptyPluginSlots(int32_t) override {}

private:
  int32_t m_state = 0;
};

class CFuzzMovieTimer final : public ITimer {
public:
  int GetTime() override { return int(platform::Clock().Milliseconds()); }
};

// The movie sprite's surroundings: a game folder with "m.apg", a timer on a
// clock that stands still.
struct SMovieWorld {
  SMovieWorld() : scopedClock(clock) {
    const apegwriter::Bytes movie =
        apegwriter::WriteFlatMovie(32, 16, {{'I', 0, 40, true}, {'P', 100, 70}, {'B', 50, 60}}, 233).file;
    folder.Write("m.apg", std::string(movie.begin(), movie.end()));
    if (!filesystem::FromNativePath(folder.Path(), globals::GameFolder()))
      std::abort();
    system.Serve<ITimer>(&timer);
    mainsystem::SetMainSystem(&system);
  }
  scratch::CScratchFolder folder;
  platform::CManualClock clock{1000};
  platform::CScopedClock scopedClock;
  CFuzzMovieTimer timer;
  testsupport::CFakeMainSystem system;
};

// Whether a movie block may be loaded: not created, or naming a file with
// no folder in its name.
bool IsMovieBlockContained(const uint8_t* data, size_t size) {
  if (size < 1 || data[0] != 1)
    return true;
  for (size_t i = 1; i < size && data[i] != 0; ++i)
    if (data[i] == '/' || data[i] == '\\' || data[i] == ':')
      return false;
  return true;
}

// The components a CG load goes through, made once for the run.
void StartComponents() {
  static const bool started = [] {
    static CFuzzLayerScene scene;
    partsengine::Set3DLayerScene(&scene);
    static SMovieWorld movieWorld;
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    decodecg::CreateComponent();
    cgmanager::CreateComponent();
    common::CInterfacePtr<IAFAFile> archive = common::AdoptInterface<IAFAFile>(new CFuzzArchive);
    if (!cgmanager::GetCGManager()->Init(archive.Get(), false, nullptr))
      std::abort();
    partsengine::CreateGlobalProjection(64, 32);
    Boxes().maxSide = 128;
    partsengine::SetGlyphSource(&Boxes());
    return true;
  }();
  (void)started;
}

template <class TSprite, class... TArgs>
void CheckSprite(int32_t version, fileimage::CFileImageAnalyser& reader, TArgs... args) {
  common::CInterfacePtr<TSprite> sprite(new TSprite(args...), common::AdoptRef);
  if (!sprite->Load(version, reader, false))
    return;
  fileimage::CFileImageMaker saved;
  sprite->Save(saved);
  fileimage::CFileImageAnalyser again(saved.GetData(), saved.GetSize());
  common::CInterfacePtr<TSprite> reloaded(new TSprite(args...), common::AdoptRef);
  if (!reloaded->Load(partsengine::kPartsDataVersion, again, true) || !again.IsAtEnd())
    std::abort();
  fileimage::CFileImageMaker resaved;
  reloaded->Save(resaved);
  if (resaved.GetBytes() != saved.GetBytes())
    std::abort();

  partsengine::SPartsDrawState state;
  state.transform.halfScreenWidth = 32;
  state.transform.halfScreenHeight = 16;
  state.transform.Compose(10, 10, partsengine::GetGlobalProjection(), 1, 1, 0, 30, 20, 0, 0, true, false);
  sprite->ApplyDrawState(state);
  // A coarse grid around the screen's edges and inside it: a hit test places
  // every glyph of a numeral again, so a dense grid over a 1,024-digit row
  // spends the run's time budget on one input.
  for (int32_t y = -2; y < 34; y += 6)
    for (int32_t x = -2; x < 66; x += 6)
      sprite->HitTest(x, y, state, (x + y) % 4 == 0);
  (void)sprite->GetWidth();
  (void)sprite->GetHeight();
  std::string text;
  sprite->Dump("", text);
}

void CheckRegistry(fileimage::CFileImageAnalyser& reader) {
  partsengine::CAlphaClipperManager registry;
  if (!registry.Load(reader))
    return;
  fileimage::CFileImageMaker saved;
  registry.Save(saved);
  fileimage::CFileImageAnalyser again(saved.GetData(), saved.GetSize());
  partsengine::CAlphaClipperManager reloaded;
  if (!reloaded.Load(again) || !again.IsAtEnd() || reloaded.GetEntryCount() != registry.GetEntryCount())
    std::abort();
}

// What the sprites keep from input to input stays within its bounds: the
// glyph pages of the last few layouts, the atlas pool (two whole 2048
// squares) and the CG cache (its budget, or one CG above it alone).  The
// run's memory may not creep up through any of them.
void CheckCacheBounds() {
  if (partsengine::CountKeptGlyphPages() > partsengine::kKeptGlyphLayouts)
    std::abort();
  const partsengine::SAtlasPoolState pool = partsengine::GetAtlasPoolState();
  const size_t wholeSquare = size_t(surfacefactory::PitchForWidth(2048) * 2048 + surfacefactory::kSpareBytes);
  if (pool.buffers > 16 || pool.bytes > 2 * wholeSquare)
    std::abort();
  cgmanager::CCGCache* cache = cgmanager::GetCGManager()->GetCache();
  if (cache && cache->GetTotalSize() > cgmanager::GetCGManager()->GetCacheBudget() && cache->GetCount() > 1)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5)
    return 0;
  StartComponents();
  const int32_t type = static_cast<int32_t>(uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                                            uint32_t{data[3]} << 24);
  const int32_t version = 34 + data[4] % 12;
  fileimage::CFileImageAnalyser reader(data + 5, size - 5);
  if (type == 0)
    CheckRegistry(reader);
  else if (type == partsengine::kSpriteTypeRectangleDetection)
    CheckSprite<partsengine::CRectangleDetectionSprite>(version, reader);
  else if (type == partsengine::kSpriteTypeLoopCG)
    CheckSprite<partsengine::CLoopCGSprite>(version, reader);
  else if (type == partsengine::kSpriteTypeText)
    CheckSprite<partsengine::CTextSprite>(version, reader);
  else if (type == partsengine::kSpriteTypeHGauge)
    CheckSprite<partsengine::CHGaugeSprite>(version, reader);
  else if (type == partsengine::kSpriteTypeVGauge)
    CheckSprite<partsengine::CVGaugeSprite>(version, reader);
  else if (type == partsengine::kSpriteTypeNumeral)
    CheckSprite<partsengine::CNumeralSprite>(version, reader);
  else if (type == partsengine::kSpriteTypeCGDetection)
    CheckSprite<partsengine::CCGDetectionSprite>(version, reader);
  else if (type == partsengine::kSpriteType3DLayer)
    CheckSprite<partsengine::C3DLayerSprite>(version, reader, int32_t{100});
  else if (type == partsengine::kSpriteTypeMovie) {
    if (IsMovieBlockContained(data + 5, size - 5))
      CheckSprite<partsengine::CMovieSprite>(version, reader);
  }
  else
    CheckSprite<partsengine::CCGSprite>(version, reader);
  Boxes().Forget();
  CheckCacheBounds();
  return 0;
}
