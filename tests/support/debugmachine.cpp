/*
 * Builds a paused machine for debugger tests. Build turns the host's declared functions, structs
 * and globals into a program image, which it loads through the real loader. It then makes a page
 * table over the same host and gives every global its starting value. Only then does it attach the
 * debug views. Call and Return keep a frame stack, and a parallel list holds each frame's object;
 * GetStackDepth and GetStackEntry report these to the views. Call, the slot helpers and Context
 * use the page table, so they need a successful Build first. BuildSampleWorld declares the fixture
 * types and then fills slots and frames.
 */
#include "tests/support/debugmachine.h"

#include <cstring>

#include "tests/support/ainwriter.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/delegatepage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/valueops.h"
#include "vm/pages/varlistpage.h"
#include "vm/program/ainfile.h"
#include "vm/program/ainloader.h"
#include "vm/program/noticesink.h"

namespace debugmachine {

namespace {

// A variable with an empty name is written as "<void>"; its type is kept.
std::vector<qeb43vm::SVariable> ToProgram(const qeb43vm::HeapVariables& variables) {
  std::vector<qeb43vm::SVariable> out;
  for (const qeb43vm::SHeapVariable& variable : variables)
    out.push_back(ainwriter::MakeVariable(variable.name.empty() ? "<void>" : variable.name, variable.type));
  return out;
}

}  // namespace

// The views get this object as their debug target, so stack queries come back to the overrides
// below.
CDebugMachine::CDebugMachine() : m_views(this) {}

// Detaches the views and frees the pages while the image is still alive, before the members are
// destroyed in reverse order.
CDebugMachine::~CDebugMachine() {
  m_views.Attach(nullptr, nullptr);
  m_pages.reset();
}

bool CDebugMachine::Build(std::string* error) {
  ainwriter::SProgram program;
  ainwriter::CCodeWriter code;
  for (size_t number = 0; number < host.functions.size(); ++number) {
    const qeb43vm::SHeapFunction& function = host.functions[number];
    code.Op(qeb43vm::FunctionBegin, {static_cast<int32_t>(number)});
    const uint32_t start = code.Here();
    code.Op(qeb43vm::Return);
    code.Op(qeb43vm::FunctionEnd, {static_cast<int32_t>(number)});
    const std::string name = number == 0 ? "<none>" : function.name;
    program.functions.push_back(
        ainwriter::MakeFunction(name, start, qeb43vm::CObjType(0), {}, ToProgram(function.variables)));
  }
  program.code = code.Code();
  program.mainFunction = 0;
  for (const qeb43vm::SHeapStruct& record : host.structs) {
    qeb43vm::SStruct s;
    s.name = record.name;
    s.members = ToProgram(record.members);
    program.structs.push_back(std::move(s));
  }
  program.globals = ToProgram(host.globals);
  program.delegateTypes.push_back(ainwriter::MakeFunction("Callback", 0, qeb43vm::CObjType(0), {}));
  program.enums = host.enums;

  m_image = std::make_unique<qeb43vm::CAinFile>();
  qeb43vm::CRecordingNoticeSink sink;
  const ainwriter::Bytes bytes = ainwriter::WriteFile(program);
  if (!qeb43vm::CAinLoader(*m_image, sink).LoadFromBytes(bytes.data(), bytes.size(), "code.ain")) {
    if (error)
      *error = sink.Texts().empty() ? std::string("the program does not load") : sink.Texts()[0];
    return false;
  }
  host.hasGlobals = true;
  m_pages = std::make_unique<qeb43vm::CPageTable>(&host);
  m_globalPage = m_pages->CreateGlobalPage();
  m_pages->SetGlobalPageNumber(m_globalPage);
  qeb43vm::CGlobalPage* globals = m_pages->GetGlobalPage(m_globalPage);
  globals->BindVariables(&host.globals);
  // InitLocals fills the whole global buffer first. The loop then replaces only the four listed
  // type codes with freshly made values, and any failure stops it and fails Build.
  bool made = qeb43vm::InitLocals(host.globals, globals->Buffer(), *m_pages);
  // As the machine starts a program: every string, struct, delegate and
  // array global is a fresh value of its type.
  for (size_t i = 0; made && i < host.globals.size(); ++i) {
    const int32_t code = host.globals[i].type.GetCode();
    if (code != 12 && code != 13 && code != 63 && code != 79)
      continue;
    int32_t word = -1;
    made = qeb43vm::InitValue(&word, host.globals[i].type, *m_pages, true) &&
           m_pages->SetPageSlot(m_globalPage, static_cast<int32_t>(i), word);
  }
  if (!made) {
    if (error)
      *error = "the globals cannot be made";
    return false;
  }
  // Attached only on success, so a failed Build leaves the views with no image or pages.
  m_views.Attach(m_image.get(), m_pages.get());
  return true;
}

// Returns -1 and pushes nothing when no page can be made. Otherwise the new page becomes the
// host's current local page; an `object` of -1 marks a plain function.
int32_t CDebugMachine::Call(int32_t function, int32_t object) {
  const int32_t page = m_pages->CreateFuncPage(function);
  if (page < 0)
    return -1;
  m_pages->GetFuncPage(page)->SetObjectPage(object);
  m_frames.push_back(page);
  m_objects.push_back(object);
  host.currentLocalPage = page;
  return page;
}

// On an empty stack this only resets the current local page to -1. Frame pages are never freed
// here.
void CDebugMachine::Return() {
  if (!m_frames.empty()) {
    m_frames.pop_back();
    m_objects.pop_back();
  }
  host.currentLocalPage = m_frames.empty() ? -1 : m_frames.back();
}

bool CDebugMachine::SetSlot(int32_t page, int32_t slot, int32_t value) {
  return m_pages->SetPageSlot(page, slot, value);
}

bool CDebugMachine::SetFloat(int32_t page, int32_t slot, float value) {
  int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return SetSlot(page, slot, bits);
}

// The result of GetPageSlot is ignored; `value` starts at -1.
int32_t CDebugMachine::GetSlot(int32_t page, int32_t slot) {
  int32_t value = -1;
  m_pages->GetPageSlot(page, slot, value);
  return value;
}

int32_t CDebugMachine::NewString(const std::string& text) { return m_pages->CreateString(text); }

int32_t CDebugMachine::NewArray(const qeb43vm::CObjType& element, int32_t count) {
  const int32_t page = m_pages->CreateArray(element);
  // Returns -1 when either the array or its elements cannot be made.
  if (page < 0 || !m_pages->GetArrayPage(page)->Alloc(count))
    return -1;
  return page;
}

// Keeps dropping references until PageDec reports false or the number no longer names a page, so
// every reference goes, not just one.
void CDebugMachine::FreePage(int32_t page) {
  while (m_pages->IsPage(page) && m_pages->PageDec(page)) {
  }
}

qvanalysis::SEvaluationContext CDebugMachine::Context() {
  qvanalysis::SEvaluationContext context;
  context.debug = &m_views.Debug();
  context.page = &m_views.Page();
  context.ainFile = &m_views.AinFile();
  context.paused = true;
  return context;
}

// The struct stack counts only frames called with an object; any other stack reports depth 0.
int32_t CDebugMachine::GetStackDepth(qeb43vm::EVMStack stack) {
  if (stack == qeb43vm::EVMStack::kLocalPage)
    return static_cast<int32_t>(m_frames.size());
  if (stack == qeb43vm::EVMStack::kStructPage)
    return static_cast<int32_t>(StructStack().size());
  return 0;
}

// Index 0 is the bottom frame. An index out of range, or a stack other than these two, gives -1.
int32_t CDebugMachine::GetStackEntry(qeb43vm::EVMStack stack, int32_t index) {
  const std::vector<int32_t> entries = stack == qeb43vm::EVMStack::kLocalPage    ? m_frames
                                       : stack == qeb43vm::EVMStack::kStructPage ? StructStack()
                                                                                 : std::vector<int32_t>{};
  if (index < 0 || static_cast<size_t>(index) >= entries.size())
    return -1;
  return entries[static_cast<size_t>(index)];
}

std::vector<int32_t> CDebugMachine::StructStack() const {
  std::vector<int32_t> objects;
  for (const int32_t object : m_objects) {
    if (object >= 0)
      objects.push_back(object);
  }
  return objects;
}

// ===========================================================================
// The sample world

namespace {

// The first global of that name, or -1.
int32_t SlotOf(const qeb43vm::HeapVariables& variables, const std::string& name) {
  for (size_t i = 0; i < variables.size(); ++i)
    if (variables[i].name == name)
      return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

bool BuildSampleWorld(CDebugMachine& machine, SSampleWorld& world) {
  using namespace pagefixtures;
  pagefixtures::CFakeHeapHost& host = machine.host;
  world.point = host.AddStruct("Point", Vars({{"x", Int()}, {"y", Float()}}));
  world.l5 = host.AddStruct("L5", Vars({{"v", Int()}}));
  int32_t inner = world.l5;
  // Made from L4 down to L1, each with the one below as member c, so L1 nests four levels deep
  // before reaching L5.
  for (int level = 4; level >= 1; --level)
    inner = host.AddStruct("L" + std::to_string(level), Vars({{"c", Struct(inner)}}));
  world.l1 = inner;
  world.player = host.AddStruct("Player", Vars({{"name", String()}, {"score", Int()}, {"level", Int()}}));
  world.mainFunction = host.AddFunction("Main", Vars({{"score", Int()}, {"title", String()}}));
  world.recurse = host.AddFunction("Recurse", Vars({{"n", Int()}}));
  world.update = host.AddFunction("Update", Vars({{"level", Int()}, {"delta", Int()}}));
  host.SetGlobals(Vars({{"score", Int()},
                        {"title", String()},
                        {"level", Int()},
                        {"ratio", Float()},
                        {"flag", Bool()},
                        {"origin", Struct(world.point)},
                        {"values", Array(Int())},
                        {"root", Struct(world.l1)},
                        {"pointer", RefInt()},
                        {"dangling", RefInt()},
                        {"handler", Delegate()},
                        {"nohandler", Delegate()},
                        {"maybe", Option(Int())},
                        {"nothing", Option(Int())},
                        {"mode", CObjType(92, 0)},
                        {"points", Array(Struct(world.point))},
                        {"player", Struct(world.player)},
                        {"alias", Wrap(Int())}}));
  if (!machine.Build())
    return false;

  const int32_t g = machine.GlobalPage();
  const auto global = [&](const char* name) { return SlotOf(host.globals, name); };
  // A global's slot value, which for the struct globals is the page Build made for them.
  const auto page = [&](const char* name) { return machine.GetSlot(g, global(name)); };
  bool ok = machine.SetSlot(g, global("score"), 10);
  ok = ok && machine.SetSlot(g, global("title"), machine.NewString("Title"));
  ok = ok && machine.SetSlot(g, global("level"), 1);
  ok = ok && machine.SetFloat(g, global("ratio"), 0.5f);
  ok = ok && machine.SetSlot(g, global("flag"), 1);
  world.originPage = page("origin");
  ok = ok && machine.SetSlot(world.originPage, 0, 3) && machine.SetFloat(world.originPage, 1, 1.5f);
  world.valuesPage = machine.NewArray(Int(), 25);
  ok = ok && machine.SetSlot(g, global("values"), world.valuesPage);
  for (int32_t i = 0; ok && i < 25; ++i)
    ok = machine.SetSlot(world.valuesPage, i, i);
  // Following slot 0 four times from root reaches the L5 page, whose v is then set to 42.
  int32_t node = page("root");
  for (int level = 1; ok && level < 5; ++level)
    node = machine.GetSlot(node, 0);
  ok = ok && machine.SetSlot(node, 0, 42);
  // A reference takes two slots, a page and a slot in it, so pointer names origin's slot 0, x.
  ok = ok && machine.SetSlot(g, global("pointer"), world.originPage) && machine.SetSlot(g, global("pointer") + 1, 0);
  // Allocated here but freed only at the end, so dangling keeps referring to a page number that
  // then names nothing.
  world.freedPage = machine.Pages().AllocStruct(world.point);
  ok = ok && machine.SetSlot(g, global("dangling"), world.freedPage) && machine.SetSlot(g, global("dangling") + 1, 0);
  const int32_t handler = page("handler");
  // Both entries are bound to the origin page; handler's own page comes from Build.
  ok = ok && machine.Pages().GetDelegatePage(handler)->AddEntry(world.originPage, world.update, -1) &&
       machine.Pages().GetDelegatePage(handler)->AddEntry(world.originPage, world.recurse, -1);
  ok = ok && machine.SetSlot(g, global("nohandler"), -1);
  // An option takes two slots: maybe is (7, 0) and nothing is (0, 1).
  ok = ok && machine.SetSlot(g, global("maybe"), 7) && machine.SetSlot(g, global("maybe") + 1, 0);
  ok = ok && machine.SetSlot(g, global("nothing"), 0) && machine.SetSlot(g, global("nothing") + 1, 1);
  ok = ok && machine.SetSlot(g, global("mode"), 2);
  const int32_t points = machine.NewArray(Struct(world.point), 3);
  ok = ok && points >= 0 && machine.SetSlot(g, global("points"), points);
  for (int32_t i = 0; ok && i < 3; ++i) {
    const int32_t point = machine.GetSlot(points, i);
    ok = machine.SetSlot(point, 0, i + 1) && machine.SetFloat(point, 1, 0.5f * static_cast<float>(i + 1));
  }
  world.playerPage = page("player");
  ok = ok && machine.SetSlot(world.playerPage, 0, machine.NewString("Hero")) &&
       machine.SetSlot(world.playerPage, 1, 99) && machine.SetSlot(world.playerPage, 2, 5);
  // alias refers to the global page's slot for level.
  ok = ok && machine.SetSlot(g, global("alias"), g) && machine.SetSlot(g, global("alias") + 1, global("level"));

  world.mainFrame = machine.Call(world.mainFunction);
  ok = ok && machine.SetSlot(world.mainFrame, 0, 20) && machine.SetSlot(world.mainFrame, 1, machine.NewString("Local"));
  world.outerRecurse = machine.Call(world.recurse);
  ok = ok && machine.SetSlot(world.outerRecurse, 0, 1);
  world.innerRecurse = machine.Call(world.recurse);
  ok = ok && machine.SetSlot(world.innerRecurse, 0, 2);
  // Only this frame has an object, so player's page alone is on the struct stack.
  world.updateFrame = machine.Call(world.update, world.playerPage);
  ok = ok && machine.SetSlot(world.updateFrame, 0, 50) && machine.SetSlot(world.updateFrame, 1, 3);
  // Freed last: the next page made may take its number again.
  machine.FreePage(world.freedPage);
  // Fails if the freed number still names a page.
  return ok && !machine.Pages().IsPage(world.freedPage);
}

}  // namespace debugmachine
