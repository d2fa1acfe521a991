// "PartsEngine" activities: the main scene's activities by the names the
// script gives them, loaded from a file or a text, made empty, written back
// as text and released; their children by name, the tools' closed and
// locked marks, the end keys, the extension and the background image.
//
// Every function but the loads, the creation and the file test looks the
// activity up first: without it a setter does nothing and a getter answers
// false, 0, -1 or "".
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "parts/core/activitycache.h"
#include "parts/core/activitydata.h"
#include "parts/core/activityfilemanager.h"
#include "parts/core/engine.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {
namespace {

CActivityCache* MainActivityCache() {
  CGUIEngine* engine = Engine();
  return engine ? &engine->MainScene().Activities() : nullptr;
}

CActivityData* FindActivityByName(const std::string& activity) {
  CActivityCache* cache = MainActivityCache();
  return cache ? cache->Find(activity) : nullptr;
}

// The activity's answer through `read`, or `none` without the activity.
template <class T, class F>
T ReadActivity(const std::string& activity, T none, F read) {
  const CActivityData* data = FindActivityByName(activity);
  return data ? T(read(*data)) : none;
}

template <class F>
void EditActivity(const std::string& activity, F edit) {
  if (CActivityData* data = FindActivityByName(activity))
    edit(*data);
}

}  // namespace

// ---- the table ---------------------------------------------------------------------------

bool IsActivityLoaded(const std::string& activity) {
  CActivityCache* cache = MainActivityCache();
  return cache && cache->Contains(activity);
}

// False, changing nothing, for a name in use.
bool CreateActivity(const std::string& activity) {
  CActivityCache* cache = MainActivityCache();
  return cache && cache->CreateEmpty(activity);
}

// The children's parts go (a locked one stays); their user ids, -1 for a
// parts already gone, are written into ids, which an activity without
// children leaves as it was.
bool ReleaseActivity(const std::string& activity, CIntArray ids) {
  CGUIEngine* engine = Engine();
  std::vector<int32_t> tags;
  if (!engine || !engine->UnloadActivity(activity, tags))
    return false;
  return tags.empty() || ids.Assign(tags);
}

// The text is left as it was when the activity cannot be written.
bool GetActivityText(CRefString text, const std::string& activity) {
  CGUIEngine* engine = Engine();
  const CActivityData* data = FindActivityByName(activity);
  std::string dump;
  if (!data || !data->DumpText(dump, engine->MainScene()))
    return false;
  text.Set(dump);
  return true;
}

// A failed read adds no entry; the parts it made stay.
bool LoadActivityFromText(const std::string& activity, const std::string& text, bool ignoreEditorShow) {
  CGUIEngine* engine = Engine();
  return engine && engine->MainScene().Activities().LoadFromText(activity, text, ignoreEditorShow, engine->MainScene());
}

bool LoadActivity(const std::string& activity, const std::string& fileName, bool ignoreEditorShow) {
  CGUIEngine* engine = Engine();
  return engine &&
         engine->MainScene().Activities().LoadFromFile(activity, fileName, ignoreEditorShow, engine->MainScene());
}

// Only while activities are read from the loose folder; the file is
// replaced whole or not at all.
bool SaveActivity(const std::string& activity, const std::string& fileName) {
  CGUIEngine* engine = Engine();
  return engine && engine->MainScene().Activities().SaveToFile(activity, fileName, engine->MainScene());
}

bool ExistsActivityFile(const std::string& fileName) {
  CGUIEngine* engine = Engine();
  return engine && engine->ActivityFileManager().Exists(fileName);
}

// ---- children --------------------------------------------------------------------------------

// False for a name or a parts number already among the children.
bool AddActivityParts(const std::string& activity, const std::string& child, int32_t parts) {
  CActivityData* data = FindActivityByName(activity);
  return data && data->RegisterName(child, parts);
}

// The name becomes a removed name; the parts stays.  True also for a name
// that is no child.
bool RemoveActivityParts(const std::string& activity, const std::string& child) {
  CActivityData* data = FindActivityByName(activity);
  if (!data)
    return false;
  data->ReleaseName(child);
  return true;
}

bool ClearActivityParts(const std::string& activity) {
  CActivityData* data = FindActivityByName(activity);
  if (!data)
    return false;
  data->ReleaseNames();
  return true;
}

