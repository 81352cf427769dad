// A k-d tree query against the brute-force search it replaces.
#include "game/foundation/kdtree/KdTree.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Looks up the eight nearest of 20,000 random points, once through the tree and once by testing
// each point. Both benchmarks share one tree, filled from a fixed seed and built on first use, and
// both step through the same query positions, so their times compare directly.
KdTree& SharedTree() {
    static KdTree tree = [] {
        KdTree t;
        std::mt19937 random(11);
        std::uniform_int_distribution<int32_t> coordinate(0, 20000);
        t.points.resize(20000);
        for (KdPoint& p : t.points) {
            p = {coordinate(random), coordinate(random), 1};
        }
        t.Build();
        return t;
    }();
    return tree;
}

NearestList Query(int32_t x, int32_t y) {
    NearestList list(8);
    list.x = x;
    list.y = y;
    list.mask = 1;
    list.limit = FixedMax;
    return list;
}

void BM_KdTreeNearest8(benchmark::State& state) {
    const KdTree& tree = SharedTree();
    int32_t i = 0;
    for (auto _ : state) {
        NearestList list = Query((i * 7919) % 20000, (i * 104729) % 20000);
        benchmark::DoNotOptimize(tree.FindNearest(list));
        ++i;
    }
}

void BM_BruteForceNearest8(benchmark::State& state) {
    const KdTree& tree = SharedTree();
    int32_t i = 0;
    for (auto _ : state) {
        NearestList list = Query((i * 7919) % 20000, (i * 104729) % 20000);
        for (int32_t n = 0; n < static_cast<int32_t>(tree.points.size()); ++n) {
            const int64_t dx = tree.points[n].x - list.x, dy = tree.points[n].y - list.y;
            // Squared distances reach 800,000,000 here; shifted by 28 that is about 2.1e17, which
            // needs the 64-bit dx and dy.
            const FixedPos d = FixedPos::FromRaw((dx * dx + dy * dy) << 28);
            // Points no nearer than the list's current worst entry skip the insert.
            if (d < list.WorstDistance()) {
                list.Insert(d, n);
            }
        }
        benchmark::DoNotOptimize(list.count);
        ++i;
    }
}

} // namespace

BENCHMARK(BM_KdTreeNearest8);
BENCHMARK(BM_BruteForceNearest8);
