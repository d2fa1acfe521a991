// Making EX readers: what other subsystems call.
//
// Each creation function returns a pointer holding one new reader, empty on
// failure.  When the analysis of a file, folder or image fails, the failure
// dialog (ReportEXAnalysisFailure) has shown the log and the log has gone to
// the debug output.  A compiled file that does not exist is no failure: the
// reader is empty, answers every default, and a reload finds the file once
// it is there.
//
// The text functions hand the script's debug information (IDebugFile, from
// the main system set below; none without one) to the analysis for "::name"
// constants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/interfaceptr.h"
#include "exdata/exreader.h"

class IMainSystem;

namespace exfile {

class CEXReader;

// The main system the text readers ask for the script's debug information
// (borrowed; null clears).  The main EX data sets it when it loads and
// clears it when it goes.
void SetMainSystem(IMainSystem* mainSystem);

common::CInterfacePtr<IEXReaderList> CreateEXReaderList();
// A compiled file.
common::CInterfacePtr<IEXReader> LoadBinaryEXReader(const std::string& path);
// Compiled data at hand; the log of a failed analysis names it when a name
// is given (an archive and its entry).
common::CInterfacePtr<IEXReader> CreateBinaryEXReader(const uint8_t* data, size_t size,
                                                      const std::string& name = std::string());
// Every ".txtex" and ".txt" file below a folder.
common::CInterfacePtr<IEXReader> LoadEXReaderFromFolder(const std::string& folder);
// One EX text file.
common::CInterfacePtr<IEXReader> LoadEXReader(const std::string& path);
common::CInterfacePtr<IEXReader> CreateTextEXReader(const uint8_t* data, size_t size);
// An image of either kind: "HEAD" at 0 and "EXTF" at 8 mean compiled data,
// anything else is text.  11 bytes or fewer: a debug line and no reader.
common::CInterfacePtr<IEXReader> CreateEXReaderFromImage(const uint8_t* data, size_t size);

// Shows "外部定義の解析に失敗しました。" with the reader's analysis log.
void ReportEXAnalysisFailure(CEXReader* reader);

// True for an existing file that is not a folder (engine path).
bool IsExistingFile(const std::string& path);

}  // namespace exfile
