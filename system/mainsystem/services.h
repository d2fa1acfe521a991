// The main system's small service objects: clock, game version, development
// environment window, finalizer list and system variables.  Each is a member
// of the main system; none is reference counted.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/imainsystem.h"

namespace mainsystem {

class CTimer : public ITimer {
public:
  ~CTimer() override = default;
  // Milliseconds since the latest Reset, from the never-decreasing clock.
  int GetTime() override;
  void Reset();

private:
  uint32_t m_base = 0;
};

class CGameVersion : public IGameVersion {
public:
  ~CGameVersion() override = default;
  void SetVersion(int version) override { m_version = version; }
  int GetVersion() override { return m_version; }

private:
  int m_version = 100;
};

class CIDEWnd : public IIDEWnd {
public:
  ~CIDEWnd() override = default;
  uintptr_t GetWindow() override { return m_window; }
  void SetWindow(uintptr_t window) { m_window = window; }

private:
  uintptr_t m_window = 0;
};

class CSetCallback : public ISetCallback {
public:
  ~CSetCallback() override { Clear(); }
  void SetCallback(IInterface* object) override;
  // Releases every held object in list order and empties the list.
  void Clear();
  size_t Count() const { return m_objects.size(); }

private:
  std::vector<common::CInterfacePtr<IInterface>> m_objects;
};

class CSystemVariable : public ISystemVariable {
public:
  ~CSystemVariable() override = default;
  bool Exists(const char* name) override { return Has(m_first, name); }
  void Set(const char* name, const char* value) override { Put(m_first, name, value); }
  const char* Get(const char* name) override { return Find(m_first, name); }
  int Count() override { return static_cast<int>(m_first.size()); }
  const char* ValueAt(int index) override { return At(m_first, index); }
  void Erase(const char* name) override { Remove(m_first, name); }
  bool Exists2(const char* name) override { return Has(m_second, name); }
  void Set2(const char* name, const char* value) override { Put(m_second, name, value); }
  const char* Get2(const char* name) override { return Find(m_second, name); }
  int Count2() override { return static_cast<int>(m_second.size()); }
  const char* ValueAt2(int index) override { return At(m_second, index); }
  void Erase2(const char* name) override { Remove(m_second, name); }
  void Clear();

private:
  using Table = std::unordered_map<std::string, std::string>;
  static bool Has(const Table& table, const char* name);
  static void Put(Table& table, const char* name, const char* value);
  static const char* Find(const Table& table, const char* name);
  static const char* At(const Table& table, int index);
  static void Remove(Table& table, const char* name);

  Table m_first;
  Table m_second;
};

// The version text: "Version.txt" of the game folder up to its first zero
// byte when it exists and is not empty, else the number as "%d.%02d" of its
// hundreds and remainder.
std::string ComposeVersionText(int version);
std::string FormatVersionNumber(int version);

}  // namespace mainsystem
