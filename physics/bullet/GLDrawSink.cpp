/*
 * Forwards each drawing verb to one OpenGL immediate-mode call and keeps no state of its own.
 * Vertices and normals belong between begin and end, while matrix changes and raster positions
 * belong outside that pair, as OpenGL requires.
 */
#include "physics/bullet/GLDrawSink.h"

#include <maya/M3dView.h>

#include <GL/gl.h>

void GLDrawSink::begin(Primitive primitive)
{
    switch (primitive) {
    case kLines:
        glBegin(GL_LINES);
        break;
    case kTriangles:
        glBegin(GL_TRIANGLES);
        break;
    case kQuadStrip:
        glBegin(GL_QUAD_STRIP);
        break;
    case kPoints:
        glBegin(GL_POINTS);
        break;
    }
}

void GLDrawSink::end() { glEnd(); }

void GLDrawSink::color(float r, float g, float b, float a) { glColor4f(r, g, b, a); }

void GLDrawSink::normal(double x, double y, double z) { glNormal3d(x, y, z); }

void GLDrawSink::vertex(double x, double y, double z) { glVertex3d(x, y, z); }

// OpenGL stores the current colour along with the raster position, so color has to be called
// before this to affect it.
void GLDrawSink::rasterPos(float x, float y, float z) { glRasterPos3f(x, y, z); }

void GLDrawSink::pushMatrix() { glPushMatrix(); }

void GLDrawSink::popMatrix() { glPopMatrix(); }

void GLDrawSink::translate(double x, double y, double z) { glTranslated(x, y, z); }

void GLDrawSink::scale(double x, double y, double z) { glScaled(x, y, z); }

void GLDrawSink::multMatrix(const float* columnMajor) { glMultMatrixf(columnMajor); }

GLDrawSink& GLDrawSink::instance()
{
    // Constructed on the first call; the language makes that initialization happen once even with
    // several threads.
    static GLDrawSink sink;
    return sink;
}
