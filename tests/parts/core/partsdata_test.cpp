// The parts data record: the whole scene saved and loaded again, records of
// older versions with their gates, damaged and refused data that leaves the
// live scene as it was, parts in any number of registry blocks and what a
// load of them costs, bytes past a record's end, the save-data filter, the
// packing into words (what may follow a compressed stream, and what its
// size word costs), and one parts saved alone, refused whole, and loaded
// over a parts with children.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/nutria.h"
#include "base/sjis.h"
#include "exdata/mainexfile.h"
#include "media/archive/afacomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/events.h"
#include "parts/core/llparts.h"
#include "parts/core/partsdata.h"
#include "parts/core/partsview.h"
#include "parts/core/sprite.h"
#include "parts/sprites/spritekinds.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/heapcount.h"
#include "tests/support/llpartsblockwriter.h"
#include "tests/support/notices.h"
#include "tests/support/pactwriter.h"
#include "tests/support/partsdatawriter.h"
#include "tests/support/spriteblockwriter.h"
#include "tests/support/tempfolder.h"

namespace {

using namespace partsengine;
namespace dw = partsdatawriter;
namespace mw = messagelistwriter;
namespace pw = pactwriter;

// The script error that a main-scene load of such a record once raised: a
// modal box whose default button stops the script.
const std::string& SubSceneDialogText() {
  return SJIS("サブシーン用のパーツデータはメインシーンにロードすることが出来ません");
}

class PartsDataTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(graph::CreateComponent());
    ASSERT_TRUE(surfacefactory::CreateComponent());
    ASSERT_TRUE(afafactory::CreateComponent());
    ASSERT_TRUE(mainexfile::CreateComponent());
    system.paths.gameFolder = game.EnginePath() + "\\";
    system.Serve<IQeb4xPath>(&system.paths);
    mainsystem::SetMainSystem(&system);
    engine = std::make_unique<CGUIEngine>();
    ASSERT_TRUE(engine->ActivityFileManager().Init(&system));
    engine->ActivityFileManager().SetDebugFilesEnabled(true);
  }
  void TearDown() override {
    engine.reset();
    mainsystem::SetMainSystem(nullptr);
    mainexfile::DestroyComponent();
    afafactory::DestroyComponent();
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
  }

  CGUIControllerStack& Stack() { return engine->MainStack(); }
  std::vector<int32_t> Save(bool compress = false) {
    std::vector<int32_t> words;
    EXPECT_TRUE(engine->SaveAll(words, compress));
    return words;
  }
  // The scene as an uncompressed record (what "unchanged" compares).
  std::vector<int32_t> Snapshot() { return Save(false); }

  // Two pushed layers, parts of every sprite kind and a widget under the
  // active one, a parent chain, messages in both lists, an activity from a
  // file, script numbers in use.
  void BuildScene() {
    pw::SDocument document;
    document.parts = {{.name = "menu root"}, {.name = "menu item", .spriteType = kPartsTypeText}};
    document.endKeys = {13};
    game.PutText("DebugData/01_First/Activity/menu.pact", pw::WriteDocument(document));
    Stack().GetTopController();
    const int32_t second = Stack().Registry().NumberAllocator().Allocate();
    const int32_t secondAux = Stack().Registry().NumberAllocator().Allocate();
    Stack().PushController(secondAux, second, -1);
    for (int32_t type = kPartsTypeCG; type <= kPartsTypeMovie; ++type) {
      std::shared_ptr<CGUIComponent> parts = engine->GetComponent(100 + type);
      parts->GetPartsView()->GetLLParts()->SetSpriteType(type, 1);
      parts->Model().x = float(type);
      parts->Model().firstTag = type;
    }
    engine->GetComponent(50)->GetTypedView(kPartsTypeButton);
    std::shared_ptr<CGUIComponent> parent = engine->GetComponent(60);
    ASSERT_TRUE(parent->TreeLink().AttachChild(61));
    parent->Model().AddChildNumber(61);
    Stack().SetClickSound("click");
    Stack().SuspendInput();
    SChangedEventArgs changed;
    engine->GetComponent(60)->OnEvent(nullptr, changed);
    SMouseEnterEventArgs enter(3, 4);
    engine->GetComponent(61)->OnEvent(nullptr, enter);
    ASSERT_EQ(engine->MainScene().Messages().Pending().size(), 1u);
    ASSERT_TRUE(engine->MainScene().Activities().LoadFromFile("menu", "menu.pact", false, engine->MainScene()));
    engine->AllocateScriptNumber();
    engine->AllocateScriptNumber();
  }

  testsupport::CTempSaveFolder game;
  testsupport::CFakeMainSystem system{testsupport::CFakeMainSystem::kWithSettings};
  std::unique_ptr<CGUIEngine> engine;
};

