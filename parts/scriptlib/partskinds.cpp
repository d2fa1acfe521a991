// A new kind folder adds its line to RegisterPartsKinds.
#include "parts/scriptlib/partskinds.h"

#include "parts/construction/constructionkinds.h"
#include "parts/core/kindtable.h"
#include "parts/flat/flatkinds.h"
#include "parts/gui/widgetkinds.h"
#include "parts/sprites/spritekinds.h"

namespace partsengine {

// Each kind folder's registration adds its rows to the same table, one folder after another.
void RegisterPartsKinds(CPartsKindTable& table) {
  RegisterSpriteKinds(table);
  RegisterConstructionKinds(table);
  RegisterFlatKinds(table);
  RegisterWidgetKinds(table);
}

void StartPartsKinds() {
  CPartsKindTable table;
  // Every folder's rows are in the table before SetPartsKinds receives it, so core gets the full
  // set at once.
  RegisterPartsKinds(table);
  SetPartsKinds(table);
}

}  // namespace partsengine
