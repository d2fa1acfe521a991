#include "parts/core/partsdata.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>

#include "base/debugoutput.h"
#include "base/fileimage.h"
#include "base/idmanager.h"
#include "base/nutria.h"
#include "base/sjis.h"
#include "interfaces/i3dlayerscene.h"
#include "interfaces/igraphengine.h"
#include "interfaces/imachineservices.h"
#include "interfaces/imainsystem.h"
#include "interfaces/ivm.h"
#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/engine.h"
#include "parts/core/partsnumber.h"
#include "parts/core/partsview.h"
#include "parts/core/sprite.h"
#include "platform/heapcontrol.h"
#include "vm/pages/vminterfaces.h"

namespace partsengine {

const std::string& PartsDataTooOldMessage() {
  return SJIS("バージョン３４未満のパーツデータはロードすることが出来ません");
}

const std::string& PartsDataWithoutNumbersLine() {
  return SJIS(
      "【パーツデータ】スクリプト番号のないパーツデータはメインシーンにロードできません"
      "（サブシーン用のデータか、末尾の欠けたデータです）");
}

bool CheckPartsDataVersion(int32_t version) { return version > kPartsDataRefusedUpTo; }

bool IsSaveDataTarget(const CGUIComponent& component) {
  if (component.GetSpriteType(1) == kPartsType3DLayer)
    return false;
  const CPartsListTable* registry = component.GetRegistry();
  // A parent chain that closes on itself (damaged data) ends at the first
  // parts met twice.
  std::unordered_set<const CGUIComponent*> seen;
  for (const CGUIComponent* parts = &component; parts && seen.insert(parts).second;) {
    if (!parts->Model().saveTarget)
      return false;
    const int32_t parent = parts->Model().parentNumber;
    parts = registry && parent != 0 ? registry->FindComponentRaw(parent) : nullptr;
  }
  return true;
}

namespace {

void ShowPartsDataError(const std::string& text) {
  IMainSystem* mainSystem = mainsystem::GetMainSystem();
  if (!mainSystem)
    return;
  auto* machine = common::Query<IVM>(mainSystem);
  if (auto* box = common::Query<qeb43vm::IErrorMsgBox>(machine))
    box->ShowErrorMessage(text.c_str());
  else
    DebugPrint(text);
}

uint32_t PartsDataWordToBytes(int32_t word) { return uint32_t(word); }

// Records and streams are packed into whole words: up to this many bytes of
// the last word are padding.
constexpr size_t kLastWordPadding = 3;

// The record's version from its first bytes, refused with the message when
// too old.
bool ReadPartsDataVersion(fileimage::CFileImageAnalyser& reader, int32_t& version) {
  if (!reader.ReadInt32(version))
    return false;
  if (CheckPartsDataVersion(version))
    return true;
  ShowPartsDataError(PartsDataTooOldMessage());
  return false;
}

bool SaveAllPartsFilter(const CGUIComponent&) { return true; }

// The bytes that may follow a record unpacked from the words: an
// uncompressed record fills whole words, so up to three bytes of its last
// word carry no meaning; a compressed one inflates to its exact size.
size_t PartsDataPadding(const std::vector<int32_t>& words) {
  return !words.empty() && words[0] == 0 ? kLastWordPadding : 0;
}

// A record ends where its format does: nothing but its padding is left.
bool AtPartsDataEnd(const fileimage::CFileImageAnalyser& reader, size_t padding) {
  return reader.GetRemaining() <= padding;
}

// Reads what may follow a scene in its record, to the record's end: nothing,
// or (from version 40) the script number item of a full save, into
// `numbers`.  A load into the main scene `needsNumbers`: from version 40 a
// record that ends where the item begins was saved for the sub scene, or
// lost its last bytes (`withoutNumbers`), and is refused.
bool ReadSceneRecordEnd(fileimage::CFileImageAnalyser& reader, int32_t version, size_t padding,
                        common::CIDManager& numbers, bool needsNumbers, bool& withoutNumbers) {
  const bool numbered = version >= kPartsDataScriptNumbersVersion;
  if (AtPartsDataEnd(reader, padding)) {
    withoutNumbers = needsNumbers && numbered;
    return !withoutNumbers;
  }
  return numbered && numbers.Load(reader, version) && AtPartsDataEnd(reader, padding);
}

}  // namespace

// ===========================================================================
// Packing
// ===========================================================================

bool PackPartsData(const std::vector<uint8_t>& record, bool compress, std::vector<int32_t>& words) {
  if (record.size() > kMaxPartsDataBytes)
    return false;
  std::vector<uint8_t> body;
  int32_t head = 0;
  if (compress) {
    common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(0);
    if (!compressor)
      return false;
    common::CInterfacePtr<IMemory> packed(compressor->Compress(record.data(), int32_t(record.size())),
                                          common::AdoptRef);
    if (!packed || packed->GetSize() < 0)
      return false;
    const uint8_t* data = packed->GetData();
    body.assign(data, data + packed->GetSize());
    head = int32_t(record.size());
  } else {
    body = record;
  }
  body.resize((body.size() + 3) / 4 * 4, 0);
  std::vector<int32_t> packedWords(body.size() / 4 + 1);
  packedWords[0] = head;
  if (!body.empty())
    std::memcpy(packedWords.data() + 1, body.data(), body.size());
  words = std::move(packedWords);
  return true;
}

bool UnpackPartsData(const std::vector<int32_t>& words, std::vector<uint8_t>& record) {
  record.clear();
  if (words.size() < 2)
    return false;
  const size_t streamBytes = (words.size() - 1) * 4;
  const auto* stream = reinterpret_cast<const uint8_t*>(words.data() + 1);
  if (words[0] == 0) {
    record.assign(stream, stream + streamBytes);
    return true;
  }
  // The size word comes from a save file.  The stream ends in the last word
  // (the packer pads it with at most three zero bytes), so every word is the
  // stream's own: a size past what they can inflate to is refused before
  // anything is reserved, and the inflate reserves only as the stream
  // yields, so words that hold no stream pay for nothing.
  const uint64_t size = PartsDataWordToBytes(words[0]);
  const uint64_t reachable = uint64_t(streamBytes) * kPartsDataMaxInflateRatio;
  if (size < uint64_t(kMinPartsDataBytes) || size > kMaxPartsDataBytes || size > reachable)
    return false;
  std::vector<uint8_t> out;
  size_t consumed = 0;
  if (!nutria::InflateClaimedSize(stream, streamBytes, size_t(size), out, consumed))
    return false;
  if (streamBytes - consumed > kLastWordPadding ||
      std::any_of(stream + consumed, stream + streamBytes, [](uint8_t byte) { return byte != 0; }))
    return false;
  record = std::move(out);
  return true;
}

bool ReadScriptWords(qeb43vm::IVMArray* array, std::vector<int32_t>& words) {
  words.clear();
  if (!array)
    return false;
  const int32_t count = array->Numof();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t* slot = array->GetIntPointer(i);
    if (!slot)
      return false;
    words.push_back(*slot);
  }
  return true;
}