TEST_F(PartsDataTest, TheWholeSceneSavesLoadsAndSavesTheSameBytes) {
  BuildScene();
  for (bool compress : {false, true}) {
    const std::vector<int32_t> first = Save(compress);
    ASSERT_TRUE(engine->LoadAll(first)) << compress;
    EXPECT_EQ(Save(compress), first) << compress;
  }
  const std::vector<int32_t> plain = Save(false);
  EXPECT_EQ(plain[0], 0);
  EXPECT_EQ(plain[1], kPartsDataVersion);
  const std::vector<int32_t> packed = Save(true);
  std::vector<uint8_t> record;
  ASSERT_TRUE(UnpackPartsData(packed, record));
  EXPECT_EQ(packed[0], int32_t(record.size()));
  EXPECT_EQ(engine->GetLargestSaveSize(), int32_t(record.size()));

  // What came back.
  EXPECT_EQ(Stack().GetPushedCount(), 2u);
  EXPECT_EQ(Stack().GetClickSound(), "click");
  EXPECT_EQ(Stack().GetInputSuspendCount(), 1);
  // Saved suspended, loaded suspended: no layer takes input.
  EXPECT_FALSE(Stack().GetBaseController()->Input().IsEnabled());
  for (size_t i = 0; i < Stack().GetPushedCount(); ++i)
    EXPECT_FALSE(Stack().GetPushed(i)->Input().IsEnabled()) << i;
  for (int32_t type = kPartsTypeCG; type <= kPartsTypeMovie; ++type) {
    std::shared_ptr<CGUIComponent> parts = engine->FindComponent(100 + type);
    ASSERT_TRUE(parts) << type;
    EXPECT_EQ(parts->GetSpriteType(1), type);
    EXPECT_EQ(parts->Model().x, float(type));
  }
  EXPECT_EQ(engine->FindComponent(50)->GetViewType(), kPartsTypeButton);
  EXPECT_EQ(engine->FindComponent(61)->Model().parentNumber, 60);
  EXPECT_EQ(engine->MainScene().Messages().Queue().size(), 1u);
  EXPECT_EQ(engine->MainScene().Messages().Pending().size(), 1u);
  const CActivityData* menu = engine->MainScene().Activities().Find("menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(menu->FindNumber("menu item"), 0);
  EXPECT_TRUE(menu->HasEndKey(13));
  EXPECT_EQ(engine->AllocateScriptNumber(), 3);
  // New layers take numbers the loaded parts do not hold.
  const int32_t fresh = Stack().Registry().NumberAllocator().Allocate();
  EXPECT_FALSE(engine->MainScene().Exists(fresh));
}

// The first word is the suspend count: layers take input while it is 0,
// whatever their own records say; a negative count reads as 0.
TEST_F(PartsDataTest, TheLayersInputFollowsTheSuspendCountRead) {
  struct SCase {
    int32_t count;
    uint8_t layerFlag;
    bool enabled;
  };
  for (const SCase& c :
       {SCase{0, 0, true}, SCase{0, 1, true}, SCase{-3, 0, true}, SCase{1, 1, false}, SCase{2, 0, false}}) {
    dw::SRecord record = dw::MakeMinimalRecord(kPartsDataVersion);
    record.enableDepth = c.count;
    record.base.enabled = c.layerFlag;
    for (dw::SLayer& layer : record.pushed)
      layer.enabled = c.layerFlag;
    ASSERT_TRUE(engine->LoadAll(dw::Pack(dw::WriteRecord(record), false))) << c.count;
    EXPECT_EQ(Stack().GetInputSuspendCount(), std::max(c.count, 0));
    EXPECT_EQ(Stack().GetBaseController()->Input().IsEnabled(), c.enabled) << c.count;
    EXPECT_EQ(Stack().GetPushed(0)->Input().IsEnabled(), c.enabled) << c.count;
  }
}

TEST_F(PartsDataTest, RecordsOfOlderVersionsLoadWithTheirGates) {
  for (int32_t version : {34, 38, 39, 40, 41, 43, 45}) {
    dw::SRecord record = dw::MakeMinimalRecord(version);
    record.inputEnabled = 2;  // only 1 enables
    record.queue = {{1000010003, 7, 8, kEventMouseClick, {mw::Int(1), mw::String("x")}}};
    record.usedNumbers = {1};
    dw::SParts parts;
    parts.number = 20;
    parts.model.x = 12.0f;
    parts.model.parentNumber = 1000010003;
    record.parts.push_back(parts);
    record.parts[3].model.childNumbers = {20};
    ASSERT_TRUE(engine->LoadAll(dw::Pack(dw::WriteRecord(record), version % 2 == 0))) << version;
    EXPECT_EQ(Stack().IsInputEnabled(), version < 38) << version;
    const MessageVector& queue = engine->MainScene().Messages().Queue();
    ASSERT_EQ(queue.size(), 1u) << version;
    EXPECT_EQ(queue[0]->secondTag, version >= 41 ? 8 : -1) << version;
    EXPECT_EQ(queue[0]->values.size(), 2u) << version;
    EXPECT_EQ(engine->FindComponent(20)->Model().x, 12.0f) << version;
    EXPECT_EQ(engine->FindComponent(20)->Model().parentNumber, 1000010003) << version;
    EXPECT_EQ(Stack().GetMarkedActiveController(), Stack().GetPushed(0)) << version;
    // The script numbers are read from version 40 on.
    const int32_t next = engine->AllocateScriptNumber();
    EXPECT_EQ(next, version >= 40 ? 2 : 1) << version;
    engine->ReleaseScriptNumber(next);
  }
}

TEST_F(PartsDataTest, TheScriptNumbersOfTheRecordAreInUseAfterTheLoad) {
  dw::SRecord record = dw::MakeMinimalRecord(45);
  record.usedNumbers = {1, 2};
  ASSERT_TRUE(engine->LoadAll(dw::Pack(dw::WriteRecord(record), false)));
  EXPECT_EQ(engine->AllocateScriptNumber(), 3);
}

TEST_F(PartsDataTest, RefusedAndDamagedDataLeaveTheSceneAsItWas) {
  BuildScene();
  const std::vector<int32_t> before = Snapshot();
  dw::SRecord record = dw::MakeMinimalRecord(45);
  const dw::Bytes bytes = dw::WriteRecord(record);
  std::vector<int32_t> badZlib = dw::Pack(bytes, true);
  badZlib[1] ^= 0x5A5A;
  std::vector<int32_t> tooSmall = dw::Pack(bytes, true);
  tooSmall[0] = 3;
  std::vector<int32_t> tooLarge = dw::Pack(bytes, true);
  tooLarge[0] = int32_t(tooLarge.size() * 4 * kPartsDataMaxInflateRatio + 4);
  std::vector<int32_t> negative = dw::Pack(bytes, true);
  negative[0] = -5;
  std::vector<int32_t> wordAfterStream = dw::Pack(bytes, true);
  wordAfterStream.push_back(0);
  dw::SRecord old = dw::MakeMinimalRecord(45);
  old.version = 33;
  dw::SRecord duplicateLayer = dw::MakeMinimalRecord(45);
  duplicateLayer.pushed.push_back(duplicateLayer.pushed[0]);
  dw::SRecord zeroLayer = dw::MakeMinimalRecord(45);
  zeroLayer.base.root = 0;
  struct SCase {
    const char* what;
    std::vector<int32_t> words;
  };
  const std::vector<SCase> cases = {
      {"no words", {}},
      {"one word", {0}},
      {"damaged zlib stream", badZlib},
      {"size word below a version", tooSmall},
      {"size word past what the stream can hold", tooLarge},
      {"negative size word", negative},
      {"a zero word after the compressed stream", wordAfterStream},
      {"version 33", dw::Pack(dw::WriteRecord(old), false)},
      {"a layer pushed twice over the same parts", dw::Pack(dw::WriteRecord(duplicateLayer), false)},
      {"a layer root of number 0", dw::Pack(dw::WriteRecord(zeroLayer), false)},
  };
  for (const SCase& c : cases) {
    testsupport::CNoticeCapture notices;
    EXPECT_FALSE(engine->LoadAll(c.words)) << c.what;
    EXPECT_FALSE(engine->LoadIntoSubScene(c.words)) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
    if (std::string(c.what) == "version 33")
      EXPECT_TRUE(notices.Saw(SJIS("バージョン３４未満のパーツデータはロードすることが出来ません"))) << c.what;
  }
  // A record cut inside any item, the script numbers' too, is refused
  // without a message box; cut where they begin, it reads as one saved for
  // the sub scene, and the debug output notes why.
  const size_t numbersAt = dw::ItemOffsets(record).back();
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    const dw::Bytes part(bytes.begin(), bytes.begin() + long(cut));
    testsupport::CNoticeCapture notices;
    ASSERT_FALSE(engine->LoadAll(dw::Pack(part, true))) << cut;
    EXPECT_EQ(notices.Saw(PartsDataWithoutNumbersLine()), cut == numbersAt) << cut;
    EXPECT_FALSE(notices.Saw(SubSceneDialogText())) << cut;
    EXPECT_TRUE(notices.Errors().empty()) << cut;
  }
  EXPECT_EQ(Snapshot(), before);
}

