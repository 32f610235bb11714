// The kept-scratch stable sort: the same order as std::stable_sort, ties included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/stable_sort.h"

namespace {

using Item = std::pair<int, int>;  // key, original place

TEST(StableSortKept, MatchesStdStableSortOnTiesAndSizes) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, int(seed >> 16); };
    std::vector<Item> scratch;
    const auto by_key = [](const Item& a, const Item& b) { return a.first < b.first; };
    // Sizes around the insertion runs and the merge widths; few keys, so many ties.
    for (size_t n : {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 257}) {
        for (int keys : {1, 3, 1000}) {
            std::vector<Item> v(n);
            for (size_t i = 0; i < n; ++i) v[i] = {next() % keys, int(i)};
            std::vector<Item> want = v;
            std::stable_sort(want.begin(), want.end(), by_key);
            stable_sort_kept(v, scratch, by_key);
            EXPECT_EQ(v, want) << "n " << n << " keys " << keys;
        }
    }
    // Reverse and sorted inputs, and a scratch already larger than the input.
    std::vector<Item> down, up;
    for (int i = 0; i < 40; ++i) down.push_back({40 - i, i}), up.push_back({i, i});
    std::vector<Item> want = down;
    std::stable_sort(want.begin(), want.end(), by_key);
    stable_sort_kept(down, scratch, by_key);
    EXPECT_EQ(down, want);
    want = up;
    stable_sort_kept(up, scratch, by_key);
    EXPECT_EQ(up, want);
}

}  // namespace
