/*
 * Keeps three parallel vectors indexed by type code: sprite makers, view makers and Shift-JIS
 * names. Reserve grows them together, so they always share one length. Kind rows fill them, and
 * lookups outside the range answer null or empty. The make calls fall back to the CG sprite or the
 * parts view. One function-local table is copied over whole by SetPartsKinds and read through
 * PartsKinds.
 */
#include "parts/core/kindtable.h"

#include <algorithm>

#include "base/sjis.h"
#include "parts/core/component.h"

namespace partsengine {

CPartsKindTable::CPartsKindTable()
    : m_sprites(size_t(kPartsTypeCount)), m_views(size_t(kPartsTypeCount)), m_names(size_t(kPartsTypeCount)) {
  m_names[size_t(kPartsTypeLowLevel)] = common::SJISFromUTF8Literal("低レベルパーツ");
}

bool CPartsKindTable::Reserve(int32_t type) {
  if (type < 0 || type > kMaxPartsTypeCode)
    return false;
  // Only grows: a lower code leaves the length alone, and new entries start null and empty.
  if (type >= Count()) {
    m_sprites.resize(size_t(type) + 1);
    m_views.resize(size_t(type) + 1);
    m_names.resize(size_t(type) + 1);
  }
  return true;
}

void CPartsKindTable::AddSprites(std::span<const SSpriteKindRow> rows) {
  for (const SSpriteKindRow& row : rows) {
    if (!Reserve(row.type))
      continue;
    m_sprites[size_t(row.type)] = row.make;
    // A null name stores the empty string, which FindCode never matches.
    m_names[size_t(row.type)] = row.name ? common::SJISFromUTF8Literal(row.name) : std::string();
  }
}

void CPartsKindTable::AddViews(std::span<const SViewKindRow> rows) {
  for (const SViewKindRow& row : rows) {
    if (!Reserve(row.type))
      continue;
    m_views[size_t(row.type)] = row.make;
    m_names[size_t(row.type)] = row.name ? common::SJISFromUTF8Literal(row.name) : std::string();
  }
}

const std::string& CPartsKindTable::GetName(int32_t type) const {
  static const std::string none;
  return IsCode(type) ? m_names[size_t(type)] : none;
}

int32_t CPartsKindTable::FindCode(const std::string& name) const {
  if (name.empty())
    return Count();
  // std::find returns end when the name is absent, so the distance is Count(); a duplicated name
  // resolves to its lowest code.
  return static_cast<int32_t>(std::find(m_names.begin(), m_names.end(), name) - m_names.begin());
}

SpriteKindMaker CPartsKindTable::FindSprite(int32_t type) const {
  return IsCode(type) ? m_sprites[size_t(type)] : nullptr;
}

ViewKindMaker CPartsKindTable::FindView(int32_t type) const { return IsCode(type) ? m_views[size_t(type)] : nullptr; }

CSprite* CPartsKindTable::MakeSprite(const SSpriteKindArgs& args) const {
  SpriteKindMaker make = FindSprite(args.type);
  if (!make)
    make = FindSprite(kPartsTypeCG);
  return make ? make(args) : nullptr;
}

CGUIView* CPartsKindTable::MakeView(int32_t type, SSpriteContext* context, CPartsListTable* registry,
                                    CGUIComponent& component) const {
  if (ViewKindMaker make = FindView(type))
    return make(type, context, registry, component);
  return CreatePartsView(context, registry, component);
}

namespace {

CPartsKindTable& KindTable() {
  static CPartsKindTable table;
  return table;
}

}  // namespace

const CPartsKindTable& PartsKinds() { return KindTable(); }

// This is a copy assignment, so the service makers are replaced along with the rows.
void SetPartsKinds(const CPartsKindTable& table) { KindTable() = table; }

}  // namespace partsengine
