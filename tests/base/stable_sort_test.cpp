// The stable sort through kept scratch space: std::stable_sort's order, ties included.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "base/stable_sort.h"

namespace {

using Item = std::pair<int, int>;  // key, place in the input

TEST(StableSortWith, GivesStdStableSortsOrderAtEveryRunAndMergeEdge) {
    std::mt19937 rng(5);
    std::vector<Item> scratch;  // kept over all the cases, as the callers keep theirs
    const auto by_key = [](const Item& a, const Item& b) { return a.first < b.first; };
    for (size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 257u, 1000u}) {
        for (int keys : {1, 3, 1000}) {
            std::vector<Item> v(n);
            for (size_t i = 0; i < n; ++i) v[i] = {int(rng() % unsigned(keys)), int(i)};
            std::vector<Item> want = v;
            std::stable_sort(want.begin(), want.end(), by_key);
            base::stable_sort_with(v, scratch, by_key);
            EXPECT_EQ(v, want) << n << " items, " << keys << " keys";
        }
    }
    // The pointer form over a fixed array, descending.
    int a[40], s[40];
    for (int i = 0; i < 40; ++i) a[i] = int(rng() % 7);
    std::vector<int> want(a, a + 40);
    std::stable_sort(want.begin(), want.end(), [](int x, int y) { return x > y; });
    base::stable_sort_with(a, 40, s, [](int x, int y) { return x > y; });
    EXPECT_EQ(std::vector<int>(a, a + 40), want);
}

}  // namespace
