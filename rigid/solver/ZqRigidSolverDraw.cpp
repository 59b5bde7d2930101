// The solver in the viewport: a small cross on each glued body at its simulated position, red
// once released and blue while it follows its input, and the engine's debug view on request.
#include "rigid/solver/ZqRigidSolver.h"

#include <maya/MColor.h>
#include <maya/MDistance.h>

#include <GL/gl.h>

namespace {

void crossLine(const Zq::ZqVector<float>& p, float ax, float ay, float az)
{
    glVertex3f(p.x() + ax, p.y() + ay, p.z() + az);
    glVertex3f(p.x() - ax, p.y() - ay, p.z() - az);
}

} // namespace

void ZqRigidSolver::draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle, M3dView::DisplayStatus)
{
    const float d = static_cast<float>(MDistance::uiToInternal(0.05));
    const float scale = static_cast<float>(units.scale);
    view.beginGL();
    glPushAttrib(GL_CURRENT_BIT);
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        const ZqExternalActor& record = bodies_[i];
        if (!record.valid || !record.actor)
            continue;
        view.setDrawColor(record.woken ? MColor(1.0f, 0.0f, 0.0f, 1.0f) : MColor(0.0f, 0.0f, 1.0f, 1.0f));
        const Zq::ZqVector<float> engine = record.actor->getGlobalPosition();
        const Zq::ZqVector<float> p(engine.x() / scale, engine.y() / scale, engine.z() / scale);
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        crossLine(p, d, d, d);
        crossLine(p, d, -d, d);
        crossLine(p, -d, d, d);
        crossLine(p, d, d, -d);
        glEnd();
    }
    if (!resetPending_ && keptVisualizeFlag && scene_ && scene_->objectCount() != 0)
        drawSceneDebug();
    glPopAttrib();
    view.endGL();
}

void ZqRigidSolver::drawSceneDebug()
{
    // The engine draws into whichever view is active, whatever view draws the solver.
    M3dView active = M3dView::active3dView();
    if (!active.beginGL())
        return;
    glPushAttrib(GL_CURRENT_BIT);
    active.setDrawColor(MColor(0.5f, 0.0f, 0.0f, 1.0f));
    glLineWidth(1.0f);
    glPushMatrix();
    scene_->debugDraw(static_cast<float>(1.0 / units.scale));
    glPopMatrix();
    glPopAttrib();
    active.endGL();
}
