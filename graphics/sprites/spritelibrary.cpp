/*
 * Binds the sprite engine to numbered script calls. Each handler takes its arguments by position
 * from HLLArgs, forwards them to a free function or to the global engine, and wraps the answer in
 * a CHLLValue. The kRows table lists the handlers in call-number order, and the macro at its end
 * registers that table as the library. Handlers that reach GetSpriteEngine directly check it for
 * null themselves; the others rely on the free functions' own checks.
 */
#include "graphics/sprites/spritelibrary.h"

#include "graphics/sprites/spriteengine.h"

namespace chipmunk {
namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }

// The answer is an int, not a bool: 1 for built or skipped, 0 otherwise.
CHLLValue ScriptFrameStep(HLLArgs) { return CHLLValue::ConstructInt(FrameStep() ? 1 : 0); }

CHLLValue GetFPS(HLLArgs) {
  CSpriteEngine* engine = GetSpriteEngine();
  // Without an engine the rate reads 0.0.
  return CHLLValue::ConstructFloat(engine != nullptr ? engine->FPS().GetRate() : 0.0f);
}

CHLLValue ScriptStartTransition(HLLArgs args) { return Bool(StartTransition(ArgAt(args, 0).GetInt())); }
CHLLValue ScriptStepTransition(HLLArgs args) { return Bool(StepTransition(ArgAt(args, 0).GetFloat())); }
CHLLValue ScriptEndTransition(HLLArgs) { return Bool(EndTransition()); }

CHLLValue SetViewOrigin(HLLArgs args) {
  if (CSpriteEngine* engine = GetSpriteEngine())
    engine->SetViewOrigin(common::CPoint(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetInt()));
  return CHLLValue::ConstructVoid();
}

// SetKeepSnapshot always answers true, so this call does too.
CHLLValue ScriptSetKeepSnapshot(HLLArgs args) { return Bool(SetKeepSnapshot(ArgAt(args, 0).GetBool())); }

CHLLValue GetKeepSnapshot(HLLArgs) {
  CSpriteEngine* engine = GetSpriteEngine();
  return Bool(engine != nullptr && engine->GetKeepSnapshot());
}

// The pacer's switches: one setter and one getter each.
template <void (CFrameSkipper::*Set)(bool)>
CHLLValue SetSwitch(HLLArgs args) {
  if (CSpriteEngine* engine = GetSpriteEngine())
    (engine->Skipper().*Set)(ArgAt(args, 0).GetBool());
  return CHLLValue::ConstructVoid();
}

template <bool (CFrameSkipper::*Get)() const>
CHLLValue GetSwitch(HLLArgs) {
  CSpriteEngine* engine = GetSpriteEngine();
  // Without an engine every switch reads false.
  return Bool(engine != nullptr && (engine->Skipper().*Get)());
}

// Answers 0 whatever its arguments.
CHLLValue Reserved18(HLLArgs) { return CHLLValue::ConstructInt(0); }

// A row's position is its call number, so inserting or reordering rows renumbers every call after
// it.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"FrameStep", ScriptFrameStep},
    {"GetFPS", GetFPS},
    {"StartTransition", ScriptStartTransition},
    {"StepTransition", ScriptStepTransition},
    {"EndTransition", ScriptEndTransition},
    {"SetViewOrigin", SetViewOrigin},
    {"SetKeepSnapshot", ScriptSetKeepSnapshot},
    {"GetKeepSnapshot", GetKeepSnapshot},
    {"SetWait", SetSwitch<&CFrameSkipper::SetWait>},
    {"GetWait", GetSwitch<&CFrameSkipper::GetWait>},
    {"SetSleepWhenInactive", SetSwitch<&CFrameSkipper::SetSleepWhenInactive>},
    {"GetSleepWhenInactive", GetSwitch<&CFrameSkipper::GetSleepWhenInactive>},
    {"SetSkipRequest", SetSwitch<&CFrameSkipper::SetSkipRequest>},
    {"GetSkipRequest", GetSwitch<&CFrameSkipper::GetSkipRequest>},
    {"SetSkipPermission", SetSwitch<&CFrameSkipper::SetSkipPermission>},
    {"GetSkipPermission", GetSwitch<&CFrameSkipper::GetSkipPermission>},
    {"SetSkipBlock", SetSwitch<&CFrameSkipper::SetSkipBlock>},
    {"GetSkipBlock", GetSwitch<&CFrameSkipper::GetSkipBlock>},
    {"Reserved18", Reserved18},
};

}  // namespace
}  // namespace chipmunk

TAZRE_HLL_LIBRARY(ChipmunkSpriteEngine, chipmunk::kRows)
