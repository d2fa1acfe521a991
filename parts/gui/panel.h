// The panel (parts type 12): a rectangle of one colour with optional alpha
// fades along its four sides, drawn by one sub-part whose surface is a short
// construction program (a surface, an alpha fill, then one alpha-map
// gradient per side whose band is not 0).  Forms build their frame, client
// area, icon placeholder, drag line and edge highlights from panels; a panel
// offers its drawing as the mask of the parts it clips.
//
// Save block: width, height, red, green, blue, alpha, top, bottom, left and
// right band (ten int32).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

class CGUIPanelModel {
public:
  virtual ~CGUIPanelModel() = default;

  // Stored unclamped; the model is marked changed only when a value differs.
  void SetSize(int32_t width, int32_t height);
  void SetColor(int32_t red, int32_t green, int32_t blue, int32_t alpha);
  // The band widths of the fades (0 top, 1 bottom, 2 left, 3 right): a
  // value below 1 is stored as 0; marked changed whenever the value given
  // differs from the stored one.
  void SetGradient(int32_t side, int32_t width);
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  int32_t GetColor(int32_t channel) const { return m_color[channel & 3]; }
  int32_t GetGradient(int32_t side) const { return m_gradient[side & 3]; }

  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // False on a short record (the values read before stay).
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  // Missing values read as 0: a panel without "色" is transparent black.
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  int32_t m_width = 200;
  int32_t m_height = 200;
  int32_t m_color[4] = {220, 220, 220, 255};
  int32_t m_gradient[4] = {0, 0, 0, 0};
  bool m_changed = true;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUIPanelModel>>& Keys();
};

class CGUIPanelView final : public CGUIWidgetView {
public:
  CGUIPanelView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool IsCreatedWhenLoaded() const override { return true; }
  // The children get the panel's own size change.
  bool TakeChildSizeChange(int32_t& width, int32_t& height) override {
    m_childSize.TakeChange(*this, width, height);
    return true;
  }
  void RememberSize() override { m_childSize.Remember(*this); }

  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  void GetSize(int32_t& width, int32_t& height, int32_t) const override {
    width = m_model.GetWidth();
    height = m_model.GetHeight();
  }
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override { return m_model.Load(version, reader); }
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) override {
    return m_model.ReadEX(tree);
  }
  // The drawing's engine sprite when its state 1 shows a CG or a
  // construction; empty otherwise.
  std::shared_ptr<chipmunk::CSprite> GetClipperSprite() const override;

  CGUIPanelModel& Model() { return m_model; }
  const CGUIPanelModel& Model() const { return m_model; }
  CGUIComponent& Drawing() const { return *m_drawing; }

private:
  ~CGUIPanelView() override = default;
  void Rebuild();
  void SynchroniseDrawing();

  CRememberedWidgetSize m_childSize;
  CGUIComponent* m_drawing;
  CGUIPanelModel m_model;
};

// A new panel view; the pointer holds its one reference.
CGUIView* CreatePanelView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
