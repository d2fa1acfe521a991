// The "MainEXFile" script library.  Functions 7 to 32 take the reader
// number as their last argument and read through that reader's tree view,
// so number 0 searches the main list in its order; without a reader under
// the number they answer their neutral value (0, false, -1) or the default
// the script gave, and do nothing else.
#include "exdata/mainexfile.h"

#include "exdata/exreaderwrappers.h"
#include "exdata/exreader.h"
#include "vm/hll/dispatcher.h"
#include "vm/program/hllbinder.h"

namespace mainexfile {

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

// Positional readers of script arguments; each function below picks the positions its script
// signature uses.
std::string Str(HLLArgs args, size_t index) { return ArgAt(args, index).GetString(); }
int32_t Int(HLLArgs args, size_t index) { return ArgAt(args, index).GetInt(); }
float Float(HLLArgs args, size_t index) { return ArgAt(args, index).GetFloat(); }

// The reader under the number in argument `index`.
IEXReader* ReaderAt(HLLArgs args, size_t index) { return GetEXReaderByID(Int(args, index)); }

// The array or table at the name (argument 0) of the reader in argument
// `numberIndex`; null without a reader or without such an object.
IEXArrayReader* ArrayAt(HLLArgs args, size_t numberIndex) {
  IEXReader* reader = ReaderAt(args, numberIndex);
  // Every caller passes the object name as argument 0; only the number's position moves, because
  // index and default arguments sit between the two.
  return reader ? reader->GetArray(Str(args, 0).c_str()) : nullptr;
}
IEXTableReader* TableAt(HLLArgs args, size_t numberIndex) {
  IEXReader* reader = ReaderAt(args, numberIndex);
  return reader ? reader->GetTable(Str(args, 0).c_str()) : nullptr;
}
// The node at the path (argument 0).
IEXTreeReader* NodeAt(HLLArgs args, size_t numberIndex) {
  IEXReader* reader = ReaderAt(args, numberIndex);
  // Argument 0 is a path here, resolved by the reader's GetNode.
  return reader ? reader->GetNode(Str(args, 0).c_str()) : nullptr;
}

CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }
CHLLValue IntValue(int32_t value) { return CHLLValue::ConstructInt(value); }

// ---- files -------------------------------------------------------------------------------

CHLLValue Reload(HLLArgs) {
  // Only the main list is asked to reload; readers loaded by path are not touched. The answer is
  // true even without a component or main list.
  if (const common::CInterfacePtr<IEXReaderList> list = GetMainEXReaderList())
    list->Reload();
  return Bool(true);
}

// Answers the new number, or -1 when the file could not be loaded.
CHLLValue LoadFile(HLLArgs args) { return IntValue(LoadEXFileByPath(Str(args, 0))); }

CHLLValue ReleaseFile(HLLArgs args) {
  // No result for the script; the number stays handed out after release.
  ReleaseEXReaderByID(Int(args, 0));
  return CHLLValue::ConstructVoid();
}

CHLLValue AddFile(HLLArgs args) { return Bool(AddMainEXFile(Str(args, 0))); }
CHLLValue AddTextFile(HLLArgs args) { return Bool(AddMainEXTextFile(Str(args, 0))); }
// The array argument comes as a page; a null page makes both calls answer false.
CHLLValue SaveFiles(HLLArgs args) { return Bool(SaveLoadedFiles(ArgAt(args, 0).GetArrayPage())); }
CHLLValue RestoreFiles(HLLArgs args) { return Bool(RestoreLoadedFiles(ArgAt(args, 0).GetArrayPage())); }

// ---- sizes and kinds -------------------------------------------------------------------

CHLLValue GetTableRowCount(HLLArgs args) {
  IEXTableReader* table = TableAt(args, 1);
  // A name that is not a table also gives 0 rows.
  return IntValue(table ? table->GetRowCount() : 0);
}

CHLLValue GetArrayCount(HLLArgs args) {
  // For a name that is an array this is its element count; otherwise a table's column count is
  // used, so a table of 3 columns answers 3.
  if (IEXArrayReader* array = ArrayAt(args, 1))
    return IntValue(array->GetCount());
  IEXTableReader* table = TableAt(args, 1);
  return IntValue(table ? table->GetColumnCount() : 0);
}

CHLLValue GetType(HLLArgs args) {
  IEXReader* reader = ReaderAt(args, 1);
  // Arguments are name, then number.
  return IntValue(reader ? reader->GetType(Str(args, 0).c_str()) : 0);
}

