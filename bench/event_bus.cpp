// Cost of one bus send against the plainest alternative, a loop over a vector of std::function,
// for 1, 10 and 100 subscribers (member functions of distinct objects). Both call the same
// out-of-line handler, so the difference is the bus's own work: class lookup, snapshot,
// priority groups, per-handler exception guard and virtual entry.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "core/EventManager.h"

namespace {

// Value stays 1, so a receiver's sum equals the number of events it has handled.
struct BenchPing {
    int Value = 1;
};

struct Receiver {
    long long sum = 0;
    // Kept out of line so that both benchmarks pay for a real call and the compiler cannot fold
    // the additions into the loop.
    [[gnu::noinline]] void OnPing(const BenchPing& e) { sum += e.Value; }
};

void BM_BusSend(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    EventManager bus;
    std::vector<std::unique_ptr<Receiver>> receivers;
    for (std::size_t i = 0; i < n; ++i) {
        // Each receiver has its own heap allocation, so the raw pointer handed to the bus stays
        // valid when the vector grows.
        receivers.push_back(std::make_unique<Receiver>());
        bus.Subscribe<BenchPing>(receivers.back().get(), &Receiver::OnPing);
    }
    BenchPing record;
    for (auto _ : state) {
        bus.Send(record);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(receivers.front()->sum);
    // Rate plus invert turns the total handler calls into time per call: 1000 sends to 10
    // subscribers in 50 µs are 10000 calls, shown as 5 ns each.
    state.counters["per_handler"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FunctionVector(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<Receiver>> receivers;
    std::vector<std::function<void(const BenchPing&)>> handlers;
    for (std::size_t i = 0; i < n; ++i) {
        receivers.push_back(std::make_unique<Receiver>());
        handlers.emplace_back([r = receivers.back().get()](const BenchPing& e) { r->OnPing(e); });
    }
    BenchPing record;
    for (auto _ : state) {
        for (const auto& h : handlers)
            h(record);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(receivers.front()->sum);
    state.counters["per_handler"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BusSend)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_FunctionVector)->Arg(1)->Arg(10)->Arg(100);

/// Console output plus a closing table of bus / baseline time per subscriber count.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints the usual console lines first, then stores one time per benchmark and argument for
    // the table that Finalize prints.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median is kept; otherwise the single run.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Other aggregates, such as mean and standard deviation, must not overwrite the stored
            // time.
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            const std::string name = run.run_name.str();
            const auto slash = name.find('/');
            // Splits at the first slash, so "BM_BusSend/10" is stored under "BM_BusSend" and then
            // "10". Both benchmarks thus share the same inner keys and can be matched up later.
            double& slot = times_[name.substr(0, slash)][name.substr(slash + 1)];
            // A plain run overwrites the one before it until a median arrives for that name; from
            // then on only another median may replace it.
            if (median || !medians_.count(name))
                slot = run.GetAdjustedRealTime();
            if (median)
                medians_.insert(name);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nbus send / std::function loop (same run):\n");
        for (const auto& [subscribers, busTime] : times_["BM_BusSend"]) {
            // If a filter left the baseline out, this lookup inserts 0 and the check below skips
            // the row, avoiding a division by zero. Inserting into a std::map leaves the iteration
            // over the bus times valid.
            const double base = times_["BM_FunctionVector"][subscribers];
            if (base > 0)
                std::printf("  %4s subscribers: %.2fx (%.1f ns vs %.1f ns)\n", subscribers.c_str(), busTime / base,
                            busTime, base);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
    std::set<std::string> medians_;
};

}  // namespace

// Written out instead of using BENCHMARK_MAIN because the custom reporter has to be passed to the
// run. Initialize takes out the flags it knows, and anything left over ends the program with 1.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
