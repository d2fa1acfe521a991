// The button (parts type 0): one face sub-part showing a normal, an
// on-cursor and a down image, each with the button's text drawn on it, and a
// disabled look.  The images come from flats or CGs named by a base name and
// the state suffixes, else from the plain drawer in the button's colour (or a
// drawer the owner of the button hands in, as scroll bars do for their arrow
// buttons).  The face is clickable and switches its own states from the
// mouse; the button passes its events on to the script, except clicks while
// it is disabled.
//
// Save block, in order: width, height (int32); enabled (byte); colour R, G,
// B (int32); font type, font size (int32); font colour B, G, R (int32);
// weight, edge (float); edge colour B, G, R (int32); CG name, flat name, text
// (zero-ended); text position (a byte, an int32 before version 39); character
// spacing, line spacing (int32).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/textsurface.h"
#include "parts/gui/widgetface.h"
#include "parts/gui/widgetview.h"

namespace common {
class CEXTreeReader;
}
namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

template <class Model>
struct SWidgetKey;

class IAddConstructionPartsProcess;

// The first data version whose text position is one byte.
inline constexpr int32_t kButtonBytePositionVersion = 39;

class CGUIButtonModel : public CWidgetFaceModelBase {
public:
  // 200 x 30, text in the middle.
  CGUIButtonModel() : CWidgetFaceModelBase(200, 30, 5) {}
  virtual ~CGUIButtonModel() = default;
  CGUIButtonModel(const CGUIButtonModel&) = default;
  CGUIButtonModel& operator=(const CGUIButtonModel&) = default;

  // The derived names (base name + state suffix) follow; all empty for an
  // empty name.  Marks the model changed only when the name differs.
  void SetCGName(const std::string& name);
  void SetFlatName(const std::string& name);
  // 0 normal, 1 on-cursor, 2 down, 3 disabled.
  const std::string& GetDerivedCGName(int32_t index) const { return m_cgNames[index & 3]; }
  const std::string& GetDerivedFlatName(int32_t index) const { return m_flatNames[index & 3]; }
  // 0 normal, 1 on-cursor, 2 down, 3 disabled; borrowed, not saved.
  void SetCustomDrawer(int32_t index, IAddConstructionPartsProcess* drawer);
  IAddConstructionPartsProcess* GetCustomDrawer(int32_t index) const { return m_drawers[index & 3]; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // False when the record ends early (the fields read before stay set);
  // changed on success.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  // A missing key reads as 0 or empty; changed.
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  std::string m_cgNames[4];
  std::string m_flatNames[4];
  IAddConstructionPartsProcess* m_drawers[4] = {};

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUIButtonModel>>& Keys();
};

class CGUIButtonView final : public CGUIWidgetView {
public:
  CGUIButtonView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool IsCreatedWhenLoaded() const override { return true; }

  // MouseClick is dropped while the button is disabled; everything else
  // goes on.
  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  // The size of the normal image (the disabled one while disabled): the
  // flat's, else the CG's, else the model's.
  void GetSize(int32_t& width, int32_t& height, int32_t state) const override;
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override { return m_model.Load(version, reader); }
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) override {
    return m_model.ReadEX(tree);
  }

  CGUIButtonModel& Model() { return m_model; }
  const CGUIButtonModel& Model() const { return m_model; }
  CGUIComponent& Face() const { return *m_face; }

private:
  ~CGUIButtonView() override = default;
  void Rebuild();
  // One state s (1-3) of the face from the images of `index` (0-3).
  void BuildState(CGUIPartsView& face, int32_t state, int32_t index, bool shiftText);
  void SynchroniseFace();

  CGUIComponent* m_face;
  CGUIButtonModel m_model;
};

// A new button view; the pointer holds its one reference.
CGUIView* CreateButtonView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
