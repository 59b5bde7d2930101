/*
 * Implements M3dView as a thin handle on the one current Viewport: it stores only whether a view
 * was open when it was made, and the calls fail or do nothing without one.
 */
#include <maya/M3dView.h>

#include "view/Viewport.h"

using kx::view::Viewport;

M3dView M3dView::active3dView(MStatus* ReturnStatus)
{
    const bool open = Viewport::current() != nullptr;
    if (ReturnStatus)
        *ReturnStatus = open ? MS::kSuccess : MS::kFailure;
    return M3dView(open);
}

MStatus M3dView::beginGL()
{
    // Looked up at each call, because the view may have closed since this handle was made.
    Viewport* viewport = valid_ ? Viewport::current() : nullptr;
    return viewport && viewport->beginDraw() ? MS::kSuccess : MS::kFailure;
}

MStatus M3dView::endGL()
{
    Viewport* viewport = valid_ ? Viewport::current() : nullptr;
    return viewport && viewport->endDraw() ? MS::kSuccess : MS::kFailure;
}

void M3dView::setDrawColor(const MColor& color)
{
    Viewport* viewport = valid_ ? Viewport::current() : nullptr;
    // The colour is OpenGL state, so the view's context must be current before it is set.
    if (viewport && viewport->makeCurrent())
        glColor4f(color.r, color.g, color.b, color.a);
}

M3dView::DisplayStyle M3dView::displayStyle(MStatus* ReturnStatus) const
{
    if (ReturnStatus)
        *ReturnStatus = valid_ && Viewport::current() ? MS::kSuccess : MS::kFailure;
    return kFlatShaded;
}
