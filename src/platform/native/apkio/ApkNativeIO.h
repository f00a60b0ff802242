#ifndef CORVEL_APK_NATIVE_IO_H
#define CORVEL_APK_NATIVE_IO_H

/* The native reader of files inside the application package, as a C
 * interface. The asset manager is the package archive the stand-in is
 * configured with; its "assets/" folder is the root of every path. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The asset manager bound to the Java asset manager object; null when no
 * package is configured. */
void* NativeIO_GetAssetMgr(void* javaVm, void* javaAssetManager);
/* A file handle, null when the file does not exist (or cannot be served). */
void* NativeIO_OpenFile(void* assetManager, const char* path, int32_t mode);
int64_t NativeIO_GetLengthFile(void* file);
/* origin: 0 begin, 1 current, 2 end; -1 for an invalid origin or a
 * negative position, which leaves the position as it was. */
int64_t NativeIO_SeekFile(void* file, int64_t offset, int32_t origin);
int64_t NativeIO_PositionFile(void* file);
/* Bytes read (0 at the end), at most INT32_MAX per call; -1 on failure. */
int32_t NativeIO_ReadFile(void* file, void* destination, uint64_t count);
void NativeIO_CloseFile(void* file);

/* The stand-in's own calls. */
/* Opens the package archive; 0 on success, -1 when it cannot be read as a
 * ZIP archive. Managers handed out before keep their archive. */
int32_t NativeIO_StandIn_SetPackage(const char* archivePath);
/* The largest deflated entry inflated into memory on open. */
void NativeIO_StandIn_SetInflateLimit(uint64_t bytes);
/* Calls of the named function of the seven so far; 0 for any other name. */
uint64_t NativeIO_StandIn_CallCount(const char* function);
void NativeIO_StandIn_ResetCounts(void);
/* Files open now. */
int64_t NativeIO_StandIn_OpenFiles(void);

#ifdef __cplusplus
}
#endif

#endif
