// Single and double arithmetic beside the host's float and double, each as a
// dependent chain (every operation waits for the previous result). The host
// operations are the baseline only; the library never uses them. At the end
// the ratio of each operation to its host counterpart in this run is printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "numeric/arith_double.h"
#include "numeric/arith_single.h"
#include "numeric/number_convert.h"
#include "numeric/number_text.h"

namespace {

using namespace zz::num;

Single S(const char* text) {
  return ToSingle(ReadNumber(reinterpret_cast<const uint8_t*>(text), std::strlen(text), ReadMode::Smallest).value).value;
}
Double D(const char* text) {
  return ReadNumber(reinterpret_cast<const uint8_t*>(text), std::strlen(text), ReadMode::Double).value.d;
}

void PerOperation(benchmark::State& state, int ops_per_iteration) {
  state.counters["per_op"] = benchmark::Counter(double(state.iterations()) * ops_per_iteration,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each iteration applies the operation eight times with operands that undo
// each other in pairs, so the chain stays in range for any number of
// iterations and the cost of publishing x once per iteration is spread.
template <typename T, typename Op>
void Chain(benchmark::State& state, T x, T a, T b, Op op) {
  benchmark::DoNotOptimize(a);
  benchmark::DoNotOptimize(b);
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) {
      x = op(x, a);
      x = op(x, b);
    }
    benchmark::DoNotOptimize(x);
  }
  PerOperation(state, 8);
}

void SingleAdd(benchmark::State& s) {
  Chain(s, S("1.2345"), S(".001234"), S("-.001234"), [](Single x, Single y) { return AddSingle(x, y).value; });
}
void SingleMul(benchmark::State& s) {
  Chain(s, S("1.2345"), S("1.0001"), S(".99990001"), [](Single x, Single y) { return MulSingle(x, y).value; });
}
void SingleDiv(benchmark::State& s) {
  Chain(s, S("1.2345"), S("1.0001"), S(".99990001"), [](Single x, Single y) { return DivSingle(x, y).value; });
}
void DoubleAdd(benchmark::State& s) {
  Chain(s, D("1.2345"), D(".001234"), D("-.001234"), [](Double x, Double y) { return AddDouble(x, y).value; });
}
void DoubleMul(benchmark::State& s) {
  Chain(s, D("1.2345"), D("1.0001"), D(".99990001"), [](Double x, Double y) { return MulDouble(x, y).value; });
}
void DoubleDiv(benchmark::State& s) {
  Chain(s, D("1.2345"), D("1.0001"), D(".99990001"), [](Double x, Double y) { return DivDouble(x, y).value; });
}
void HostFloatAdd(benchmark::State& s) {
  Chain(s, 1.2345f, .001234f, -.001234f, [](float x, float y) { return x + y; });
}
void HostFloatMul(benchmark::State& s) {
  Chain(s, 1.2345f, 1.0001f, .99990001f, [](float x, float y) { return x * y; });
}
void HostFloatDiv(benchmark::State& s) {
  Chain(s, 1.2345f, 1.0001f, .99990001f, [](float x, float y) { return x / y; });
}
void HostDoubleAdd(benchmark::State& s) {
  Chain(s, 1.2345, .001234, -.001234, [](double x, double y) { return x + y; });
}
void HostDoubleMul(benchmark::State& s) {
  Chain(s, 1.2345, 1.0001, .99990001, [](double x, double y) { return x * y; });
}
void HostDoubleDiv(benchmark::State& s) {
  Chain(s, 1.2345, 1.0001, .99990001, [](double x, double y) { return x / y; });
}

// Mixed operands: exponent differences and signs vary from one add to the
// next, as in real programs (the chains above repeat one pattern).
template <typename T, typename Op>
void MixedChain(benchmark::State& state, T x, const T (&ops)[8], Op op) {
  for (auto _ : state) {
    for (const T& y : ops) x = op(x, y);
    benchmark::DoNotOptimize(x);
  }
  PerOperation(state, 8);
}
void SingleAddMixed(benchmark::State& s) {
  const Single ops[8] = {S("3.5"), S("-1.25E-3"), S("17"), S("-16.99"), S(".0001"), S("-2.5"), S("123.4"), S("-123.40009")};
  MixedChain(s, S("1"), ops, [](Single x, Single y) { return AddSingle(x, y).value; });
}
// Sums of one sign, a FOR loop's step: each iteration starts again from the
// same value, so that the eight dependent sums keep their exponents.
template <typename T, typename Op>
void RestartedChain(benchmark::State& state, T start, const T (&ops)[8], Op op) {
  for (auto _ : state) {
    T x = start;
    benchmark::DoNotOptimize(x);
    for (const T& y : ops) x = op(x, y);
    benchmark::DoNotOptimize(x);
  }
  PerOperation(state, 8);
}
void SingleAddSameSign(benchmark::State& s) {
  const Single ops[8] = {S("1"), S(".5"), S("3"), S("1E-3"), S("17"), S("2.5"), S(".0001"), S("123.4")};
  RestartedChain(s, S("1"), ops, [](Single x, Single y) { return AddSingle(x, y).value; });
}
void HostFloatAddSameSign(benchmark::State& s) {
  const float ops[8] = {1.f, .5f, 3.f, 1E-3f, 17.f, 2.5f, .0001f, 123.4f};
  RestartedChain(s, 1.f, ops, [](float x, float y) { return x + y; });
}
// Double sums that need no rounding (whole numbers and halves), of one sign
// and of both.
void DoubleAddShort(benchmark::State& s) {
  const Double ops[8] = {D("1"), D(".5"), D("3"), D("-2"), D("17"), D("2.5"), D("-.25"), D("123")};
  RestartedChain(s, D("1"), ops, [](Double x, Double y) { return AddDouble(x, y).value; });
}
void HostDoubleAddShort(benchmark::State& s) {
  const double ops[8] = {1, .5, 3, -2, 17, 2.5, -.25, 123};
  RestartedChain(s, 1.0, ops, [](double x, double y) { return x + y; });
}
void HostFloatAddMixed(benchmark::State& s) {
  const float ops[8] = {3.5f, -1.25E-3f, 17.f, -16.99f, .0001f, -2.5f, 123.4f, -123.40009f};
  MixedChain(s, 1.f, ops, [](float x, float y) { return x + y; });
}

BENCHMARK(SingleAdd);
BENCHMARK(HostFloatAdd);
BENCHMARK(SingleMul);
BENCHMARK(HostFloatMul);
BENCHMARK(SingleDiv);
BENCHMARK(HostFloatDiv);
BENCHMARK(DoubleAdd);
BENCHMARK(HostDoubleAdd);
BENCHMARK(DoubleMul);
BENCHMARK(HostDoubleMul);
BENCHMARK(DoubleDiv);
BENCHMARK(HostDoubleDiv);
BENCHMARK(SingleAddMixed);
BENCHMARK(HostFloatAddMixed);
BENCHMARK(SingleAddSameSign);
BENCHMARK(HostFloatAddSameSign);
BENCHMARK(DoubleAddShort);
BENCHMARK(HostDoubleAddShort);

// Collects the time per operation of every run for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("per_op");
      if (it != r.counters.end()) per_op_[r.benchmark_name()] = it->second.value;
    }
  }
  void PrintRatios() const {
    const std::pair<const char*, const char*> pairs[] = {
        {"SingleAdd", "HostFloatAdd"},   {"SingleMul", "HostFloatMul"},
        {"SingleDiv", "HostFloatDiv"},   {"DoubleAdd", "HostDoubleAdd"},
        {"DoubleMul", "HostDoubleMul"},  {"DoubleDiv", "HostDoubleDiv"},
        {"SingleAddMixed", "HostFloatAddMixed"}, {"SingleAddSameSign", "HostFloatAddSameSign"},
        {"DoubleAddShort", "HostDoubleAddShort"},
    };
    std::printf("\n%-16s %10s %10s %7s\n", "operation", "ns/op", "host ns", "ratio");
    for (const auto& [ours, host] : pairs) {
      auto a = per_op_.find(ours), b = per_op_.find(host);
      if (a == per_op_.end() || b == per_op_.end()) continue;
      std::printf("%-16s %10.2f %10.2f %6.1fx\n", ours, a->second * 1e9, b->second * 1e9,
                  a->second / b->second);
    }
  }

 private:
  std::map<std::string, double> per_op_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
