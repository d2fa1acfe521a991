// How widgets fill the states of their sub-parts: the construction steps on a
// state of a plain parts view, a state shown as a flat, the lookup of a state
// image by base name and suffix, and the measuring and placing of a widget's
// text on a face.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/textsurface.h"

namespace partsengine {

class CConstructionSprite;
class CGUIPartsView;
class IAddConstructionPartsProcess;
struct SSpriteContext;

// The state suffixes of widget image names.
std::string WidgetNormalSuffix();
std::string WidgetOnCursorSuffix();
std::string WidgetDownSuffix();
std::string WidgetDisabledSuffix();
// By state index: 0 normal, 1 on-cursor, 2 down, any other disabled.
std::string WidgetStateSuffix(int32_t index);

// ---- construction on a state of a plain parts view ------------------------------
// The state's construction sprite (the slot made one first); null for no slot.
CConstructionSprite* GetConstructionSprite(CGUIPartsView& view, int32_t state);
bool ClearConstruction(CGUIPartsView& view, int32_t state);
// The steps start over with a pixel surface (no alpha) of the size.
bool ConstructionCreatePixelSurface(CGUIPartsView& view, int32_t width, int32_t height, int32_t state);
// The steps start over with the CG's surface; false when there is no such CG.
bool ConstructionCreateCGSurface(CGUIPartsView& view, const std::string& name, int32_t state);
// The text blended at (x, y).
bool ConstructionAddText(CGUIPartsView& view, int32_t x, int32_t y, const std::string& text,
                         const textsurface::CTextSurfaceProperty& property, int32_t charSpacing, int32_t lineSpacing,
                         int32_t state);
// The drawer's steps on the state (nothing for no drawer); true.
bool ApplyConstructionBuilder(CGUIPartsView& view, IAddConstructionPartsProcess* drawer, int32_t width, int32_t height,
                              int32_t state);
bool BuildConstruction(CGUIPartsView& view, int32_t state);
// The state shows the flat.
bool SetStateFlat(CGUIPartsView& view, const std::string& name, int32_t state);

// ---- state images ---------------------------------------------------------------
bool WidgetFlatExists(SSpriteContext* context, const std::string& name);
bool WidgetCGExists(const std::string& name);

// ---- text on a face -------------------------------------------------------------
// The text's size: 0 x 0 when empty; each character adds the spacing and its
// drawn width; the widest line less one spacing by the lines' cells plus the
// line spacing between them.
void MeasureWidgetText(const textsurface::CTextSurfaceProperty& property, const std::string& text, int32_t charSpacing,
                       int32_t lineSpacing, int32_t& width, int32_t& height);
// Where a text of that size goes in an area by the text position (1-9 in
// reading order, 3 pixels from each side); (0, 0) for any other position.
void PlaceWidgetText(int32_t areaWidth, int32_t areaHeight, int32_t textWidth, int32_t textHeight, int32_t position,
                     int32_t& x, int32_t& y);

}  // namespace partsengine
