/*
 * Keeps a user component's name and key-value map and carries it through three forms: the binary
 * save block (Save and Load), the text dump and the EX data. The dump and the EX data are both
 * driven by the one key table that Keys builds. The view draws nothing of its own. Update copies
 * the owner's origin mode onto the component that GetInnerComponent finds, and GetSize asks that
 * component's view for its size, falling back to 200 by 200.
 */
#include "parts/gui/usercomponent.h"

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/partslist.h"
#include "parts/gui/widgetkeys.h"

namespace partsengine {

namespace {

// How many user components deep a size is asked through inner components.
constexpr int32_t kUserComponentSizeDepth = 64;

}  // namespace

// ===========================================================================
// The model
// ===========================================================================

std::string CGUIUserComponentModel::GetData(const std::string& key) const {
  // The map is searched with find rather than operator[], so the method stays const and an absent
  // key is never added.
  auto found = m_data.find(key);
  return found == m_data.end() ? std::string() : found->second;
}

bool CGUIUserComponentModel::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteCString(m_name);
  // The count is the map's own size, so Load reads back exactly the pairs written; the map writes
  // its keys in sorted order.
  writer.WriteInt32(int32_t(m_data.size()));
  for (const auto& [key, value] : m_data) {
    writer.WriteCString(key);
    writer.WriteCString(value);
  }
  return true;
}

bool CGUIUserComponentModel::Load(int32_t, fileimage::CFileImageAnalyser& reader) {
  // The map is cleared first, so pairs from an earlier load never mix with these; the name is
  // simply overwritten by the read.
  m_data.clear();
  int32_t count = 0;
  if (!reader.ReadCString(m_name) || !reader.ReadInt32(count))
    return false;
  // The pairs are read as they come: the count only bounds the loop, and a
  // negative one is an empty list.
  for (int32_t i = 0; i < count; ++i) {
    std::string key, value;
    if (!reader.ReadCString(key) || !reader.ReadCString(value))
      return false;
    // emplace leaves an existing key alone, so the pairs (a, 1) then (a, 2) load as a = 1.
    m_data.emplace(std::move(key), std::move(value));
  }
  return true;
}

namespace {

// ReadEX and the key row both use this one key, so they always look up the same array.
const std::string& UserComponentDataKey() { return SJIS("データ"); }

// The pairs as one list: key, value, key, value ...
bool UserComponentDataReadable(int count) { return count >= 0 && count % 2 == 0; }

}  // namespace

const WidgetKeys<CGUIUserComponentModel>& CGUIUserComponentModel::Keys() {
  using M = CGUIUserComponentModel;
  using K = SWidgetKeyRows<M>;
  // The table is built once, on the first call, and every later Dump and ReadEX shares it.
  static const WidgetKeys<M> keys = {
      K::StringKey<&M::m_name>(SJIS("ユーザコンポーネント名")),
      // No line without pairs; a list of odd length reads as none.
      K::CustomKey(
          UserComponentDataKey(),
          [](const M& model, CDumpWriter& writer, const SWidgetKey<M>& row, const SWidgetKeyContext&) {
            // An empty map writes no line at all, so a fresh component's dump has no data row.
            if (model.m_data.empty())
              return;
            std::string list;
            for (const auto& [key, value] : model.m_data)
              list += DumpQuotedText(key) + ", " + DumpQuotedText(value) + ", ";
            writer.WriteLine(row.key + " = [" + list + "]");
          },
          [](M& model, const common::CEXTreeReader& tree, const SWidgetKey<M>& row, const SWidgetKeyContext&) {
            const common::CEXArrayReader data(tree.GetArray(row.key));
            const int count = data.GetCount();
            // An odd count returns before any pair is added, so the map stays as ReadEX cleared
            // it.
            if (!UserComponentDataReadable(count))
              return;
            // Because the count is even here, each pass reads a whole pair; a missing string reads
            // as empty, and a repeated key keeps its first value.
            for (int i = 0; i + 1 < count; i += 2)
              model.m_data.emplace(data.GetString(i, std::string()), data.GetString(i + 1, std::string()));
          }),
  };
  return keys;
}

bool CGUIUserComponentModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

bool CGUIUserComponentModel::ReadEX(const common::CEXTreeReader& tree) {
  m_data.clear();
  ReadWidgetKeys(Keys(), *this, tree);
  // The answer comes from checking the array's count again, not from ReadWidgetKeys, so the name
  // is still read when the list is rejected.
  return UserComponentDataReadable(common::CEXArrayReader(tree.GetArray(UserComponentDataKey())).GetCount());
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateUserComponentView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  return new CGUIUserComponentView(context, registry, owner);
}

CGUIUserComponentView::CGUIUserComponentView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeUserComponent, context, registry, owner,
                     {0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15,
                      16, 17, 18, 19, 20, 21, 22, 23, 25, 27, 28, 29}) {}

CGUIComponent* CGUIUserComponentView::GetInnerComponent() const {
  const CGUIComponent& owner = GetOwner();
  const std::vector<int32_t>& children = owner.Model().childNumbers;
  // A first child number of 0, no children or no registry all mean there is no inner component.
  if (children.empty() || children.front() == 0 || owner.GetRegistry() == nullptr)
    return nullptr;
  return owner.GetRegistry()->FindComponentRaw(children.front());
}

void CGUIUserComponentView::Update(int32_t, const SPartsDrawState&, int32_t, int32_t) {
  // The origin mode is copied on every update, so the inner component follows any change to the
  // owner.
  if (CGUIComponent* inner = GetInnerComponent())
    inner->Model().originMode = GetOwner().Model().originMode;
  NotifyCreated();
}

void CGUIUserComponentView::GetSize(int32_t& width, int32_t& height, int32_t) const {
  width = height = 200;
  // Damaged child lists can lead back to this parts: the depth is bounded.
  static thread_local int32_t depth = 0;
  CGUIComponent* inner = GetInnerComponent();
  // A child list that names the owner itself stops at once, without using up the depth.
  if (inner == nullptr || inner == &GetOwner() || depth >= kUserComponentSizeDepth)
    return;
  if (const CGUIView* view = inner->GetView()) {
    ++depth;
    // The inner view is asked for state 1, whatever state this call was given.
    view->GetSize(width, height, 1);
    --depth;
  }
}

}  // namespace partsengine
