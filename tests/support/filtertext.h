// Writes the EX text of sound filter definitions for tests, fuzz seeds and
// benchmarks: the definition tree (sound/filters/filterkinds.h) with one
// sub-tree per chain, one sub-tree per filter in it (named f0, f1, ...),
// and the filter's lines.
// A line may start with '*' marks to go deeper below the filter (the
// sub-trees of a reverb or a pitch filter).  Texts are UTF-8 here and
// Shift-JIS in the result.
//
//   std::string sjis = filtertext::Write({{"echo", {{Kind(kiwi::filterkind::kGain), "ratio = 0.5"}}}});
//   auto reader = filtertext::Read(sjis);
#pragma once

#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "exdata/exreader.h"
#include "sound/filters/filterkinds.h"

namespace filtertext {

using Filter = std::vector<std::string>;  // the lines of one filter
struct SChain {
  std::string name;
  std::vector<Filter> filters;
};

// The line naming a filter's kind (one of kiwi::filterkind's names).
std::string Kind(const char* kind);
// The Shift-JIS EX text of the chains.
std::string Write(const std::vector<SChain>& chains);
// The lines of one filter's tree nested below a key of a composite filter
// (each line one level deeper), for the sub-trees of reverbs and pitch
// filters: Nested("reverb", {{"種類 = ..."}, ...}).
std::vector<std::string> Nested(const std::string& key, const std::vector<Filter>& filters);
// An EX reader over Shift-JIS text; empty when it does not parse.
common::CInterfacePtr<IEXReader> Read(const std::string& sjis);

}  // namespace filtertext