bool WriteScriptWords(qeb43vm::IVMArray* array, const std::vector<int32_t>& words) {
  if (!array || words.size() > size_t(std::numeric_limits<int32_t>::max()) || !array->Alloc(int32_t(words.size())))
    return false;
  for (size_t i = 0; i < words.size(); ++i) {
    if (!array->SetInt(int32_t(i), words[i]))
      return false;
  }
  return true;
}

// ===========================================================================
// Registry
// ===========================================================================

bool CPartsListTable::Save(fileimage::CFileImageMaker& writer, const PartsSaveFilter& filter) const {
  if (!m_alphaClippers.Save(writer))
    return false;
  std::vector<int32_t> numbers;
  for (const auto& [index, block] : m_blocks)
    block->CollectNumbers(numbers);
  writer.WriteInt32(int32_t(numbers.size()));
  for (int32_t number : numbers) {
    const CGUIComponent* parts = FindComponentRaw(number);
    if (!parts || !filter(*parts)) {
      writer.WriteInt32(0);
      continue;
    }
    writer.WriteInt32(1);
    writer.WriteInt32(number);
    if (!parts->Save(writer))
      return false;
  }
  return true;
}

bool CPartsListTable::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  Clear();
  if (!m_alphaClippers.Load(reader))
    return false;
  int32_t count = 0;
  if (!reader.ReadInt32(count))
    return false;
  // Views that link to other parts (radio-button boxes) relink once all are
  // loaded.
  std::vector<std::shared_ptr<CGUIComponent>> loaded;
  // A negative count is no entries; each entry must be there to be read.
  for (int32_t i = 0; i < count; ++i) {
    int32_t included = 0;
    if (!reader.ReadInt32(included))
      return false;
    if (included == 0)
      continue;
    int32_t number = 0;
    if (!reader.ReadInt32(number))
      return false;
    std::shared_ptr<CGUIComponent> parts = GetOrCreateComponent(number);
    if (!parts || !parts->Load(version, reader))
      return false;
    loaded.push_back(parts);
  }
  for (const std::shared_ptr<CGUIComponent>& parts : loaded)
    parts->RelinkRadioButtons();
  return true;
}

