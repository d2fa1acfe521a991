// The "OutputLog" library and the log sink: the log store of the log-viewer
// link (interfaces/ioutputlog.h), looked up on first use and held until the
// next engine start.  The debug output writes every text to the sink's
// default log; scripts create, fill, clear and save logs of their own.
// Without a sink (the log viewer is not there) every function does nothing
// and answers its neutral value, so games run the same without the tool.
//
// The sink is held in one interface pointer under its own reader/writer
// lock, mirrored into the debug output's holder; its operations are called
// on a counted copy, outside the lock.
#pragma once

#include "base/interfaceptr.h"
#include "interfaces/ioutputlog.h"
#include "vm/hll/hlltable.h"

namespace outputlog {

// Drops the held sink (it is looked up again on first use) and lets the
// debug output look it up; true.
bool CreateComponent();
// Drops the held sink.
void DestroyComponent();

// True when a sink is held; otherwise asks the main system for one (false
// without a main system) and holds what it answers.  Asked again at every
// call while none is held.
bool EnsureInstance();
// Holds `sink` with a reference of its own (null holds none).
void SetInstance(IOutputLog* sink);
// The held sink with a new reference; empty when none is held.
common::CInterfacePtr<IOutputLog> GetInstance();

}  // namespace outputlog

TAZRE_HLL_LIBRARY_DECL(OutputLog);
