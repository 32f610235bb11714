// Fixed-capacity pools and the linked lists built on them, for the map's icon lists: every
// node lives inside the list object, so adding and removing icons in battle never touches
// the heap. Included only by the map's own files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// N slots of T inside the object, an occupancy bit per slot; the lowest free slot first.
template <typename T, int N>
class PoolAlloc {
public:
    static constexpr int kWords = (N + 31) / 32;

    PoolAlloc() = default;
    PoolAlloc(const PoolAlloc&) = delete;
    PoolAlloc& operator=(const PoolAlloc&) = delete;

    // Raw room for one element, or null when every slot is taken.
    void* allocate() {
        int word = -1;
        for (int w = 0; w < kWords; ++w) {
            if (used_[w] != 0xFFFFFFFFu) {
                word = w;
                break;
            }
        }
        if (word < 0) return nullptr;
        int bit = 0;
        while (used_[word] & (1u << bit)) ++bit;
        const int index = 32 * word + bit;
        if (index >= N) return nullptr;
        used_[word] |= 1u << bit;
        return storage_ + size_t(index) * sizeof(T);
    }
    // A pointer outside the storage changes nothing.
    void release(void* p) {
        const int i = index_of(p);
        if (i >= 0) used_[i / 32] &= ~(1u << (i % 32));
    }
    int index_of(const void* p) const {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        if (c < storage_ || c >= storage_ + sizeof storage_) return -1;
        const size_t off = size_t(c - storage_);
        if (off % sizeof(T)) return -1;
        return int(off / sizeof(T));
    }
    bool taken(int i) const { return i >= 0 && i < N && (used_[i / 32] & (1u << (i % 32))); }
    int in_use() const {
        int n = 0;
        for (int w = 0; w < kWords; ++w) n += __builtin_popcount(used_[w]);
        return n;
    }
    static constexpr int capacity() { return N; }

private:
    alignas(T) unsigned char storage_[sizeof(T) * N];
    uint32_t used_[kWords] = {};
};

// A doubly linked list whose head node takes one slot of its own pool, so a pool of N
// holds at most N - 1 entries. Appending to a full list refuses (null) in the list itself.
template <typename T, int N>
class PoolList {
    struct Node {
        Node* prev;
        Node* next;
        T value;
    };

public:
    static constexpr int kCapacity = N - 1;

    PoolList() {
        void* room = pool_.allocate();
        head_ = static_cast<Node*>(room);
        head_->prev = head_->next = head_;
    }
    ~PoolList() { clear(); }
    PoolList(const PoolList&) = delete;
    PoolList& operator=(const PoolList&) = delete;

    int size() const { return count_; }
    bool full() const { return count_ >= kCapacity; }

    // Appends a value-initialised entry; null (and nothing added) when the list is full.
    T* emplace_back() {
        if (full()) return nullptr;
        void* room = pool_.allocate();
        if (!room) return nullptr;
        Node* n = new (room) Node{head_->prev, head_, T{}};
        head_->prev->next = n;
        head_->prev = n;
        ++count_;
        return &n->value;
    }
    // Removes the entry (which must be of this list) and returns the next one or null.
    T* erase(T* v) {
        Node* n = node_of(v);
        if (!n) return nullptr;
        Node* next = n->next;
        n->prev->next = n->next;
        n->next->prev = n->prev;
        n->~Node();
        pool_.release(n);
        --count_;
        return next == head_ ? nullptr : &next->value;
    }
    void clear() {
        while (count_ > 0) erase(&head_->next->value);
    }
    T* first() { return count_ ? &head_->next->value : nullptr; }
    T* next(T* v) {
        Node* n = node_of(v);
        return n && n->next != head_ ? &n->next->value : nullptr;
    }
    template <typename F>
    void for_each(F&& f) {
        for (Node* n = head_->next; n != head_; n = n->next) f(n->value);
    }
    const PoolAlloc<Node, N>& pool() const { return pool_; }

private:
    Node* node_of(T* v) {
        if (!v) return nullptr;
        Node* n = reinterpret_cast<Node*>(reinterpret_cast<unsigned char*>(v) - offsetof(Node, value));
        return n != head_ && pool_.taken(pool_.index_of(n)) ? n : nullptr;
    }

    PoolAlloc<Node, N> pool_;
    Node* head_ = nullptr;
    int count_ = 0;
};