// ===========================================================================
// Controller stack
// ===========================================================================

bool CGUIControllerStack::Save(fileimage::CFileImageMaker& writer, const PartsSaveFilter& filter) const {
  writer.WriteInt32(m_suspendCount);
  writer.WriteU8(m_inputEnabled ? 1 : 0);
  writer.WriteCString(m_clickSound);
  if (!m_registry.Save(writer, filter))
    return false;
  writer.WriteInt32(m_active && m_active->GetRoot() ? m_active->GetRootNumber() : 0);
  if (!m_base)
    return false;
  writer.WriteInt32(m_base->GetAuxiliary() ? m_base->GetAuxiliary()->GetNumber() : 0);
  writer.WriteInt32(m_base->GetRoot() ? m_base->GetRootNumber() : 0);
  m_base->Input().Save(writer);
  writer.WriteInt32(int32_t(m_pushed.size()));
  for (const std::unique_ptr<CGUIController>& layer : m_pushed) {
    writer.WriteInt32(layer->GetAuxiliary() ? layer->GetAuxiliary()->GetNumber() : 0);
    writer.WriteInt32(layer->GetRoot() ? layer->GetRootNumber() : 0);
    layer->Input().Save(writer);
  }
  return true;
}

bool CGUIControllerStack::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  Clear();
  // Parts made while loading attach to no layer; the links come from their
  // own records.
  m_registry.SetControllerStack(nullptr);
  int32_t depth = 0;
  if (!reader.ReadInt32(depth))
    return false;
  m_suspendCount = std::max(depth, 0);
  m_inputEnabled = true;
  if (version >= kPartsDataInputEnabledVersion) {
    uint8_t enabled = 0;
    if (!reader.ReadU8(enabled))
      return false;
    m_inputEnabled = enabled == 1;
  }
  if (!reader.ReadCString(m_clickSound) || !m_registry.Load(version, reader))
    return false;
  int32_t activeRoot = 0;
  int32_t auxiliary = 0;
  int32_t root = 0;
  if (!reader.ReadInt32(activeRoot) || !reader.ReadInt32(auxiliary) || !reader.ReadInt32(root))
    return false;
  // Layer parts need valid numbers: a damaged record makes no layer of 0.
  if (!IsPartsNumber(auxiliary) || !IsPartsNumber(root) || auxiliary == root)
    return false;
  std::unique_ptr<CGUIController> base = MakeController(auxiliary, root);
  base->NameLayerParts();
  if (!base->Input().Load(reader))
    return false;
  if (CGUIComponent* baseRoot = base->GetRoot())
    baseRoot->RelinkChildren();
  m_base = std::move(base);
  int32_t count = 0;
  if (!reader.ReadInt32(count))
    return false;
  // No pushed layer is no failure: the next update pushes one.
  if (count < 0 || size_t(count) > kMaxPushedLayers)
    return false;
  for (int32_t i = 0; i < count; ++i) {
    if (!reader.ReadInt32(auxiliary) || !reader.ReadInt32(root))
      return false;
    if (!IsPartsNumber(auxiliary) || !IsPartsNumber(root) || auxiliary == root)
      return false;
    // Numbers already serving a layer cannot make another.
    const std::shared_ptr<CGUIComponent> existingAuxiliary = m_registry.FindComponent(auxiliary);
    const std::shared_ptr<CGUIComponent> existingRoot = m_registry.FindComponent(root);
    if ((existingAuxiliary && existingAuxiliary->IsLayerParts()) || (existingRoot && existingRoot->IsLayerParts()))
      return false;
    PushController(auxiliary, root, -1);
    CGUIController* top = m_pushed.empty() ? nullptr : m_pushed.back().get();
    if (!top || !top->Input().Load(reader))
      return false;
    if (CGUIComponent* layerRoot = top->GetRoot())
      layerRoot->RelinkChildren();
  }
  // No active root: none marked, which means the top layer.
  m_active = activeRoot != 0 ? FindController(activeRoot) : nullptr;
  m_registry.SetControllerStack(this);
  ApplySuspendCount(false);
  return true;
}

