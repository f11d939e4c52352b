// The fast paths of the arithmetic and the single function family against
// the reference model (numeric_reference.cpp), bit for bit: value, fault and
// error code; the inline conversion to integer against the general routine.
// Each sweep runs a modest deterministic sample here; ZZ_NUMERIC_SWEEP=N
// runs N cases per sweep by hand, and ZZ_NUMERIC_SWEEP=all
// runs every one of the 2^32 arguments of the one-argument functions (and
// 2^32 cases of the others), on all cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "numeric/arith_double.h"
#include "numeric/arith_single.h"
#include "numeric/math_functions.h"
#include "numeric/number_convert.h"
#include "numeric/single_host.h"
#include "numeric_reference.h"

namespace zz::num {
namespace {

namespace ref = reference;

// Cases per sweep and whether the one-argument sweeps cover every argument.
struct SweepSize {
  uint64_t count;
  bool every_argument;
};

SweepSize Size() {
  const char* env = std::getenv("ZZ_NUMERIC_SWEEP");
  if (!env || !*env) return {uint64_t(1) << 17, false};
  if (std::strcmp(env, "all") == 0) return {uint64_t(1) << 32, true};
  return {std::strtoull(env, nullptr, 10), false};
}

// A counter-based mix, so every case index gives the same bits on every run
// and in any thread.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The argument of case i: every bit pattern in turn for a full sweep, else
// a spread that visits every exponent byte with random mantissas and signs
// and, for one case in sixteen, a mantissa at an edge (all zeros, all ones,
// one bit).
uint32_t Argument(uint64_t i, bool every_argument) {
  if (every_argument) return uint32_t(i);
  uint64_t r = Mix(i);
  uint32_t exponent = uint32_t(i & 0xFF);
  uint32_t mantissa = uint32_t(r >> 8) & 0xFFFFFFu;
  if ((r & 0xF) == 0) {
    const uint32_t edges[] = {0, 0x7FFFFF, 1, 0x400000, 0x000100, 0x7FFF00, 0x0000FF, 0x7FFFFE};
    mantissa = (mantissa & 0x800000u) | edges[(r >> 4) & 7];
  }
  return (exponent << 24) | mantissa;
}

std::string Describe(const NumberResult& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "type %d bits %016llx fault %d error %d", int(r.value.type),
                static_cast<unsigned long long>(r.value.type == ValueType::Double ? r.value.d.bits
                                                : r.value.type == ValueType::Single ? r.value.s.bits
                                                                                    : uint16_t(r.value.i)),
                int(r.fault), r.error);
  return buf;
}

// Same result: the error, the fault and, when there is no error, the value.
bool Same(const NumberResult& a, const NumberResult& b) {
  if (a.error != b.error || a.fault != b.fault) return false;
  return a.error != 0 || a.value == b.value;
}

// Runs check(i) for i < count on all cores; returns the first few mismatch
// reports. check returns an empty string when the case agrees.
std::vector<std::string> Sweep(uint64_t count, const std::function<std::string(uint64_t)>& check) {
  unsigned threads = count >= (uint64_t(1) << 20) ? std::max(1u, std::thread::hardware_concurrency()) : 1;
  std::vector<std::string> failures;
  std::mutex mutex;
  std::atomic<uint64_t> next{0};
  std::atomic<bool> stop{false};
  constexpr uint64_t kChunk = uint64_t(1) << 16;
  auto work = [&] {
    for (;;) {
      uint64_t start = next.fetch_add(kChunk);
      if (start >= count || stop) return;
      uint64_t end = std::min(count, start + kChunk);
      for (uint64_t i = start; i < end; ++i) {
        std::string s = check(i);
        if (s.empty()) continue;
        std::lock_guard<std::mutex> lock(mutex);
        failures.push_back(s);
        if (failures.size() >= 8) stop = true;
        break;
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return failures;
}

void ExpectNoFailures(const char* what, uint64_t count, const std::vector<std::string>& failures) {
  std::printf("[ sweep    ] %s: %llu cases\n", what, static_cast<unsigned long long>(count));
  for (const std::string& f : failures) ADD_FAILURE() << what << ": " << f;
}

using UnaryFunction = NumberResult (*)(Single);

struct UnaryCase {
  const char* name;
  UnaryFunction fast;
  UnaryFunction model;
};

NumberResult FastApplySin(Single x) { return ApplyMathFunction(MathFunction::Sin, Number(x), false); }
NumberResult ModelApplySin(Single x) { return ref::ApplyMathFunction(MathFunction::Sin, Number(x)); }

const UnaryCase kUnary[] = {
    {"SQR", SqrSingle, ref::SqrSingle}, {"SIN", SinSingle, ref::SinSingle},
    {"COS", CosSingle, ref::CosSingle}, {"TAN", TanSingle, ref::TanSingle},
    {"ATN", AtnSingle, ref::AtnSingle}, {"EXP", ExpSingle, ref::ExpSingle},
    {"LOG", LogSingle, ref::LogSingle}, {"SIN entry", FastApplySin, ModelApplySin},
};

class NumericFastUnary : public ::testing::TestWithParam<UnaryCase> {};

TEST_P(NumericFastUnary, MatchesTheModel) {
  const UnaryCase& c = GetParam();
  SweepSize size = Size();
  auto failures = Sweep(size.count, [&](uint64_t i) -> std::string {
    Single x{Argument(i, size.every_argument)};
    NumberResult a = c.fast(x), b = c.model(x);
    if (Same(a, b)) return {};
    char arg[16];
    std::snprintf(arg, sizeof arg, "%08x", x.bits);
    return std::string(c.name) + "(" + arg + "): " + Describe(a) + ", model " + Describe(b);
  });
  ExpectNoFailures(c.name, size.count, failures);
}

INSTANTIATE_TEST_SUITE_P(Single, NumericFastUnary, ::testing::ValuesIn(kUnary),
                         [](const ::testing::TestParamInfo<UnaryCase>& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

// The power operator with the exponents programs use most over every base,
// and random pairs (exponents near each other, and anything).
TEST(NumericFastPower, MatchesTheModel) {
  SweepSize size = Size();
  const uint32_t exponents[] = {
      0x81400000u,  // 1.5
      0x80000000u,  // .5
      0x82000000u,  // 2
      0x82400000u,  // 3
      0x81800000u,  // -1
      0x82A00000u,  // -2.5
      0x7F2AAAABu,  // 1/3
      0x83600000u,  // 7
  };
  for (uint32_t y : exponents) {
    auto failures = Sweep(size.count, [&](uint64_t i) -> std::string {
      Single x{Argument(i, size.every_argument)};
      NumberResult a = PowerSingle(x, Single{y}), b = ref::PowerSingle(x, Single{y});
      if (Same(a, b)) return {};
      char arg[40];
      std::snprintf(arg, sizeof arg, "%08x ^ %08x", x.bits, y);
      return std::string(arg) + ": " + Describe(a) + ", model " + Describe(b);
    });
    char what[32];
    std::snprintf(what, sizeof what, "x ^ %08x", y);
    ExpectNoFailures(what, size.count, failures);
  }
  auto failures = Sweep(size.count, [&](uint64_t i) -> std::string {
    uint64_t r = Mix(i ^ 0x5A5A5A5A00000000ull);
    Single x{uint32_t(r)}, y{uint32_t(r >> 32)};
    if (i & 1) y.bits = (y.bits & 0x00FFFFFFu) | ((0x78u + ((r >> 56) & 0x1F)) << 24);
    NumberResult a = Power(Number(x), Number(y), false), b = ref::Power(Number(x), Number(y));
    if (Same(a, b)) return {};
    char arg[40];
    std::snprintf(arg, sizeof arg, "%08x ^ %08x", x.bits, y.bits);
    return std::string(arg) + ": " + Describe(a) + ", model " + Describe(b);
  });
  ExpectNoFailures("random powers", size.count, failures);
}

// The four operators on random pairs whose exponents lie within 30 of each
// other (where the rounding has work to do), and on any pair.
TEST(NumericFastArithmetic, MatchesTheModel) {
  SweepSize size = Size();
  struct Op {
    const char* name;
    SingleResult (*fast)(Single, Single);
    SingleResult (*model)(Single, Single);
  };
  const Op ops[] = {
      {"add", [](Single a, Single b) { return AddSingle(a, b); }, ref::AddSingle},
      {"subtract", [](Single a, Single b) { return SubSingle(a, b); }, ref::SubSingle},
      {"multiply", [](Single a, Single b) { return MulSingle(a, b); }, ref::MulSingle},
      {"divide", [](Single a, Single b) { return DivSingle(a, b); }, ref::DivSingle},
  };
  for (const Op& op : ops) {
    auto failures = Sweep(size.count, [&](uint64_t i) -> std::string {
      uint64_t r = Mix(i);
      Single a{uint32_t(r)}, b{uint32_t(r >> 32)};
      if (i & 1) {
        uint32_t e = (a.bits >> 24) - std::min(a.bits >> 24, uint32_t((r >> 56) % 31));
        b.bits = (b.bits & 0x00FFFFFFu) | (e << 24);
      }
      SingleResult x = op.fast(a, b), y = op.model(a, b);
      if (x.value == y.value && x.fault == y.fault) return {};
      char text[96];
      std::snprintf(text, sizeof text, "%08x %s %08x: %08x fault %d, model %08x fault %d", a.bits, op.name,
                    b.bits, x.value.bits, int(x.fault), y.value.bits, int(y.fault));
      return text;
    });
    ExpectNoFailures(op.name, size.count, failures);
  }
}

// An exponent byte for the operand sweeps below: half the time one at or
// next to a place where the host takes over or gives up (the ends of the
// range, the float's normal range, the middle), else any.
uint32_t EdgyExponent(uint64_t r) {
  const uint32_t edges[] = {1, 2, 3, 4, 25, 26, 27, 28, 29, 52, 53, 64, 125, 126, 127, 128,
                            129, 130, 131, 190, 200, 226, 227, 228, 229, 252, 253, 254, 255};
  if (r & 1) return 1 + uint32_t((r >> 1) % 255);
  return edges[(r >> 1) % (sizeof edges / sizeof edges[0])];
}

// A mantissa of `stored` bits (no leading one) whose top `keep` bits are
// random and the rest clear, so that many sums and products need no rounding.
uint64_t ShortMantissa(uint64_t r, unsigned stored, unsigned keep) {
  uint64_t m = r & ((uint64_t(1) << stored) - 1);
  return keep >= stored ? m : m >> (stored - keep) << (stored - keep);
}

// The four operators of both precisions on operands where a shortcut
// decides or declines: short mantissas (exact results, aligning shifts that
// lose nothing), exponents at the edges of the ranges and near each other,
// both signs; each against the model bit for bit.
TEST(NumericFastArithmetic, ShortMantissasAndEdgeExponents) {
  SweepSize size = Size();
  auto pair = [](uint64_t i, unsigned stored, uint32_t* ea, uint32_t* eb, uint64_t* ma, uint64_t* mb) {
    uint64_t r = Mix(i ^ 0xC3A5C85C97CB3127ull), q = Mix(r);
    *ea = EdgyExponent(r);
    *eb = (i & 2) ? EdgyExponent(r >> 8)
                  : uint32_t(std::clamp<int>(int(*ea) + int((r >> 8) % 61) - 30, 1, 255));
    *ma = ShortMantissa(q, stored, unsigned((r >> 20) % (stored + 1)));
    *mb = ShortMantissa(q >> 7, stored, unsigned((r >> 28) % (stored + 1)));
    if ((r >> 36) & 1) *ma |= uint64_t(1) << stored;  // the sign bit
    if ((r >> 37) & 1) *mb |= uint64_t(1) << stored;
    // Now and then mantissas that cancel all but the last bit, or all ones
    // (a product or sum whose rounding carries into the exponent).
    uint64_t all_ones = (uint64_t(1) << stored) - 1;
    switch ((r >> 40) % 8) {
      case 0: *mb = *ma ^ 1; break;
      case 1: *ma |= all_ones; break;
      case 2: *ma |= all_ones, *mb |= all_ones; break;
      case 3:  // a - b leaves the last bit of b alone: 24 or 56 binades down
        if (*ea > 1) *eb = *ea - 1;
        *ma &= ~all_ones;
        *mb = all_ones | (~*ma & (uint64_t(1) << stored));
        break;
    }
  };
  struct SingleOp {
    const char* name;
    SingleResult (*fast)(Single, Single);
    SingleResult (*model)(Single, Single);
  };
  const SingleOp single_ops[] = {
      {"single add", [](Single a, Single b) { return AddSingle(a, b); }, ref::AddSingle},
      {"single subtract", [](Single a, Single b) { return SubSingle(a, b); }, ref::SubSingle},
      {"single multiply", [](Single a, Single b) { return MulSingle(a, b); }, ref::MulSingle},
      {"single divide", [](Single a, Single b) { return DivSingle(a, b); }, ref::DivSingle},
  };
  for (const SingleOp& op : single_ops) {
    auto failures = Sweep(size.count, [&](uint64_t i) -> std::string {
      uint32_t ea, eb;
      uint64_t ma, mb;
      pair(i, 23, &ea, &eb, &ma, &mb);
      Single a{(ea << 24) | uint32_t(ma)}, b{(eb << 24) | uint32_t(mb)};
      SingleResult x = op.fast(a, b), y = op.model(a, b);
      if (x.value == y.value && x.fault == y.fault) return {};
      char text[112];
      std::snprintf(text, sizeof text, "%08x %s %08x: %08x fault %d, model %08x fault %d", a.bits, op.name,
                    b.bits, x.value.bits, int(x.fault), y.value.bits, int(y.fault));
      return text;
    });
    ExpectNoFailures(op.name, size.count, failures);
  }
  struct DoubleOp {
    const char* name;
    DoubleResult (*fast)(Double, Double);
    DoubleResult (*model)(Double, Double);
  };
  const DoubleOp double_ops[] = {
      {"double add", [](Double a, Double b) { return AddDouble(a, b); }, ref::AddDouble},
      {"double subtract", [](Double a, Double b) { return SubDouble(a, b); }, ref::SubDouble},
      {"double multiply", [](Double a, Double b) { return MulDouble(a, b); }, ref::MulDouble},
      {"double divide", [](Double a, Double b) { return DivDouble(a, b); }, ref::DivDouble},
  };
  for (const DoubleOp& op : double_ops) {
    auto failures = Sweep(size.count, [&](uint64_t i) -> std::string {
      uint32_t ea, eb;
      uint64_t ma, mb;
      pair(i, 55, &ea, &eb, &ma, &mb);
      Double a{(uint64_t(ea) << 56) | ma}, b{(uint64_t(eb) << 56) | mb};
      if (i % 5 == 0) a.bits &= ~((uint64_t(1) << 32) - 1) | (uint64_t(0xFF) << 56);  // a single widened
      DoubleResult x = op.fast(a, b), y = op.model(a, b);
      if (x.value == y.value && x.fault == y.fault) return {};
      char text[160];
      std::snprintf(text, sizeof text, "%016llx %s %016llx: %016llx fault %d, model %016llx fault %d",
                    static_cast<unsigned long long>(a.bits), op.name, static_cast<unsigned long long>(b.bits),
                    static_cast<unsigned long long>(x.value.bits), int(x.fault),
                    static_cast<unsigned long long>(y.value.bits), int(y.fault));
      return text;
    });
    ExpectNoFailures(op.name, size.count, failures);
  }
}

// Division by a power of two of either sign (a mantissa with no stored
// bits), which moves only the exponent: any dividend, exponents at the
// edges, so that the quotient overflows, vanishes or lands on 1 or 255; the
// dividend a zero with stray bits now and then.
TEST(NumericFastArithmetic, DividesByPowersOfTwoAsTheModel) {
  SweepSize size = Size();
  auto failures = Sweep(size.count, [&](uint64_t i) -> std::string {
    uint64_t r = Mix(i ^ 0x5DEECE66Dull);
    Single a{(EdgyExponent(r) << 24) | (uint32_t(r >> 8) & 0xFFFFFFu)};
    if ((r >> 40) % 16 == 0) a.bits &= 0xFFFFFFu;
    Single b{(EdgyExponent(r >> 44) << 24) | (uint32_t(r >> 63) << 23)};
    if ((r >> 52) % 64 == 0) b.bits &= 0xFFFFFFu;  // a zero divisor
    SingleResult x = DivSingle(a, b), y = ref::DivSingle(a, b);
    if (x.value == y.value && x.fault == y.fault) return {};
    char text[112];
    std::snprintf(text, sizeof text, "%08x / %08x: %08x fault %d, model %08x fault %d", a.bits, b.bits,
                  x.value.bits, int(x.fault), y.value.bits, int(y.fault));
    return text;
  });
  ExpectNoFailures("divide by a power of two", size.count, failures);
}

// The compare of both precisions on pairs that differ little: the same
// exponent byte and a few low bits apart, one a zero (with a stray mantissa
// or sign bit), either sign, or any pair.
TEST(NumericFastArithmetic, ComparesAsTheModel) {
  SweepSize size = Size();
  auto near = [](uint64_t i, uint64_t a, unsigned exponent_shift) {
    uint64_t r = Mix(i ^ 0x5851F42D4C957F2Dull);
    uint64_t exponent_mask = uint64_t(0xFF) << exponent_shift, sign = uint64_t(1) << (exponent_shift - 1);
    switch (r % 6) {
      case 0: return a ^ ((r >> 8) & 0xF);                      // a few low bits apart
      case 1: return (a & ~exponent_mask) ^ ((r >> 8) & 0xFF);  // a zero, its bits kept
      case 2: return a ^ sign;                                 // the other sign
      case 3: return a;
      case 4: return (r >> 8) & (sign | (sign - 1));            // a zero of either sign
      default: return Mix(r);
    }
  };
  auto single_failures = Sweep(size.count, [&](uint64_t i) -> std::string {
    uint64_t r = Mix(i);
    Single a{uint32_t(r)};
    if ((r >> 32) % 4 == 0) a.bits &= 0x00FFFFFFu;  // a zero on the left too
    Single b{uint32_t(near(i, a.bits, 24))};
    int x = CompareSingle(a, b), y = ref::CompareSingle(a, b);
    if (x == y) return {};
    char text[80];
    std::snprintf(text, sizeof text, "%08x vs %08x: %d, model %d", a.bits, b.bits, x, y);
    return text;
  });
  ExpectNoFailures("single compare", size.count, single_failures);
  auto double_failures = Sweep(size.count, [&](uint64_t i) -> std::string {
    uint64_t r = Mix(i) ^ (Mix(~i) << 32);
    Double a{r};
    if ((r >> 20) % 4 == 0) a.bits &= (uint64_t(1) << 56) - 1;
    Double b{near(i, a.bits, 56)};
    int x = CompareDouble(a, b), y = ref::CompareDouble(a, b);
    if (x == y) return {};
    char text[96];
    std::snprintf(text, sizeof text, "%016llx vs %016llx: %d, model %d", static_cast<unsigned long long>(a.bits),
                  static_cast<unsigned long long>(b.bits), x, y);
    return text;
  });
  ExpectNoFailures("double compare", size.count, double_failures);
}

// The inline rounding to an integer against the general routine, on every
// single whose exponent byte lies from 126 to 144 (the inline range and a
// little either side), both signs.
TEST(NumericFastConvert, SingleToIntMatchesTheGeneralRoutine) {
  const uint64_t count = uint64_t(19) << 24;
  auto failures = Sweep(count, [&](uint64_t i) -> std::string {
    Single x{uint32_t(((126 + (i >> 24)) << 24) | (i & 0xFFFFFFu))};
    IntResult a = SingleToInt(x), b = detail::SingleToIntBits(x);
    if (a.value == b.value && a.error == b.error) return {};
    char text[96];
    std::snprintf(text, sizeof text, "%08x: %d error %d, routine %d error %d", x.bits, a.value, a.error, b.value,
                  b.error);
    return text;
  });
  ExpectNoFailures("single to integer", count, failures);
}

// The host's float operations where the chains use them, against the
// arithmetic: operands and results inside the float's normal range. Sums
// take exponent bytes 40 to 239 (a cancellation loses at most 24 binades)
// within 30 of each other.
TEST(NumericFastHost, OperationsRoundAsTheArithmetic) {
  SweepSize size = Size();
  auto operand = [](uint64_t r, uint32_t exponent) {
    return Single{(exponent << 24) | uint32_t(r & 0xFFFFFFu)};
  };
  auto failures = Sweep(size.count, [&](uint64_t i) -> std::string {
    uint64_t r = Mix(i);
    uint32_t ea = 40 + uint32_t((r >> 24) % 200);
    uint32_t eb = ea - uint32_t((r >> 40) % 31);
    Single a = operand(r, ea), b = operand(Mix(i + 1), eb);
    if (i & 1) std::swap(a, b);
    char text[128];
    float sum;
    if (host::Sum(host::ToFloat(a), host::ToFloat(b), &sum)) {
      Single model = ref::AddSingle(a, b).value;
      if (!(host::FromFloat(sum) == model)) {
        std::snprintf(text, sizeof text, "%08x + %08x: host %08x, model %08x", a.bits, b.bits,
                      host::FromFloat(sum).bits, model.bits);
        return text;
      }
    }
    // Products and quotients of operands a quarter of the range from either
    // end cannot leave it.
    Single c = operand(r >> 3, 72 + (ea % 112)), e = operand(r >> 5, 72 + (eb % 112));
    Single product = host::FromFloat(host::Mul(host::ToFloat(c), double(host::ToFloat(e))));
    Single quotient = host::FromFloat(host::ToFloat(c) / host::ToFloat(e));
    if (!(product == ref::MulSingle(c, e).value) || !(quotient == ref::DivSingle(c, e).value)) {
      std::snprintf(text, sizeof text, "%08x and %08x: host * %08x / %08x, model * %08x / %08x", c.bits, e.bits,
                    product.bits, quotient.bits, ref::MulSingle(c, e).value.bits, ref::DivSingle(c, e).value.bits);
      return text;
    }
    return {};
  });
  ExpectNoFailures("host operations", size.count, failures);
}

}  // namespace
}  // namespace zz::num
