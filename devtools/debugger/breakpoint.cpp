/*
 * Implements the breakpoints' test and their storage. CBreakPoint keeps a condition's text, its
 * compiled form and an error flag. CBreakPointList::ShouldStop picks the first enabled point at an
 * address, refreshes that flag and then tests the condition by kind. CBreakPointFile holds the
 * points of the text file: Load replaces them with the parsed text, and Add, Remove and SetEnabled
 * save the whole list after each change they make. WriteBreakPointText and ReadBreakPointText
 * convert between points and five-line records.
 */
#include "devtools/debugger/breakpoint.h"

#include "base/file.h"
#include "base/fileimage.h"
#include "base/path.h"
#include "base/utility.h"
#include "platform/files.h"

namespace qvanalysis {

// ---------------------------------------------------------------------------
// One breakpoint

CBreakPoint::CBreakPoint(int32_t fileIndex, std::string fileName, int32_t lineIndex, uint32_t address)
    : fileIndex(fileIndex), fileName(std::move(fileName)), lineIndex(lineIndex), address(address) {}

// A text that does not compile leaves conditionError as it was.
void CBreakPoint::SetCondition(const std::string& text) {
  condition = text;
  if (CompileExpression(compiled, text))
    conditionError = false;
}

// Without a compiled expression the flag stays and the result is false; otherwise the flag becomes
// "evaluation failed". Example: the flag is false and evaluation fails, so the flag turns true and
// the call returns true.
bool CBreakPoint::UpdateConditionState(const SEvaluationContext& context) {
  if (!compiled)
    return false;
  std::string text;
  const bool failed = !EvaluateExpressionToText(compiled, text, context);
  const bool changed = failed != conditionError;
  conditionError = failed;
  return changed;
}

// Each kind needs the value text to evaluate first; kind 1 then evaluates the expression again as
// a condition.
bool CBreakPoint::TestCondition(const SEvaluationContext& context) {
  if (conditionError)
    return false;
  std::string text;
  if (!EvaluateExpressionToText(compiled, text, context))
    return false;
  switch (kind) {
    case 1:
      return EvaluateExpressionAsCondition(compiled, context);
    case 2:
      // Kind 2 stops on each new value: successive values "3", "3", "4" stop, skip, then stop, and
      // lastValue keeps the text of the last stop.
      if (text == lastValue)
        return false;
      lastValue = text;
      return true;
    default:
      return true;
  }
}

// ---------------------------------------------------------------------------
// The list

void CBreakPointList::Add(int32_t fileIndex, const std::string& fileName, int32_t lineIndex, uint32_t address,
                          bool enabled, const std::string& condition, int32_t kind) {
  m_points.emplace_back(fileIndex, fileName, lineIndex, address);
  CBreakPoint& point = m_points.back();
  point.enabled = enabled;
  point.SetCondition(condition);
  point.kind = kind;
}

bool CBreakPointList::Remove(int32_t fileIndex, int32_t lineIndex) {
  for (auto it = m_points.begin(); it != m_points.end(); ++it) {
    if (it->fileIndex == fileIndex && it->lineIndex == lineIndex) {
      m_points.erase(it);
      return true;
    }
  }
  return false;
}

CBreakPoint* CBreakPointList::Find(int32_t fileIndex, int32_t lineIndex) {
  for (CBreakPoint& point : m_points) {
    if (point.fileIndex == fileIndex && point.lineIndex == lineIndex)
      return &point;
  }
  return nullptr;
}

bool CBreakPointList::ShouldStop(uint32_t address, const SEvaluationContext& context) {
  for (CBreakPoint& point : m_points) {
    if (!point.enabled || point.address != address)
      continue;
    // Kind 0 or an empty condition stops without evaluating anything; later points at the same
    // address are never consulted, because the loop returns at the first match.
    if (point.kind == 0 || point.condition.empty())
      return true;
    // Called for its effect on conditionError, since TestCondition gives up while the flag is set;
    // its return value is not needed here.
    point.UpdateConditionState(context);
    return point.TestCondition(context);
  }
  return false;
}

void CBreakPointList::Write(fileimage::CFileImageMaker& maker) const {
  // The count comes first so a reader knows how many nine-byte entries follow.
  maker.WriteInt32(static_cast<int32_t>(m_points.size()));
  for (const CBreakPoint& point : m_points) {
    maker.WriteInt32(point.fileIndex);
    maker.WriteInt32(point.lineIndex);
    maker.WriteU8(point.enabled ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// The file's text

std::string WriteBreakPointText(const std::vector<CBreakPointFile::SPoint>& points) {
  std::string text;
  for (const CBreakPointFile::SPoint& point : points) {
    // The 1-based line number, wrapping as the 32-bit value does.
    const auto line = static_cast<int32_t>(static_cast<uint32_t>(point.lineIndex) + 1u);
    text += point.fileName + "\r\n";
    text += std::to_string(line) + "\r\n";
    text += std::string(point.enabled ? "1" : "0") + "\r\n";
    text += point.condition + "\r\n";
    text += std::to_string(point.kind) + "\r\n";
  }
  return text;
}

std::vector<CBreakPointFile::SPoint> ReadBreakPointText(const std::string& bytes) {
  // With CR LF turned into LF, each record line ends at '\n'. Text after the last '\n' is never
  // parsed, so a last line without a line end is lost.
  const std::string text = common::ReplaceAll(bytes, {{"\r\n", "\n"}});
  std::vector<CBreakPointFile::SPoint> points;
  std::string line;
  uint32_t field = 0;
  for (const char c : text) {
    if (c != '\n') {
      line += c;
      continue;
    }
    bool advance = true;
    int number = 0;
    // The field counter picks the line's role. For example, "a.txt", "12", "1", "x>1", "2" gives
    // fileName a.txt, lineIndex 11, enabled, condition x>1 and kind 2.
    switch (field % 5) {
      case 0:
        // A name line starts a new point, so points.back() exists for the four lines that follow
        // it.
        points.push_back(CBreakPointFile::SPoint{line, 0, false, {}, 0});
        break;
      case 1:
        advance = common::ParseInt(line, number);
        if (advance)
          points.back().lineIndex = static_cast<int32_t>(static_cast<uint32_t>(number) - 1u);
        break;
      case 2:
        // Any text other than "0" counts as enabled, including an empty line.
        points.back().enabled = line != "0";
        break;
      case 3:
        points.back().condition = line;
        break;
      default:
        advance = common::ParseInt(line, number);
        if (advance)
          points.back().kind = number;
        break;
    }
    // A number line that does not read keeps its text and collects the next
    // line too.
    if (advance) {
      ++field;
      line.clear();
    }
  }
  return points;
}

// ---------------------------------------------------------------------------
// The file

// Relative to the game folder however it is spelt: a game folder without an
// engine path is the current folder, where relative paths start.
CBreakPointFile::CBreakPointFile() : m_path(filesystem::MakeCurrentDirectoryPath("QV\\BreakPointFile.txt")) {}

bool CBreakPointFile::Load() {
  // Clearing first means any false return leaves an empty list.
  m_points.clear();
  std::string native;
  std::string resolved;
  if (!filesystem::ToNativePath(m_path, native))
    return false;
  platform::SFileInfo info;
  // A missing file is not an error: Load succeeds with no points.
  if (!platform::ResolveExisting(native, resolved) || !platform::GetFileInfo(resolved, info))
    return true;
  if (info.isFolder)
    return false;
  std::string bytes;
  // Files larger than kMaxBreakPointFileBytes are not read.
  if (!filesystem::ReadFileToString(m_path, bytes, kMaxBreakPointFileBytes))
    return false;
  m_points = ReadBreakPointText(bytes);
  return true;
}

bool CBreakPointFile::Save() {
  const std::string text = WriteBreakPointText(m_points);
  return filesystem::WriteFileFromBuffer(m_path, text.data(), static_cast<int64_t>(text.size()));
}

CBreakPointFile::SPoint* CBreakPointFile::Find(const std::string& fileName, int32_t lineIndex) {
  for (SPoint& point : m_points) {
    if (point.lineIndex == lineIndex && point.fileName == fileName)
      return &point;
  }
  return nullptr;
}

void CBreakPointFile::Add(const std::string& fileName, int32_t lineIndex) {
  // No duplicate check is made. The new point is enabled, with no condition and kind 0, and the
  // file is written at once; Save's result is dropped.
  m_points.push_back(SPoint{fileName, lineIndex, true, {}, 0});
  Save();
}

void CBreakPointFile::Remove(const std::string& fileName, int32_t lineIndex) {
  // Only the first matching point goes, and the file is saved only when something was removed.
  for (auto it = m_points.begin(); it != m_points.end(); ++it) {
    if (it->lineIndex == lineIndex && it->fileName == fileName) {
      m_points.erase(it);
      Save();
      return;
    }
  }
}

void CBreakPointFile::SetEnabled(const std::string& fileName, int32_t lineIndex, bool enabled) {
  SPoint* point = Find(fileName, lineIndex);
  // An unknown file and line changes nothing and writes nothing.
  if (point == nullptr)
    return;
  point->enabled = enabled;
  Save();
}

void CBreakPointFile::ForEach(const std::function<void(const SPoint&)>& visit) const {
  for (const SPoint& point : m_points)
    visit(point);
}

}  // namespace qvanalysis
