// Hot loops are compiled twice, for AVX2 and for the baseline, and the
// loader picks the one the processor runs. -ffp-contract=off (set by the
// build) keeps both clones bit-identical.
#pragma once

#if defined(__linux__) && defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define TESSALOOM_CLONED __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef TESSALOOM_CLONED
#define TESSALOOM_CLONED
#endif
