// The kind folders of the parts engine, handed to the kind table at the
// engine's start (parts/core/kindtable.h).  A new kind folder adds its line.
#include "parts/construction/constructionkinds.h"
#include "parts/core/kindtable.h"
#include "parts/flat/flatkinds.h"
#include "parts/gui/widgetkinds.h"
#include "parts/sprites/spritekinds.h"

namespace partsengine {

void RegisterPartsKinds(CPartsKindTable& table) {
  RegisterSpriteKinds(table);
  RegisterConstructionKinds(table);
  RegisterFlatKinds(table);
  RegisterWidgetKinds(table);
}

}  // namespace partsengine