// Numbers far apart, each in a registry block of its own: 1, 10000, 20000
// and so on.
std::vector<int32_t> SpreadNumbers(int32_t count) {
  std::vector<int32_t> numbers;
  for (int32_t block = 0; block < count; ++block)
    numbers.push_back(std::max(block * kPartsBlockSize, 1));
  return numbers;
}

// The ends of what a script may name, around the engine's and the layers'
// own ranges.
const std::vector<int32_t> kEdgeNumbers = {1,
                                           kEngineNumberEnd - 1,
                                           kEngineNumberEnd,
                                           kRegistryNumberFirst - 1,
                                           kRegistryNumberEnd,
                                           std::numeric_limits<int32_t>::max() - 1,
                                           std::numeric_limits<int32_t>::max()};

TEST_F(PartsDataTest, PartsInAThousandBlocksAndAtTheEdgeNumbersSaveAndLoad) {
  Stack().GetTopController();
  std::vector<int32_t> numbers = SpreadNumbers(1000);
  numbers.insert(numbers.end(), kEdgeNumbers.begin(), kEdgeNumbers.end());
  for (int32_t number : numbers)
    engine->GetComponent(number)->Model().firstTag = number % 977;
  // Layers pushed on numbers of blocks no parts names.
  for (int32_t layer = 0; layer < 100; ++layer) {
    const int32_t first = (20000 + layer) * kPartsBlockSize;
    Stack().PushController(first, first + kPartsBlockSize / 2, -1);
  }
  for (bool compress : {false, true}) {
    const std::vector<int32_t> words = Save(compress);
    ASSERT_TRUE(engine->LoadAll(words)) << compress;
    for (int32_t number : numbers) {
      const std::shared_ptr<CGUIComponent> parts = engine->FindComponent(number);
      ASSERT_TRUE(parts) << number;
      EXPECT_EQ(parts->Model().firstTag, number % 977) << number;
    }
    EXPECT_EQ(Stack().GetPushedCount(), 101u);
    EXPECT_EQ(Save(compress), words) << compress;
    ASSERT_TRUE(engine->LoadIntoSubScene(words)) << compress;
    EXPECT_NE(engine->FindSubSceneComponent(std::numeric_limits<int32_t>::max()), nullptr);
  }
}

