/*
 * Plays a numbered series of CGs as a loop. The name is a format with one integer conversion, and
 * frame n for each n from start to start + count − 1 loads into its own surface. Draw draws every
 * frame's surface, while ApplyDrawState makes only the current one visible. AdvanceTime steps
 * m_current by elapsed milliseconds, carrying the leftover in m_remainder. m_restartPending makes
 * the first AdvanceTime after SetLoopCG or RestartTime consume nothing. Save, Load, Dump and
 * ReadEX carry the name, start, count, interval and area.
 */
#include "parts/sprites/loopcgsprite.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "parts/core/dumpwriter.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

namespace {

const std::string& LoopStartKey() { return SJIS("開始番号"); }
const std::string& LoopCountKey() { return SJIS("枚数"); }
const std::string& MillisecondsKey() { return SJIS("表示ミリ秒"); }

// The name of frame number n: a number within the int range formats as an
// int, one past it (start near the limit) in full.
std::string FrameName(const std::string& format, int64_t n) {
  // Values in the int range are passed as int32, so a plain %d receives an int. For example, start
  // 2147483647 with count 2 formats the second frame from 2147483648 as an int64.
  if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
    return common::FormatString(format, static_cast<int32_t>(n));
  return common::FormatString(format, n);
}

}  // namespace

// Accepts at most one conversion, which must be d, i, u, o, x or X with optional flags, width,
// precision and an h, hh or l length; %% is literal. Examples: "bg%03d" and "100%%" pass; "a%s",
// "%d%d", "%lld" and a trailing lone "%" fail. A name with no conversion passes.
bool IsLoopCGNameFormat(const std::string& name) {
  // Read up to the first NUL, as the formatter reads it.
  const std::string_view text(name.c_str());
  int conversions = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%')
      continue;
    // After %%, scanning resumes past the second %.
    if (++i < text.size() && text[i] == '%')
      continue;
    while (i < text.size() && std::string_view("-+ #0").find(text[i]) != std::string_view::npos)
      ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      ++i;
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    }
    // Only a single l is taken, so in %lld the second l meets the conversion check and fails.
    if (i < text.size() && text[i] == 'h')
      i += (i + 1 < text.size() && text[i + 1] == 'h') ? 2 : 1;
    else if (i < text.size() && text[i] == 'l')
      ++i;
    // The end of the text, or any other character, where the conversion letter belongs rejects the
    // name.
    if (i >= text.size() || std::string_view("diuoxX").find(text[i]) == std::string_view::npos)
      return false;
    if (++conversions > 1)
      return false;
  }
  return true;
}

CLoopCGSprite::CLoopCGSprite() = default;
CLoopCGSprite::~CLoopCGSprite() = default;

bool CLoopCGSprite::SetLoopCG(const std::string& name, int32_t start, int32_t count, int32_t milliseconds) {
  // Changing any of the four values rebuilds the frame list from scratch; the same values only
  // reset the timing below.
  if (name != m_name || start != m_start || count != m_count || milliseconds != m_milliseconds) {
    m_frames.clear();
    // Counts above kMaxFrames are refused. A count of 0 or less loads no frame and is stored as
    // given.
    if (count > kMaxFrames)
      return false;
    // A name that cannot take the one frame number loads no frame.
    if (count > 0 && !IsLoopCGNameFormat(name))
      return false;
    // In 64 bits: a start near the int limit neither overflows nor wraps.
    for (int64_t n = start; n < int64_t{start} + count; ++n) {
      auto frame = std::make_unique<CSpriteSurface>();
      // Suspension is applied before loading, so new frames match the sprite's current texture
      // mode.
      if (m_noTexture)
        frame->SuspendTexture();
      if (!frame->LoadCG(FrameName(name, n), true))
        return false;
      m_frames.push_back(std::move(frame));
    }
    m_name = name;
    m_count = count;
    m_start = start;
    m_milliseconds = milliseconds;
  }
  // Back to the first frame, and the next AdvanceTime is consumed by the pending restart.
  m_current = 0;
  m_remainder = 0;
  m_restartPending = true;
  m_dirty = true;
  return true;
}

void CLoopCGSprite::SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  const common::CRect area(x, y, width, height);
  if (area == m_area)
    return;
  m_area = area;
  m_dirty = true;
}

const CSpriteSurface* CLoopCGSprite::CurrentFrame() const {
  // Null when there are no frames or m_current is out of range.
  if (m_current < 0 || static_cast<size_t>(m_current) >= m_frames.size())
    return nullptr;
  return m_frames[static_cast<size_t>(m_current)].get();
}

void CLoopCGSprite::Draw() {
  for (const auto& frame : m_frames)
    frame->Draw();
}

void CLoopCGSprite::ApplyDrawState(SPartsDrawState& state) {
  // Every frame gets the same area.
  state.surfaceArea = m_area;
  for (size_t i = 0; i < m_frames.size(); ++i) {
    CSpriteSurface& frame = *m_frames[i];
    // The loop stops at the first frame without a sprite, leaving later frames untouched.
    if (!frame.HasSprite())
      break;
    // Only the current frame is visible, although Draw draws them all.
    frame.SetVisible(static_cast<int64_t>(i) == m_current);
    frame.ApplyDrawState(state);
  }
}

void CLoopCGSprite::SetMipmap(bool mipmap) {
  for (const auto& frame : m_frames)
    if (frame->HasSprite())
      frame->GetSprite()->mipmap = mipmap;
}

bool CLoopCGSprite::HasSprite() const {
  return std::any_of(m_frames.begin(), m_frames.end(), [](const auto& frame) { return frame->HasSprite(); });
}

