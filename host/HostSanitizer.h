// Whether this program is built with AddressSanitizer or ThreadSanitizer (gcc says so with
// __SANITIZE_*__, clang with __has_feature).
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kKivHostUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kKivHostUnderSanitizer = true;
#else
inline constexpr bool kKivHostUnderSanitizer = false;
#endif
#else
inline constexpr bool kKivHostUnderSanitizer = false;
#endif