// The live heap a scene of the numbers costs when made by a script (the
// layers first), in a fresh engine.
int64_t PartsHeap(std::unique_ptr<CGUIEngine>& engine, const std::vector<int32_t>& numbers) {
  engine = std::make_unique<CGUIEngine>();
  engine->MainStack().GetTopController();
  testsupport::CHeapCount heap;
  for (int32_t number : numbers)
    engine->GetComponent(number);
  return heap.LiveBytes();
}

TEST_F(PartsDataTest, PartsCostTheSameInAnyBlocksAndALoadAboutWhatTheScriptPaid) {
  // A thousand parts in one block against a thousand in blocks of their
  // own; the load of the latter against what the script paid for them.
  if (!testsupport::CanCountHeap())
    GTEST_SKIP() << "the heap is counted in sanitizer builds";
  std::vector<int32_t> together;
  for (int32_t number = 1; number <= 1000; ++number)
    together.push_back(number);
  const int64_t inOneBlock = PartsHeap(engine, together);
  const int64_t spread = PartsHeap(engine, SpreadNumbers(1000));
  EXPECT_LT(spread, inOneBlock * 3 / 2) << spread << " bytes spread, " << inOneBlock << " in one block";
  const std::vector<int32_t> words = Save(true);
  engine = std::make_unique<CGUIEngine>();
  engine->MainStack().GetTopController();
  testsupport::CHeapCount heap;
  ASSERT_TRUE(engine->LoadAll(words));
  RecordProperty("bytes_in_one_block", std::to_string(inOneBlock));
  RecordProperty("bytes_spread", std::to_string(spread));
  RecordProperty("load_peak_bytes", std::to_string(heap.PeakBytes()));
  EXPECT_LE(heap.PeakBytes(), 2 * spread)
      << heap.PeakBytes() << " bytes at the load's peak, " << spread << " made by a script";
}

