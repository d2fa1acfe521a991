// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// Menus as command tables, accelerators and timers.
#include "system/hostapi/windowwrappers.h"

#include <algorithm>

#include "platform/clock.h"

namespace win32only {

namespace {

// The search is depth-first in menu order, comparing a plain item and then searching its popup, so
// the first match wins; separators and popups themselves never match.
SMenuItem* Find(std::vector<SMenuItem>& items, uint32_t command) {
  for (SMenuItem& item : items) {
    if (!item.separator && item.popup.empty() && item.command == command)
      return &item;
    if (SMenuItem* found = Find(item.popup, command))
      return found;
  }
  return nullptr;
}

const SMenuItem* Find(const std::vector<SMenuItem>& items, uint32_t command) {
  // The mutable search only reads the items, so the const overload reuses it.
  return Find(const_cast<std::vector<SMenuItem>&>(items), command);
}

}  // namespace

// ---------------------------------------------------------------------------
// CMenu

void CMenu::Destroy() {
  // A menu created again after Destroy starts with no items.
  m_items.clear();
  m_exists = false;
}

bool CMenu::InsertItem(size_t position, const std::string& text, uint32_t command) {
  if (!m_exists)
    return false;
  SMenuItem item;
  item.command = command;
  item.text = text;
  // The position is clamped to the size, so position 10 on a three-item menu appends at index 3.
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(std::min(position, m_items.size())), item);
  return true;
}

bool CMenu::InsertSeparator(size_t position) {
  if (!m_exists)
    return false;
  SMenuItem item;
  item.separator = true;
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(std::min(position, m_items.size())), item);
  return true;
}

bool CMenu::InsertSubMenu(size_t position, const std::string& text, std::vector<SMenuItem> items) {
  if (!m_exists)
    return false;
  SMenuItem item;
  item.text = text;
  item.popup = std::move(items);
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(std::min(position, m_items.size())), std::move(item));
  return true;
}

bool CMenu::IsSubMenuAt(size_t position) const {
  return m_exists && position < m_items.size() && !m_items[position].popup.empty();
}

bool CMenu::DisableItem(uint32_t command) {
  SMenuItem* item = m_exists ? Find(m_items, command) : nullptr;
  if (item == nullptr)
    return false;
  item->disabled = true;
  return true;
}

bool CMenu::SetRadioCheck(uint32_t command, bool on) {
  SMenuItem* item = m_exists ? Find(m_items, command) : nullptr;
  if (item == nullptr)
    return false;
  // Any found item becomes a radio item, even when on is false.
  item->radio = true;
  item->checked = on;
  return true;
}

bool CMenu::GetRadioCheck(uint32_t command) const {
  const SMenuItem* item = FindItem(command);
  return item != nullptr && item->checked;
}

bool CMenu::IsEnabled(uint32_t command) const {
  const SMenuItem* item = FindItem(command);
  return item != nullptr && !item->disabled;
}

const SMenuItem* CMenu::FindItem(uint32_t command) const { return m_exists ? Find(m_items, command) : nullptr; }

// ---------------------------------------------------------------------------
// CAccelerator

uint32_t CAccelerator::Translate(int virtualKey, uint8_t modifiers) const {
  for (const SAccelerator& entry : m_table) {
    // The first entry in table order with the same key and exactly the same modifiers wins, so an
    // entry for Ctrl alone does not answer Ctrl+Shift.
    if (entry.virtualKey == virtualKey && entry.modifiers == modifiers)
      return entry.command;
  }
  // 0 also means "no command", so an entry whose command is 0 cannot be told apart from no match.
  return 0;
}

// ---------------------------------------------------------------------------
// CTimer

void CTimer::Set(uint32_t id, uint32_t intervalMilliseconds) {
  m_id = id;
  m_interval = intervalMilliseconds;
  // The interval counts from this call, so a restart delays the next tick by a full interval.
  m_last = platform::Clock().Milliseconds();
}

bool CTimer::Due() {
  if (m_id == 0)
    return false;
  const uint64_t now = platform::Clock().Milliseconds();
  // A clock reading earlier than the last tick restarts the interval instead of underflowing the
  // unsigned difference.
  if (now < m_last) {
    m_last = now;  // another clock was installed: start the interval again
    return false;
  }
  if (now - m_last < m_interval)
    return false;
  // With interval 100 and last tick 1000, a check at 1230 ticks, and the next tick is due at 1330,
  // not 1300.
  m_last = now;
  return true;
}

}  // namespace win32only
