/*
 * Keeps the CG and sound pairs of a flat sprite in two hash maps keyed by the lookup form of a
 * name, and moves them to and from a binary file image, a text dump and an EX tree. Every add goes
 * through AddCGPair or AddSoundPair, which load the replacement at once, so pairs from Load and
 * ReadEX are loaded as well. Every lookup normalizes its name through FindCG or FindSound. Save
 * and Dump walk the pairs in name order and write CG pairs before sound pairs, the order Load
 * reads them back in.
 */
#include "parts/flat/flatnamepairs.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "media/cg/cgmanager.h"
#include "parts/core/dumpwriter.h"
#include "parts/flat/flatdata.h"

namespace partsengine {

namespace {

// Bucket count the maps start with and return to after a clear; with a max load factor of 1.0 they
// rehash once they hold more pairs than buckets.
constexpr size_t kInitialBuckets = 8;

// The same text serves as the dump title and as the EX tree node name, so a list's dump title
// matches the node ReadEX looks up.
const std::string& CGPairListKey() { return SJIS("ＣＧ名ペアリスト"); }
const std::string& SoundPairListKey() { return SJIS("サウンド名ペアリスト"); }
const std::string& PairKeyPrefix() { return SJIS("ペア"); }
// Used both as the dump key and as the EX tree key of PlaybackRate.
const std::string kRateKey = "FPS";

// The entries of a pair map in name order: the map's own order depends on
// how it was filled, and a save or a dump must not change with it.
template <class Map>
std::vector<const typename Map::value_type*> PairsByName(const Map& pairs) {
  // Pointers into the map stay valid only while the map is unchanged, so the result must be used
  // before any add or remove.
  std::vector<const typename Map::value_type*> sorted;
  sorted.reserve(pairs.size());
  for (const auto& entry : pairs)
    sorted.push_back(&entry);
  // Keys are unique within a map, so this byte-wise order is total and the same pairs always save
  // and dump to the same bytes.
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return sorted;
}

template <class Map>
void SavePairs(fileimage::CFileImageMaker& writer, const Map& pairs) {
  // Count first, then each name and replacement as zero-ended strings in name order, the layout
  // LoadPairs reads.
  writer.WriteInt32(static_cast<int32_t>(pairs.size()));
  for (const auto* entry : PairsByName(pairs)) {
    writer.WriteCString(entry->first);
    writer.WriteCString(entry->second.replacement);
  }
}

template <class Map>
void DumpPairs(CDumpWriter& writer, const std::string& title, const Map& pairs) {
  writer.WriteLine(title);
  int32_t index = 0;
  for (const auto* entry : PairsByName(pairs)) {
    const auto& [name, pair] = *entry;
    // Pairs are numbered from 0 in name order, so the third name by order is written under the
    // prefix followed by "2"; 16 bytes hold any int32 in decimal.
    char number[16];
    std::snprintf(number, sizeof number, "%d", index++);
    // Name and replacement are escaped and written as a two-item array under the nested indent.
    writer.WriteLine(std::string(kDumpNestUnit) + PairKeyPrefix() + number + " = [\"" + EscapeDumpString(name) +
                     "\", \"" + EscapeDumpString(pair.replacement) + "\"]");
  }
}

// Pairs of a list read one by one; a count of 0 or less reads none.
template <class Add>
bool LoadPairs(fileimage::CFileImageAnalyser& reader, const Add& add) {
  // A negative count makes the loop run zero times, so it is not treated as an error.
  int32_t count = 0;
  if (!reader.ReadInt32(count))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    std::string replacement;
    // A short read stops here; pairs added by earlier iterations stay in the map.
    if (!reader.ReadCString(name) || !reader.ReadCString(replacement))
      return false;
    // A name that comes twice keeps the later replacement, since each add overwrites the pair of
    // the same normalized name.
    add(name, replacement);
  }
  return true;
}

template <class Add>
void ReadEXPairs(const common::CEXTreeReader& tree, const std::string& key, const Add& add) {
  // A missing list adds nothing and is not an error.
  IEXTreeReader* list = tree.GetNode(key);
  if (list == nullptr)
    return;
  const common::CEXTreeReader entries(list);
  // Values are taken by position and each one's array is fetched by its value name; item 0 gives
  // the name, item 1 the replacement, and a missing item gives an empty string.
  const int count = list->GetValueCount();
  for (int i = 0; i < count; ++i) {
    const common::CEXArrayReader pair(entries.GetArray(entries.GetValueName(i)));
    add(pair.GetString(0, std::string()), pair.GetString(1, std::string()));
  }
}

}  // namespace

// Same bucket setup that ClearCGPairs and ClearSoundPairs restore.
CFlatNamePairs::CFlatNamePairs() {
  m_cgPairs.max_load_factor(1.0f);
  m_cgPairs.rehash(kInitialBuckets);
  m_soundPairs.max_load_factor(1.0f);
  m_soundPairs.rehash(kInitialBuckets);
}

const CFlatNamePairs::SCGPair* CFlatNamePairs::FindCG(std::string_view name) const {
  // An empty map answers without normalizing the name.
  if (m_cgPairs.empty())
    return nullptr;
  auto found = m_cgPairs.find(NormalizeFlatName(name));
  // The returned pointer lives only until the map next changes.
  return found == m_cgPairs.end() ? nullptr : &found->second;
}