TEST_F(PartsDataTest, BytesPastTheRecordsEndRefuseIt) {
  // A full save (with the script numbers), a save-data save (without), a
  // version without script numbers: each loads as it is, and refuses a
  // byte more when compressed, a word more when not (the bytes of an
  // uncompressed record's last word past its end carry nothing).
  BuildScene();
  std::vector<int32_t> saveData;
  ASSERT_TRUE(engine->SaveForSaveData(saveData));
  std::vector<uint8_t> full;
  std::vector<uint8_t> partial;
  ASSERT_TRUE(UnpackPartsData(Save(true), full));
  ASSERT_TRUE(UnpackPartsData(saveData, partial));
  struct SCase {
    const char* what;
    dw::Bytes record;
    bool loadsAll;  // LoadAll answers true (from version 40 it needs the script numbers)
  };
  const std::vector<SCase> cases = {
      {"full save", full, true},
      {"save-data save", partial, false},
      {"version 39", dw::WriteRecord(dw::MakeMinimalRecord(39)), true},
  };
  for (const SCase& c : cases) {
    for (bool compress : {false, true}) {
      EXPECT_EQ(engine->LoadAll(dw::Pack(c.record, compress)), c.loadsAll) << c.what << compress;
      EXPECT_TRUE(engine->LoadIntoSubScene(dw::Pack(c.record, compress))) << c.what << compress;
      dw::Bytes longer = c.record;
      longer.resize(longer.size() + (compress ? 1 : 4), 0);
      const std::vector<int32_t> before = Snapshot();
      EXPECT_FALSE(engine->LoadAll(dw::Pack(longer, compress))) << c.what << compress;
      EXPECT_FALSE(engine->LoadIntoSubScene(dw::Pack(longer, compress))) << c.what << compress;
      EXPECT_EQ(Snapshot(), before) << c.what << compress;
    }
  }
  // One parts.
  std::vector<int32_t> words;
  ASSERT_TRUE(engine->SaveParts(61, words));
  std::vector<uint8_t> one;
  ASSERT_TRUE(UnpackPartsData(words, one));
  EXPECT_TRUE(engine->LoadParts(dw::Pack(one, false), 70));
  one.push_back(0);
  EXPECT_FALSE(engine->LoadParts(dw::Pack(one, true), 70));
}

TEST_F(PartsDataTest, ARecordOfPartsInManyBlocksFollowedByZerosIsRefusedWithinBoundedMemory) {
  // Five thousand parts each in a block of its own, then 20 MB of zeros,
  // packed into some 44 KB of words.
  dw::SRecord record = dw::MakeMinimalRecord(45);
  for (int32_t block = 1; block <= 5000; ++block)
    record.parts.push_back({.number = block * kPartsBlockSize + 7});
  dw::Bytes bytes = dw::WriteRecord(record);
  bytes.resize(bytes.size() + 20'300'000, 0);
  const std::vector<int32_t> words = dw::Pack(bytes, true);
  EXPECT_LT(words.size(), size_t(16) << 10);
  const std::vector<int32_t> before = Snapshot();
  int64_t peak = 0;
  {
    testsupport::CHeapCount heap;
    EXPECT_FALSE(engine->LoadAll(words));
    peak = heap.PeakBytes();
  }
  EXPECT_EQ(Snapshot(), before);
  // The record itself is 21.8 MB.
  RecordProperty("load_peak_bytes", std::to_string(peak));
  EXPECT_LT(peak, int64_t(200) << 20);
}

TEST_F(PartsDataTest, AConstructionSpritesStepsArePaidByItsOwnBytesOnly) {
  // A construction sprite claiming a million steps of 12 zero bytes, its
  // stream followed by 20 MB of zeros: the stream's own steps pay for 1021
  // of them, the bytes after it for none.
  const int32_t none[4] = {0, 0, 0, 0};
  const dw::Bytes cg = spriteblockwriter::WriteCGSpriteBlock("", 0, none, 45);
  fileimage::CFileImageMaker stream;
  stream.WriteInt32(1'000'000);
  const dw::Bytes steps(size_t(12'000'000) + 16, 0);
  stream.WriteBytes(steps.data(), int(steps.size()));
  dw::SRecord record = dw::MakeMinimalRecord(45);
  dw::SParts parts;
  parts.number = 5;
  parts.viewBlock = llpartsblockwriter::WriteLLPartsBlock(
      45, 1, {{17, cg}, {kPartsTypeConstruction, stream.GetBytes()}, {17, cg}, {17, cg}});
  record.parts.push_back(parts);
  dw::Bytes bytes = dw::WriteRecord(record);
  bytes.resize(bytes.size() + 20'300'000, 0);
  const std::vector<int32_t> words = dw::Pack(bytes, true);
  const std::vector<int32_t> before = Snapshot();
  int64_t peak = 0;
  {
    testsupport::CHeapCount heap;
    EXPECT_FALSE(engine->LoadAll(words));
    peak = heap.PeakBytes();
  }
  EXPECT_EQ(Snapshot(), before);
  // The record itself is 32 MB.
  RecordProperty("load_peak_bytes", std::to_string(peak));
  EXPECT_LT(peak, int64_t(200) << 20);
}

