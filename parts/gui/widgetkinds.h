// The widget kinds of this folder: the view of each widget type code (0-15)
// as rows of the parts' kind table (parts/core/kindtable.h).  A new widget
// kind adds its row in widgetkinds.cpp.
#pragma once

namespace partsengine {

class CPartsKindTable;

void RegisterWidgetKinds(CPartsKindTable& table);

}  // namespace partsengine
