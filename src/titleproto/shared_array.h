// morvu_shared_array: the growable array of texts that the title-server splitter fills.
// Element storage and counts are shared between copies through a reference-counted
// block; the last owner frees them. Not thread-safe: one array belongs to one thread.
#pragma once
#include <cstdint>
#include <stdexcept>

template <class T>
class morvu_shared_array {
public:
    morvu_shared_array() : cell_(new T*(new T[8])), block_(new int32_t[3]{1, 0, 8}) {}
    morvu_shared_array(const morvu_shared_array& o) : cell_(o.cell_), block_(o.block_) { ++block_[0]; }
    morvu_shared_array& operator=(const morvu_shared_array& o) {
        if (this != &o) {
            ++o.block_[0];
            release();
            cell_ = o.cell_;
            block_ = o.block_;
        }
        return *this;
    }
    virtual ~morvu_shared_array() { release(); }

    int32_t size() const { return block_[1]; }
    int32_t capacity() const { return block_[2]; }

    // Grows to n elements of storage; never shrinks below the count. Returns the count.
    int32_t reserve(int32_t n) {
        if (n < block_[1]) return block_[1];
        T* fresh = new T[n > 0 ? n : 1];
        for (int32_t i = 0; i < block_[1]; ++i) fresh[i] = (*cell_)[i];
        delete[] *cell_;
        *cell_ = fresh;
        block_[2] = n;
        return block_[1];
    }

    void push_back(const T& v) {
        if (block_[2] < block_[1] + 1) {
            // Doubling a zero capacity (after reserve(0)) would never make room.
            int32_t want = block_[2] > 0 ? block_[2] * 2 : 8;
            reserve(want);
        }
        (*cell_)[block_[1]] = v;
        ++block_[1];
    }

    // Indexes come from code, not from input; a wrong one is a bug, reported loudly.
    T& operator[](int32_t i) { check(i); return (*cell_)[i]; }
    const T& operator[](int32_t i) const { check(i); return (*cell_)[i]; }

private:
    void check(int32_t i) const {
        if (i < 0 || i >= block_[1]) throw std::out_of_range("morvu_shared_array::operator[]");
    }
    void release() {
        if (--block_[0] <= 0) {
            delete[] *cell_;
            delete cell_;
            delete[] block_;
        }
    }
    T** cell_;
    int32_t* block_;
};
