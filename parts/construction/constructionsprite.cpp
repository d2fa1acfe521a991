/*
 * Records a drawing program of construction steps, runs it through the borrowed worker to get a
 * surface, and shows a chosen area of that surface as a parts sprite. The Add operations fill
 * m_steps without building or marking dirty, and the creating ones clear it first. Build and
 * BuildAsync go through BeginBuild, which drops the old picture and marks dirty, then hand the
 * steps to the worker and pass the returned surface to Show. m_kept remembers the last placement,
 * and members that write to the holder call ForgetPlacement first so KeepsPlacementUnder stops
 * vouching for it. Save, Load and ReadEX carry the step list and area, and both readers run Build
 * before they restore the area.
 */
#include "parts/construction/constructionsprite.h"

#include <algorithm>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "media/cg/cgmanager.h"
#include "parts/construction/constructionstream.h"
#include "parts/construction/constructionworker.h"
#include "parts/core/dumpwriter.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

namespace {

// The step has only Command set; every other field keeps the CConstructionProcess defaults.
CConstructionProcess ProcessOfKind(int32_t kind) {
  CConstructionProcess step;
  step.Command = kind;
  return step;
}

// A rectangle step at (0, 0) of the given size, over its rectangle.
CConstructionProcess SizedStep(int32_t kind, int32_t width, int32_t height) {
  CConstructionProcess step = ProcessOfKind(kind);
  step.DestRect[0] = 0;
  step.DestRect[1] = 0;
  // Slots 4 and 5 are the width and height, the same slots the stream's W and H fields use; slots
  // 2 and 3 keep their defaults.
  step.DestRect[4] = width;
  step.DestRect[5] = height;
  step.Whole = false;
  return step;
}

// Dump writes under this key and ReadEX looks it up, so the two stay in step.
const std::string& StepListKey() { return SJIS("手順リスト"); }

}  // namespace

// ===========================================================================
// The program
// ===========================================================================

bool CConstructionSprite::Append(CConstructionProcess& step) {
  // Always true, so the Add operations can return its result in the same way as the CG checks that
  // can fail.
  m_steps.Append(step);
  return true;
}

bool CConstructionSprite::AddCreateSurface(int32_t width, int32_t height) {
  // Clearing makes the creating step the first in the list, and any earlier steps are lost.
  m_steps.Clear();
  CConstructionProcess step = SizedStep(0, width, height);
  return Append(step);
}

bool CConstructionSprite::AddCreatePixelOnlySurface(int32_t width, int32_t height) {
  m_steps.Clear();
  CConstructionProcess step = SizedStep(1, width, height);
  return Append(step);
}

bool CConstructionSprite::AddCreateCGSurface(const std::string& name) {
  // The list is cleared before the CG check, so an unknown CG leaves it empty, and a later Build
  // then keeps the old picture and returns true.
  m_steps.Clear();
  if (!cgmanager::ExistsCG(name))
    return false;
  CConstructionProcess step;
  step.SetCreateCGSurface(name);
  return Append(step);
}

bool CConstructionSprite::AddFill(int32_t width, int32_t height, int32_t r, int32_t g, int32_t b) {
  CConstructionProcess step;
  step.SetFill(0, 0, width, height, r, g, b, false);
  return Append(step);
}

bool CConstructionSprite::AddBlendFill(int32_t width, int32_t height, int32_t r, int32_t g, int32_t b) {
  CConstructionProcess step;
  // The blend alpha is fixed at 255.
  step.SetBlendFill(0, 0, width, height, r, g, b, 255, false);
  return Append(step);
}

bool CConstructionSprite::AddFillWithAlpha(int32_t width, int32_t height, int32_t r, int32_t g, int32_t b,
                                           int32_t a) {
  CConstructionProcess step;
  step.SetFillWithAlpha(0, 0, width, height, r, g, b, a, false);
  return Append(step);
}

bool CConstructionSprite::AddGradient(int32_t width, int32_t height, int32_t r1, int32_t g1, int32_t b1, int32_t r2,
                                      int32_t g2, int32_t b2) {
  CConstructionProcess step;
  step.SetGradient(0, 0, width, height, r1, g1, b1, r2, g2, b2, false);
  return Append(step);
}

bool CConstructionSprite::AddRectangle(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                                       int32_t b) {
  CConstructionProcess step;
  step.SetRectanglePixel(x, y, width, height, r, g, b, 1, false, 0);
  return Append(step);
}

bool CConstructionSprite::AddCGPartCopy(const std::string& name, int32_t destWidth, int32_t destHeight,
                                        int32_t sourceWidth, int32_t sourceHeight) {
  // Checked before the list is touched, so an unknown CG leaves the program as it was.
  if (!cgmanager::ExistsCG(name))
    return false;
  CConstructionProcess step;
  step.SetCGPartCopy(name, 0, 0, destWidth, destHeight, 0, 0, sourceWidth, sourceHeight, 1);
  return Append(step);
}

