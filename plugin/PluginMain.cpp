// Entry points Maya calls when it loads and unloads the plug-in.
#include "BuildConfig.h"

#include <maya/MObject.h>
#include <maya/MStatus.h>

// The API generation this build binds to; Maya refuses a plug-in whose text does not match.
PLUGIN_EXPORT const char MApiVersion[] = KOLVEX_API_VERSION_STRING;

PLUGIN_EXPORT MStatus initializePlugin(MObject obj)
{
    (void)obj;
    return MS::kSuccess;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj)
{
    (void)obj;
    return MS::kSuccess;
}
