#pragma once
// "MasterControl": the common clock of an effect's playback. It holds the playback start, the
// time stretch, the motion-blur switch and the shutter timing that the playback nodes read
// through connections, gives the start time as a plain number for particle start frames, and
// fixes the shutter timing for the two renderers it knows.
#include "foundation/InputCheck.h"

#include <maya/MDataBlock.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>

class MasterControl : public MPxNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    ~MasterControl() override = default;
    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;

    // The shutter timing a renderer imposes: "Center on Frame" (0) for "Maya / Mental Ray" (0),
    // "Open on Frame" (1) for "Hardware Render Buffer" (1); any other renderer keeps `current`.
    static short shutterTimingFor(short renderUsing, short current);

    static MObject Time;
    static MObject QuarbStartTime;
    static MObject QuarbStartFrame;
    static MObject QuarbTimeStretch;
    static MObject MotionBlurFlag;
    static MObject ShutterTiming;
    static MObject RenderUsing;

private:
    // QuarbStartTime reaches the particles' start frame through QuarbStartFrame. (QuarbTimeStretch
    // goes out by connection only: the recording nodes check it where they read it.)
    InputCheck inputs;
};
