// A panel and a form drawn through the sprite engine on the surfaceless
// device: the panel's top fade band and the form's caption and client read
// back where they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/llparts.h"
#include "parts/core/partslist.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/form.h"
#include "parts/gui/panel.h"
#include "tests/parts/core/partsrender.h"

namespace partsrender {
namespace {

using namespace partsengine;

class FormRender : public PartsRenderTest {
protected:
  Surface Draw(const std::vector<CGUIComponent*>& parts) {
    SPartsDrawState layer;
    layer.SetProjection(CGUIModel().projection);
    for (int pass = 0; pass < 2; ++pass) {
      for (CGUIComponent* p : parts)
        p->Update(0, 0, layer, 0, 0);
    }
    chipmunk::ClearDrawSprites();
    PushBackground();
    LLPartsList above;
    for (CGUIComponent* p : parts)
      p->GetView()->CollectDrawParts(above, false);
    for (CLLParts* llparts : above)
      llparts->DrawSprites();
    return Render();
  }
  static void ExpectBackground(const Surface& picture, int x, int y, const char* what) {
    const Rgba got = PixelAt(*picture.Get(), x, y);
    EXPECT_EQ((std::vector<int>{got[0], got[1], got[2]}),
              (std::vector<int>{kBackground[0], kBackground[1], kBackground[2]}))
        << what;
  }
  static void ExpectGrey(const Surface& picture, int x, int y, int grey, const char* what) {
    const Rgba got = PixelAt(*picture.Get(), x, y);
    for (int i = 0; i < 3; ++i)
      EXPECT_LE(std::abs(got[size_t(i)] - grey), 4) << what << ": " << got[0] << "," << got[1] << "," << got[2];
  }
};

TEST_F(FormRender, APanelsTopBandAndAFormsCaptionAndClientReadBack) {
  SSpriteContext context;
  CPartsListTable registry(nullptr, &context);
  auto panel = registry.GetOrCreateComponent(1);
  panel->SetType(kPartsTypePanel, 1);
  auto& panelView = *static_cast<CGUIPanelView*>(panel->GetView());
  panelView.Model().SetSize(60, 40);
  panelView.Model().SetGradient(0, 10);
  panel->Model().x = 90;
  panel->Model().y = 70;

  auto form = registry.GetOrCreateComponent(2);
  form->SetType(kPartsTypeForm, 1);
  auto& formView = *static_cast<CGUIFormView*>(form->GetView());
  formView.SetSizeClamped(70, 100);
  formView.Model().SetCloseButtonEnabled(false);
  form->Model().x = 10;
  form->Model().y = 10;

  Surface picture = Draw({panel.get(), form.get()});
  // The panel: transparent at the top edge, half way in the band's middle,
  // its colour below the band.
  ExpectBackground(picture, 110, 70, "panel top row");
  const Rgba half = PixelAt(*picture.Get(), 110, 75);
  EXPECT_NEAR(half[0], 110, 6);
  EXPECT_NEAR(half[2], 237, 6);
  ExpectGrey(picture, 110, 90, 220, "panel body");
  // The form: the caption colour 50 with the inactive add of 30, the client
  // colour 120, the background around it.
  ExpectGrey(picture, 10 + 60, 10 + 2, 80, "caption");
  ExpectGrey(picture, 10 + 35, 10 + 60, 120, "client");
  ExpectGrey(picture, 10 + 1, 10 + 60, 80, "frame border");
  ExpectBackground(picture, 10 + 71, 10 + 60, "beside the form");
  // Both offer their drawing as a mask: the panel its own, the form its
  // client's.
  EXPECT_NE(panel->GetClipperSprite(), nullptr);
  EXPECT_NE(form->GetClipperSprite(), nullptr);
  EXPECT_NE(form->GetClipperSprite(), formView.SubPart(CGUIFormView::kFrame).GetClipperSprite());
  KeepScreenshot("panel_and_form", {picture});
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace partsrender
