// The growable array every font module keeps its items in: a first capacity and a fixed
// step, so a glyph's elements or a rasteriser's cells grow without per-item allocation.
// Items are plain values (copied bytewise). A failed allocation leaves the array as it
// was and sets the error word to -108; callers report it instead of crashing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename T>
class FitArray {
    static_assert(std::is_trivially_copyable_v<T>, "FitArray holds plain values");

public:
    FitArray(int32_t first_capacity, int32_t step) : first_(first_capacity), step_(step) {}
    ~FitArray() { std::free(items_); }
    FitArray(const FitArray&) = delete;
    FitArray& operator=(const FitArray&) = delete;

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t error() const { return error_; }
    T* data() { return items_; }
    const T* data() const { return items_; }
    T& operator[](int32_t i) { return items_[i]; }
    const T& operator[](int32_t i) const { return items_[i]; }
    void reset() { count_ = 0; error_ = 0; }

    // The capacity that holds `need` items: the first capacity for an empty array,
    // otherwise whole steps beyond the current base.
    static int64_t grown_capacity(int64_t cap, int64_t need, int64_t first, int64_t step) {
        if (cap == 0 && need < first) return first;
        const int64_t base = cap == 0 ? first : cap;
        if (need <= base) return base;
        return base + step * (1 + (need - base) / step);
    }

    bool reserve(int64_t need) {
        if (need <= capacity_) return true;
        const int64_t cap = grown_capacity(capacity_, need, first_, step_ > 0 ? step_ : 1);
        if (cap > INT32_MAX / int64_t(sizeof(T))) { error_ = -108; return false; }
        void* p = std::realloc(items_, size_t(cap) * sizeof(T));
        if (!p) { error_ = -108; return false; }
        items_ = static_cast<T*>(p);
        capacity_ = int32_t(cap);
        return true;
    }
    // Appends a copy; false (error -108) when there is no room.
    bool push(const T& v) {
        if (count_ == capacity_ && !reserve(int64_t(count_) + 1)) return false;
        items_[count_++] = v;
        return true;
    }
    // Inserts at `index` (at the end for an index beyond the count).
    bool insert(int32_t index, const T& v) {
        if (index < 0 || index > count_) index = count_;
        if (count_ == capacity_ && !reserve(int64_t(count_) + 1)) return false;
        std::memmove(items_ + index + 1, items_ + index, size_t(count_ - index) * sizeof(T));
        items_[index] = v;
        ++count_;
        return true;
    }
    void remove(int32_t index) {
        if (index < 0 || index >= count_) return;
        std::memmove(items_ + index, items_ + index + 1, size_t(count_ - index - 1) * sizeof(T));
        --count_;
    }

private:
    T* items_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t first_;
    int32_t step_;
    int32_t error_ = 0;
};