const CFlatNamePairs::SSoundPair* CFlatNamePairs::FindSound(std::string_view name) const {
  if (m_soundPairs.empty())
    return nullptr;
  auto found = m_soundPairs.find(NormalizeFlatName(name));
  return found == m_soundPairs.end() ? nullptr : &found->second;
}

void CFlatNamePairs::AddCGPair(std::string_view name, const std::string& replacement) {
  SCGPair pair;
  pair.replacement = replacement;
  // The CG is loaded before the pair is stored, so even a pair whose CG fails to load replaces an
  // earlier pair of that name.
  pair.surface = cgmanager::LoadCGSurface(replacement);
  m_cgPairs[NormalizeFlatName(name)] = std::move(pair);
}

std::string CFlatNamePairs::GetCGPairName(std::string_view name) const {
  const SCGPair* pair = FindCG(name);
  return pair ? pair->replacement : std::string();
}

bool CFlatNamePairs::HasCGPair(std::string_view name) const { return FindCG(name) != nullptr; }

common::CInterfacePtr<ISurface> CFlatNamePairs::GetCGPairSurface(std::string_view name) const {
  const SCGPair* pair = FindCG(name);
  return pair ? pair->surface : common::CInterfacePtr<ISurface>();
}

// Outputs are untouched both when no pair exists and when its surface is empty.
void CFlatNamePairs::GetCGPairSize(std::string_view name, int32_t& width, int32_t& height) const {
  const SCGPair* pair = FindCG(name);
  if (pair == nullptr)
    return;
  if (ISurface* surface = pair->surface.Get()) {
    width = surface->GetWidth();
    height = surface->GetHeight();
  }
}

// Erasing an absent name does nothing.
void CFlatNamePairs::RemoveCGPair(std::string_view name) { m_cgPairs.erase(NormalizeFlatName(name)); }

void CFlatNamePairs::ClearCGPairs() {
  // Swapping with an empty map also drops the bucket array that clear() would keep; the rehash
  // then restores the starting size.
  CGPairMap().swap(m_cgPairs);
  m_cgPairs.max_load_factor(1.0f);
  m_cgPairs.rehash(kInitialBuckets);
}

void CFlatNamePairs::AddSoundPair(std::string_view name, const std::string& replacement) {
  SSoundPair pair;
  pair.replacement = replacement;
  pair.sound = CreateFlatSound(replacement);
  m_soundPairs[NormalizeFlatName(name)] = std::move(pair);
}

std::string CFlatNamePairs::GetSoundPairName(std::string_view name) const {
  const SSoundPair* pair = FindSound(name);
  return pair ? pair->replacement : std::string();
}

common::CInterfacePtr<ISound> CFlatNamePairs::GetSoundObject(std::string_view name) const {
  const SSoundPair* pair = FindSound(name);
  return pair ? pair->sound : common::CInterfacePtr<ISound>();
}

void CFlatNamePairs::RemoveSoundPair(std::string_view name) { m_soundPairs.erase(NormalizeFlatName(name)); }

void CFlatNamePairs::ClearSoundPairs() {
  SoundPairMap().swap(m_soundPairs);
  m_soundPairs.max_load_factor(1.0f);
  m_soundPairs.rehash(kInitialBuckets);
}

void CFlatNamePairs::Save(fileimage::CFileImageMaker& writer) const {
  SavePairs(writer, m_cgPairs);
  SavePairs(writer, m_soundPairs);
  writer.WriteFloat(PlaybackRate);
}

// Both maps are emptied first so a file never merges with pairs already held.
bool CFlatNamePairs::Load(fileimage::CFileImageAnalyser& reader) {
  ClearCGPairs();
  ClearSoundPairs();
  if (!LoadPairs(reader, [this](const std::string& n, const std::string& r) { AddCGPair(n, r); }))
    return false;
  if (!LoadPairs(reader, [this](const std::string& n, const std::string& r) { AddSoundPair(n, r); }))
    return false;
  // The rate is read last; if it is short, the load fails with both maps already filled.
  return reader.ReadFloat(PlaybackRate);
}

void CFlatNamePairs::Dump(CDumpWriter& writer) const {
  DumpPairs(writer, CGPairListKey(), m_cgPairs);
  DumpPairs(writer, SoundPairListKey(), m_soundPairs);
  writer.WriteFloat(kRateKey, PlaybackRate);
}

void CFlatNamePairs::ReadEX(const common::CEXTreeReader& tree) {
  ClearCGPairs();
  ClearSoundPairs();
  ReadEXPairs(tree, CGPairListKey(), [this](const std::string& n, const std::string& r) { AddCGPair(n, r); });
  ReadEXPairs(tree, SoundPairListKey(), [this](const std::string& n, const std::string& r) { AddSoundPair(n, r); });
  // A missing FPS key sets the rate to 0.0, unlike the 1.0 a new object starts with.
  PlaybackRate = tree.GetFloat(kRateKey, 0.0f);
}

}  // namespace partsengine