CHLLValue GetArrayType(HLLArgs args) {
  IEXArrayReader* array = ArrayAt(args, 2);
  // Arguments are name, index, number; the index is passed to the array as given.
  return IntValue(array ? array->GetType(Int(args, 1)) : 0);
}

CHLLValue GetTableType(HLLArgs args) {
  IEXTableReader* table = TableAt(args, 3);
  // Arguments are name, two indices handed to the table in the order given, and the number in
  // position 3.
  return IntValue(table ? table->GetType(Int(args, 1), Int(args, 2)) : 0);
}

CHLLValue Exists(HLLArgs args) {
  IEXReader* reader = ReaderAt(args, 1);
  // False both without a reader and for an absent name, so the script cannot tell the two apart.
  return Bool(reader && reader->Exists(Str(args, 0).c_str()));
}

CHLLValue ExistsInArray(HLLArgs args) {
  IEXArrayReader* array = ArrayAt(args, 2);
  return Bool(array && array->Exists(Int(args, 1)));
}

CHLLValue ExistsInTable(HLLArgs args) {
  IEXTableReader* table = TableAt(args, 3);
  return Bool(table && table->Exists(Int(args, 1), Int(args, 2)));
}

// ---- values -------------------------------------------------------------------------------

CHLLValue GetInt(HLLArgs args) {
  IEXReader* reader = ReaderAt(args, 2);
  // The default is argument 1; it is returned without a reader and handed to the reader for a
  // missing name.
  const int32_t fallback = Int(args, 1);
  return IntValue(reader ? reader->GetInt(Str(args, 0).c_str(), fallback) : fallback);
}

CHLLValue GetFloat(HLLArgs args) {
  IEXReader* reader = ReaderAt(args, 2);
  const float fallback = Float(args, 1);
  return CHLLValue::ConstructFloat(reader ? reader->GetFloat(Str(args, 0).c_str(), fallback) : fallback);
}

CHLLValue GetStringValue(HLLArgs args) {
  // Goes through mainexfile::GetString, whose tree-reader wrapper handles a missing reader itself.
  return CHLLValue::ConstructString(GetString(Str(args, 0), Str(args, 1), Int(args, 2)));
}

CHLLValue GetArrayInt(HLLArgs args) {
  IEXArrayReader* array = ArrayAt(args, 3);
  const int32_t fallback = Int(args, 2);
  // Arguments are name, index, default, number.
  return IntValue(array ? array->GetInt(Int(args, 1), fallback) : fallback);
}

CHLLValue GetArrayFloat(HLLArgs args) {
  IEXArrayReader* array = ArrayAt(args, 3);
  const float fallback = Float(args, 2);
  return CHLLValue::ConstructFloat(array ? array->GetFloat(Int(args, 1), fallback) : fallback);
}

CHLLValue GetArrayString(HLLArgs args) {
  // The array wrapper accepts null, so unlike GetArrayInt no check is made here.
  return CHLLValue::ConstructString(common::CEXArrayReader(ArrayAt(args, 3)).GetString(Int(args, 1), Str(args, 2)));
}

CHLLValue GetTableInt(HLLArgs args) {
  IEXTableReader* table = TableAt(args, 4);
  const int32_t fallback = Int(args, 3);
  // Arguments are name, two indices, default, number; the default is also passed to the table.
  return IntValue(table ? table->GetInt(Int(args, 1), Int(args, 2), fallback) : fallback);
}

CHLLValue GetTableFloat(HLLArgs args) {
  IEXTableReader* table = TableAt(args, 4);
  const float fallback = Float(args, 3);
  return CHLLValue::ConstructFloat(table ? table->GetFloat(Int(args, 1), Int(args, 2), fallback) : fallback);
}

CHLLValue GetTableString(HLLArgs args) {
  IEXTableReader* table = TableAt(args, 4);
  // Kept in a local string so its c_str stays valid for the call below.
  const std::string fallback = Str(args, 3);
  if (!table)
    return CHLLValue::ConstructString(fallback);
  common::CStringWrapper text;
  // The table writes its answer into text through the wrapper, with the default passed along.
  table->GetString(&text, Int(args, 1), Int(args, 2), fallback.c_str());
  return CHLLValue::ConstructString(text.str());
}

CHLLValue FindRowByInt(HLLArgs args) {
  IEXTableReader* table = TableAt(args, 2);
  return IntValue(table ? table->FindRowByInt(Int(args, 1)) : -1);
}

