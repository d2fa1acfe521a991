/*
 * Implements the scenario engine: one CADVEngine held by a function-local static, made by
 * CreateComponent and prepared by LoadScenarios, which records debug mode and the debug file and
 * opens the compiled archive. LoadFunction clears the current function and then tries the first
 * debug folder, the archive, the EX-listed folders and the last debug folder in that order,
 * skipping the debug-only steps outside debug mode. Text functions are analysed after loading; a
 * failure shows a message and opens the editor at the place where analysis stopped. Argument
 * queries fall back to the called script function's declared defaults when a call line does not
 * give the argument.
 */
#include "scriptlibs/scenario/advengine.h"

#include <memory>

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/istring.h"
#include "base/path.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "exdata/mainexfile.h"
#include "interfaces/idebugfile.h"
#include "interfaces/imainsystem.h"
#include "scriptlibs/scenario/editor.h"
#include "vm/pages/objtype.h"
#include "vm/vmservices/vmservices.h"

namespace advengine {

namespace {

std::unique_ptr<CADVEngine>& Engine() {
  static std::unique_ptr<CADVEngine> engine;
  return engine;
}

// Opens each debug line of this file; callers append the name and the closing bracket text.
const std::string& Tag() { return SJIS("【ADVEngine】「"); }

// `first` picks the debug data's first folder, false its last; both end in the SF subfolder.
std::string DebugFolder(bool first) {
  filesystem::CFilePath path;
  if (first)
    path.SetDebugDataFirst();
  else
    path.SetDebugDataLast();
  path.AddBackslash();
  path += "SF";
  return path.Get();
}

// The folders the EX array "Ｅ＿シナリオファイル" names, below the game folder.
std::vector<std::string> EXFolders() {
  std::vector<std::string> folders;
  const common::CInterfacePtr<IEXReaderList> ex = mainexfile::GetMainEXReaderList();
  // Without the EX data or the array the list is empty, so the EX step of LoadFunction finds
  // nothing.
  if (!ex)
    return folders;
  IEXArrayReader* array = ex->GetArray(SJIS("Ｅ＿シナリオファイル").c_str());
  if (!array)
    return folders;
  for (int i = 0; i < array->GetCount(); ++i) {
    common::CStringWrapper name;
    array->GetString(&name, i, "");
    folders.push_back(filesystem::MakeCurrentDirectoryPath(name.str()));
  }
  return folders;
}

}  // namespace

CADVEngine::~CADVEngine() {
  m_function.Clear();
  m_factory.Release();
}

bool CADVEngine::LoadScenarios(IMainSystem* mainSystem, IAFAFactory* factory) {
  m_function.Clear();
  if (!mainSystem) {
    DebugPrint(SJIS("【ADVEngine】IMainSystemの取得に失敗しました") + "\n");
  } else {
    // Debug mode is re-read on every call, but the debug file is queried only the first time debug
    // mode is on and then kept, even if a later call turns debug mode off.
    auto* debugMode = common::Query<IDebugMode>(mainSystem);
    m_debugMode = debugMode && debugMode->IsDebugMode();
    if (m_debugMode && !m_debugFile)
      m_debugFile = common::Query<IDebugFile>(mainSystem);
  }
  m_factory.Release();
  // The new factory is kept even when the call then answers false for lack of a main system or its
  // settings.
  m_factory = common::CInterfacePtr<IAFAFactory>(factory);
  IQeb40Ini2* ini = mainSystem ? common::Query<IQeb40Ini2>(mainSystem) : nullptr;
  if (!m_factory || !mainSystem || !ini)
    return false;
  const char* codeName = ini->GetCodeName();
  // With code name "game.ini" the archive is "gameSF.afa"; a null code name gives "SF.afa".
  const std::string archive = common::RemoveExtension(codeName ? codeName : "") + "SF.afa";
  // A game without compiled scenarios is fine: loads then find nothing there.
  if (filesystem::FileExistsInCurrentDirectory(archive))
    m_factory->Open(kAFANumberScenario, archive.c_str());
  return true;
}

bool CADVEngine::SearchFolder(const std::string& folder, const std::string& name, bool& result) {
  // The first file whose LoadFromFile finds the name ends the search whether or not analysis
  // succeeds: `result` carries the analysis, the return value only whether the name was found.
  for (const std::string& file : filesystem::ListFilesRecursive(folder)) {
    if (m_function.LoadFromFile(file, name)) {
      result = AnalyseAndReport(name);
      return true;
    }
  }
  // A search that finds nothing leaves no partly loaded function behind for the next source.
  m_function.Clear();
  return false;
}

bool CADVEngine::LoadFunction(const std::string& name) {
  m_function.Clear();
  bool result = false;
  // In debug mode the first debug folder is searched before the archive, so a text function there
  // takes precedence over a compiled one.
  if (m_debugMode && SearchFolder(DebugFolder(true), name, result))
    return result;

  if (m_factory) {
    IAFAFile* archive = m_factory->GetFile(kAFANumberScenario);
    // The entry is null when there is no archive or ReadAll finds nothing under the name, and the
    // search then goes on to the debug folders.
    common::CInterfacePtr<IMemory> entry(archive ? archive->ReadAll(name.c_str()) : nullptr, common::AdoptRef);
    // Once the archive holds the name, a compiled function that fails to load ends the load: the
    // later folders are not tried.
    if (entry) {
      if (m_function.LoadCompiled(entry->GetData(), static_cast<size_t>(entry->GetSize())))
        return true;
      DebugPrintLine(Tag() + name + SJIS("」の読み込みに失敗しました。"));
      return false;
    }
  }

  if (m_debugMode) {
    for (const std::string& folder : EXFolders())
      if (SearchFolder(folder, name, result))
        return result;
    if (SearchFolder(DebugFolder(false), name, result))
      return result;
  }
  DebugPrint(Tag() + name + SJIS("」が見つかりませんでした") + "\n");
  return false;
}

bool CADVEngine::LoadFunctionFromFile(const std::string& file, const std::string& name) {
  m_function.Clear();
  // Outside debug mode the call succeeds with the function left empty, so the line queries see no
  // lines.
  if (!m_debugMode)
    return true;
  if (m_function.LoadFromFile(file, name))
    return AnalyseAndReport(name);
  DebugPrintLine(Tag() + file + ":" + name + SJIS("」が見つかりませんでした"));
  return false;
}

bool CADVEngine::AnalyseAndReport(const std::string& name) {
  CToken stop;
  std::string error;
  // `stop` receives the place where analysis stopped, which the editor is opened at on failure.
  if (m_function.Analyse(stop, error))
    return true;
  usernotice::ShowMessage(SJIS("【ＡＤＶエンジン】\n") + m_function.GetSourcePath() + "\n" + SJIS("関数[") + name +
                          SJIS("]の解析に失敗しました。\n") + "----------\n" + error + "\n----------\n" +
                          SJIS("ダイアログを閉じると解析失敗箇所を開きます。"));
  // OpenEditor returns at once outside debug mode or when the function has no source path.
  OpenEditor(stop.line, stop.column);
  return false;
}

// GetLine and GetColumn turn the 0-based line index into the source place handed to the editor.
void CADVEngine::OpenLineInEditor(int32_t line) { OpenEditor(m_function.GetLine(line), m_function.GetColumn(line)); }

void CADVEngine::OpenEditor(int32_t line, int32_t column) const {
  // Only text functions have a source, and only debug mode reads them.
  if (!m_debugMode || m_function.GetSourcePath().empty())
    return;
  const common::CInterfacePtr<IEXReaderList> ex = mainexfile::GetMainEXReaderList();
  if (!ex)
    return;
  const std::string& key = SJIS("Ｅ＿EmEditorPath");
  common::CStringWrapper program;
  // Without the key `program` stays empty and StartEditor is handed an empty program.
  if (ex->Exists(key.c_str()))
    ex->GetString(&program, key.c_str(), "");
  StartEditor(program.str(), m_function.GetSourcePath(), line, column);
}

int32_t CADVEngine::GetCallSignature(int32_t line) const {
  std::vector<int32_t> types;
  if (!qeb43vm::GetFunctionParameterTypes(m_function.GetCallName(line), types))
    return 0;
  // Each parameter adds one octal digit: for (int, string) code becomes ((0 << 3) + 1) << 3 + 4 =
  // 12, the first parameter highest; unsigned arithmetic keeps the shifts defined, and beyond ten
  // parameters the first ones' bits shift out.
  uint32_t code = 0;
  for (const int32_t type : types) {
    uint32_t bits = 0;
    switch (type) {
      case qeb43vm::kTypeInt:
        bits = 1;
        break;
      case qeb43vm::kTypeFloat:
        bits = 2;
        break;
      case qeb43vm::kTypeBool:
        bits = 3;
        break;
      case qeb43vm::kTypeString:
        bits = 4;
        break;
      // Any other type adds a 0 digit, so later parameters keep their places.
      default:
        break;
    }
    code = (code << 3) + bits;
  }
  return static_cast<int32_t>(code);
}

bool CADVEngine::IsGiven(int32_t line, int32_t argument) const {
  // Any answer other than kValueOmitted counts as given.
  return m_function.IsArgumentGiven(line, argument, m_debugFile) != kValueOmitted;
}

bool CADVEngine::GetArgInt(int32_t line, int32_t argument, int32_t& out) const {
  // A given argument that fails to convert answers false; the declared default is not tried in its
  // place.
  if (IsGiven(line, argument))
    return m_function.GetArgInt(line, argument, m_debugFile, out);
  return qeb43vm::GetParameterDefaultInt(out, m_function.GetCallName(line), argument);
}

bool CADVEngine::GetArgFloat(int32_t line, int32_t argument, float& out) const {
  if (IsGiven(line, argument))
    return m_function.GetArgFloat(line, argument, m_debugFile, out);
  return qeb43vm::GetParameterDefaultFloat(out, m_function.GetCallName(line), argument);
}

bool CADVEngine::GetArgBool(int32_t line, int32_t argument, bool& out) const {
  if (IsGiven(line, argument))
    return m_function.GetArgBool(line, argument, m_debugFile, out);
  return qeb43vm::GetParameterDefaultBool(out, m_function.GetCallName(line), argument);
}

bool CADVEngine::GetArgString(int32_t line, int32_t argument, std::string& out) const {
  if (IsGiven(line, argument))
    return m_function.GetArgString(line, argument, m_debugFile, out);
  return qeb43vm::GetParameterDefaultString(out, m_function.GetCallName(line), argument);
}

// ===========================================================================
// The component
// ===========================================================================

bool CreateComponent() {
  Engine().reset();
  // The old engine is reset before the new one is made, so no two engines exist at once.
  Engine() = std::make_unique<CADVEngine>();
  return true;
}

void DestroyComponent() { Engine().reset(); }

bool ComponentExists() { return Engine() != nullptr; }

CADVEngine* GetADVEngine() { return Engine().get(); }

bool LoadScenarios(IMainSystem* mainSystem, IAFAFactory* factory) {
  // False without an engine, so the engine start fails when CreateComponent has not run.
  return Engine() && Engine()->LoadScenarios(mainSystem, factory);
}

}  // namespace advengine
