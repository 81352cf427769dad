/*
 * Ties the package registry's six hooks to the ".vux" extension in the engine's file system.
 */
#include "game/foundation/files/PackageLoader.h"

#include "game/foundation/files/PackageRegistry.h"

bool RegisterPackageLoader(Quorvane::QVFileSystem& files) {
    return files.RegisterLoadFunction(".vux", OpenPackage, PackageEntrySizeHook, PackageReadHook,
                                      ClosePackage, PackageEntryCountHook, PackageEntryNameHook);
}
