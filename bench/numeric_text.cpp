// Number text: free-format writing of singles and doubles, reading numbers
// and PRINT USING fields. The host's snprintf and strtod run beside them as a
// rough scale only (they do other work and give other results).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/arith_double.h"
#include "numeric/arith_single.h"
#include "numeric/number_convert.h"
#include "numeric/number_text.h"
#include "numeric/number_using.h"

namespace {

using namespace zz::num;

// Keeps only the value from the read result, so status details are lost. With the default mode the
// text itself settles the type, which is why the double samples carry a "#" or a D exponent.
Number Read(const char* text, ReadMode mode = ReadMode::Smallest) {
  return ReadNumber(reinterpret_cast<const uint8_t*>(text), std::strlen(text), mode).value;
}

// Callers copy exactly eight entries and wrap with "& 7", so a change in length must keep a power
// of two and update each loop and mask.
const char* const kSingles[] = {"3.14159", ".3333333", "123.456", "1.5E-08", "12345678!", "-2.5", "1E+20", "7.25"};
const char* const kDoubles[] = {".3333333333333333#", "3.141592653589793#", "1.5D-08", "-123456.789#"};

void WriteSingle(benchmark::State& state) {
  Number values[8];
  // Parsing happens before the timed loop, leaving only the writing to be measured.
  for (int k = 0; k < 8; ++k) values[k] = Read(kSingles[k]);
  char buf[40];
  size_t k = 0;
  for (auto _ : state) {
    // The mask cycles the table without a division: k = 9 picks entry 1.
    size_t n = WriteNumber(values[k++ & 7], buf);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
}

void WriteDouble(benchmark::State& state) {
  Number values[4];
  for (int k = 0; k < 4; ++k) values[k] = Read(kDoubles[k]);
  char buf[40];
  size_t k = 0;
  for (auto _ : state) {
    size_t n = WriteNumber(values[k++ & 3], buf);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
}

void WriteInteger(benchmark::State& state) {
  char buf[40];
  int16_t v = 12345;
  for (auto _ : state) {
    size_t n = WriteNumber(Number(v), buf);
    // The sum is formed as int and then narrowed, so it wraps rather than overflowing: 32764 + 7
    // becomes -32765. Negative numbers and shorter digit counts therefore get timed too.
    v = int16_t(v + 7);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
}

void HostFormatFloat(benchmark::State& state) {
  float values[8] = {3.14159f, .3333333f, 123.456f, 1.5E-08f, 12345678.f, -2.5f, 1E+20f, 7.25f};
  char buf[40];
  size_t k = 0;
  for (auto _ : state) {
    int n = std::snprintf(buf, sizeof buf, "%.7g", double(values[k++ & 7]));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
}

void ReadNumbers(benchmark::State& state) {
  const char* texts[8] = {"3.14159", "12345", "1.5E-8", "100", "0.001", "-42", "65535", "2.5"};
  size_t lengths[8];
  // Lengths are taken in advance so that strlen stays out of the timing.
  for (int k = 0; k < 8; ++k) lengths[k] = std::strlen(texts[k]);
  size_t k = 0;
  for (auto _ : state) {
    size_t j = k++ & 7;
    ReadResult r = ReadNumber(reinterpret_cast<const uint8_t*>(texts[j]), lengths[j], ReadMode::Smallest);
    benchmark::DoNotOptimize(r);
  }
}

void ReadDoubles(benchmark::State& state) {
  const char* texts[4] = {"3.141592653589793", "1.5D-8", "123456789012", "0.1"};
  size_t lengths[4];
  for (int k = 0; k < 4; ++k) lengths[k] = std::strlen(texts[k]);
  size_t k = 0;
  for (auto _ : state) {
    size_t j = k++ & 3;
    // Double mode is passed explicitly because texts such as "0.1" have no type mark.
    ReadResult r = ReadNumber(reinterpret_cast<const uint8_t*>(texts[j]), lengths[j], ReadMode::Double);
    benchmark::DoNotOptimize(r);
  }
}

void HostStrtod(benchmark::State& state) {
  const char* texts[8] = {"3.14159", "12345", "1.5E-8", "100", "0.001", "-42", "65535", "2.5"};
  size_t k = 0;
  for (auto _ : state) {
    // Unlike ReadNumber, strtod gets no length and stops at the terminating zero.
    double d = std::strtod(texts[k++ & 7], nullptr);
    benchmark::DoNotOptimize(d);
  }
}

void UsingField(benchmark::State& state) {
  Number values[8];
  for (int k = 0; k < 8; ++k) values[k] = Read(kSingles[k]);
  // The qualified name is needed because this function hides the type of the same name.
  zz::num::UsingField field{0xC0, 7, 3};  // "###,###.##"
  char buf[kUsingTextMax];
  size_t k = 0;
  for (auto _ : state) {
    // The samples include 1E+20, far wider than the field's six integer digits, so the average
    // also covers a value that does not fit.
    size_t n = FormatUsing(values[k++ & 7], field, buf);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(WriteSingle);
BENCHMARK(WriteDouble);
BENCHMARK(WriteInteger);
BENCHMARK(HostFormatFloat);
BENCHMARK(ReadNumbers);
BENCHMARK(ReadDoubles);
BENCHMARK(HostStrtod);
BENCHMARK(UsingField);

}  // namespace

BENCHMARK_MAIN();
