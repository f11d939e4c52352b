// The single-precision functions and the power operator on the arguments a
// typical numeric loop gives them (k / n in (0, 1] and the counters 1 .. n),
// one call per iteration with the next argument from a table, beside the
// host's float functions as a scale (they round otherwise and are not used).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "numeric/arith_single.h"
#include "numeric/math_functions.h"
#include "numeric/number_convert.h"

namespace {

using namespace zz::num;

constexpr int kCount = 4096;

struct Arguments {
  Single fraction[kCount];  // k / kCount
  Single counter[kCount];   // k, spread over 1 .. 30000
  float host_fraction[kCount];
  float host_counter[kCount];
  Arguments() {
    for (int k = 0; k < kCount; ++k) {
      Single n = IntToSingle(int16_t(kCount));
      fraction[k] = DivSingle(IntToSingle(int16_t(k + 1)), n).value;
      counter[k] = IntToSingle(int16_t(1 + k * 7));
      host_fraction[k] = float(k + 1) / kCount;
      host_counter[k] = float(1 + k * 7);
    }
  }
};
const Arguments& Args() {
  static const Arguments a;
  return a;
}

template <typename Fn>
void Over(benchmark::State& state, const Single (&args)[kCount], Fn fn) {
  size_t k = 0;
  for (auto _ : state) {
    NumberResult r = fn(args[k++ & (kCount - 1)]);
    benchmark::DoNotOptimize(r);
  }
}
// The same with each argument waiting for the previous result (its sign bit
// moves the table index), as in an interpreter where a statement's value is
// stored before the next one runs: the latency of a call.
template <typename Fn>
void Chained(benchmark::State& state, const Single (&args)[kCount], Fn fn) {
  size_t k = 0;
  uint32_t carry = 0;
  for (auto _ : state) {
    NumberResult r = fn(args[(k++ + carry) & (kCount - 1)]);
    carry = (r.value.s.bits >> 23) & 1;
  }
  benchmark::DoNotOptimize(carry);
}
template <typename Fn>
void HostOver(benchmark::State& state, const float (&args)[kCount], Fn fn) {
  size_t k = 0;
  for (auto _ : state) {
    float r = fn(args[k++ & (kCount - 1)]);
    benchmark::DoNotOptimize(r);
  }
}

const Single kOneAndHalf{0x81400000u};

void Sqr(benchmark::State& s) { Over(s, Args().fraction, SqrSingle); }
void Exp(benchmark::State& s) { Over(s, Args().fraction, ExpSingle); }
void Log(benchmark::State& s) { Over(s, Args().counter, LogSingle); }
void Sin(benchmark::State& s) { Over(s, Args().counter, SinSingle); }
void Cos(benchmark::State& s) { Over(s, Args().counter, CosSingle); }
void Tan(benchmark::State& s) { Over(s, Args().counter, TanSingle); }
void Atn(benchmark::State& s) { Over(s, Args().fraction, AtnSingle); }
void PowerHalves(benchmark::State& s) {
  Over(s, Args().fraction, [](Single x) { return PowerSingle(x, kOneAndHalf); });
}
void PowerSquare(benchmark::State& s) {
  Over(s, Args().fraction, [](Single x) { return PowerSingle(x, Single{0x82000000u}); });
}
void SqrLatency(benchmark::State& s) { Chained(s, Args().fraction, SqrSingle); }
void ExpLatency(benchmark::State& s) { Chained(s, Args().fraction, ExpSingle); }
void LogLatency(benchmark::State& s) { Chained(s, Args().counter, LogSingle); }
void SinLatency(benchmark::State& s) { Chained(s, Args().counter, SinSingle); }
void PowerHalvesLatency(benchmark::State& s) {
  Chained(s, Args().fraction, [](Single x) { return PowerSingle(x, kOneAndHalf); });
}
// The whole function entry as the evaluator calls it (a Number argument).
void ApplySin(benchmark::State& s) {
  Over(s, Args().counter, [](Single x) { return ApplyMathFunction(MathFunction::Sin, Number(x), false); });
}

void HostSqr(benchmark::State& s) { HostOver(s, Args().host_fraction, [](float x) { return std::sqrt(x); }); }
void HostExp(benchmark::State& s) { HostOver(s, Args().host_fraction, [](float x) { return std::exp(x); }); }
void HostLog(benchmark::State& s) { HostOver(s, Args().host_counter, [](float x) { return std::log(x); }); }
void HostSin(benchmark::State& s) { HostOver(s, Args().host_counter, [](float x) { return std::sin(x); }); }
void HostPowerHalves(benchmark::State& s) {
  HostOver(s, Args().host_fraction, [](float x) { return std::pow(x, 1.5f); });
}

BENCHMARK(Sqr);
BENCHMARK(Exp);
BENCHMARK(Log);
BENCHMARK(Sin);
BENCHMARK(Cos);
BENCHMARK(Tan);
BENCHMARK(Atn);
BENCHMARK(PowerHalves);
BENCHMARK(PowerSquare);
BENCHMARK(ApplySin);
BENCHMARK(SqrLatency);
BENCHMARK(ExpLatency);
BENCHMARK(LogLatency);
BENCHMARK(SinLatency);
BENCHMARK(PowerHalvesLatency);
BENCHMARK(HostSqr);
BENCHMARK(HostExp);
BENCHMARK(HostLog);
BENCHMARK(HostSin);
BENCHMARK(HostPowerHalves);

}  // namespace

BENCHMARK_MAIN();
