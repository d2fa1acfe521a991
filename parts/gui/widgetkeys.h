// One key table per widget model, walked both by the model's dump and by its
// EX reading, so that a key's text, its field and its value form are written
// once.  The dump writes the rows in table order; the EX reading reads every
// row, each with its own default, in the same order.
//
// Row kinds:
//   IntKey     one integer field (any integral type)     "%d"
//   BoolKey    one bool field, read true only for 1      "%d" of 0 or 1
//   FloatKey   one float field                           "%f"
//   StringKey  one string field, stored directly or through a setter
//   IntsKey    several integer (or bool) fields as one tuple, one default each
//   IntArrayKey / BoolArrayKey  an array field as one tuple, one default
//   IntArrayKeepKey  the same, an absent element keeping its value
//   FontKey    the six text-look keys (DumpWidgetFont / ReadWidgetFontEX)
//   ReferenceKey  a parts number as the parts' name (SWidgetKeyContext)
//   GroupKey   a named group of member rows one nesting unit deeper
//   ListKey    a list of records: its count, then a numbered group each
//   CustomKey  a pair of functions for a value of its own form
//   FieldKey   the same for one field, by a dump and a read function of it
//
// A row's field is a member of the model or a path to a field of a record
// the model keeps (widgetkeys::SPath); SWidgetFaceRows names the rows of the
// shared face record's fields that way.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"
#include "parts/gui/widgetface.h"
#include "parts/gui/widgetrecord.h"

namespace partsengine {

enum class EWidgetKeyKind : uint8_t { kInt, kBool, kFloat, kString, kInts, kFont, kReference, kGroup, kList, kCustom };

// What a dump or an EX reading gets besides the model: how parts numbers and
// names map to each other, and the version of the EX data.
struct SWidgetKeyContext {
  const PartsNameOf* nameOf = nullptr;
  const PartsNumberOf* numberOf = nullptr;
  int32_t version = 0;
};

template <class Model>
struct SWidgetKey {
  using DumpFn = void (*)(const Model&, CDumpWriter&, const SWidgetKey&, const SWidgetKeyContext&);
  using ReadFn = void (*)(Model&, const common::CEXTreeReader&, const SWidgetKey&, const SWidgetKeyContext&);

  EWidgetKeyKind kind;
  std::string key;
  // Per tuple element (one value for a single field; for a text look the
  // size, the colour elements' default and 1 when built on a fresh look).
  std::array<int32_t, 4> defaults;
  float floatDefault;
  DumpFn dump;
  ReadFn read;
  // The member rows of a group.
  std::vector<SWidgetKey> members;
  // The group key of a list's elements (the element's index follows it).
  std::string group = {};
};

template <class Model>
using WidgetKeys = std::vector<SWidgetKey<Model>>;

template <class Model>
void DumpWidgetKeys(const WidgetKeys<Model>& keys, const Model& model, CDumpWriter& writer,
                    const SWidgetKeyContext& context = {}) {
  for (const SWidgetKey<Model>& row : keys)
    row.dump(model, writer, row, context);
}

template <class Model>
void ReadWidgetKeys(const WidgetKeys<Model>& keys, Model& model, const common::CEXTreeReader& tree,
                    const SWidgetKeyContext& context = {}) {
  for (const SWidgetKey<Model>& row : keys)
    row.read(model, tree, row, context);
}

namespace widgetkeys {

template <class T>
struct SMember;
template <class C, class F>
struct SMember<F C::*> {
  using Field = F;
};

// A field of a record the model keeps (such as its SWidgetFace), named in a
// row as one value: SPath<&Model::m_face, &SWidgetFace::width>{}.
template <auto Outer, auto Inner>
struct SPath {
  template <class M>
  static auto& Of(M& model) {
    return (model.*Outer).*Inner;
  }
};
template <auto Outer, auto Inner>
struct SMember<SPath<Outer, Inner>> {
  using Field = typename SMember<decltype(Inner)>::Field;
};

// The field a row names (a member of the model, or a path into one), and its
// type.
// (A path is a template parameter object, which some compilers type const.)
template <auto Field, class M>
auto& FieldOf(M& model) {
  using Named = std::remove_cv_t<decltype(Field)>;
  if constexpr (std::is_member_object_pointer_v<Named>)
    return model.*Field;
  else
    return Named::Of(model);
}
template <auto Field>
using FieldType = typename SMember<std::remove_cv_t<decltype(Field)>>::Field;

// A field's value from an integer: a bool is true only for 1.
template <class T>
T FromInt(int32_t value) {
  if constexpr (std::is_same_v<T, bool>)
    return value == 1;
  else
    return T(value);
}

// An array field as a tuple of integers (a bool as 0 or 1).
template <auto Field, class Model, std::size_t... I>
void DumpArray(const Model& model, CDumpWriter& writer, const std::string& key, std::index_sequence<I...>) {
  writer.WriteInts(key, {int32_t(FieldOf<Field>(model)[I])...});
}

}  // namespace widgetkeys

// The row builders of one model (fields may belong to a base of it):
//   using K = SWidgetKeyRows<CGUIFooModel>;
//   K::IntKey<&CGUIFooModel::m_bar>(SJIS("バー"), 0)
template <class Model>
struct SWidgetKeyRows {
  using DumpFn = typename SWidgetKey<Model>::DumpFn;
  using ReadFn = typename SWidgetKey<Model>::ReadFn;

