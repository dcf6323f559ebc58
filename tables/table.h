// SPDX-License-Identifier: MIT
#pragma once
// A table with inclusive index ranges, stored first index fastest: element
// (i, j, k) lies at (i - Lo0) + N0 * ((j - Lo1) + N1 * (k - Lo2)). Every
// element starts at zero. An index outside the ranges is a program fault and
// stops with std::out_of_range instead of touching memory it does not own.
#include <array>
#include <cstddef>
#include <stdexcept>

template <class T, int Lo0, int Hi0, int Lo1 = 0, int Hi1 = 0, int Lo2 = 0, int Hi2 = 0>
class Table {
 public:
  static constexpr int kN0 = Hi0 - Lo0 + 1;
  static constexpr int kN1 = Hi1 - Lo1 + 1;
  static constexpr int kN2 = Hi2 - Lo2 + 1;
  static constexpr std::size_t kSize = static_cast<std::size_t>(kN0) * kN1 * kN2;

  T& operator()(int i, int j = Lo1, int k = Lo2) { return data_[Index(i, j, k)]; }
  const T& operator()(int i, int j = Lo1, int k = Lo2) const { return data_[Index(i, j, k)]; }

  static bool Contains(int i, int j = Lo1, int k = Lo2) {
    return i >= Lo0 && i <= Hi0 && j >= Lo1 && j <= Hi1 && k >= Lo2 && k <= Hi2;
  }
  // The elements in storage order.
  std::array<T, kSize>& Elements() { return data_; }
  const std::array<T, kSize>& Elements() const { return data_; }

 private:
  static std::size_t Index(int i, int j, int k) {
    if (!Contains(i, j, k)) throw std::out_of_range("table index out of range");
    return static_cast<std::size_t>(i - Lo0) +
           static_cast<std::size_t>(kN0) *
               (static_cast<std::size_t>(j - Lo1) + static_cast<std::size_t>(kN1) * (k - Lo2));
  }
  std::array<T, kSize> data_{};
};
