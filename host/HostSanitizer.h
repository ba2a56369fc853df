// Whether this program is built with AddressSanitizer or ThreadSanitizer (gcc says so with
// __SANITIZE_*__, clang with __has_feature), and marking bytes off-limits to AddressSanitizer.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KIV_HOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIV_HOST_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define KIV_HOST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KIV_HOST_TSAN 1
#endif
#endif

#if defined(KIV_HOST_ASAN)
#include <sanitizer/asan_interface.h>
inline constexpr bool kKivHostUnderAddressSanitizer = true;
#else
inline constexpr bool kKivHostUnderAddressSanitizer = false;
#endif

#if defined(KIV_HOST_ASAN) || defined(KIV_HOST_TSAN)
inline constexpr bool kKivHostUnderSanitizer = true;
#else
inline constexpr bool kKivHostUnderSanitizer = false;
#endif

// Under AddressSanitizer a read or write of poisoned bytes is reported; elsewhere these do
// nothing. Bytes given back by malloc are addressable again whatever they were.
inline void KivHost_PoisonBytes([[maybe_unused]] const void* p, [[maybe_unused]] size_t n) {
#if defined(KIV_HOST_ASAN)
    __asan_poison_memory_region(p, n);
#endif
}

inline void KivHost_UnpoisonBytes([[maybe_unused]] const void* p, [[maybe_unused]] size_t n) {
#if defined(KIV_HOST_ASAN)
    __asan_unpoison_memory_region(p, n);
#endif
}