TEST_F(PartsDataTest, ASceneSavedWithoutPushedLayersLoads) {
  // Saved before the first update pushed a layer.
  ASSERT_EQ(Stack().GetPushedCount(), 0u);
  std::vector<int32_t> words;
  ASSERT_TRUE(engine->SaveAll(words, false));
  ASSERT_TRUE(engine->LoadAll(words));
  EXPECT_EQ(Stack().GetPushedCount(), 0u);
  dw::SRecord record = dw::MakeMinimalRecord(45);
  record.pushed.clear();
  record.activeRoot = 0;
  ASSERT_TRUE(engine->LoadAll(dw::Pack(dw::WriteRecord(record), false)));
  EXPECT_EQ(Stack().GetPushedCount(), 0u);
  engine->Update(0, 0, true, 1.0f, 1.0f);
  EXPECT_EQ(Stack().GetPushedCount(), 1u);
}

TEST_F(PartsDataTest, SaveDataLeavesOut3DLayersAndPartsUnderAParentNotSaved) {
  std::shared_ptr<CGUIComponent> layer3d = engine->GetComponent(10);
  layer3d->GetPartsView()->GetLLParts()->SetSpriteType(kSpriteType3DLayer, 1);
  ASSERT_TRUE(layer3d->TreeLink().AttachChild(11));
  layer3d->Model().AddChildNumber(11);
  std::shared_ptr<CGUIComponent> unsaved = engine->GetComponent(20);
  unsaved->Model().saveTarget = false;
  ASSERT_TRUE(unsaved->TreeLink().AttachChild(21));
  unsaved->Model().AddChildNumber(21);
  ASSERT_TRUE(engine->FindComponent(21)->TreeLink().AttachChild(22));
  engine->FindComponent(21)->Model().AddChildNumber(22);
  engine->GetComponent(30);
  struct SCase {
    int32_t number;
    bool saved;
  };
  for (const SCase& c :
       {SCase{10, false}, SCase{11, true}, SCase{20, false}, SCase{21, false}, SCase{22, false}, SCase{30, true}})
    EXPECT_EQ(IsSaveDataTarget(*engine->FindComponent(c.number)), c.saved) << c.number;

  std::vector<int32_t> words;
  ASSERT_TRUE(engine->SaveForSaveData(words));
  EXPECT_NE(words[0], 0);  // always compressed
  // Data without script numbers is the sub scene's: the main scene refuses
  // it quietly (a debug line, no message box) and stays as it was.
  const std::vector<int32_t> before = Snapshot();
  {
    testsupport::CNoticeCapture notices;
    EXPECT_FALSE(engine->LoadAll(words));
    EXPECT_TRUE(notices.Saw(PartsDataWithoutNumbersLine()));
    EXPECT_FALSE(notices.Saw(SubSceneDialogText()));
  }
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(engine->FindComponent(10), layer3d);
  EXPECT_TRUE(engine->LoadIntoSubScene(words));
  for (const SCase& c : {SCase{10, false}, SCase{11, true}, SCase{20, false}, SCase{21, false}, SCase{30, true}})
    EXPECT_EQ(engine->FindSubSceneComponent(c.number) != nullptr, c.saved) << c.number;
}

TEST_F(PartsDataTest, TheSubSceneIgnoresTheScriptNumbers) {
  BuildScene();
  const std::vector<int32_t> words = Save(true);
  ASSERT_TRUE(engine->LoadIntoSubScene(words));
  EXPECT_NE(engine->FindSubSceneComponent(100 + kPartsTypeCG), nullptr);
  EXPECT_NE(engine->SubScene().Activities().Find("menu"), nullptr);
}

TEST_F(PartsDataTest, OnePartsSavesAndLoadsAlone) {
  std::shared_ptr<CGUIComponent> parts = engine->GetComponent(7);
  parts->Model().x = 33.0f;
  parts->GetPartsView()->GetLLParts()->SetSpriteType(kPartsTypeText, 1);
  std::vector<int32_t> words;
  ASSERT_TRUE(engine->SaveParts(7, words));
  EXPECT_NE(words[0], 0);
  ASSERT_TRUE(engine->LoadParts(words, 9));
  EXPECT_EQ(engine->FindComponent(9)->Model().x, 33.0f);
  EXPECT_EQ(engine->FindComponent(9)->GetSpriteType(1), kPartsTypeText);
  std::vector<int32_t> again;
  ASSERT_TRUE(engine->SaveParts(9, again));
  EXPECT_EQ(again, words);
  EXPECT_FALSE(engine->LoadParts(std::vector<int32_t>{0}, 9));
}

