// The screen transition object: its two render targets and the effect that
// runs between select and end.
#include "graphics/sprites/viewtransition.h"

#include <memory>

#include "base/interfaceptr.h"
#include "graphics/sprites/transitiontypes.h"
#include "interfaces/igraphengine.h"
#include "interfaces/irendertexture.h"

namespace viewtrans {

namespace {

// Holds two render targets and at most one effect. The view begins and ends the first target to
// draw the new screen and the second to draw the old one, then DrawEffect passes both textures to
// the effect at the stored progress. Every begin, end and draw answers false unless an effect was
// selected and is running.
class CDXTransition final : public common::SuicideRefCounter<IViewTransition> {
public:
  // Releases the effect's vertex sets if one is still held; the unique_ptr then deletes it.
  ~CDXTransition() override {
    if (m_effect)
      m_effect->Release();
  }

  bool CreateTargets(IGraphEngine* engine, int width, int height, int option) override {
    // With the same size and option as the targets already made, both the targets and any running
    // effect are kept.
    if (m_created && width == m_width && height == m_height && option == m_option)
      return true;
    // A running effect's vertex sets were made at the old width and height, so it is ended before
    // the targets change.
    EndEffect();
    m_created = false;
    m_option = 0;
    // The first engine given is kept for every later target and effect creation; later engine
    // arguments do not replace it.
    if (m_engine.IsNull() && engine != nullptr)
      m_engine = common::CInterfacePtr<IGraphEngine>(engine);
    // A failure here leaves m_created false, so the next call rebuilds both targets even at the
    // same size.
    if (m_engine.IsNull() || !MakeTarget(m_first, width, height) || !MakeTarget(m_second, width, height))
      return false;
    m_width = width;
    m_height = height;
    m_option = option;
    m_created = true;
    return true;
  }

  bool SelectEffect(int typeCode) override {
    if (m_running || m_effect)
      return false;
    std::unique_ptr<CDXTransitionType> effect = MakeTransitionType(typeCode);
    // Refused type codes give null; the effect's vertex sets are made at the targets' size, so
    // CreateTargets comes first.
    if (!effect || !effect->Create(m_engine.Get(), m_width, m_height))
      return false;
    m_effect = std::move(effect);
    m_running = true;
    return true;
  }

  bool EndEffect() override {
    if (!m_running)
      return false;
    // A run with no effect counts as released; the effect is dropped and the run ends even when
    // its release fails.
    const bool released = m_effect ? m_effect->Release() : true;
    m_effect.reset();
    m_running = false;
    return released;
  }

  bool BeginFirstTarget(IGraphEngine* engine) override { return BeginTarget(m_first, engine); }
  bool EndFirstTarget() override { return m_running && m_first.IsNotNull() && m_first->End(); }
  bool BeginSecondTarget(IGraphEngine* engine) override { return BeginTarget(m_second, engine); }
  bool EndSecondTarget() override { return m_running && m_second.IsNotNull() && m_second->End(); }

  bool DrawEffect(IGraphEngine* engine) override {
    // The frame is cleared to opaque black with depth 1.0 before the effect draws; a failed clear
    // skips the draw.
    if (!m_running || !m_effect || engine == nullptr || !engine->ClearWithDepth(0xFF000000, 1.0f))
      return false;
    return m_effect->Draw(engine, m_first.Get(), m_second.Get(), m_progress);
  }

  bool IsRunning() override { return m_running; }
  void SetProgress(float progress) override { m_progress = ClampProgress(progress); }

private:
  bool MakeTarget(common::CInterfacePtr<IRenderTexture>& target, int width, int height) {
    target = common::AdoptInterface(m_engine->CreateRenderTexture());
    return target.IsNotNull() && target->Create(width, height, 1, 1, m_engine->GetAntiAliasLevel(), true);
  }

  bool BeginTarget(common::CInterfacePtr<IRenderTexture>& target, IGraphEngine* engine) {
    if (!m_running || target.IsNull() || engine == nullptr || !target->Begin())
      return false;
    // Each target starts from transparent black with depth 1.0; the result of this clear is not
    // checked.
    engine->ClearWithDepth(0, 1.0f);
    return true;
  }

  bool m_created = false;
  int m_option = 0;
  common::CInterfacePtr<IRenderTexture> m_first;   // the new screen
  common::CInterfacePtr<IRenderTexture> m_second;  // the old screen
  bool m_running = false;
  std::unique_ptr<CDXTransitionType> m_effect;
  float m_progress = 0.0f;
  int m_width = 0, m_height = 0;
  common::CInterfacePtr<IGraphEngine> m_engine;
};

}  // namespace

IViewTransition* CreateViewTransition() { return new CDXTransition; }

}  // namespace viewtrans
