// A stable sort through scratch space the caller keeps: the same order as std::stable_sort
// (which takes a fresh buffer from the heap on every call), for lists sorted every frame.
#pragma once
#include <algorithm>
#include <cstddef>
#include <utility>

namespace base {

// Sorts first[0..n) by `less`, equal elements keeping their order; `scratch` holds n elements.
template <class T, class Less>
void stable_sort_with(T* first, size_t n, T* scratch, Less less) {
    constexpr size_t kRun = 16;  // runs sorted by insertion before the merges
    for (size_t lo = 0; lo < n; lo += kRun) {
        const size_t hi = std::min(n, lo + kRun);
        for (size_t i = lo + 1; i < hi; ++i) {
            T x = std::move(first[i]);
            size_t j = i;
            for (; j > lo && less(x, first[j - 1]); --j) first[j] = std::move(first[j - 1]);
            first[j] = std::move(x);
        }
    }
    T* from = first;
    T* to = scratch;
    for (size_t w = kRun; w < n; w *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * w) {
            const size_t mid = std::min(n, lo + w), hi = std::min(n, lo + 2 * w);
            // std::merge takes the first range's element of an equal pair first: stable.
            std::merge(std::make_move_iterator(from + lo), std::make_move_iterator(from + mid),
                       std::make_move_iterator(from + mid), std::make_move_iterator(from + hi), to + lo, less);
        }
        std::swap(from, to);
    }
    if (from != first) std::move(from, from + n, first);
}

// The same over a vector, its scratch a vector kept beside it.
template <class Vec, class Less>
void stable_sort_with(Vec& v, Vec& scratch, Less less) {
    if (scratch.size() < v.size()) scratch.resize(v.size());
    stable_sort_with(v.data(), v.size(), scratch.data(), less);
}

}  // namespace base