TEST_F(PartsDataTest, ARefusedOnePartsRecordLeavesThePartsAsItWas) {
  // A button saved at alpha 99, then the live parts a text parts at alpha
  // 55: a record refused anywhere in it changes nothing of the live parts
  // and makes no parts that was missing.
  std::shared_ptr<CGUIComponent> parts = engine->GetComponent(7);
  parts->GetTypedView(kPartsTypeButton);
  parts->Model().alpha = 99;
  parts->Model().x = 12.0f;
  std::vector<int32_t> saved;
  ASSERT_TRUE(engine->SaveParts(7, saved));
  std::vector<uint8_t> record;
  ASSERT_TRUE(UnpackPartsData(saved, record));
  parts->GetPartsView()->GetLLParts()->SetSpriteType(kPartsTypeText, 1);
  parts->Model().alpha = 55;
  parts.reset();
  std::vector<int32_t> live;
  ASSERT_TRUE(engine->SaveParts(7, live));

  struct SCase {
    std::string what;
    std::vector<int32_t> words;
  };
  std::vector<SCase> cases;
  dw::Bytes longer = record;
  longer.push_back(0);
  cases.push_back({"a byte past the record", dw::Pack(longer, true)});
  longer.resize(record.size() + 4, 0);
  cases.push_back({"a word past the record", dw::Pack(longer, false)});
  std::vector<int32_t> wordAfterStream = saved;
  wordAfterStream.push_back(0);
  cases.push_back({"a zero word after the stream", wordAfterStream});
  // Cut anywhere after the version; uncompressed at whole words, so no
  // padding stands in for what was cut.
  for (size_t cut = 4; cut < record.size(); ++cut) {
    const dw::Bytes part(record.begin(), record.begin() + long(cut));
    cases.push_back({"compressed, cut at " + std::to_string(cut), dw::Pack(part, true)});
    if (cut % 4 == 0)
      cases.push_back({"plain, cut at " + std::to_string(cut), dw::Pack(part, false)});
  }
  for (const SCase& c : cases) {
    EXPECT_FALSE(engine->LoadParts(c.words, 7)) << c.what;
    EXPECT_FALSE(engine->LoadParts(c.words, 8)) << c.what;
    std::vector<int32_t> after;
    ASSERT_TRUE(engine->SaveParts(7, after));
    ASSERT_EQ(after, live) << c.what;
    ASSERT_EQ(engine->FindComponent(8), nullptr) << c.what;
  }
  ASSERT_TRUE(engine->LoadParts(saved, 7));
  EXPECT_EQ(engine->FindComponent(7)->Model().alpha, 99);
  EXPECT_EQ(engine->FindComponent(7)->GetViewType(), kPartsTypeButton);
}

TEST_F(PartsDataTest, APartsLoadedOverKeepsItsChildrenAndGainsTheRecordsOnce) {
  // Parts 60 saved with children 61 and 62, then 63 added and 62 taken
  // away: loading the record keeps the children it has and adds the
  // record's others, each once, however often it loads.
  std::shared_ptr<CGUIComponent> parent = engine->GetComponent(60);
  for (int32_t child : {61, 62}) {
    ASSERT_TRUE(parent->TreeLink().AttachChild(child));
    parent->Model().AddChildNumber(child);
  }
  std::vector<int32_t> words;
  ASSERT_TRUE(engine->SaveParts(60, words));
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(engine->LoadParts(words, 60)) << round;
    EXPECT_EQ(parent->Model().childNumbers, (std::vector<int32_t>{61, 62})) << round;
  }
  parent->Model().RemoveChildNumber(62);
  ASSERT_TRUE(parent->TreeLink().AttachChild(63));
  parent->Model().AddChildNumber(63);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(engine->LoadParts(words, 60)) << round;
    EXPECT_EQ(parent->Model().childNumbers, (std::vector<int32_t>{61, 63, 62})) << round;
  }
  // Into a parts made for it: the record's children as they are.
  ASSERT_TRUE(engine->LoadParts(words, 70));
  EXPECT_EQ(engine->FindComponent(70)->Model().childNumbers, (std::vector<int32_t>{61, 62}));
}

// A compressed record whose zlib stream leaves `padding` bytes of its last
// word over: a click sound of growing length moves the stream's end.
dw::Bytes RecordWithStreamPadding(size_t padding) {
  for (int length = 0; length < 256; ++length) {
    dw::SRecord record = dw::MakeMinimalRecord(45);
    for (int i = 0; i < length; ++i)
      record.clickSound.push_back(char('a' + (i * 7) % 26));
    const dw::Bytes bytes = dw::WriteRecord(record);
    const common::CInterfacePtr<IMemory> stream(
        nutria::CreateZlibCompressor(0)->Compress(bytes.data(), int32_t(bytes.size())), common::AdoptRef);
    if ((size_t(stream->GetSize()) + padding) % 4 == 0)
      return bytes;
  }
  ADD_FAILURE() << "no record leaves " << padding << " bytes of its stream's last word";
  return {};
}