// ===========================================================================
// Scene
// ===========================================================================

bool CGUIScene::Save(fileimage::CFileImageMaker& writer, const PartsSaveFilter& filter) const {
  if (!m_stack->Save(writer, filter))
    return false;
  m_messages.SaveQueue(writer);
  m_messages.SavePending(writer);
  m_activityCache.Save(writer);
  return true;
}

bool CGUIScene::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  m_activityCache.Clear();
  m_stack->Clear();
  m_messages.Clear();
  if (!m_stack->Load(version, reader))
    return false;
  m_messages.Clear();
  m_messages.LoadQueue(version, reader);
  m_messages.LoadPending(version, reader);
  return m_activityCache.Load(reader, this);
}

bool CGUIScene::SaveParts(int32_t number, fileimage::CFileImageMaker& writer) {
  std::shared_ptr<CGUIComponent> parts = m_stack->GetOrCreateComponent(number);
  if (!parts)
    return false;
  writer.WriteInt32(kPartsDataVersion);
  return parts->Save(writer);
}

bool CGUIScene::LoadParts(int32_t number, int32_t version, fileimage::CFileImageAnalyser& reader) {
  std::shared_ptr<CGUIComponent> parts = m_stack->GetOrCreateComponent(number);
  if (!parts)
    return false;
  // A model load appends the record's children to the list it finds, which
  // suits the fresh parts of a scene load.  A parts loaded over keeps the
  // children it has and gains the record's others, each once, so loading
  // its own record again leaves the list as it is.
  std::vector<int32_t>& list = parts->Model().childNumbers;
  std::vector<int32_t> children = std::move(list);
  list.clear();
  const bool loaded = parts->Load(version, reader);
  std::unordered_set<int32_t> listed(children.begin(), children.end());
  for (int32_t child : list) {
    if (listed.insert(child).second)
      children.push_back(child);
  }
  list = std::move(children);
  return loaded;
}

// ===========================================================================
// Engine
// ===========================================================================

bool CGUIEngine::WriteMainRecord(fileimage::CFileImageMaker& writer, const PartsSaveFilter& filter, bool withNumbers) {
  // A record is usually about the size of the largest one before it.
  writer.Reserve(writer.GetSize() + static_cast<size_t>(GetLargestSaveSize()));
  writer.WriteInt32(kPartsDataVersion);
  if (!m_mainScene->Save(writer, filter))
    return false;
  if (withNumbers)
    m_scriptNumbers.Save(writer);
  NoteSaveSize(int32_t(std::min<size_t>(writer.GetSize(), size_t(std::numeric_limits<int32_t>::max()))));
  return true;
}

bool CGUIEngine::SaveAll(std::vector<int32_t>& words, bool compress) {
  fileimage::CFileImageMaker writer;
  return WriteMainRecord(writer, SaveAllPartsFilter, true) && PackPartsData(writer.GetBytes(), compress, words);
}

bool CGUIEngine::SaveForSaveData(std::vector<int32_t>& words) {
  fileimage::CFileImageMaker writer;
  return WriteMainRecord(writer, IsSaveDataTarget, false) && PackPartsData(writer.GetBytes(), true, words);
}

bool CGUIEngine::SaveAllForTool(fileimage::CFileImageMaker& writer) {
  return WriteMainRecord(writer, SaveAllPartsFilter, true);
}

