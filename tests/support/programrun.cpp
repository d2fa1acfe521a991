// A program run in a child process with its output collected.
#include "tests/support/programrun.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/gameprocess.h"

namespace testsupport {

// Builds process options from the start description with standard output and error merged. It then
// reads the child with ReadSome(100) until the deadline passes or ReadSome answers false. If the
// child never starts, the result keeps its defaults: status -1, empty output and peak 0.
SProgramRun RunProgram(const SProgramStart& start) {
  CGameProcess::SOptions options;
  options.folder = start.folder;
  options.arguments = start.arguments;
  options.environment = start.set;
  options.unset = start.unset;
  options.mergeOutput = true;
  CGameProcess child(start.program, options);
  SProgramRun run;
  if (!child.Started())
    return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(start.timeoutSeconds);
  size_t watched = 0;
  while (std::chrono::steady_clock::now() < deadline && child.ReadSome(100)) {
    // The watcher is asked only when the output size has changed since its last call. A read that
    // brings nothing new therefore does not show it the same text twice. A nonzero answer is sent
    // to the child as a signal.
    if (start.watch && child.Out().size() != watched) {
      watched = child.Out().size();
      if (const int signalNumber = start.watch(child.Out()))
        child.Signal(signalNumber);
    }
  }
  // Past the deadline the program is killed.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // The time left is clamped at zero, so a loop that ended after the deadline passes 0 to Wait
  // instead of a negative count.
  const int status = child.Wait(int(std::max<int64_t>(0, left.count())));
  run.output = child.Out();
  // Any negative answer from Wait is reported as -1.
  run.status = status >= 0 ? status : -1;
  run.peakResidentBytes = child.PeakResidentBytes();
  return run;
}

namespace {

// Single quotes are dropped and toggle quoting, and spaces outside quotes end a word. Runs of
// spaces make no empty words. For example, "a  'b c'd" gives "a" and "b cd". An unmatched quote
// joins the rest of the text into one word.
std::vector<std::string> SplitSpaces(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : text) {
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (c == ' ' && !quoted) {
      if (!word.empty())
        words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty())
    words.push_back(word);
  return words;
}

}  // namespace

SProgramRun RunProgramIn(const std::string& folder, const std::string& program, const std::string& arguments,
                         const std::string& home, const std::string& extraEnvironment) {
  SProgramStart start;
  start.program = program;
  start.arguments = SplitSpaces(arguments);
  start.folder = folder;
  // These come first in the list, and entries from extraEnvironment are appended after them.
  start.set = {{"HOME", home},
               {"XDG_DOCUMENTS_DIR", home},
               {"XDG_CONFIG_HOME", home + "/.config"},
               {"XDG_DATA_HOME", home + "/.local/share"},
               {"XDG_CACHE_HOME", home + "/.cache"},
               {"XDG_STATE_HOME", home + "/.local/state"}};
  for (const std::string& entry : SplitSpaces(extraEnvironment)) {
    // An entry is split at its first '=', so "A=b=c" sets A to "b=c". Entries without '=' are
    // dropped. Quotes are already gone, so "X='a b'" sets X to "a b".
    const size_t equals = entry.find('=');
    if (equals != std::string::npos)
      start.set.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return RunProgram(start);
}

// The start marker ends with a line break and the end marker begins with one, so each text
// excludes the marker lines and their breaks. The next search starts one character after the
// previous start marker. A block without an end marker stops the scan, and texts collected before
// it are kept.
std::vector<std::string> ShownTexts(const std::string& output) {
  const std::string start = ".============== usernotice::Error 出力開始\n";
  const std::string end = "\n.============== usernotice::Error 出力終了";
  std::vector<std::string> shown;
  for (size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1)) {
    const size_t text = at + start.size();
    const size_t stop = output.find(end, text);
    if (stop == std::string::npos)
      break;
    shown.push_back(output.substr(text, stop - text));
  }
  return shown;
}

}  // namespace testsupport