bool CLoopCGSprite::HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) {
  // With no current frame nothing is hit. Otherwise only the current frame is tested, after
  // ApplyDrawState on a copy has set its visibility and area.
  if (CurrentFrame() == nullptr)
    return false;
  SPartsDrawState copy = state;
  ApplyDrawState(copy);
  return CurrentFrame()->HitTest(x, y, pixelTest);
}

int32_t CLoopCGSprite::GetWidth() const {
  const CSpriteSurface* frame = CurrentFrame();
  // The current frame's size clipped by m_area, or 0 when there is no frame.
  return frame == nullptr ? 0 : ClipSurfaceArea(frame->GetWidth(), frame->GetHeight(), m_area).size.width;
}

int32_t CLoopCGSprite::GetHeight() const {
  const CSpriteSurface* frame = CurrentFrame();
  return frame == nullptr ? 0 : ClipSurfaceArea(frame->GetWidth(), frame->GetHeight(), m_area).size.height;
}

void CLoopCGSprite::SuspendTextures() {
  // The flag is kept so that frames SetLoopCG loads later start suspended too.
  m_noTexture = true;
  for (const auto& frame : m_frames)
    frame->SuspendTexture();
}

void CLoopCGSprite::ResumeTextures() {
  m_noTexture = false;
  for (const auto& frame : m_frames)
    frame->ResumeTexture();
}

void CLoopCGSprite::AdvanceTime(int32_t elapsedMilliseconds) {
  // An interval below 1 stops the animation and also rules out division by zero below.
  if (m_milliseconds < 1 || m_frames.empty())
    return;
  // The first call after a set or restart is discarded whole.
  if (m_restartPending) {
    m_restartPending = false;
    return;
  }
  // For example, an interval of 100, remainder 30 and elapsed 250 give t = 280, so 2 periods and
  // remainder 80. Elapsed −50 gives t = −20, floored to −1 period and remainder 80; with 4 frames,
  // frame 0 becomes frame 3.
  const int64_t t = int64_t{elapsedMilliseconds} + m_remainder;
  // Floored, so a negative time steps back rather than leaving a negative
  // remainder or frame.
  int64_t periods = t / m_milliseconds;
  int64_t remainder = t % m_milliseconds;
  if (remainder < 0) {
    remainder += m_milliseconds;
    --periods;
  }
  const int64_t frames = static_cast<int64_t>(m_frames.size());
  // Wraps m_current into 0..frames − 1, also for negative steps.
  int64_t current = (m_current + periods) % frames;
  if (current < 0)
    current += frames;
  // The remainder lies in 0..interval − 1, so it fits an int32.
  m_remainder = static_cast<int32_t>(remainder);
  m_current = static_cast<int32_t>(current);
  m_dirty = true;
}

void CLoopCGSprite::RestartTime() {
  // Unlike SetLoopCG, the current frame is kept; only the carry is cleared.
  m_restartPending = true;
  m_remainder = 0;
  m_dirty = true;
}

void CLoopCGSprite::CollectEngineSprites(EngineSpriteList& list) const {
  // One engine sprite per frame, in frame order.
  for (const auto& frame : m_frames)
    list.push_back(frame->GetSprite());
}

bool CLoopCGSprite::Save(fileimage::CFileImageMaker& writer) const {
  // Field order must match Load: name, start, count, interval, then the area.
  writer.WriteCString(m_name);
  writer.WriteInt32(m_start);
  writer.WriteInt32(m_count);
  writer.WriteInt32(m_milliseconds);
  writer.WriteInt32(m_area.position.x);
  writer.WriteInt32(m_area.position.y);
  writer.WriteInt32(m_area.size.width);
  writer.WriteInt32(m_area.size.height);
  return true;
}

bool CLoopCGSprite::Load(int32_t, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) {
  // Set before SetLoopCG so that frames it loads start in the requested texture mode.
  m_noTexture = texturesSuspended;
  std::string name;
  int32_t start = 0, count = 0, milliseconds = 0;
  int32_t area[4] = {};
  if (!reader.ReadCString(name) || !reader.ReadInt32(start) || !reader.ReadInt32(count) ||
      !reader.ReadInt32(milliseconds))
    return false;
  for (int32_t& value : area)
    if (!reader.ReadInt32(value))
      return false;
  // The area is set first, and SetLoopCG's result is the load's result.
  SetSurfaceArea(area[0], area[1], area[2], area[3]);
  return SetLoopCG(name, start, count, milliseconds);
}

bool CLoopCGSprite::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  writer.WriteString(CGNameKey(), m_name);
  writer.WriteInt(LoopStartKey(), m_start);
  writer.WriteInt(LoopCountKey(), m_count);
  writer.WriteInt(MillisecondsKey(), m_milliseconds);
  DumpSurfaceArea(writer, m_area);
  return true;
}

bool CLoopCGSprite::ReadEX(int32_t, const common::CEXTreeReader& tree, bool texturesSuspended) {
  m_noTexture = texturesSuspended;
  bool present = false;
  const common::CRect area = ReadEXSurfaceArea(tree, present);
  SetSurfaceArea(area.position.x, area.position.y, area.size.width, area.size.height);
  // The result is not checked, and missing keys give 0, so a loop read without a count loads no
  // frame.
  SetLoopCG(tree.GetString(CGNameKey(), std::string()), tree.GetInt(LoopStartKey(), 0), tree.GetInt(LoopCountKey(), 0),
            tree.GetInt(MillisecondsKey(), 0));
  return true;
}

}  // namespace partsengine