  // The field a row names in the model.
  template <auto Field, class M>
  static auto& At(M& model) {
    return widgetkeys::FieldOf<Field>(model);
  }

  template <auto Field>
  static SWidgetKey<Model> IntKey(const std::string& key, int32_t defaultValue) {
    using Value = widgetkeys::FieldType<Field>;
    return {EWidgetKeyKind::kInt,
            key,
            {defaultValue},
            0.0f,
            [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
              writer.WriteInt(row.key, At<Field>(model));
            },
            [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row,
               const SWidgetKeyContext&) { At<Field>(model) = Value(tree.GetInt(row.key, row.defaults[0])); },
            {}};
  }

  template <auto Field>
  static SWidgetKey<Model> BoolKey(const std::string& key, int32_t defaultValue) {
    return {EWidgetKeyKind::kBool,
            key,
            {defaultValue},
            0.0f,
            [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
              writer.WriteBool(row.key, At<Field>(model));
            },
            [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row,
               const SWidgetKeyContext&) { At<Field>(model) = tree.GetInt(row.key, row.defaults[0]) == 1; },
            {}};
  }

  // The same, read only from EX data of a version above `afterVersion`
  // (false from older data).
  template <auto Field>
  static SWidgetKey<Model> BoolKeySince(const std::string& key, int32_t defaultValue, int32_t afterVersion) {
    return {EWidgetKeyKind::kBool,
            key,
            {defaultValue, afterVersion},
            0.0f,
            [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
              writer.WriteBool(row.key, At<Field>(model));
            },
            [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row,
               const SWidgetKeyContext& context) {
              At<Field>(model) = context.version > row.defaults[1] && tree.GetInt(row.key, row.defaults[0]) == 1;
            },
            {}};
  }

  // A float field, written as FiniteDumpFloat writes it.
  template <auto Field>
  static SWidgetKey<Model> FloatKey(const std::string& key, float defaultValue) {
    return {EWidgetKeyKind::kFloat,
            key,
            {},
            defaultValue,
            [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
              writer.WriteFloat(row.key, At<Field>(model));
            },
            [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row,
               const SWidgetKeyContext&) { At<Field>(model) = tree.GetFloat(row.key, row.floatDefault); },
            {}};
  }

