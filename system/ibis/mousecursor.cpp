// The mouse cursor's hiding rules and its settings file.
#include "system/ibis/mousecursor.h"

#include "base/file.h"
#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/isavedata.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/window.h"

namespace ibis {

namespace {

constexpr char kTag[4] = {'A', 'M', 'C', '\0'};
constexpr int32_t kVersion = 2;

}  // namespace

// ---------------------------------------------------------------------------
// The settings record

std::vector<uint8_t> EncodeMouseCursorSettings(const SMouseCursorSettings& settings) {
  fileimage::CFileImageMaker out;
  out.WriteBytes(kTag, 4);
  out.WriteInt32(kVersion);
  out.WriteInt32(settings.hideWhenIdle ? 1 : 0);
  out.WriteInt32(settings.hideOnInput ? 1 : 0);
  out.WriteInt32(settings.hideOnPadUse ? 1 : 0);
  return out.GetBytes();
}

bool DecodeMouseCursorSettings(const std::vector<uint8_t>& bytes, SMouseCursorSettings& settings) {
  fileimage::CFileImageAnalyser in(bytes.data(), bytes.size());
  char tag[4] = {};
  int32_t version = 0;
  if (!in.ReadBytes(tag, 4) || std::string_view(tag, 4) != std::string_view(kTag, 4))
    return false;
  if (!in.ReadInt32(version) || version < 0 || version > kVersion)
    return false;
  // Every field the version holds is read before anything changes, so a
  // short record leaves the settings as they were.
  int32_t values[3] = {0, 0, 0};
  for (int32_t i = 0; i <= version; ++i) {
    if (!in.ReadInt32(values[i]))
      return false;
  }
  settings.hideWhenIdle = values[0] != 0;
  settings.hideOnInput = values[1] != 0;
  settings.hideOnPadUse = values[2] != 0;
  return true;
}

// ---------------------------------------------------------------------------
// CMouseCursor

CMouseCursor::CMouseCursor(platform::ICursorDisplay* display)
    : m_display(display ? *display : platform::SystemCursorDisplay()) {
  savedata::CreateSaveData(m_store);
}

CMouseCursor::~CMouseCursor() {
  // The display's count is the process's: a cursor object that goes away
  // while it hides the cursor gives it back, or it would stay hidden.
  Show();
}

uint64_t CMouseCursor::Now() const { return m_clock ? m_clock->Milliseconds() : 0; }

void CMouseCursor::Tick(platform::IWindow& window, bool foreground) {
  SCursorSample sample;
  sample.foreground = foreground;
  int width = 0;
  int height = 0;
  window.GetClientSize(width, height);
  if (window.GetCursorPos(sample.x, sample.y))
    sample.insideClient = sample.x >= 0 && sample.y >= 0 && sample.x < width && sample.y < height;
  Tick(sample);
}

void CMouseCursor::Tick(const SCursorSample& sample) {
  const bool moved = sample.x != m_lastX || sample.y != m_lastY;
  m_lastX = sample.x;
  m_lastY = sample.y;

  // Outside the game's client area the cursor belongs to the desktop.
  if (!sample.foreground || !sample.insideClient) {
    Show();
    m_hiddenWhileIdle = false;
    m_lastMoveTime = Now();
    return;
  }
  if (m_menuOpen) {
    Show();
    ResetIdle();
    return;
  }
  if (m_hiddenByGame) {
    Hide();
    return;
  }
  if (m_settings.hideWhenIdle) {
    if (moved) {
      m_hiddenWhileIdle = false;
      Show();
      m_lastMoveTime = Now();
    } else if (!m_hiddenWhileIdle && Now() - m_lastMoveTime >= kIdleDelay) {
      m_hiddenWhileIdle = true;
      Hide();
    }
  }
  if (moved && ((m_settings.hideOnInput && m_hiddenByInput) || (m_settings.hideOnPadUse && m_hiddenByPad))) {
    m_hiddenByInput = false;
    m_hiddenByPad = false;
    Show();
    ResetIdle();
  }
}

void CMouseCursor::HideFor(bool enabled, bool& hiddenFlag) {
  if (!enabled || hiddenFlag)
    return;
  const uint64_t now = Now();
  // One hide per second at most, so a key pressed just after the mouse
  // brought the cursor back does not make it flicker.
  if (m_inputHideDone && now - m_lastInputHideTime < kInputHideSpacing)
    return;
  hiddenFlag = true;
  Hide();
  m_lastInputHideTime = now;
  m_inputHideDone = true;
}

void CMouseCursor::OnInput() { HideFor(m_settings.hideOnInput, m_hiddenByInput); }

void CMouseCursor::OnPadUse() { HideFor(m_settings.hideOnPadUse, m_hiddenByPad); }

void CMouseCursor::SetHiddenByGame(bool hidden) {
  if (hidden == m_hiddenByGame)
    return;
  if (hidden) {
    Hide();
    m_hiddenByGame = true;
    return;
  }
  // Ending the game's hide must not end a hide the player asked for.
  if (!m_hiddenByInput && !m_hiddenByPad && !m_hiddenWhileIdle)
    Show();
  ResetIdle();
  m_hiddenByGame = false;
}

void CMouseCursor::ResetIdle() {
  m_hiddenWhileIdle = false;
  m_lastMoveTime = Now();
}

void CMouseCursor::Show() {
  if (m_shown)
    return;
  m_display.SetVisible(true);
  m_shown = true;
}

void CMouseCursor::Hide() {
  if (!m_shown)
    return;
  m_display.SetVisible(false);
  m_shown = false;
}

bool CMouseCursor::SetConfig(int type, int value) {
  const bool on = value != 0;
  switch (type) {
    case 0:
      if (on == m_settings.hideWhenIdle)
        return true;
      if (on) {
        ResetIdle();
      } else if (!m_hiddenByGame) {
        Show();
        ResetIdle();
      }
      m_settings.hideWhenIdle = on;
      return true;
    case 1:
    case 2: {
      bool& setting = type == 1 ? m_settings.hideOnInput : m_settings.hideOnPadUse;
      bool& hidden = type == 1 ? m_hiddenByInput : m_hiddenByPad;
      if (on == setting)
        return true;
      setting = on;
      if (!on && hidden) {
        hidden = false;
        if (!m_hiddenByGame)
          Show();
      }
      return true;
    }
    default:
      return false;
  }
}

bool CMouseCursor::GetConfig(int type, int* value) const {
  if (value == nullptr)
    return false;
  switch (type) {
    case 0:
      *value = m_settings.hideWhenIdle ? 1 : 0;
      return true;
    case 1:
      *value = m_settings.hideOnInput ? 1 : 0;
      return true;
    case 2:
      *value = m_settings.hideOnPadUse ? 1 : 0;
      return true;
    default:
      return false;
  }
}

bool CMouseCursor::Save() {
  // Runs without a save folder (tests, tools) keep no settings; that is not
  // a failed save the player must hear of.
  if (globals::SaveFolder().empty())
    return false;
  const std::vector<uint8_t> bytes = EncodeMouseCursorSettings(m_settings);
  if (m_store.IsNull() || !m_store->Write(m_fileName, bytes))
    return usernotice::Error(
        common::FormatString(SJIS("セーブファイル【 %s 】\nの保存に失敗しました"), m_fileName.c_str()));
  return true;
}

bool CMouseCursor::Load() {
  if (m_store.IsNull() || !m_store->Exists(m_fileName))
    return true;
  std::vector<uint8_t> bytes;
  if (!m_store->ReadAtMost(m_fileName, bytes, filesystem::kMaxSettingsFileBytes) || bytes.empty())
    return usernotice::Error(
        common::FormatString(SJIS("セーブファイル【 %s 】\nの読み込みに失敗しました"), m_fileName.c_str()));
  return DecodeMouseCursorSettings(bytes, m_settings);
}

}  // namespace ibis
