// The field drawn into the canvas, row by row: four pixels at a time with
// WebAssembly SIMD or AVX, whose conversions' out-of-range results are
// known, giving CellColor's bytes exactly; elsewhere, and for a row's tail,
// the scalar rule itself.
#include "app/draw_field.h"

#include "app/row_kernels.h"
#include "framework/CCanvas.h"
#include "simulation/field.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TESSALOOM_X86_KERNELS 1
#endif

namespace {

using Row = RowKernel::Draw;

void ScalarTail(CColor* out, const double* u, const double* v, int from,
                int n) {
  for (int x = from; x < n; ++x) out[x] = CellColor(u[x], v[x]);
}

void DrawRowScalar(CColor* out, const double* u, const double* v, int n) {
  ScalarTail(out, u, v, 0, n);
}

bool Always() { return true; }

#if defined(__wasm_simd128__)

// 255 * value truncated with saturation: NaN gives 0 and a product at or
// below -2^31 gives INT32_MIN, whose low byte is 0, as the rule wants; a
// product at or above 2^31 would give INT32_MAX, so it is zeroed first.
v128_t Channels(const double* values) {
  const v128_t scale = wasm_f64x2_splat(255.0);
  const v128_t limit = wasm_f64x2_splat(2147483648.0);
  const v128_t p0 = wasm_f64x2_mul(scale, wasm_v128_load(values));
  const v128_t p1 = wasm_f64x2_mul(scale, wasm_v128_load(values + 2));
  const v128_t t0 = wasm_i32x4_trunc_sat_f64x2_zero(
      wasm_v128_and(p0, wasm_f64x2_lt(p0, limit)));
  const v128_t t1 = wasm_i32x4_trunc_sat_f64x2_zero(
      wasm_v128_and(p1, wasm_f64x2_lt(p1, limit)));
  return wasm_v128_and(wasm_i32x4_shuffle(t0, t1, 0, 1, 4, 5),
                       wasm_i32x4_splat(0xFF));
}

void DrawRow(CColor* out, const double* u, const double* v, int n) {
  const v128_t alpha = wasm_i32x4_splat(static_cast<int>(0xFF000000u));
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const v128_t red = wasm_i32x4_shl(Channels(u + x), 16);
    wasm_v128_store(out + x,
                    wasm_v128_or(wasm_v128_or(red, Channels(v + x)), alpha));
  }
  ScalarTail(out, u, v, x, n);
}

const RowKernel kKernels[] = {{"scalar", DrawRowScalar, Always},
                              {"simd128", DrawRow, Always}};

#elif defined(TESSALOOM_X86_KERNELS)

// cvttpd2dq gives 0x80000000 for NaN and for every product outside the
// int32 range, and its low byte is 0: the rule's own answer, so no test.
__m128i PackPixels(__m128i red, __m128i blue) {
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(red, low), 16),
                                   _mm_and_si128(blue, low)),
                      alpha);
}

__attribute__((target("avx"))) __m128i Channels4(const double* values) {
  return _mm256_cvttpd_epi32(
      _mm256_mul_pd(_mm256_set1_pd(255.0), _mm256_loadu_pd(values)));
}

__attribute__((target("avx"))) void DrawRowAvx(CColor* out, const double* u,
                                               const double* v, int n) {
  int x = 0;
  for (; x + 4 <= n; x += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     PackPixels(Channels4(u + x), Channels4(v + x)));
  ScalarTail(out, u, v, x, n);
}

// Processors without AVX (before 2011) take the scalar rule.
bool HasAvx() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}

const RowKernel kKernels[] = {{"scalar", DrawRowScalar, Always},
                              {"avx", DrawRowAvx, HasAvx}};

#else

const RowKernel kKernels[] = {{"scalar", DrawRowScalar, Always}};

#endif

// The last kernel the processor runs.
Row PickRow() {
  Row row = kKernels[0].draw;
  for (const RowKernel& kernel : kKernels)
    if (kernel.runsHere()) row = kernel.draw;
  return row;
}

}  // namespace

const RowKernel* RowKernels(int* count) {
  *count = static_cast<int>(sizeof kKernels / sizeof kKernels[0]);
  return kKernels;
}

void DrawField() {
  static const Row drawRow = PickRow();
  for (int y = 0; y < sim::kCells; ++y)
    drawRow(&canvas.pixels[canvas.Index(0, y)], &sim::gridU[0][y + 1][1],
            &sim::gridV[0][y + 1][1], sim::kCells);
}
