// The two "system" library functions that save and restore the machine
// itself (resume save, function 0; resume load, function 1) and the dump of
// the error report, as the machine carries them out.
//
// The machine implements IResumeMachine; its library-call instruction pops
// the script's arguments, calls RunResumeSave or RunResumeLoad and pushes
// the result: 1 after a save (whatever its success, which the script reads
// from its int reference), 0 after a load or when the user chose to go on.
// The saved instruction position is the one behind the resume-save call and
// the saved value stack the one before its result is pushed, so a loaded
// state continues behind that call with 0 as its result.
#pragma once

#include <string>

#include "vm/save/resumestate.h"

namespace qeb43vm {

class CAinFile;
class CPageTable;

class IResumeMachine {
public:
  virtual const CAinFile& GetResumeImage() = 0;
  virtual CPageTable& GetResumePages() = 0;
  // The instruction position, the value stack and the four fixed stacks.
  virtual void CaptureResumeState(SResumeSnapshot& state) = 0;
  // Puts them back and refreshes the current local and struct pages; false
  // (after the machine's own report) when a page is missing.
  virtual bool RestoreResumeState(const SResumeSnapshot& state) = 0;
  virtual bool IsResumeDebugMode() = 0;
  // The machine's question form (true: go on) and error report.
  virtual bool AskResumeQuestion(const std::string& text) = 0;
  virtual void ReportResumeError(const std::string& text) = 0;

protected:
  ~IResumeMachine() = default;
};

// Saves the machine under the file name; the result for the script's int
// reference.
bool RunResumeSave(IResumeMachine& machine, CResumeStore& store, const std::string& key, const std::string& fileName);

enum class EResumeLoad {
  kLoaded,   // the machine now runs the loaded state: push 0
  kGoOn,     // the functions differed and the user chose to go on: push 0
  kStopped,  // a report or a refusal stopped the machine: push nothing
};
EResumeLoad RunResumeLoad(IResumeMachine& machine, CResumeStore& store, const std::string& key,
                          const std::string& fileName);

// The question shown when a resume file was written by another build.
std::string ResumeChecksumQuestion(const std::string& fileName, const std::string& detail, bool debugMode);

}  // namespace qeb43vm