  // Read with no default text (an absent key gives the empty text).
  template <auto Field>
  static SWidgetKey<Model> StringKey(const std::string& key) {
    return {EWidgetKeyKind::kString,
            key,
            {},
            0.0f,
            [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
              writer.WriteString(row.key, At<Field>(model));
            },
            [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row,
               const SWidgetKeyContext&) { At<Field>(model) = tree.GetString(row.key, std::string()); },
            {}};
  }

  // The same, stored through the model's setter.
  template <auto Field, auto Setter>
  static SWidgetKey<Model> StringKey(const std::string& key) {
    return {EWidgetKeyKind::kString,
            key,
            {},
            0.0f,
            [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
              writer.WriteString(row.key, At<Field>(model));
            },
            [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row,
               const SWidgetKeyContext&) { (model.*Setter)(tree.GetString(row.key, std::string())); },
            {}};
  }

  // Separate integer fields as one tuple, element i read with defaults[i]
  // (a bool field is written as 0 or 1 and read true only for 1).
  template <auto First, auto... Rest>
  static SWidgetKey<Model> IntsKey(const std::string& key, std::array<int32_t, 4> defaults) {
    return {
        EWidgetKeyKind::kInts,
        key,
        defaults,
        0.0f,
        [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
          writer.WriteInts(row.key, {int32_t(At<First>(model)), int32_t(At<Rest>(model))...});
        },
        [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
          const common::CEXArrayReader array(tree.GetArray(row.key));
          At<First>(model) = widgetkeys::FromInt<widgetkeys::FieldType<First>>(array.GetInt(0, row.defaults[0]));
          int32_t index = 1;
          ((At<Rest>(model) = widgetkeys::FromInt<widgetkeys::FieldType<Rest>>(
                array.GetInt(index, row.defaults[std::size_t(index)])),
            ++index),
           ...);
        },
        {}};
  }

  // An array field as one tuple (a bool element dumps as 0 or 1 and reads
  // true only for 1); an absent element reads as the default, or keeps its
  // value.
  template <auto Field, bool kKeep>
  static SWidgetKey<Model> ArrayKey(const std::string& key, int32_t defaultValue) {
    using Array = widgetkeys::FieldType<Field>;
    using Element = std::remove_extent_t<Array>;
    constexpr std::size_t kCount = std::extent_v<Array>;
    return {
        EWidgetKeyKind::kInts,
        key,
        {defaultValue},
        0.0f,
        [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
          widgetkeys::DumpArray<Field>(model, writer, row.key, std::make_index_sequence<kCount>());
        },
        [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
          const common::CEXArrayReader array(tree.GetArray(row.key));
          for (std::size_t i = 0; i < kCount; ++i) {
            const int32_t absent = kKeep ? int32_t(At<Field>(model)[i]) : row.defaults[0];
            At<Field>(model)[i] = widgetkeys::FromInt<Element>(array.GetInt(int(i), absent));
          }
        },
        {}};
  }

  // An integer array field as one tuple, every element read with the default.
  template <auto Field>
  static SWidgetKey<Model> IntArrayKey(const std::string& key, int32_t defaultValue) {
    return ArrayKey<Field, false>(key, defaultValue);
  }

  // The same, every element keeping its value when absent.
  template <auto Field>
  static SWidgetKey<Model> IntArrayKeepKey(const std::string& key) {
    return ArrayKey<Field, true>(key, 0);
  }

  // A bool array field as a tuple of 0 and 1, an element true only for 1.
  template <auto Field>
  static SWidgetKey<Model> BoolArrayKey(const std::string& key, int32_t defaultValue) {
    return ArrayKey<Field, false>(key, defaultValue);
  }

