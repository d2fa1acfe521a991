// The scenario engine: one scenario function loaded at a time, walked line
// by line by the script through the "ADVEngine" library.  The engine runs
// nothing itself; the script asks for each line's kind and parts and
// performs it.
//
// Where functions come from, in the order a load by name searches:
//   1. debug mode: every file below <game>\DebugData\01_First\SF
//   2. the compiled scenario archive, <CodeName without extension>SF.afa,
//      opened under archive number 7 at the engine start
//   3. debug mode: the folders of the EX array "Ｅ＿シナリオファイル"
//   4. debug mode: every file below <game>\DebugData\02_Last\SF
// A text function that fails to analyse is shown in a dialog, and in debug
// mode the failing line is then opened in the external editor: the EX
// string "Ｅ＿EmEditorPath" names its program, else $VISUAL, $EDITOR or
// xdg-open (editor.h).
//
// One engine per process, made at every component start and loaded at the
// engine start; used on the main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/iafafactory.h"
#include "scriptlibs/scenario/functionsyntax.h"
#include "vm/hll/hlltable.h"

class IDebugFile;
class IMainSystem;

namespace advengine {

class CADVEngine {
public:
  CADVEngine() = default;
  virtual ~CADVEngine();
  CADVEngine(const CADVEngine&) = delete;
  CADVEngine& operator=(const CADVEngine&) = delete;

  // Takes the debug mode, the debug information (debug mode only) and the
  // archive factory, and opens the scenario archive when it exists.  False
  // without a factory, a main system or its start-up settings.
  bool LoadScenarios(IMainSystem* mainSystem, IAFAFactory* factory);

  // Each load clears the function first.
  bool LoadFunction(const std::string& name);
  // Outside debug mode true, loading nothing.
  bool LoadFunctionFromFile(const std::string& file, const std::string& name);
  void UnloadFunction() { m_function.Clear(); }

  // Opens the function's source in the editor at the line's place (line 1,
  // column 1 out of range).  Nothing for compiled functions.
  void OpenLineInEditor(int32_t line);

  // The parameter types of the script function a call line names, three bits
  // each (int 1, float 2, bool 3, string 4, others 0), first parameter
  // highest; 0 when the machine does not know the function.
  int32_t GetCallSignature(int32_t line) const;
  // The call line's argument, or the called function's declared default
  // when the argument is missing or omitted.  `out` is written on true only.
  bool GetArgInt(int32_t line, int32_t argument, int32_t& out) const;
  bool GetArgFloat(int32_t line, int32_t argument, float& out) const;
  bool GetArgBool(int32_t line, int32_t argument, bool& out) const;
  bool GetArgString(int32_t line, int32_t argument, std::string& out) const;

  CFunctionSyntax& Function() { return m_function; }
  bool IsDebugMode() const { return m_debugMode; }

private:
  // Loads the named function from the first file below the folder holding
  // it, then analyses it; false when no file holds it.
  bool SearchFolder(const std::string& folder, const std::string& name, bool& result);
  bool AnalyseAndReport(const std::string& name);
  void OpenEditor(int32_t line, int32_t column) const;
  bool IsGiven(int32_t line, int32_t argument) const;

  common::CInterfacePtr<IAFAFactory> m_factory;
  bool m_debugMode = false;
  IDebugFile* m_debugFile = nullptr;  // borrowed from the main system
  CFunctionSyntax m_function;
};

// The component: CreateComponent replaces the engine with a new one (true);
// DestroyComponent drops it.  GetADVEngine is null while there is none.
bool CreateComponent();
void DestroyComponent();
bool ComponentExists();
CADVEngine* GetADVEngine();

// The engine-start step: loads the scenarios of the engine.  False when
// there is no engine or its LoadScenarios fails.
bool LoadScenarios(IMainSystem* mainSystem, IAFAFactory* factory);

// The "ADVEngine" script library (22 functions).
TAZRE_HLL_LIBRARY_DECL(ADVEngine);

}  // namespace advengine
