// Marks a function that the compiler should also build for AVX2, the copy to run being chosen at
// load time by the CPU: for loops of integer and compare work that the x86-64 baseline can't
// vectorise well. Plain elsewhere; results are the same either way, as no floating-point result
// changes with the instruction set (fused multiply-add stays off). Plain too under
// ThreadSanitizer, which instruments the copy-choosing resolver that the loader runs before the
// sanitizer's runtime is ready.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define SERIES_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SERIES_VECTOR_CLONES
#endif
