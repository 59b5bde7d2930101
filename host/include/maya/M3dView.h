#pragma once
#include <maya/MColor.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

// Draw code between beginGL and endGL calls OpenGL 1.x directly.
#include <GL/gl.h>

// A 3D view that plug-in locators draw into with OpenGL. The host has at most one, offscreen;
// when none is open, active3dView fails and the returned view refuses beginGL.
class OPENMAYA_EXPORT M3dView {
public:
    enum DisplayStyle { kBoundingBox, kFlatShaded, kGouraudShaded, kWireFrame, kPoints };
    enum DisplayStatus {
        kActive, kLive, kDormant, kInvisible, kHilite, kTemplate, kActiveTemplate,
        kActiveComponent, kLead, kIntermediateObject, kActiveAffected, kNoStatus
    };

    M3dView() = default;

    static M3dView active3dView(MStatus* ReturnStatus = nullptr);

    // Makes the view's GL context current and saves the GL state that draw code may change:
    // the current attributes and the modelview matrix.
    MStatus beginGL();
    // Restores what beginGL saved. Fails when there was no matching beginGL or when GL reported
    // an error in between (an unbalanced glBegin, say).
    MStatus endGL();

    // The colour of what is drawn next (glColor).
    void setDrawColor(const MColor& color);

    DisplayStyle displayStyle(MStatus* ReturnStatus = nullptr) const;

private:
    explicit M3dView(bool valid) : valid_(valid) {}

    bool valid_ = false; // attached to the host's view
};
