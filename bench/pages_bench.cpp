// Page heap costs against plain standard containers doing the same work.
// Each pair runs in the same process; compare the Heap* line with its Std*
// line.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/pagefixtures.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"

namespace {

using namespace pagefixtures;
constexpr int kBatch = 1000;

// Making and dropping a batch of strings: pages (pooled, numbered) against
// heap-allocated std::strings held in a vector.
void HeapStringPages(benchmark::State& state) {
  CFakeHeapHost host;
  qeb43vm::CPageTable table(&host);
  std::vector<int32_t> numbers(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      numbers[size_t(i)] = table.CreateString("a short text");
    for (int i = 0; i < kBatch; ++i)
      table.PageDec(numbers[size_t(i)]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(HeapStringPages);

void StdStrings(benchmark::State& state) {
  std::vector<std::unique_ptr<std::string>> strings(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      strings[size_t(i)] = std::make_unique<std::string>("a short text");
    for (int i = 0; i < kBatch; ++i)
      strings[size_t(i)].reset();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(StdStrings);

// Structs with a string member: a page for the struct and one for the string.
void HeapStructPages(benchmark::State& state) {
  CFakeHeapHost host;
  const int32_t s = host.AddStruct("S", Vars({{"name", String()}, {"n", Int()}, {"f", Float()}}));
  qeb43vm::CPageTable table(&host);
  std::vector<int32_t> numbers(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      numbers[size_t(i)] = table.CreateStruct(s, false);
    for (int i = 0; i < kBatch; ++i)
      table.PageDec(numbers[size_t(i)]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(HeapStructPages);

struct SPlain {
  std::string name;
  int32_t n = 0;
  float f = 0;
};

void StdStructs(benchmark::State& state) {
  std::vector<std::unique_ptr<SPlain>> items(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      items[size_t(i)] = std::make_unique<SPlain>();
    for (int i = 0; i < kBatch; ++i)
      items[size_t(i)].reset();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(StdStructs);

// Appending kBatch ints one at a time, then erasing from the front.
void HeapArrayPushErase(benchmark::State& state) {
  CFakeHeapHost host;
  qeb43vm::CPageTable table(&host);
  qeb43vm::CArrayPage* array = table.GetArrayPage(table.CreateArray(Int()));
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      array->Insert(array->Numof());
      array->SetInt(i, i);
    }
    while (array->Numof() > 0)
      array->Erase(0);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(HeapArrayPushErase);

void StdVectorPushErase(benchmark::State& state) {
  std::vector<int32_t> values;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      values.push_back(i);
    while (!values.empty())
      values.erase(values.begin());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(StdVectorPushErase);

// Arrays of strings: every element is its own page.
void HeapStringArrayPushErase(benchmark::State& state) {
  CFakeHeapHost host;
  qeb43vm::CPageTable table(&host);
  qeb43vm::CArrayPage* array = table.GetArrayPage(table.CreateArray(String()));
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      array->Insert(array->Numof());
    while (array->Numof() > 0)
      array->Erase(array->Numof() - 1);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(HeapStringArrayPushErase);

void StdStringVectorPushErase(benchmark::State& state) {
  std::vector<std::string> values;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      values.emplace_back();
    while (!values.empty())
      values.pop_back();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(StdStringVectorPushErase);

// s = s + piece, kBatch times, as the string instructions do it: the sum is
// made aside and assigned into the page.
void HeapStringConcat(benchmark::State& state) {
  CFakeHeapHost host;
  qeb43vm::CPageTable table(&host);
  qeb43vm::CStringPage* page = table.GetStringPage(table.CreateString(""));
  std::string sum;
  for (auto _ : state) {
    page->AssignText("");
    for (int i = 0; i < kBatch; ++i) {
      sum.assign(page->Text(), size_t(page->TextLength()));
      sum += "piece";
      page->AssignText(sum);
    }
    benchmark::DoNotOptimize(page->Text());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(HeapStringConcat);

void StdStringConcat(benchmark::State& state) {
  std::string text;
  std::string sum;
  for (auto _ : state) {
    text.clear();
    for (int i = 0; i < kBatch; ++i) {
      sum.assign(text);
      sum += "piece";
      text = sum;
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(StdStringConcat);

}  // namespace
