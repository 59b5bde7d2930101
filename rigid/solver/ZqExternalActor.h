#pragma once
// The solver node's record of one rigid body or glued piece, and a table of them searchable by
// body id. A record owns its engine body: destroying the record releases the body from its scene
// and deletes it, so a table must be emptied before its scene goes.
#include "foundation/zq/ZqMatrix.h"
#include "rigid/solver/OwnedBody.h"

#include <maya/MFloatVector.h>
#include <maya/MString.h>
#include <maya/MVector.h>

#include <cstdint>
#include <string>
#include <vector>

struct ZqExternalActor
{
    std::int32_t bodyId = 0;
    bool valid = false;        // has an engine body and takes part in the simulation
    bool woken = false;        // released from kinematic control
    OwnedBody<> actor;
    // Engine units. Glued pieces: the pose after the last evaluation's inputs; colliders: the
    // pose they were last moved to.
    Zq::ZqMatrix<float> lastPose;
    bool ramping = false;      // the maximum angular velocity is still closing on its target
    float currentMaxAngularVelocity = 0.0f;
    // The refusal last said of this body ("refused: its …"), empty once its input is taken: the
    // same refusal is not said again, nor when the solver starts over with the same input.
    std::string refusalSaid;
    bool inputTaken = false;   // this evaluation's input was one the engine could take
    MString node;              // the node the body stands for, which the messages name
    bool inputLost = false;    // out because its input element lost its connection

    // The motion last published from the engine. A body the engine gives a pose or motion that
    // is not a finite number leaves the simulation (`frozen`), and what reads it goes on
    // reading these.
    struct Published
    {
        MVector translation, rotation;
        MFloatVector velocity, angularVelocity, momentum, angularMomentum;
    };
    bool published = false;
    Published lastPublished;
    bool frozen = false;
};

// One record per linked array element, in element order, and an index of the record positions
// ordered by body id. Records never move once made: the index names them by position.
class ZqBodyTable
{
public:
    void clear()
    {
        records.clear();
        index.clear();
    }
    void resize(std::size_t count)
    {
        clear();
        records.resize(count);
    }
    std::size_t size() const { return records.size(); }
    ZqExternalActor& operator[](std::size_t i) { return records[i]; }
    const ZqExternalActor& operator[](std::size_t i) const { return records[i]; }

    // Rebuilds the index over every record, ascending body id.
    void indexById();
    // The table position of a record with that id, or -1. With duplicate ids, one of them.
    int find(std::int32_t bodyId) const;

    const std::vector<int>& order() const { return index; }

private:
    void sortRange(int low, int high);

    std::vector<ZqExternalActor> records;
    std::vector<int> index;
};
