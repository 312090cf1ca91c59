#pragma once
// Runs body(i) for every i in [0, count) on a few threads and returns when all are done. Each
// index runs exactly once; body must only touch what belongs to its own index.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

template <class Body> void parallelFor(std::size_t count, Body &&body, std::size_t minPerThread = 32) {
    const std::size_t hardware = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    const std::size_t threads = std::min({hardware, std::size_t(8), count / std::max<std::size_t>(1, minPerThread)});
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) body(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) body(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto &t : pool) t.join();
}