  // The text look; an absent key reads as the size, the colour given here, or
  // 0.  Built on the field's current look (or on a fresh one), with every key
  // after the prefix.
  template <auto Field>
  static SWidgetKey<Model> FontKey(int32_t sizeDefault, int32_t colourDefault,
                                   const std::string& prefix = std::string(), bool fresh = false) {
    return {
        EWidgetKeyKind::kFont,
        prefix,
        {sizeDefault, colourDefault, fresh ? 1 : 0},
        0.0f,
        [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
          DumpWidgetFont(writer, At<Field>(model), row.key);
        },
        [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row, const SWidgetKeyContext&) {
          if (row.defaults[2] == 0) {
            ReadWidgetFontEX(tree, At<Field>(model), row.defaults[0], row.defaults[1], row.key);
            return;
          }
          textsurface::CTextSurfaceProperty font;
          ReadWidgetFontEX(tree, font, row.defaults[0], row.defaults[1], row.key);
          At<Field>(model) = font;
        },
        {}};
  }

  // A group line and its member rows; an absent group reads every member's
  // default.
  static SWidgetKey<Model> GroupKey(const std::string& key, WidgetKeys<Model> members) {
    return {
        EWidgetKeyKind::kGroup,
        key,
        {},
        0.0f,
        [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext& context) {
          writer.WriteLine(row.key);
          const std::string nested = writer.NestedIndent();
          CDumpWriter inner(nested, writer.GetOutput());
          DumpWidgetKeys(row.members, model, inner, context);
        },
        [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row,
           const SWidgetKeyContext& context) {
          const common::CEXTreeReader group(tree.GetNode(row.key));
          ReadWidgetKeys(row.members, model, group, context);
        },
        std::move(members)};
  }

  // A list field of records (a vector), written as its count under `key`
  // and per element a group line `group` + index holding the element's rows
  // (ElementKeys()) one nesting unit deeper.  Read into an empty list: as
  // many elements as the count says (none for a negative one), ending at
  // the first missing group, so a huge count in a short text takes no room.
  template <auto Field, auto ElementKeys>
  static SWidgetKey<Model> ListKey(const std::string& key, const std::string& group) {
    using Element = typename widgetkeys::FieldType<Field>::value_type;
    SWidgetKey<Model> list{
        EWidgetKeyKind::kList,
        key,
        {},
        0.0f,
        [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext& context) {
          const auto& elements = At<Field>(model);
          writer.WriteInt(row.key, int32_t(elements.size()));
          const std::string nested = writer.NestedIndent();
          for (std::size_t i = 0; i < elements.size(); ++i) {
            writer.WriteLine(row.group + DumpIntText(int32_t(i)));
            CDumpWriter inner(nested, writer.GetOutput());
            DumpWidgetKeys(ElementKeys(), elements[i], inner, context);
          }
        },
        [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row,
           const SWidgetKeyContext& context) {
          auto& elements = At<Field>(model);
          const int32_t count = std::max(0, tree.GetInt(row.key, 0));
          elements.clear();
          for (int32_t i = 0; i < count; ++i) {
            IEXTreeReader* node = tree.GetNode(row.group + DumpIntText(i));
            if (node == nullptr)
              break;
            Element element;
            ReadWidgetKeys(ElementKeys(), element, common::CEXTreeReader(node), context);
            elements.push_back(std::move(element));
          }
        },
        {}};
    list.group = group;
    return list;
  }

  // A parts number field written as the name the dump gives it (the empty
  // text without a name function) and read back as the number of that name
  // (0 without a number function).
  template <auto Field>
  static SWidgetKey<Model> ReferenceKey(const std::string& key) {
    return {
        EWidgetKeyKind::kReference,
        key,
        {},
        0.0f,
        [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>& row, const SWidgetKeyContext& context) {
          const PartsNameOf* nameOf = context.nameOf;
          writer.WriteString(row.key, nameOf && *nameOf ? (*nameOf)(At<Field>(model)) : std::string());
        },
        [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>& row,
           const SWidgetKeyContext& context) {
          const std::string name = tree.GetString(row.key, std::string());
          const PartsNumberOf* numberOf = context.numberOf;
          At<Field>(model) = numberOf && *numberOf ? (*numberOf)(name) : 0;
        },
        {}};
  }

  static SWidgetKey<Model> CustomKey(const std::string& key, DumpFn dump, ReadFn read) {
    return {EWidgetKeyKind::kCustom, key, {}, 0.0f, dump, read, {}};
  }

