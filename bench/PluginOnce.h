#pragma once
// The plug-in, loaded once per benchmark program, with the interpreter's output silenced.
#include "dg/Registry.h"
#include "mel/MelHost.h"

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <string>

extern "C" MStatus initializePlugin(MObject obj);

inline void loadPluginOnce()
{
    static bool loaded = false;
    if (loaded)
        return;
    kx::mel::MelHost::instance().interp().setOutput([](kx::mel::MelMessage, const std::string&) {});
    initializePlugin(kx::dg::Registry::pluginObject("kolvex"));
    loaded = true;
}