bool CConstructionSprite::AddAlphaMapGradientVertical(int32_t y, int32_t width, int32_t height, int32_t fromAlpha,
                                                      int32_t toAlpha) {
  CConstructionProcess step;
  step.SetAlphaMapGradientVertical(0, y, width, height, fromAlpha, toAlpha, false);
  return Append(step);
}

bool CConstructionSprite::AddAlphaMapGradientHorizontal(int32_t x, int32_t width, int32_t height, int32_t fromAlpha,
                                                        int32_t toAlpha) {
  CConstructionProcess step;
  step.SetAlphaMapGradientHorizontal(x, 0, width, height, fromAlpha, toAlpha, false);
  return Append(step);
}

bool CConstructionSprite::AddLineWithAlpha(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r, int32_t g,
                                           int32_t b) {
  CConstructionProcess step;
  step.SetLinePixelAlpha(x1, y1, x2, y2, r, g, b, 255, 1, false, 0);
  return Append(step);
}

// The caller's step is appended as given, with no kind or CG check and no clearing for creating
// kinds.
bool CConstructionSprite::AddStep(const CConstructionProcess& step) {
  m_steps.Append(step);
  return true;
}

void CConstructionSprite::SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Placement is forgotten even when the values are rejected below.
  ForgetPlacement();
  // Any negative value, for example (0, 0, -1, 10), leaves both the area and the dirty flag
  // unchanged, while zero sizes are accepted.
  if (x < 0 || y < 0 || width < 0 || height < 0)
    return;
  m_area = common::CRect(x, y, width, height);
  m_dirty = true;
}

// ===========================================================================
// Building
// ===========================================================================

bool CConstructionSprite::BeginBuild() {
  // This runs before the empty check, so even a build of an empty list ends what
  // KeepsPlacementUnder vouched for.
  ForgetPlacement();
  if (m_steps.IsEmpty())
    return false;
  // The picture is released before the worker runs, so a missing worker or a null result leaves
  // the sprite showing nothing.
  m_surface.Release();
  m_dirty = true;
  return true;
}

// The holder's SetSurface makes the engine sprite when there is none, clears
// the explicit area and, for a surface still empty, the one-frame hold.
void CConstructionSprite::Show(ISurface* surface) {
  ForgetPlacement();
  m_surface.SetSurface(surface);
}

bool CConstructionSprite::Build() {
  // An empty list counts as success and leaves the current picture in place.
  if (!BeginBuild())
    return true;
  // Built here (or nothing shown): the picture has its size.
  m_kept.WatchSize(false);
  // No worker means false, and the old surface has already been released.
  if (m_worker == nullptr)
    return false;
  bool failed = false;
  // failed reports a step that failed, yet a surface can still come back and is shown below.
  const common::CInterfacePtr<ISurface> surface = m_worker->Run(m_steps, failed);
  if (surface.IsNull())
    return false;
  Show(surface.Get());
  // A partly painted surface stays shown while the call reports false.
  return !failed;
}

bool CConstructionSprite::BuildAsync() {
  if (!BeginBuild())
    return true;
  // The size is watched because the worker thread may change the picture's size after this
  // returns.
  m_kept.WatchSize(true);
  if (m_worker == nullptr)
    return false;
  // StartBuild hands back the surface at once while painting goes on, so true does not mean the
  // steps succeeded.
  const common::CInterfacePtr<ISurface> surface = m_worker->StartBuild(m_steps);
  if (surface.IsNull())
    return false;
  Show(surface.Get());
  return true;
}

// ===========================================================================
// The sprite operations
// ===========================================================================

void CConstructionSprite::ApplyDrawState(SPartsDrawState& state) {
  // The size is read before the holder places: a size the worker changes in
  // between then tells the next update to place again.
  m_kept.Record(m_surface);
  if (!m_surface.HasSprite())
    return;
  // The sprite's own area replaces whatever surfaceArea the caller passed before the holder
  // places.
  state.surfaceArea = m_area;
  m_surface.ApplyDrawState(state);
}

void CConstructionSprite::SetMipmap(bool mipmap) {
  ForgetPlacement();
  if (m_surface.HasSprite())
    m_surface.GetSprite()->mipmap = mipmap;
}

bool CConstructionSprite::HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) {
  // Placing a copy leaves the caller's state untouched.
  SPartsDrawState copy = state;
  ApplyDrawState(copy);
  // ApplyDrawState just recorded this placement, so it is forgotten again and a placement made
  // only for the hit test is never vouched for.
  ForgetPlacement();
  return m_surface.HitTest(x, y, pixelTest);
}

