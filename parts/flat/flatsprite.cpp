/*
 * Shows a flat animation as one state's sprite of a parts: it keeps the animation's name, surface
 * area, name pairs and a CFlatPlayback that holds the loaded data and its players. A name is
 * loaded either at once through the file manager's Load, or, for SetFlatNameAsync, queued with a
 * generation number. The loader thread then runs LoadPending, which parks the data under m_lock,
 * and AdvanceTime's TakePendingData installs it only if no later naming happened. Queries answer
 * zero or empty without data, and pair edits reload the affected images or sounds in the root
 * player.
 */
#include "parts/flat/flatsprite.h"

#include "base/debugoutput.h"
#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

namespace {

const std::string& FlatNameKey() { return SJIS("フラット名"); }
const std::string& StartSeekKey() { return SJIS("開始時シーク量"); }

}  // namespace

// m_pairs is declared before m_playback, so the pairs the playback points to are built before it
// and destroyed after it.
CFlatSprite::CFlatSprite(CFlatFileManager* manager, const IFlatPartsLink* owner)
    : m_manager(manager), m_playback(std::make_unique<CFlatPlayback>(&m_pairs, owner)) {}

CFlatSprite::~CFlatSprite() = default;

CSprite* MakeFlatSprite(CFlatFileManager* manager, const IFlatPartsLink* owner) {
  return new CFlatSprite(manager, owner);
}

// ===========================================================================
// Naming
// ===========================================================================

bool CFlatSprite::SetFlatName(const std::string& name) {
  {
    std::lock_guard lock(m_lock);
    // Every call, even one that changes nothing, starts a new generation, so any load still queued
    // or parked from SetFlatNameAsync is dropped rather than shown later.
    ++m_generation;
  }
  if (name == m_flatName)
    return true;
  // The empty name resets the playback, so nothing is shown and the data queries answer zero.
  if (name.empty()) {
    m_playback->Reset();
    m_flatName.clear();
    m_dirty = true;
    return true;
  }
  // Without a manager the load counts as failed; on failure the shown animation and its name stay
  // as they were.
  std::shared_ptr<CFlatData> data = m_manager != nullptr ? m_manager->Load(name) : nullptr;
  if (!data) {
    DebugPrintLine(SJIS("【") + name + SJIS("】フラットファイルが読み込めませんでした"));
    return false;
  }
  m_playback->SetData(std::move(data));
  m_flatName = name;
  m_dirty = true;
  return true;
}

bool CFlatSprite::SetFlatNameAsync(const std::string& name) {
  // The shown name and the empty name need no loading and take the synchronous path.
  if (name == m_flatName || name.empty())
    return SetFlatName(name);
  if (m_manager == nullptr)
    return false;
  {
    std::lock_guard lock(m_lock);
    // The pre-incremented generation tags this request; any later naming makes it stale.
    m_requests.push_back(SRequest{name, ++m_generation});
  }
  // If the loader cannot start, the newest request is withdrawn and the caller gets false; the
  // generation stays raised.
  if (m_manager->StartLoad(this))
    return true;
  std::lock_guard lock(m_lock);
  m_requests.pop_back();
  return false;
}

bool CFlatSprite::SetFlatNameAndPause(const std::string& name) {
  if (!SetFlatName(name))
    return false;
  m_playback->SetPaused(true);
  return true;
}

// Runs on the loader thread and takes one request per call; a stale request is discarded and
// answers false.
bool CFlatSprite::LoadPending() {
  SRequest request;
  {
    std::lock_guard lock(m_lock);
    if (m_requests.empty())
      return false;
    request = std::move(m_requests.front());
    m_requests.pop_front();
    // Superseded while it waited: nothing to load.
    if (request.generation != m_generation)
      return false;
  }
  // The load runs outside the lock, so namings and IsLoadPending do not wait on it; that is why
  // the generation is checked again once it returns.
  std::shared_ptr<CFlatData> data = m_manager->Load(request.name);
  if (!data)
    return false;
  std::lock_guard lock(m_lock);
  if (request.generation != m_generation)
    return false;
  // Only one result is parked at a time; a newer one replaces an older one not yet claimed.
  m_pendingData = std::move(data);
  m_pendingName = std::move(request.name);
  m_pendingGeneration = request.generation;
  return true;
}

bool CFlatSprite::IsLoadPending() const {
  std::lock_guard lock(m_lock);
  return !m_requests.empty() || m_pendingData != nullptr;
}

