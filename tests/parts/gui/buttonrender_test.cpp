// A plain button drawn through the sprite engine on the surfaceless device:
// its normal, on-cursor and down faces read back with their gradients and
// frames where the button is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/button.h"
#include "tests/parts/core/partsrender.h"

namespace partsrender {
namespace {

using namespace partsengine;

class ButtonRender : public PartsRenderTest {
protected:
  Surface DrawState(CGUIComponent& button, int32_t faceState) {
    SPartsDrawState layer;
    layer.SetProjection(CGUIModel().projection);
    button.Update(0, 0, layer, 0, 0);
    auto& view = *static_cast<CGUIButtonView*>(button.GetView());
    view.Face().GetPartsView()->SetState(faceState);
    button.Update(0, 0, layer, 0, 0);
    chipmunk::ClearDrawSprites();
    PushBackground();
    LLPartsList ignored;
    view.CollectDrawParts(ignored, false);
    return Render();
  }
};

TEST_F(ButtonRender, ThePlainFacesReadBack) {
  SSpriteContext context;
  CPartsListTable registry(nullptr, &context);
  auto button = registry.GetOrCreateComponent(1);
  button->SetType(kPartsTypeButton, 1);
  auto& view = *static_cast<CGUIButtonView*>(button->GetView());
  view.Model().SetSize(100, 40);
  button->Model().x = 30;
  button->Model().y = 20;
  // Per face: the gradient's middle row (row 20 of 40), the top frame row,
  // the bottom frame row, in colour 200.
  struct SFaceCase {
    int32_t state;
    int middle, light, dark;
  } faces[] = {{1, 200, 240, 110}, {2, 230, 240, 110}, {3, 190, 150, 240}};
  std::vector<Surface> pictures;
  for (const SFaceCase& f : faces) {
    Surface picture = DrawState(*button, f.state);
    pictures.push_back(picture);
    const struct {
      const char* what;
      int x, y, grey;
    } points[] = {{"middle", 30 + 50, 20 + 20, f.middle},
                  {"top frame", 30 + 50, 20 + 0, f.light},
                  {"bottom frame", 30 + 50, 20 + 39, f.dark},
                  {"left frame", 30 + 1, 20 + 20, f.light},
                  {"right frame", 30 + 99, 20 + 20, f.dark}};
    for (const auto& p : points) {
      const Rgba got = PixelAt(*picture.Get(), p.x, p.y);
      for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(got[size_t(i)] - p.grey), 3)
            << "state " << f.state << " " << p.what << ": " << got[0] << "," << got[1] << "," << got[2];
    }
    // Outside the button the background shows.
    EXPECT_EQ(PixelAt(*picture.Get(), 29, 40), kBackground);
    EXPECT_EQ(PixelAt(*picture.Get(), 130, 40), kBackground);
  }
  KeepScreenshot("button_faces", pictures);
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace partsrender
