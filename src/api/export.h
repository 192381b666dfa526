#ifndef VELMO_API_EXPORT_H
#define VELMO_API_EXPORT_H

/* Export and calling-convention macros of the C entry points of our libraries, usable from C
 * and C++. On Windows the entries use the standard calling convention; elsewhere the
 * platform's own. Only what is marked VELMO_EXPORT leaves a library: everything else is
 * built with hidden visibility. */
#ifdef __cplusplus
#define VELMO_EXTERN_C extern "C"
#else
#define VELMO_EXTERN_C extern
#endif

#if defined(_WIN32)
#define VELMO_EXPORT VELMO_EXTERN_C __declspec(dllexport)
#define VELMO_CALL __stdcall
#else
#define VELMO_EXPORT VELMO_EXTERN_C __attribute__((visibility("default")))
#define VELMO_CALL
#endif

#endif
