// STAND-IN for the screen transitions until their effects land: a transition
// object that keeps its target size and knows no effect, so selecting one
// fails, nothing ever runs and the view draws its current list straight onto
// the frame.  The transitions' owner deletes this file and defines
// viewtrans::CreateViewTransition with the real object.
#include "base/interface.h"
#include "graphics/sprites/viewtransition.h"

namespace viewtrans {
namespace {

class CNoEffectTransition final : public common::SuicideRefCounter<IViewTransition> {
public:
  bool CreateTargets(IGraphEngine*, int width, int height, int option) override {
    m_width = width;
    m_height = height;
    m_option = option;
    return true;
  }
  bool SelectEffect(int) override { return false; }
  bool EndEffect() override { return false; }
  bool BeginFirstTarget(IGraphEngine*) override { return false; }
  bool EndFirstTarget() override { return false; }
  bool BeginSecondTarget(IGraphEngine*) override { return false; }
  bool EndSecondTarget() override { return false; }
  bool DrawEffect(IGraphEngine*) override { return false; }
  bool IsRunning() override { return false; }
  void SetProgress(float) override {}

private:
  int m_width = 0;
  int m_height = 0;
  int m_option = 0;
};

}  // namespace

IViewTransition* CreateViewTransition() { return new CNoEffectTransition; }

}  // namespace viewtrans
