/*
 * Translates Bullet's debug shapes into the begin, colour, normal and vertex verbs of a sink. With
 * no sink set, shapes are silently dropped, while warnings still go to standard output. Colour is
 * sent before the vertices it applies to, and matrix changes are bracketed by push and pop so that
 * one shape does not move the next.
 */
#include "physics/bullet/GLDebugDrawer.h"

#include "physics/bullet/DebugDrawSink.h"

#include <cmath>
#include <cstdio>

// Each end gets its own colour, so a sink that interpolates shows a gradient; the single-colour
// overload passes the same colour twice.
void GLDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                             const btVector3& toColor)
{
    if (!m_sink)
        return;
    m_sink->begin(DebugDrawSink::kLines);
    m_sink->color(fromColor.x(), fromColor.y(), fromColor.z(), 1.0f);
    m_sink->vertex(from.x(), from.y(), from.z());
    m_sink->color(toColor.x(), toColor.y(), toColor.z(), 1.0f);
    m_sink->vertex(to.x(), to.y(), to.z());
    m_sink->end();
}

void GLDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    drawLine(from, to, color, color);
}

void GLDebugDrawer::drawSphere(const btVector3& p, btScalar radius, const btVector3& color)
{
    if (!m_sink)
        return;
    m_sink->color(color.x(), color.y(), color.z(), 1.0f);
    m_sink->pushMatrix();
    m_sink->translate(p.x(), p.y(), p.z());
    // Six latitude bands of six columns; the first band and column start one step before the
    // pole and the seam, as the view has always been drawn.
    const float pi = 3.1415927f;
    // Each step is 36 degrees of latitude. Band 0 runs from -126 to -90 degrees, where the cosine
    // is negative, so it retraces the ring at -54 on the opposite side. Bands 1 to 5 cover -90 to
    // 90 and close the sphere.
    for (int i = 0; i <= 5; ++i) {
        const float lat0 = pi * ((i - 1) * 0.2f - 0.5f);
        const float lat1 = pi * (i * 0.2f - 0.5f);
        const float z0 = radius * std::sin(lat0), zr0 = radius * std::cos(lat0);
        const float z1 = radius * std::sin(lat1), zr1 = radius * std::cos(lat1);
        m_sink->begin(DebugDrawSink::kQuadStrip);
        for (int j = 0; j <= 5; ++j) {
            // Steps of 72 degrees from -72 to 288, so the last edge meets the first: six edges
            // bound five quads.
            const float lng = (j - 1) * 1.2566371f;
            const float x = std::cos(lng), y = std::sin(lng);
            // The offset from the centre doubles as the normal, so its length is the radius.
            m_sink->normal(x * zr0, y * zr0, z0);
            m_sink->vertex(x * zr0, y * zr0, z0);
            m_sink->normal(x * zr1, y * zr1, z1);
            m_sink->vertex(x * zr1, y * zr1, z1);
        }
        m_sink->end();
    }
    m_sink->popMatrix();
}

void GLDebugDrawer::drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& color,
                                 btScalar alpha)
{
    if (!m_sink)
        return;
    btVector3 n = (b - a).cross(c - a);
    const btScalar len = n.length();
    // A degenerate triangle has no direction; it keeps a zero normal instead of dividing by zero.
    // Otherwise (0,0,0), (2,0,0), (0,2,0) gives (0,0,4) / 4 = (0,0,1).
    if (len > btScalar(0))
        n /= len;
    m_sink->begin(DebugDrawSink::kTriangles);
    m_sink->color(color.x(), color.y(), color.z(), alpha);
    m_sink->normal(n.x(), n.y(), n.z());
    m_sink->vertex(a.x(), a.y(), a.z());
    m_sink->vertex(b.x(), b.y(), b.z());
    m_sink->vertex(c.x(), c.y(), c.z());
    m_sink->end();
}

void GLDebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                                     int /*lifeTime*/, const btVector3& color)
{
    if (!m_sink)
        return;
    // The line's length shows the distance, and a negative distance points it against the normal.
    // From (1,0,0) with normal (0,1,0) and distance 0.5 it ends at (1,0.5,0).
    const btVector3 to = pointOnB + normalOnB * distance;
    m_sink->color(color.x(), color.y(), color.z(), 1.0f);
    m_sink->begin(DebugDrawSink::kLines);
    m_sink->vertex(pointOnB.x(), pointOnB.y(), pointOnB.z());
    m_sink->vertex(to.x(), to.y(), to.z());
    m_sink->end();
    // Comes after end(), because OpenGL does not allow a raster position inside a begin/end pair.
    m_sink->rasterPos(pointOnB.x(), pointOnB.y(), pointOnB.z());
}

void GLDebugDrawer::reportErrorWarning(const char* text)
{
    // Printing through "%s" keeps percent signs in the message literal; null prints an empty line.
    std::printf("%s\n", text ? text : "");
}

void GLDebugDrawer::draw3dText(const btVector3& location, const char* /*text*/)
{
    if (m_sink)
        m_sink->rasterPos(location.x(), location.y(), location.z());
}

void GLDebugDrawer::drawAlphaBox(const btVector3& boxMin, const btVector3& boxMax, const btVector3& color,
                                 btScalar alpha)
{
    if (!m_sink)
        return;
    const btVector3 centre = (boxMin + boxMax) * btScalar(0.5);
    const btVector3 size = boxMax - boxMin;
    m_sink->color(color.x(), color.y(), color.z(), alpha);
    m_sink->pushMatrix();
    m_sink->translate(centre.x(), centre.y(), centre.z());
    m_sink->scale(size.x(), size.y(), size.z());
    m_sink->popMatrix();
}
