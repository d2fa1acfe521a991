// The engine-side start as one list of steps {name in the order log, call,
// message shown when it fails}.
#include "system/mainsystem/enginestart.h"

#include <string>

#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "exdata/mainexfile.h"
#include "graphics/sprites/spriteengine.h"
#include "graphics/text/textsurfacemanager.h"
#include "interfaces/ivm.h"
#include "media/archive/afafactory.h"
#include "media/cg/cgmanager.h"
#include "parts/core/engine.h"
#include "scriptlibs/scenario/advengine.h"
#include "scriptlibs/stores/msgskip.h"
#include "scriptlibs/system/mathcomponent.h"
#include "sound/soundengine.h"
#include "system/mainsystem/components.h"

namespace mainsystem {
namespace {

// One step of the engine start. The table runs top to bottom, so a step may rely on what earlier
// ones set up; message skip relies on the count the unnamed step stores.
struct SEngineStartStep {
  const char* name;  // null: not logged
  bool (*run)(SEngineStartContext& context);
  // Called only once the step has failed, so the text is built just to be shown.
  const std::string& (*failureMessage)();  // null: fails without a message
};

// Each use makes a captureless lambda, which converts to the plain function pointer that
// failureMessage needs.
#define TAZRE_MESSAGE(utf8) []() -> const std::string& { return SJIS(utf8); }

// A false here stops the start without any message, because its row has none.
bool AskMessageCount(SEngineStartContext& context) {
  auto* gameMsg = common::Query<IVMGameMsg>(context.machine);
  if (!gameMsg)
    return false;
  context.messageCount = gameMsg->GetMessageCount();
  return true;
}

const SEngineStartStep kSteps[] = {
    {"main EX data", [](SEngineStartContext&) { return mainexfile::LoadMainEXFile(GetMainSystem()); },
     TAZRE_MESSAGE("外部定義ファイルの解析に失敗しました。\n詳細はIDEに出力します。\nIDEから起動してください。")},
    {"sound engine", [](SEngineStartContext&) { return kiwi::StartSoundEngine(); },
     TAZRE_MESSAGE("サウンドエンジンの初期化に失敗しました。")},
    {"CG manager", [](SEngineStartContext& c) { return cgmanager::OpenArchiveAndInit(c.mainSystem, c.debugMode); },
     TAZRE_MESSAGE("ＣＧマネージャの初期化に失敗しました。")},
    {"text surfaces", [](SEngineStartContext& c) { return textsurface::Initialize(c.mainSystem); },
     TAZRE_MESSAGE("テキストサーフェイスの初期化に失敗しました。")},
    {"sprite engine", [](SEngineStartContext& c) { return chipmunk::InitSpriteEngine(c.mainSystem); },
     TAZRE_MESSAGE("スプライトエンジンの初期化に失敗しました。")},
    {nullptr, &AskMessageCount, nullptr},
    {"message skip",
     [](SEngineStartContext& c) {
       return msgskip::Init(c.messageCount, mainexfile::GetString(SJIS("Ｅ＿セーブファイル名＿接頭語"), std::string()));
     },
     TAZRE_MESSAGE("既読スキップの初期化に失敗しました。")},
    {"random 521", [](SEngineStartContext&) { return math::SeedRand521FromTime(), true; }, nullptr},
    {"random MT", [](SEngineStartContext&) { return math::SeedMTRandFromTime(), true; }, nullptr},
    {"parts engine", [](SEngineStartContext&) { return partsengine::InitGUIEngine(); },
     TAZRE_MESSAGE("PartsEngineの初期化に失敗しました。")},
    {"scenarios",
     [](SEngineStartContext& c) { return advengine::LoadScenarios(c.mainSystem, afafactory::GetAFAFactory()); },
     TAZRE_MESSAGE("ADVEngineの初期化に失敗しました。")},
};

#undef TAZRE_MESSAGE

}  // namespace

bool RunEngineStart(SEngineStartContext& context) {
  for (const SEngineStartStep& step : kSteps) {
    // The log line is pushed before the call, so a failing step is the last "start" entry. Unnamed
    // steps run but are never logged.
    if (step.name)
      OrderLog().push_back(std::string("start ") + step.name);
    if (step.run(context))
      continue;
    if (step.failureMessage)
      usernotice::Error(step.failureMessage());
    // Later steps are not run.
    return false;
  }
  return true;
}

}  // namespace mainsystem