CHLLValue FindRowByString(HLLArgs args) {
  IEXTableReader* table = TableAt(args, 2);
  // The searched string is argument 1 and the number argument 2, the same layout as FindRowByInt
  // and GetColumnIndex.
  return IntValue(table ? table->FindRowByString(Str(args, 1).c_str()) : -1);
}

CHLLValue GetColumnIndex(HLLArgs args) {
  IEXTableReader* table = TableAt(args, 2);
  return IntValue(table ? table->GetColumnIndex(Str(args, 1).c_str()) : -1);
}

// ---- tree nodes ---------------------------------------------------------------------------

CHLLValue GetNodeCount(HLLArgs args) {
  IEXTreeReader* node = NodeAt(args, 1);
  // Counts child nodes of the node at the path; a path with no node gives 0.
  return IntValue(node ? node->GetNodeCount() : 0);
}

CHLLValue GetValueCount(HLLArgs args) {
  IEXTreeReader* node = NodeAt(args, 1);
  return IntValue(node ? node->GetValueCount() : 0);
}

CHLLValue GetNodeName(HLLArgs args) {
  IEXTreeReader* node = NodeAt(args, 3);
  // Writes the name at the index in argument 1 into the script string in argument 2; the answer
  // tells whether the node wrote it.
  return Bool(node && node->GetNodeName(ArgAt(args, 2).GetStringPage(), Int(args, 1)));
}

CHLLValue GetValueName(HLLArgs args) {
  IEXTreeReader* node = NodeAt(args, 3);
  return Bool(node && node->GetValueName(ArgAt(args, 2).GetStringPage(), Int(args, 1)));
}

CHLLValue ListNodeNames(HLLArgs args) {
  IEXReader* reader = ReaderAt(args, 2);
  // Fills the array in argument 1 with names under the path in argument 0; the reader resolves the
  // path here, not NodeAt.
  return Bool(reader && reader->ListNodeNames(ArgAt(args, 1).GetArrayPage(), Str(args, 0).c_str()));
}

CHLLValue ListValueNames(HLLArgs args) {
  IEXReader* reader = ReaderAt(args, 2);
  return Bool(reader && reader->ListValueNames(ArgAt(args, 1).GetArrayPage(), Str(args, 0).c_str()));
}

// Counting from 0, rows 7 to 32 are the ones taking the reader number last. Several script names
// differ from the functions they call, such as AddMainFile for AddFile and GetString for
// GetStringValue.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"Reload", Reload},
    {"LoadFile", LoadFile},
    {"ReleaseFile", ReleaseFile},
    {"AddMainFile", AddFile},
    {"AddMainTextFile", AddTextFile},
    {"SaveLoadedFiles", SaveFiles},
    {"RestoreLoadedFiles", RestoreFiles},
    {"GetTableRowCount", GetTableRowCount},
    {"GetArrayCount", GetArrayCount},
    {"GetType", GetType},
    {"GetArrayType", GetArrayType},
    {"GetTableType", GetTableType},
    {"Exists", Exists},
    {"ExistsInArray", ExistsInArray},
    {"ExistsInTable", ExistsInTable},
    {"GetInt", GetInt},
    {"GetFloat", GetFloat},
    {"GetString", GetStringValue},
    {"GetArrayInt", GetArrayInt},
    {"GetArrayFloat", GetArrayFloat},
    {"GetArrayString", GetArrayString},
    {"GetTableInt", GetTableInt},
    {"GetTableFloat", GetTableFloat},
    {"GetTableString", GetTableString},
    {"FindRowByInt", FindRowByInt},
    {"FindRowByString", FindRowByString},
    {"GetColumnIndex", GetColumnIndex},
    {"GetNodeCount", GetNodeCount},
    {"GetValueCount", GetValueCount},
    {"GetNodeName", GetNodeName},
    {"GetValueName", GetValueName},
    {"ListNodeNames", ListNodeNames},
    {"ListValueNames", ListValueNames},
};
// Keeps the table at the 33 functions the header announces; adding or removing a row must update
// both.
static_assert(std::size(kRows) == 33);

}  // namespace

// Builds MainEXFileDispatcher and MainEXFileLibrary from kRows, as declared in the header.
TAZRE_HLL_LIBRARY(MainEXFile, kRows)

void RegisterMainEXFileLibrary() { hllbinder::RegisterBuiltinLibrary("MainEXFile", MainEXFileDispatcher); }

}  // namespace mainexfile