int32_t GetActivityPartsCount(const std::string& activity) {
  return ReadActivity(activity, 0, [](const CActivityData& d) { return d.GetCount(); });
}

// Children are counted in name order.  Nothing is written for an index
// outside 0..count-1 or when parts names no variable.
bool GetActivityPartsAt(int32_t index, const std::string& activity, CRefString child, CRefInt parts) {
  const CActivityData* data = FindActivityByName(activity);
  std::string name;
  int32_t number = 0;
  if (!data || !parts.Exists() || !data->GetEntry(index, name, number))
    return false;
  child.Set(name);
  parts.Set(number);
  return true;
}

bool ExistsActivityParts(const std::string& activity, const std::string& child) {
  return ReadActivity(activity, false, [&](const CActivityData& d) { return d.HasName(child); });
}

bool ActivityHasParts(const std::string& activity, int32_t parts) {
  return ReadActivity(activity, false, [&](const CActivityData& d) { return !d.FindName(parts).empty(); });
}

int32_t GetActivityPartsNumber(const std::string& activity, const std::string& child) {
  return ReadActivity(activity, 0, [&](const CActivityData& d) { return d.FindNumber(child); });
}

std::string GetActivityPartsName(const std::string& activity, int32_t parts) {
  return ReadActivity(activity, std::string(), [&](const CActivityData& d) { return d.FindName(parts); });
}

// ---- extension and background --------------------------------------------------------------

// -1 when the extension did not parse, or without the activity.
int32_t GetActivityExtensionNumber(const std::string& activity) {
  return ReadActivity(activity, -1, [](const CActivityData& d) { return d.GetEXNumber(); });
}

// The old "MainEXFile" number is released; text that parses is registered
// under a new one.
void SetActivityExtension(const std::string& activity, const std::string& text) {
  EditActivity(activity, [&](CActivityData& d) { d.SetExtension(text); });
}

std::string GetActivityExtension(const std::string& activity) {
  return ReadActivity(activity, std::string(), [](const CActivityData& d) { return d.GetExtension(); });
}

void SetActivityBackgroundImage(const std::string& activity, const std::string& name) {
  EditActivity(activity, [&](CActivityData& d) { d.SetBackgroundImage(name); });
}

std::string GetActivityBackgroundImage(const std::string& activity) {
  return ReadActivity(activity, std::string(), [](const CActivityData& d) { return d.GetBackgroundImage(); });
}

// ---- closed and locked marks -----------------------------------------------------------------

void SetActivityPartsClosed(const std::string& activity, const std::string& child) {
  EditActivity(activity, [&](CActivityData& d) { d.AddClosedName(child); });
}

bool IsActivityPartsClosed(const std::string& activity, const std::string& child) {
  return ReadActivity(activity, false, [&](const CActivityData& d) { return d.ClosedNames().count(child) != 0; });
}

void SetActivityPartsLocked(const std::string& activity, const std::string& child) {
  EditActivity(activity, [&](CActivityData& d) { d.AddLockedName(child); });
}

bool IsActivityPartsLocked(const std::string& activity, const std::string& child) {
  return ReadActivity(activity, false, [&](const CActivityData& d) { return d.LockedNames().count(child) != 0; });
}

// ---- end keys ----------------------------------------------------------------------------------

void AddActivityEndKey(const std::string& activity, int32_t key) {
  EditActivity(activity, [&](CActivityData& d) { d.AddEndKey(key); });
}

void RemoveActivityEndKey(const std::string& activity, int32_t key) {
  EditActivity(activity, [&](CActivityData& d) { d.RemoveEndKey(key); });
}

bool HasActivityEndKey(const std::string& activity, int32_t key) {
  return ReadActivity(activity, false, [&](const CActivityData& d) { return d.HasEndKey(key); });
}

int32_t GetActivityEndKeyCount(const std::string& activity) {
  return ReadActivity(activity, 0, [](const CActivityData& d) { return int32_t(d.EndKeys().size()); });
}

// In ascending order; 0 outside 0..count-1.
int32_t GetActivityEndKeyAt(const std::string& activity, int32_t index) {
  return ReadActivity(activity, 0, [&](const CActivityData& d) {
    const std::set<int32_t>& keys = d.EndKeys();
    if (index < 0 || size_t(index) >= keys.size())
      return 0;
    auto it = keys.begin();
    std::advance(it, index);
    return *it;
  });
}

}  // namespace partsengine::script
