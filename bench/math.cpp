// Cost of the two transform compositions a scene visit performs for every node.
#include "math/AffineTransform.h"
#include "math/Mat4.h"

#include <benchmark/benchmark.h>

using namespace kaze;

namespace {

void Mat4Multiply(benchmark::State& state)
{
    Mat4 a;
    Mat4::createRotationX(0.3f, &a);
    a.translate(10, 20, 30);
    Mat4 b;
    Mat4::createRotationY(0.7f, &b);
    Mat4 dst;
    for (auto _ : state) {
        // Passing the inputs through DoNotOptimize every iteration stops the compiler treating the
        // product as a loop constant.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        Mat4::multiply(a, b, &dst);
        benchmark::DoNotOptimize(dst);
    }
    // One composition per iteration, so items per second reads as compositions per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Mat4Multiply);

// Chained in place, as a transform accumulated down a node tree.
void Mat4MultiplyInPlace(benchmark::State& state)
{
    Mat4 a;
    Mat4 b;
    // A tiny angle keeps the accumulated product a rotation whose angle grows slowly, about 1 rad
    // per million iterations, so its entries stay bounded.
    Mat4::createRotationY(1e-6f, &b);
    for (auto _ : state) {
        a.multiply(b);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Mat4MultiplyInPlace);

void AffineTransformConcat(benchmark::State& state)
{
    // A rotation of 0.3 rad applied to a translation by (5, 6), giving non-trivial entries in
    // every field.
    AffineTransform t1 = affineTransformRotate(AffineTransform{1, 0, 0, 1, 5, 6}, 0.3f);
    AffineTransform t2{2, 0.1f, -0.1f, 2, 7, 8};
    AffineTransform dst{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(t1);
        benchmark::DoNotOptimize(t2);
        dst = affineTransformConcat(t1, t2);
        benchmark::DoNotOptimize(dst);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AffineTransformConcat);

} // namespace

BENCHMARK_MAIN();
