// The kernels that draw one row of the field, each giving CellColor's
// bytes for n cells of U and of V: the scalar rule and the vector kernels
// this build has. DrawField takes the last one the processor runs; the
// tests take every one.
#pragma once

#include "framework/CColor.h"

struct RowKernel {
  using Draw = void (*)(CColor* out, const double* u, const double* v, int n);
  const char* name;
  Draw draw;
  bool (*runsHere)();
};

// The build's kernels, the scalar rule first; *count says how many.
const RowKernel* RowKernels(int* count);
