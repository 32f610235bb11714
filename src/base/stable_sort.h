// A stable sort that works in a caller-kept scratch vector, so a sort run every frame
// allocates nothing once the scratch has grown (std::stable_sort takes a fresh buffer
// from the heap each call). Short runs are sorted by insertion, then merged.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class T, class Less>
void stable_sort_kept(T* data, size_t n, std::vector<T>& scratch, Less less) {
    if (!data || n < 2) return;
    constexpr size_t kRun = 8;
    for (size_t lo = 0; lo < n; lo += kRun) {
        const size_t hi = std::min(n, lo + kRun);
        for (size_t i = lo + 1; i < hi; ++i) {
            T x = std::move(data[i]);
            size_t j = i;
            for (; j > lo && less(x, data[j - 1]); --j) data[j] = std::move(data[j - 1]);
            data[j] = std::move(x);
        }
    }
    if (n <= kRun) return;
    if (scratch.size() < n) scratch.resize(n);
    T* src = data;
    T* dst = scratch.data();
    for (size_t w = kRun; w < n; w *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * w) {
            const size_t mid = std::min(n, lo + w), hi = std::min(n, lo + 2 * w);
            size_t a = lo, b = mid, k = lo;
            // The right run's element goes first only when strictly less: equal ones keep
            // their order.
            while (a < mid && b < hi) dst[k++] = less(src[b], src[a]) ? std::move(src[b++]) : std::move(src[a++]);
            while (a < mid) dst[k++] = std::move(src[a++]);
            while (b < hi) dst[k++] = std::move(src[b++]);
        }
        std::swap(src, dst);
    }
    if (src != data) std::move(src, src + n, data);
}

template <class T, class Less>
void stable_sort_kept(std::vector<T>& v, std::vector<T>& scratch, Less less) {
    stable_sort_kept(v.data(), v.size(), scratch, less);
}