bool CGUIEngine::LoadSceneRecord(std::unique_ptr<CGUIScene>& scene, int32_t version,
                                 fileimage::CFileImageAnalyser& reader, size_t padding, common::CIDManager* numbers,
                                 bool& opened) {
  opened = true;
  // Released pictures go before the new scene makes its own.
  // The main system hands the graphics engine out with a reference.
  const common::CInterfacePtr<IGraphEngine> graph(common::Query<IGraphEngine>(mainsystem::GetMainSystem()),
                                                  common::AdoptRef);
  if (graph)
    graph->PurgeResources();
  const int32_t scenes3D = Get3DSceneSlotCount();
  bool loaded = false;
  bool withoutNumbers = false;
  {
    // The live scene stays as it is until the record has been read whole,
    // the script numbers after the scene too, and ends where its format
    // does; meanwhile the fresh scene's movies open no players, which would
    // take the sound channels of their numbers from the live scene's.
    CSpriteOpeningDeferral deferral;
    auto fresh = std::make_unique<CGUIScene>(&m_activityFileManager, &m_spriteContext);
    common::CIDManager passedOver(kEngineNumberFirst, kEngineNumberCount);
    loaded =
        fresh->Load(version, reader) && ReadSceneRecordEnd(reader, version, padding, numbers ? *numbers : passedOver,
                                                           numbers != nullptr, withoutNumbers);
    if (loaded)
      scene.swap(fresh);
    // The scene left behind (the old one, or the fresh one that failed)
    // unbinds its layers by number as it goes, which reaches the main
    // scene, and its players close, removing their channels by number:
    // only then do the loaded scene's players open theirs.
    fresh.reset();
    if (loaded)
      opened = deferral.OpenAll();
  }
  RebindLoaded3DLayers();
  Trim3DSceneSlots(scenes3D);
  // Noted once the live scene is whole again.
  if (withoutNumbers)
    DebugPrintLine(PartsDataWithoutNumbersLine());
  if (!loaded)
    return false;
  scene->Stack().NameBaseLayer();
  return true;
}

int32_t CGUIEngine::Get3DSceneSlotCount() {
  I3DLayerScene* scene3d = Get3DLayerScene();
  return scene3d ? scene3d->GetPluginSlotCount() : 0;
}

void CGUIEngine::Trim3DSceneSlots(int32_t count) {
  // A scene loaded on trial, or refused, made its layers' plug-ins and gave
  // them back: the slots it added past the table's end go again, so the
  // count of 3D scenes scripts see is the one before the load.
  if (I3DLayerScene* scene3d = Get3DLayerScene())
    scene3d->TrimEmptyPluginSlots(count);
}

void CGUIEngine::RebindLoaded3DLayers() {
  // A loading scene's layers bind their plug-ins by number in the main
  // scene of the moment, and the scene dropped after the load detaches by
  // number in the one kept: each layer of the main scene binds again.
  I3DLayerScene* scene3d = Get3DLayerScene();
  if (!scene3d)
    return;
  std::vector<std::pair<int32_t, int32_t>> bindings;
  MainStack().Registry().ForEachComponent([&](CGUIComponent& parts) {
    if (parts.GetSpriteType(1) != kPartsType3DLayer)
      return;
    CGUIPartsView* view = parts.GetPartsView();
    const SpritePtr sprite = view ? view->GetLLParts()->GetSlot(1) : SpritePtr();
    if (sprite && sprite->GetPluginId() != -1)
      bindings.emplace_back(sprite->GetPluginId(), parts.GetNumber());
  });
  for (const auto& [plugin, number] : bindings)
    (void)scene3d->BindPlugin(plugin, number);
}

bool CGUIEngine::LoadAll(const std::vector<int32_t>& words) {
  // The scene replaced lets go of its blocks, the loaded one makes them
  // again: their pages stay for it until the load ends.
  platform::CHeapHold hold;
  std::vector<uint8_t> record;
  if (!UnpackPartsData(words, record))
    return false;
  fileimage::CFileImageAnalyser reader(record.data(), record.size());
  int32_t version = 0;
  bool opened = true;
  common::CIDManager numbers(kEngineNumberFirst, kEngineNumberCount);
  if (!ReadPartsDataVersion(reader, version) ||
      !LoadSceneRecord(m_mainScene, version, reader, PartsDataPadding(words), &numbers, opened))
    return false;
  // Records older than the script numbers leave the engine's as they are.
  if (version >= kPartsDataScriptNumbersVersion)
    m_scriptNumbers = numbers;
  return opened;
}