int32_t CConstructionSprite::GetWidth() const {
  // The width of the area after ClipSurfaceArea clips it against the surface.
  return ClipSurfaceArea(m_surface.GetWidth(), m_surface.GetHeight(), m_area).size.width;
}

int32_t CConstructionSprite::GetHeight() const {
  return ClipSurfaceArea(m_surface.GetWidth(), m_surface.GetHeight(), m_area).size.height;
}

void CConstructionSprite::CollectEngineSprites(EngineSpriteList& list) const {
  list.push_back(m_surface.GetSprite());
}

bool CConstructionSprite::Save(fileimage::CFileImageMaker& writer) const {
  // The order is count, each step, then x, y, width and height, which is the order Load reads
  // back.
  writer.WriteInt32(m_steps.Count());
  for (const CConstructionProcess& step : m_steps.Steps())
    WriteConstructionStep(writer, step, kConstructionStreamVersion);
  writer.WriteInt32(m_area.position.x);
  writer.WriteInt32(m_area.position.y);
  writer.WriteInt32(m_area.size.width);
  writer.WriteInt32(m_area.size.height);
  return true;
}

// A short stream fails at once: the steps read so far stay, nothing is
// built and the area is kept.  So does a stream of more steps than its own
// steps' bytes pay for (ConstructionStepBudget before each step).
bool CConstructionSprite::Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) {
  ForgetPlacement();
  if (texturesSuspended)
    m_surface.SuspendTexture();
  else
    m_surface.ResumeTexture();
  // Cleared before anything is read, so a stream that fails part way leaves only the steps read so
  // far.
  m_steps.Clear();
  int32_t count = 0;
  if (!reader.ReadInt32(count))
    return false;
  // paid adds up the bytes of the steps read so far, each step capped at
  // kConstructionBytesPerStep.
  size_t paid = 0;
  for (int32_t i = 0; i < count; ++i) {
    // ConstructionStepBudget turns the bytes paid so far into a number of steps allowed, and an
    // index at or past that number ends the load.
    if (size_t(i) >= ConstructionStepBudget(paid))
      return false;
    const uint8_t* const at = reader.GetCursor();
    CConstructionProcess step;
    if (!ReadConstructionStep(reader, version, step))
      return false;
    // The cap stops one large step, such as long text or many points, from paying for many later
    // steps.
    paid += std::min(size_t(reader.GetCursor() - at), kConstructionBytesPerStep);
    m_steps.Append(step);
  }
  int32_t area[4] = {};
  for (int32_t& value : area)
    if (!reader.ReadInt32(value))
      return false;
  // Build's result is not used, so Load returns true even when a step fails to paint.
  Build();
  // Set after the build; negative values keep the previous area.
  SetSurfaceArea(area[0], area[1], area[2], area[3]);
  return true;
}

// ===========================================================================
// Dump and EX
// ===========================================================================

bool CConstructionSprite::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  writer.WriteLine(StepListKey());
  // Each step's lines are indented two nest units, and its header line one unit.
  const std::string stepIndent = indent + kDumpNestUnit + kDumpNestUnit;
  int32_t number = 1;
  for (const CConstructionProcess& step : m_steps.Steps()) {
    writer.WriteLine(std::string(kDumpNestUnit) + SJIS("手順") + DumpIntText(number++));
    CDumpWriter stepWriter(stepIndent, out);
    step.DumpText(stepWriter);
  }
  DumpSurfaceArea(writer, m_area);
  return true;
}

bool CConstructionSprite::ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) {
  ForgetPlacement();
  if (texturesSuspended)
    m_surface.SuspendTexture();
  else
    m_surface.ResumeTexture();
  m_steps.Clear();
  // With no step-list node the list stays empty, and Build then keeps the old picture.
  if (IEXTreeReader* list = tree.GetNode(StepListKey())) {
    const int count = list->GetNodeCount();
    const common::CEXTreeReader steps(list);
    for (int i = 0; i < count; ++i) {
      const std::string name = steps.GetNodeName(i);
      // Nodes without a name are skipped, and the steps follow the order of the nodes, not the
      // numbers in their names.
      if (name.empty())
        continue;
      CConstructionProcess step;
      // The step's read result is not checked, and the step is appended however its read ends.
      step.ReadEX(version, common::CEXTreeReader(steps.GetNode(name)));
      m_steps.Append(step);
    }
  }
  Build();
  bool present = false;
  const common::CRect area = ReadEXSurfaceArea(tree, present);
  // A negative value keeps the old area and dirty flag, and ReadEX still returns true.
  if (area.position.x < 0 || area.position.y < 0 || area.size.width < 0 || area.size.height < 0)
    return true;
  m_area = area;
  m_dirty = true;
  return true;
}

}  // namespace partsengine
