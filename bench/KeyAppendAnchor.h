#pragma once
// The anchor of the keying benchmarks: the host's bare key appends, frame by frame onto curves
// made beforehand, as the keyer adds them.
#include <maya/MDGModifier.h>
#include <maya/MFnAnimCurve.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MTime.h>

#include <chrono>
#include <vector>

inline double keyAppendSeconds(int curves, int frames)
{
    MDGModifier modifier;
    std::vector<MFnAnimCurve> fn(static_cast<std::size_t>(curves));
    for (MFnAnimCurve& c : fn)
        c.setObject(modifier.createNode("animCurveTU"));
    modifier.doIt();
    // The host makes a node's plugs on first use: each output is looked at once here, so that
    // the timed appends do not make them.
    for (MFnAnimCurve& c : fn)
        MFnDependencyNode(c.object()).findPlug("output", true).isConnected();
    const auto begin = std::chrono::steady_clock::now();
    for (int k = 0; k < frames; ++k) {
        const MTime t(1.0 + k, MTime::uiUnit());
        for (MFnAnimCurve& c : fn)
            c.addKeyframe(t, 0.5 * k);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    modifier.undoIt();
    return seconds;
}
