// A paused machine for the debugger's tests and fuzz target: a program image
// and a page heap made from the same declarations, the machine's debug views
// over them, and a call stack the test builds frame by frame.
//
// Declare structs, functions and globals on `host` (pagefixtures: function
// numbers start at 1, struct indices at 0), then Build: the program gets the
// same tables (its function 0 is an empty placeholder, so both number their
// functions alike), the heap its global page with every global made as the
// machine makes it.  Values are then written straight into page slots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devtools/debugger/evaluationcontext.h"
#include "tests/support/pagefixtures.h"
#include "vm/debug/debugviews.h"

namespace qeb43vm {
class CAinFile;
class CPageTable;
}  // namespace qeb43vm

namespace debugmachine {

class CDebugMachine final : public qeb43vm::IVMDebugTarget {
public:
  CDebugMachine();
  ~CDebugMachine();
  CDebugMachine(const CDebugMachine&) = delete;
  CDebugMachine& operator=(const CDebugMachine&) = delete;

  pagefixtures::CFakeHeapHost host;

  // False with the reason when the program does not load.
  bool Build(std::string* error = nullptr);

  qeb43vm::CPageTable& Pages() { return *m_pages; }
  const qeb43vm::CAinFile& Image() const { return *m_image; }
  int32_t GlobalPage() const { return m_globalPage; }

  // Calls `function` (on the struct page `object` for a method, which then
  // also tops the struct-page stack): a new innermost frame with fresh
  // locals; its page.
  int32_t Call(int32_t function, int32_t object = -1);
  // Leaves the innermost frame (its page stays).
  void Return();

  bool SetSlot(int32_t page, int32_t slot, int32_t value);
  bool SetFloat(int32_t page, int32_t slot, float value);
  int32_t GetSlot(int32_t page, int32_t slot);
  // A new string page holding the text, with one reference.
  int32_t NewString(const std::string& text);
  // A new array page of `count` elements of the type.
  int32_t NewArray(const qeb43vm::CObjType& element, int32_t count);
  // Drops a page's last reference: its number then names nothing.
  void FreePage(int32_t page);

  // The debugger's view of it (page and program interfaces set).
  qvanalysis::SEvaluationContext Context();

  // --- IVMDebugTarget --------------------------------------------------------
  int32_t GetCodeOffset() override { return 0; }
  bool GetGo() override { return false; }
  void SetGo(bool) override {}
  void SetSingleStep(bool) override {}
  int32_t GetRunState() override { return 1; }
  void SetRunState(int32_t) override {}
  bool IsDebugMode() override { return true; }
  int32_t GetStackDepth(qeb43vm::EVMStack stack) override;
  int32_t GetStackEntry(qeb43vm::EVMStack stack, int32_t index) override;

private:
  std::unique_ptr<qeb43vm::CAinFile> m_image;
  std::unique_ptr<qeb43vm::CPageTable> m_pages;
  qeb43vm::CVMDebugViews m_views;
  int32_t m_globalPage = -1;
  // The objects of method calls, bottom first: the struct-page stack.
  std::vector<int32_t> StructStack() const;

  std::vector<int32_t> m_frames;   // bottom first
  std::vector<int32_t> m_objects;  // per frame, -1 for a plain function
};

// A machine with one variable of every kind the debugger reads, paused in a
// method three calls deep:
//   structs   Point {int x; float y}   L1 {L2 c} .. L4 {L5 c}, L5 {int v}
//             Player {string name; int score; int level}
//   functions Main {int score; string title}   Recurse {int n}
//             Update {int level; int delta} (a method of Player)
//   globals   int score 10, string title "Title", int level 1,
//             float ratio 0.5, bool flag true, Point origin {3, 1.5},
//             array<int> values {0 .. 24}, L1 root (L5's v is 42),
//             ref int pointer -> origin.x, ref int dangling (its page is
//             freed), Callback handler (2 entries), Callback nohandler (no
//             page), int? maybe Some(7), int? nothing None, Mode mode 2,
//             array<Point> points {1,0.5} {2,1.0} {3,1.5},
//             Player player {"Hero", 99, 5}, int& alias -> level
//   frames    Main (score 20, title "Local"), Recurse (n 1), Recurse (n 2),
//             Update on player (level 50, delta 3), the innermost.
// The page `dangling` refers to is freed last; a page made afterwards may
// take its number again.
struct SSampleWorld {
  int32_t point = -1, l1 = -1, l5 = -1, player = -1;
  int32_t mainFunction = -1, recurse = -1, update = -1;
  int32_t mainFrame = -1, outerRecurse = -1, innerRecurse = -1, updateFrame = -1;
  int32_t originPage = -1, playerPage = -1, valuesPage = -1, freedPage = -1;
};

// False when the machine cannot be built.
bool BuildSampleWorld(CDebugMachine& machine, SSampleWorld& world);

}  // namespace debugmachine