TEST_F(PartsDataTest, ACompressedStreamEndsInTheLastWordAndInflatesToItsSizeWord) {
  // The packer pads the stream to whole words with up to three zero bytes:
  // nothing else may follow it, and it must inflate to exactly the size
  // word.  Refused words change nothing in either scene or in a parts.
  BuildScene();
  const dw::Bytes bytes = RecordWithStreamPadding(3);
  const std::vector<int32_t> packed = dw::Pack(bytes, true);
  std::vector<int32_t> wordAfter = packed;
  wordAfter.push_back(0);
  std::vector<int32_t> paddingSet = packed;
  paddingSet.back() |= int32_t(0x01000000);  // the last padding byte
  std::vector<int32_t> sizeAbove = packed;
  sizeAbove[0] += 1;
  std::vector<int32_t> sizeBelow = packed;
  sizeBelow[0] -= 1;
  struct SCase {
    const char* what;
    std::vector<int32_t> words;
    bool unpacks;
  };
  const std::vector<SCase> cases = {
      {"as packed, three bytes of zero padding", packed, true},
      {"a zero word after the stream", wordAfter, false},
      {"a padding byte set", paddingSet, false},
      {"a size word one above the record's", sizeAbove, false},
      {"a size word one below the record's", sizeBelow, false},
  };
  std::vector<int32_t> onePartsBefore;
  ASSERT_TRUE(engine->SaveParts(61, onePartsBefore));
  for (const SCase& c : cases) {
    std::vector<uint8_t> record;
    EXPECT_EQ(UnpackPartsData(c.words, record), c.unpacks) << c.what;
    if (c.unpacks) {
      EXPECT_EQ(record, bytes) << c.what;
      continue;
    }
    EXPECT_TRUE(record.empty()) << c.what;
    const std::vector<int32_t> before = Snapshot();
    const CGUIScene* subScene = &engine->SubScene();
    EXPECT_FALSE(engine->LoadAll(c.words)) << c.what;
    EXPECT_FALSE(engine->LoadIntoSubScene(c.words)) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
    EXPECT_EQ(&engine->SubScene(), subScene) << c.what << ": a loaded sub scene takes the old one's place";
  }
  // The same for one parts: its own record, a word after the stream.
  std::vector<int32_t> oneParts = onePartsBefore;
  oneParts.push_back(0);
  EXPECT_FALSE(engine->LoadParts(oneParts, 61));
  std::vector<int32_t> onePartsAfter;
  ASSERT_TRUE(engine->SaveParts(61, onePartsAfter));
  EXPECT_EQ(onePartsAfter, onePartsBefore);
}

TEST_F(PartsDataTest, ASizeWordCostsNoMoreThanTheStreamYields) {
  // A small record's stream followed by 64 Ki zero words, with a size word
  // of 256 MiB: the words could hold a stream that large, the stream itself
  // ends after a few hundred bytes.  The refusal reserves about what the
  // stream yields, never the claim.
  if (!testsupport::CanCountHeap())
    GTEST_SKIP() << "the heap is counted in sanitizer builds";
  std::vector<int32_t> words = dw::Pack(dw::WriteRecord(dw::MakeMinimalRecord(45)), true);
  words.resize(words.size() + 65536, 0);
  words[0] = int32_t(kMaxPartsDataBytes);
  ASSERT_LE(uint64_t(kMaxPartsDataBytes), uint64_t(words.size() - 1) * 4 * kPartsDataMaxInflateRatio);
  const std::vector<int32_t> before = Snapshot();
  int64_t peak = 0;
  {
    testsupport::CHeapCount heap;
    std::vector<uint8_t> record;
    EXPECT_FALSE(UnpackPartsData(words, record));
    EXPECT_FALSE(engine->LoadAll(words));
    EXPECT_FALSE(engine->LoadIntoSubScene(words));
    EXPECT_FALSE(engine->LoadParts(words, 7));
    peak = heap.PeakBytes();
  }
  EXPECT_EQ(Snapshot(), before);
  RecordProperty("load_peak_bytes", std::to_string(peak));
  EXPECT_LT(peak, int64_t(8) << 20);
}

TEST_F(PartsDataTest, TheToolSaveIsTheUnpackedRecord) {
  BuildScene();
  fileimage::CFileImageMaker tool;
  ASSERT_TRUE(engine->SaveAllForTool(tool));
  std::vector<uint8_t> record;
  ASSERT_TRUE(UnpackPartsData(Save(true), record));
  EXPECT_EQ(tool.GetBytes(), record);
}

}  // namespace
