#pragma once
#include <maya/MPxNode.h>

// Base of plug-in particle emitters. A particle shape connected to output[k] sets
// currentTime, startTime[k], deltaTime[k], seed[k], isFull[k] and inheritFactor[k], then
// pulls output[k] for the particles to add.
class OPENMAYA_EXPORT MPxEmitterNode : public MPxNode {
public:
    MPxEmitterNode();
    ~MPxEmitterNode() override;
    Type type() const override { return kEmitterNode; }

    static MObject mOutput;        // "output": per-particle arrays, one element per shape
    static MObject mCurrentTime;   // "currentTime"
    static MObject mStartTime;     // "startTime[k]"
    static MObject mDeltaTime;     // "deltaTime[k]"
    static MObject mSeed;          // "seed[k]"
    static MObject mIsFull;        // "isFull[k]"
    static MObject mInheritFactor; // "inheritFactor[k]"
    static MObject mRate;          // "rate"
    static MObject mSpeed;         // "speed"
    static MObject mDirection;     // "direction" (directionX/Y/Z)
    static MObject mDirectionX;
    static MObject mDirectionY;
    static MObject mDirectionZ;
    static MObject mMinDistance;   // "minDistance"
    static MObject mMaxDistance;   // "maxDistance"

    // Host side: the attributes every emitter type inherits.
    static MStatus initializeEmitterAttributes();
};