  // A field of a form of its own, written by Dump(writer, field) and read by
  // Read(tree, field) (the keys are theirs, so the row has none).
  template <auto Field, auto Dump, auto Read>
  static SWidgetKey<Model> FieldKey() {
    return CustomKey(
        std::string(),
        [](const Model& model, CDumpWriter& writer, const SWidgetKey<Model>&, const SWidgetKeyContext&) {
          Dump(writer, At<Field>(model));
        },
        [](Model& model, const common::CEXTreeReader& tree, const SWidgetKey<Model>&, const SWidgetKeyContext&) {
          Read(tree, At<Field>(model));
        });
  }
};

// The key rows of the face's fields, for the key table of a model that keeps
// its face in the member `Face`:
//   using F = SWidgetFaceRows<CGUIFooModel, &CGUIFooModel::m_face>;
//   F::Size(200, 30), F::Font(16, 0), F::CGName(), F::CharSpacing() ...
template <class Model, auto Face>
struct SWidgetFaceRows {
  using K = SWidgetKeyRows<Model>;
  template <auto Field>
  static constexpr widgetkeys::SPath<Face, Field> kField{};

  // "サイズ": width and height as one tuple.
  static SWidgetKey<Model> Size(int32_t widthDefault, int32_t heightDefault) {
    return K::template IntsKey<kField<&SWidgetFace::width>, kField<&SWidgetFace::height>>(
        WidgetSizeKey(), {widthDefault, heightDefault});
  }
  // "マージン": x and y as one tuple.
  static SWidgetKey<Model> Margin(int32_t xDefault, int32_t yDefault) {
    return K::template IntsKey<kField<&SWidgetFace::marginX>, kField<&SWidgetFace::marginY>>(WidgetMarginKey(),
                                                                                             {xDefault, yDefault});
  }
  static SWidgetKey<Model> Enabled(const std::string& key, int32_t defaultValue) {
    return K::template BoolKey<kField<&SWidgetFace::enabled>>(key, defaultValue);
  }
  // "ボタンの色": R, G, B as one tuple.
  static SWidgetKey<Model> Colour(int32_t defaultValue) {
    return K::template IntArrayKey<kField<&SWidgetFace::colour>>(WidgetColourKey(), defaultValue);
  }
  // As FontKey: the size and colour an absent key reads as; built on a fresh
  // look when `fresh`.
  static SWidgetKey<Model> Font(int32_t sizeDefault, int32_t colourDefault, bool fresh = false) {
    return K::template FontKey<kField<&SWidgetFace::textProperty>>(sizeDefault, colourDefault, std::string(), fresh);
  }
  // "ＣＧ名" and "フラット名", stored directly or through the model's setter.
  static SWidgetKey<Model> CGName() { return K::template StringKey<kField<&SWidgetFace::cgName>>(WidgetCGNameKey()); }
  template <auto Setter>
  static SWidgetKey<Model> CGName() {
    return K::template StringKey<kField<&SWidgetFace::cgName>, Setter>(WidgetCGNameKey());
  }
  static SWidgetKey<Model> FlatName() {
    return K::template StringKey<kField<&SWidgetFace::flatName>>(WidgetFlatNameKey());
  }
  template <auto Setter>
  static SWidgetKey<Model> FlatName() {
    return K::template StringKey<kField<&SWidgetFace::flatName>, Setter>(WidgetFlatNameKey());
  }
  // "文字間隔" and "行間隔", 0 when absent.
  static SWidgetKey<Model> CharSpacing() {
    return K::template IntKey<kField<&SWidgetFace::charSpacing>>(WidgetCharSpacingKey(), 0);
  }
  static SWidgetKey<Model> LineSpacing() {
    return K::template IntKey<kField<&SWidgetFace::lineSpacing>>(WidgetLineSpacingKey(), 0);
  }
};

}  // namespace partsengine
