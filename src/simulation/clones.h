// Hot loops are compiled twice, for AVX2 and for the baseline, and the
// loader picks the one the processor runs. The build turns this on where
// the compiler and the C library can (x86-64 with glibc's ifunc; musl has
// none). -ffp-contract=off (set by the build) keeps both clones
// bit-identical.
#pragma once

#if TESSALOOM_TARGET_CLONES
#define TESSALOOM_CLONED __attribute__((target_clones("avx2", "default")))
#else
#define TESSALOOM_CLONED
#endif
