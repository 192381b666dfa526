#pragma once

// Export and calling-convention macros of the C entry points of our libraries. On Windows
// the entries use the standard calling convention; elsewhere the platform's own.
#if defined(_WIN32)
#define VELMO_EXPORT extern "C" __declspec(dllexport)
#define VELMO_CALL __stdcall
#else
#define VELMO_EXPORT extern "C" __attribute__((visibility("default")))
#define VELMO_CALL
#endif