// Called from AdvanceTime. The parked slot is emptied whether or not it is current, and data of a
// superseded generation is released without touching the playback.
void CFlatSprite::TakePendingData() {
  std::shared_ptr<CFlatData> data;
  std::string name;
  {
    std::lock_guard lock(m_lock);
    if (!m_pendingData)
      return;
    const bool current = m_pendingGeneration == m_generation;
    data = std::move(m_pendingData);
    name = std::move(m_pendingName);
    m_pendingData.reset();
    m_pendingName.clear();
    if (!current)
      return;
  }
  m_playback->SetData(std::move(data));
  m_flatName = std::move(name);
  m_dirty = true;
}

void CFlatSprite::SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Any negative coordinate or size leaves the area unchanged; e.g. (0, 0, -1, 10) is ignored.
  if (x < 0 || y < 0 || width < 0 || height < 0)
    return;
  m_area = common::CRect(x, y, width, height);
  m_dirty = true;
}

// ===========================================================================
// Playback and queries
// ===========================================================================

int32_t CFlatSprite::FindLabelFrame(const std::string& label) const {
  const std::shared_ptr<CFlatData>& data = m_playback->GetData();
  return data ? data->FindScriptKeyFrame(label) : 0;
}

int32_t CFlatSprite::SeekToLabel(const std::string& label) {
  const std::shared_ptr<CFlatData>& data = m_playback->GetData();
  if (!data)
    return 0;
  const int32_t frame = data->FindScriptKeyFrame(label);
  // An unknown label returns before seeking, so the playback position is untouched; otherwise the
  // answer is 1 when Seek succeeds and 0 when it fails.
  if (frame == -1)
    return -1;
  return m_playback->Seek(frame) ? 1 : 0;
}

void CFlatSprite::SetLayerEnabled(const std::string& layer, bool enabled) {
  if (CFlatPlayer* root = m_playback->GetRootPlayer())
    root->SetLayerEnabled(layer, enabled);
}

bool CFlatSprite::IsLayerEnabled(const std::string& layer) const {
  const CFlatPlayer* root = m_playback->GetRootPlayer();
  return root != nullptr && root->IsLayerEnabled(layer);
}

int32_t CFlatSprite::GetFrameRate() const {
  const auto& data = m_playback->GetData();
  return data ? data->FrameRate : 0;
}

int32_t CFlatSprite::GetViewWidth() const {
  const auto& data = m_playback->GetData();
  return data ? data->ViewWidth : 0;
}

int32_t CFlatSprite::GetViewHeight() const {
  const auto& data = m_playback->GetData();
  return data ? data->ViewHeight : 0;
}

int32_t CFlatSprite::GetImageCount() const {
  const auto& data = m_playback->GetData();
  // Atlas parts and standalone images are counted together, e.g. 3 atlas parts and 2 images give
  // 5.
  return data ? static_cast<int32_t>(data->AtlasParts.size() + data->Images.size()) : 0;
}

int32_t CFlatSprite::GetSoundCount() const {
  const auto& data = m_playback->GetData();
  return data ? static_cast<int32_t>(data->Sounds.size()) : 0;
}

void CFlatSprite::GetImageNames(std::vector<std::string>& names) const {
  names.clear();
  if (const auto& data = m_playback->GetData())
    data->GetImageNames(names);
}

void CFlatSprite::GetSoundNames(std::vector<std::string>& names) const {
  names.clear();
  if (const auto& data = m_playback->GetData())
    data->GetSoundNames(names);
}

std::string CFlatSprite::GetInfoText() const {
  const auto& data = m_playback->GetData();
  return data ? data->GetInfoText() : std::string();
}

// ===========================================================================
// Name pairs
// ===========================================================================

void CFlatSprite::AddCGPair(const std::string& name, const std::string& replacement) {
  // Only the named image is reloaded, so it picks up the new pair; without a root player only the
  // pair table changes.
  m_pairs.AddCGPair(name, replacement);
  if (CFlatPlayer* root = m_playback->GetRootPlayer())
    root->ReloadImage(name);
}

void CFlatSprite::RemoveCGPair(const std::string& name) {
  m_pairs.RemoveCGPair(name);
  if (CFlatPlayer* root = m_playback->GetRootPlayer())
    root->ReloadImage(name);
}

// Every image name of the data is reloaded, since the cleared pairs may have covered any of them.
void CFlatSprite::ClearCGPairs() {
  m_pairs.ClearCGPairs();
  CFlatPlayer* root = m_playback->GetRootPlayer();
  const auto& data = m_playback->GetData();
  if (root == nullptr || !data)
    return;
  std::vector<std::string> names;
  data->GetImageNames(names);
  for (const std::string& name : names)
    root->ReloadImage(name);
}

