/*
 * Runs a resume save or load for the machine through IResumeMachine. A save captures the snapshot
 * and writes it with CResumeState. A load reads into a local snapshot and hands it to the machine
 * only after the read succeeded; a checksum mismatch becomes a question to the user, and any other
 * failure becomes an error report.
 */
#include "vm/save/resumecall.h"

#include "base/format/format.h"
#include "base/sjis.h"

namespace qeb43vm {

bool RunResumeSave(IResumeMachine& machine, CResumeStore& store, const std::string& key, const std::string& fileName) {
  SResumeSnapshot state;
  machine.CaptureResumeState(state);
  CResumeState resume;
  // The save's result is returned unchanged for the script's int reference.
  return resume.Save(fileName, state, machine.GetResumeImage(), machine.GetResumePages(), key, store);
}

std::string ResumeChecksumQuestion(const std::string& fileName, const std::string& detail, bool debugMode) {
  std::string text = SJIS("セーブファイル【 ") + fileName + SJIS(" 】\nの");
  // The function detail (signature and both checksums) appears only in debug mode.
  if (debugMode)
    text += SJIS("【 ") + detail + SJIS(" 】");
  return text + SJIS("関数CRCが一致していないのでロードできません");
}

EResumeLoad RunResumeLoad(IResumeMachine& machine, CResumeStore& store, const std::string& key,
                          const std::string& fileName) {
  SResumeSnapshot state;
  CResumeState resume;
  if (resume.Load(fileName, state, machine.GetResumeImage(), machine.GetResumePages(), key, store))
    return machine.RestoreResumeState(state) ? EResumeLoad::kLoaded : EResumeLoad::kStopped;
  if (resume.GetError() == CResumeState::kErrorChecksum) {
    // Nothing was loaded: going on continues the running state.
    const std::string question = ResumeChecksumQuestion(fileName, resume.GetErrorDetail(), machine.IsResumeDebugMode());
    return machine.AskResumeQuestion(question) ? EResumeLoad::kGoOn : EResumeLoad::kStopped;
  }
  machine.ReportResumeError(common::FormatString(
      SJIS("セーブファイル【 %s 】のロードに失敗しました\nプログラムを停止します"), fileName.c_str()));
  return EResumeLoad::kStopped;
}

}  // namespace qeb43vm
