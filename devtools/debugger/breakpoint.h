// Breakpoints: the active list the trace tests, and "QV\BreakPointFile.txt"
// of the game folder, which keeps them across runs and which the analysis
// tool may edit too.
//
// The file (Shift-JIS text) holds five CR LF lines per point: the source
// file's name, the 1-based line number, 1 or 0 for enabled, the condition
// text and the condition kind.  It is outside input and read tolerantly
// (ReadBreakPointText): a number line that does not read keeps collecting
// the next lines until the collected text reads as a number.
//
// Condition kinds: 0 none (always stop), 1 stop when the condition is true,
// 2 stop when the condition's value text changed; any other kind stops as 0
// once the condition evaluates.  A condition that does not compile never
// stops its breakpoint.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devtools/debugger/evaluationcontext.h"
#include "devtools/debugger/expression.h"

namespace fileimage {
class CFileImageMaker;
}

namespace qvanalysis {

// Nobody keeps breakpoints in a bigger file.
inline constexpr uint32_t kMaxBreakPointFileBytes = 16u << 20;

class CBreakPoint {
public:
  CBreakPoint(int32_t fileIndex, std::string fileName, int32_t lineIndex, uint32_t address);

  // Stores and compiles the text; a text that compiles clears the error.
  void SetCondition(const std::string& text);
  // Evaluates the condition; true when the error flag changed.
  bool UpdateConditionState(const SEvaluationContext& context);
  bool TestCondition(const SEvaluationContext& context);

  int32_t fileIndex;
  std::string fileName;
  int32_t lineIndex;
  uint32_t address;
  bool enabled = true;
  int32_t kind = 0;
  std::string condition;
  std::string lastValue;
  CompiledExpression compiled;
  bool conditionError = false;
};

class CBreakPointList {
public:
  void Add(int32_t fileIndex, const std::string& fileName, int32_t lineIndex, uint32_t address, bool enabled,
           const std::string& condition, int32_t kind);
  // Removes the first breakpoint of the file and line; false when none.
  bool Remove(int32_t fileIndex, int32_t lineIndex);
  void Clear() { m_points.clear(); }
  CBreakPoint* Find(int32_t fileIndex, int32_t lineIndex);
  // The first enabled breakpoint at the address decides.
  bool ShouldStop(uint32_t address, const SEvaluationContext& context);
  // int32 count, then per breakpoint int32 file index, int32 line index,
  // one byte 1 when enabled.
  void Write(fileimage::CFileImageMaker& maker) const;

  size_t Count() const { return m_points.size(); }
  const CBreakPoint& At(size_t index) const { return m_points[index]; }

private:
  std::vector<CBreakPoint> m_points;
};

class CBreakPointFile {
public:
  struct SPoint {
    std::string fileName;
    int32_t lineIndex = 0;
    bool enabled = false;
    std::string condition;
    int32_t kind = 0;
    friend bool operator==(const SPoint&, const SPoint&) = default;
  };

  // The file of the game folder.
  CBreakPointFile();
  // Another file (an engine path).
  explicit CBreakPointFile(std::string path) : m_path(std::move(path)) {}

  // Empties the points, then reads the file: true without a file (or
  // empty), false when the path is a folder or cannot be read.
  bool Load();
  // Writes every point, through a temporary file and a rename.
  bool Save();
  void Add(const std::string& fileName, int32_t lineIndex);
  void Remove(const std::string& fileName, int32_t lineIndex);
  void SetEnabled(const std::string& fileName, int32_t lineIndex, bool enabled);
  void ForEach(const std::function<void(const SPoint&)>& visit) const;

  const std::string& Path() const { return m_path; }
  const std::vector<SPoint>& Points() const { return m_points; }

private:
  SPoint* Find(const std::string& fileName, int32_t lineIndex);

  std::string m_path;
  std::vector<SPoint> m_points;
};

// The file's text for the points, and the points of a text.
std::string WriteBreakPointText(const std::vector<CBreakPointFile::SPoint>& points);
std::vector<CBreakPointFile::SPoint> ReadBreakPointText(const std::string& text);

}  // namespace qvanalysis