void CFlatSprite::AddSoundPair(const std::string& name, const std::string& replacement) {
  m_pairs.AddSoundPair(name, replacement);
  if (CFlatPlayer* root = m_playback->GetRootPlayer())
    root->ReloadSound(name);
}

void CFlatSprite::RemoveSoundPair(const std::string& name) {
  m_pairs.RemoveSoundPair(name);
  if (CFlatPlayer* root = m_playback->GetRootPlayer())
    root->ReloadSound(name);
}

void CFlatSprite::ClearSoundPairs() {
  m_pairs.ClearSoundPairs();
  CFlatPlayer* root = m_playback->GetRootPlayer();
  const auto& data = m_playback->GetData();
  if (root == nullptr || !data)
    return;
  std::vector<std::string> names;
  data->GetSoundNames(names);
  for (const std::string& name : names)
    root->ReloadSound(name);
}

// ===========================================================================
// The sprite kind
// ===========================================================================

void CFlatSprite::ClearDirty() {
  // The clock ticks before the dirty mark is cleared, so each clear also advances one tick.
  m_playback->Tick();
  m_dirty = false;
}

void CFlatSprite::ApplyDrawState(SPartsDrawState& state) {
  state.surfaceArea = m_area;
  m_playback->ApplyDrawState(state);
}

// ApplyDrawState runs on a copy, so the caller's state is untouched while the playback still
// receives the surface area before the test.
bool CFlatSprite::HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) {
  SPartsDrawState copy = state;
  ApplyDrawState(copy);
  return m_playback->HitTest(x, y, pixelTest);
}

int32_t CFlatSprite::GetWidth() const {
  const auto& data = m_playback->GetData();
  return data ? data->PartsWidth : 0;
}

int32_t CFlatSprite::GetHeight() const {
  const auto& data = m_playback->GetData();
  return data ? data->PartsHeight : 0;
}

// A finished asynchronous load is installed first, so the new animation already receives this
// frame's time.
void CFlatSprite::AdvanceTime(int32_t elapsedMilliseconds) {
  TakePendingData();
  m_playback->Advance(elapsedMilliseconds);
}

void CFlatSprite::SetTextureMode(bool suspended) {
  if (suspended)
    SuspendTextures();
  else
    ResumeTextures();
}

// The field order must match Load: name, x, y, width, height, then the pairs block. The start seek
// is not saved.
bool CFlatSprite::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteCString(m_flatName);
  writer.WriteInt32(m_area.position.x);
  writer.WriteInt32(m_area.position.y);
  writer.WriteInt32(m_area.size.width);
  writer.WriteInt32(m_area.size.height);
  m_pairs.Save(writer);
  return true;
}

// Every field is read before SetFlatName, so a truncated record fails without changing the shown
// animation. The pairs are replaced first, so they are already in place when the new data is set.
bool CFlatSprite::Load(int32_t, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) {
  SetTextureMode(texturesSuspended);
  std::string name;
  if (!reader.ReadCString(name))
    return false;
  int32_t area[4] = {};
  for (int32_t& value : area)
    if (!reader.ReadInt32(value))
      return false;
  if (!m_pairs.Load(reader))
    return false;
  if (!SetFlatName(name))
    return false;
  SetSurfaceArea(area[0], area[1], area[2], area[3]);
  m_playback->LoadFastForward();
  m_dirty = true;
  return true;
}

bool CFlatSprite::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  writer.WriteString(FlatNameKey(), m_flatName);
  DumpSurfaceArea(writer, m_area);
  writer.WriteInt(StartSeekKey(), m_startSeek);
  m_pairs.Dump(writer);
  return true;
}

bool CFlatSprite::ReadEX(int32_t, const common::CEXTreeReader& tree, bool texturesSuspended) {
  SetTextureMode(texturesSuspended);
  m_pairs.ReadEX(tree);
  // The result is ignored: an unreadable flat keeps the previous animation, and the rest of the EX
  // data is still read.
  SetFlatName(tree.GetString(FlatNameKey(), std::string()));
  bool present = false;
  const common::CRect area = ReadEXSurfaceArea(tree, present);
  // A missing area resets to the empty rectangle, while a present area with any negative value
  // keeps the old one.
  if (!present)
    m_area = common::CRect();
  else if (area.position.x >= 0 && area.position.y >= 0 && area.size.width >= 0 && area.size.height >= 0)
    m_area = area;
  m_startSeek = tree.GetInt(StartSeekKey(), 0);
  // The start seek is stored in every case but is applied only when a root player exists.
  if (m_playback->GetRootPlayer() != nullptr)
    m_playback->Seek(m_startSeek);
  m_dirty = true;
  return true;
}

}  // namespace partsengine
