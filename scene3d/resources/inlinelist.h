// A list of at most N values held in place, for the few weights and bones of
// one vertex: no heap block per vertex.  It reads like a vector (size,
// indexing, iteration, ==) and is filled by push_back or from a vector or a
// brace list; growing it past N is a programming error.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sealengine {

template <class T, size_t N>
class CInlineList {
  static_assert(N > 0 && N < 256, "an inline list holds 1 to 255 values");

public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  using size_type = size_t;

  CInlineList() = default;
  CInlineList(std::initializer_list<T> values) { Assign(values.begin(), values.size()); }
  CInlineList& operator=(std::initializer_list<T> values) {
    Assign(values.begin(), values.size());
    return *this;
  }
  CInlineList& operator=(const std::vector<T>& values) {
    Assign(values.data(), values.size());
    return *this;
  }

  static constexpr size_t capacity() { return N; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  void clear() { m_size = 0; }
  void push_back(const T& value) {
    assert(m_size < N);
    if (m_size < N)
      m_items[m_size++] = value;
  }
  // Shrinks only: keeps the first `count` values.
  void resize(size_t count) {
    if (count < m_size)
      m_size = static_cast<uint8_t>(count);
  }

  T& operator[](size_t i) { return m_items[i]; }
  const T& operator[](size_t i) const { return m_items[i]; }
  T* data() { return m_items; }
  const T* data() const { return m_items; }
  T* begin() { return m_items; }
  T* end() { return m_items + m_size; }
  const T* begin() const { return m_items; }
  const T* end() const { return m_items + m_size; }

  friend bool operator==(const CInlineList& a, const CInlineList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const CInlineList& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

private:
  void Assign(const T* values, size_t count) {
    assert(count <= N);
    m_size = static_cast<uint8_t>(std::min(count, N));
    std::copy(values, values + m_size, m_items);
  }

  T m_items[N] = {};
  uint8_t m_size = 0;
};

}  // namespace sealengine