bool CGUIEngine::LoadIntoSubScene(const std::vector<int32_t>& words) {
  std::vector<uint8_t> record;
  if (!UnpackPartsData(words, record))
    return false;
  fileimage::CFileImageAnalyser reader(record.data(), record.size());
  int32_t version = 0;
  bool opened = true;
  return ReadPartsDataVersion(reader, version) &&
         LoadSceneRecord(m_subScene, version, reader, PartsDataPadding(words), nullptr, opened) && opened;
}

bool CGUIEngine::SaveParts(int32_t number, std::vector<int32_t>& words) {
  fileimage::CFileImageMaker writer;
  if (!m_mainScene->SaveParts(number, writer))
    return false;
  NoteSaveSize(int32_t(std::min<size_t>(writer.GetSize(), size_t(std::numeric_limits<int32_t>::max()))));
  return PackPartsData(writer.GetBytes(), true, words);
}

bool CGUIEngine::LoadParts(const std::vector<int32_t>& words, int32_t number) {
  std::vector<uint8_t> record;
  if (!UnpackPartsData(words, record))
    return false;
  fileimage::CFileImageAnalyser reader(record.data(), record.size());
  int32_t version = 0;
  if (!ReadPartsDataVersion(reader, version))
    return false;
  // The live parts stays as it is (and a missing one is not made) until the
  // record has loaded whole into the parts of a scene of its own and ends
  // where its format does; only then do the same bytes load into the live
  // parts.  The trial opens no movie player (see LoadSceneRecord).
  const int32_t scenes3D = Get3DSceneSlotCount();
  bool whole = false;
  {
    CSpriteOpeningDeferral deferral;
    CGUIScene trial(&m_activityFileManager, &m_spriteContext);
    fileimage::CFileImageAnalyser trialReader(reader.GetCursor(), reader.GetRemaining());
    whole = trial.LoadParts(number, version, trialReader) && AtPartsDataEnd(trialReader, PartsDataPadding(words));
  }
  // The trial's 3D layer bound its plug-in by number in the main scene and
  // unbound it as the trial went.
  RebindLoaded3DLayers();
  Trim3DSceneSlots(scenes3D);
  if (!whole)
    return false;
  // The live parts' sprites that the record replaces go as it loads; its
  // movies open once it has loaded, so that a player closing there never
  // removes the channel a new one has just taken.
  CSpriteOpeningDeferral deferral;
  const bool loaded = m_mainScene->LoadParts(number, version, reader);
  return deferral.OpenAll() && loaded;
}

bool CGUIEngine::SaveAll(qeb43vm::IVMArray* array, bool compress) {
  std::vector<int32_t> words;
  return array && SaveAll(words, compress) && WriteScriptWords(array, words);
}

bool CGUIEngine::SaveForSaveData(qeb43vm::IVMArray* array) {
  std::vector<int32_t> words;
  return array && SaveForSaveData(words) && WriteScriptWords(array, words);
}

bool CGUIEngine::LoadAll(qeb43vm::IVMArray* array) {
  std::vector<int32_t> words;
  return ReadScriptWords(array, words) && LoadAll(words);
}

bool CGUIEngine::LoadIntoSubScene(qeb43vm::IVMArray* array) {
  std::vector<int32_t> words;
  return ReadScriptWords(array, words) && LoadIntoSubScene(words);
}

bool CGUIEngine::SaveParts(int32_t number, qeb43vm::IVMArray* array) {
  std::vector<int32_t> words;
  return array && SaveParts(number, words) && WriteScriptWords(array, words);
}

bool CGUIEngine::LoadParts(qeb43vm::IVMArray* array, int32_t number) {
  std::vector<int32_t> words;
  return ReadScriptWords(array, words) && LoadParts(words, number);
}

bool CGUIEngine::UnloadActivity(const std::string& name, std::vector<int32_t>& tags) {
  tags.clear();
  return m_mainScene->Activities().Remove(name, tags, *m_mainScene);
}

}  // namespace partsengine
