#include "parts/core/kindtable.h"

#include "parts/core/component.h"

namespace partsengine {

void CPartsKindTable::AddSprites(std::span<const SSpriteKindRow> rows) {
  for (const SSpriteKindRow& row : rows) {
    if (IsCode(row.type))
      m_sprites[size_t(row.type)] = row.make;
  }
}

void CPartsKindTable::AddViews(std::span<const SViewKindRow> rows) {
  for (const SViewKindRow& row : rows) {
    if (IsCode(row.type))
      m_views[size_t(row.type)] = row.make;
  }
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

const CPartsKindTable& PartsKinds() {
  static const CPartsKindTable table = [] {
    CPartsKindTable filled;
    RegisterPartsKinds(filled);
    return filled;
  }();
  return table;
}

}  // namespace partsengine
