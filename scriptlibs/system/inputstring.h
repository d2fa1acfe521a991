// The "InputString" library: the thin client of the main window's text
// input (IInputString, interfaces/iwindowservices.h) that scripts and the
// parts engine's text boxes use.  The window owns the input method's state
// and the collected text, which outlive every engine restart; the
// component only finds the service, again after each restart.
#pragma once

#include <string>

#include "vm/hll/hlltable.h"

class IInputString;

namespace inputstring {

class CApp {
public:
  virtual ~CApp() = default;
  // The window's text input, asked of the main system until it answers;
  // null without a main system or the service.
  IInputString* Service();

private:
  IInputString* m_service = nullptr;  // borrowed: the window outlives the component
};

// Replaces the component with a new one that has not looked the service up.
bool CreateComponent();
void DestroyComponent();
CApp* GetApp();

// For the text boxes: opens the input method; the text collected so far
// (empty without the service).
void OpenIME();
std::string GetInputText();

}  // namespace inputstring

TAZRE_HLL_LIBRARY_DECL(InputString);
