/*
 * Renders into memory through OSMesa and keeps at most one view alive in a function-local static.
 * open() builds it through create(), which fixes the camera, projection and light once; the
 * drawing calls then change only the modelview and attributes. Methods that touch GL go through
 * makeCurrent() first, so they work on this view's context even if another was bound in between.
 * project() repeats the GL transform on the CPU from the same two stored matrices, so its results
 * match the picture.
 */
#include "view/Viewport.h"

#include "dg/Messages.h"
#include "image/ImageFile.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cmath>

namespace kx::view {

// Owns the OSMesa handle. The handle may be null, because create() makes this object before it
// asks OSMesa for a context.
struct Viewport::Context {
    OSMesaContext handle = nullptr;
    ~Context()
    {
        if (handle)
            OSMesaDestroyContext(handle);
    }
};

namespace {

// The single slot that open(), current() and close() share. Resetting it destroys the view, so
// pointers handed out earlier dangle.
std::unique_ptr<Viewport>& theViewport()
{
    static std::unique_ptr<Viewport> viewport;
    return viewport;
}

// The camera of a fresh scene: a 35 mm lens on a 1.417 inch wide film back, looking at the
// origin from (28, 21, 28).
constexpr double kEye[3] = {28.0, 21.0, 28.0};
// Tangent of half the horizontal view angle, with 25.4 turning inches into millimetres: 36.0 / 2 /
// 35 = 0.5143, whose arctangent is 27.2 degrees.
constexpr double kHalfWidthOverFocal = 1.41732 * 25.4 / 2.0 / 35.0;
constexpr double kNear = 0.1;
constexpr double kFar = 10000.0;

// Builds the world-to-eye matrix from an orthonormal basis. The eye lands on the eye-space origin
// and the world origin at (0, 0, -44.8), since sqrt(28² + 21² + 28²) = 44.8.
void lookAtOrigin(double m[16])
{
    double f[3] = {-kEye[0], -kEye[1], -kEye[2]};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& c : f)
        c /= fl;
    // side = f x up, with up = +Y
    double s[3] = {-f[2], 0.0, f[0]};
    // Nonzero only while the eye is off the Y axis; an eye straight above the origin would make
    // this a division by zero.
    const double sl = std::sqrt(s[0] * s[0] + s[2] * s[2]);
    s[0] /= sl;
    s[2] /= sl;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double rows[3][4] = {{s[0], s[1], s[2], -dot(s, kEye)},
                               {u[0], u[1], u[2], -dot(u, kEye)},
                               {-f[0], -f[1], -f[2], dot(f, kEye)}};
    // Rows become the column-major order GL expects: element (r, c) goes to index c * 4 + r, so
    // the translation fills 12 to 14.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[c * 4 + r] = rows[r][c];
    m[3] = m[7] = m[11] = 0.0;
    m[15] = 1.0;
}

// The horizontal angle stays fixed and the aspect ratio changes the vertical one. At 640 by 480,
// m[0] is 1.944 and m[5] is 1.944 * 4/3 = 2.593.
void perspective(double aspect, double m[16])
{
    const double right = kNear * kHalfWidthOverFocal;
    const double top = right / aspect;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0;
    m[0] = kNear / right;
    m[5] = kNear / top;
    m[10] = -(kFar + kNear) / (kFar - kNear);
    // Makes clip w equal to minus eye z, positive in front of the camera; project() relies on that
    // sign.
    m[11] = -1.0;
    m[14] = -2.0 * kFar * kNear / (kFar - kNear);
}

void transform(const double m[16], const double in[4], double out[4])
{
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}

void drainGlErrors()
{
    // The bound keeps this from spinning forever if GL goes on reporting an error, as it may with
    // no usable context.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace

Viewport* Viewport::open(int width, int height, std::string* error)
{
    std::unique_ptr<Viewport>& viewport = theViewport();
    // A request for the same size keeps the existing view and whatever is drawn in it.
    if (viewport && viewport->width_ == width && viewport->height_ == height)
        return viewport->makeCurrent() ? viewport.get() : nullptr;
    // The old view goes before the new one is built, so a failed reopen leaves no view open.
    viewport.reset();
    std::unique_ptr<Viewport> fresh(new Viewport);
    if (!fresh->create(width, height, error))
        return nullptr;
    viewport = std::move(fresh);
    return viewport.get();
}

Viewport* Viewport::current() { return theViewport().get(); }

void Viewport::close() { theViewport().reset(); }

Viewport::~Viewport()
{
    // The body runs before the members are destroyed, and buffer_ is freed before context_.
    // Unbinding here keeps GL from holding a current context whose pixels are gone.
    if (context_ && OSMesaGetCurrentContext() == context_->handle)
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
}

bool Viewport::create(int width, int height, std::string* error)
{
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        if (error)
            *error = "view size out of range";
        return false;
    }
    context_ = std::make_unique<Context>();
    context_->handle = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context_->handle) {
        if (error)
            *error = "cannot create an offscreen OpenGL context";
        return false;
    }
    width_ = width;
    height_ = height;
    // OSMesa draws straight into this memory, so it must have its final size before makeCurrent()
    // passes its address on, and must not be reallocated afterwards. The default size takes 640 *
    // 480 * 4 = 1228800 bytes.
    buffer_.assign(size_t(width) * size_t(height) * 4, 0);
    if (!makeCurrent()) {
        if (error)
            *error = "cannot bind the offscreen OpenGL context";
        return false;
    }
    lookAtOrigin(camera_);
    perspective(double(width) / double(height), projection_);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection_);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL); // lines drawn over a face at the same depth stay visible
    glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);

    // A light at the camera, fixed in eye space, lighting both sides as a viewport does.
    glLoadIdentity();
    // With w 0 this is a direction, not a place. GL transforms it by the modelview current at the
    // glLightfv call, hence the identity loaded just before.
    const GLfloat towardsViewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glShadeModel(GL_FLAT);
    // drawMesh() passes normals of arbitrary length, and world matrices may scale; lighting needs
    // unit normals.
    glEnable(GL_NORMALIZE);
    glLoadMatrixd(camera_);
    return true;
}

bool Viewport::makeCurrent()
{
    if (!context_ || !context_->handle)
        return false;
    if (OSMesaGetCurrentContext() == context_->handle)
        return true;
    // Row 0 of the buffer is the bottom of the picture, as the host keeps images.
    if (!OSMesaMakeCurrent(context_->handle, buffer_.data(), GL_UNSIGNED_BYTE, width_, height_))
        return false;
    // Pixel store settings belong to the current context, so this must follow the bind.
    OSMesaPixelStore(OSMESA_Y_UP, 1);
    return true;
}

bool Viewport::beginDraw()
{
    if (!makeCurrent())
        return false;
    drainGlErrors(); // earlier errors are not the draw code's
    // Saved before the matrix mode changes, so that the pop in endDraw() also brings back the
    // caller's matrix mode.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ++drawDepth_;
    return true;
}

bool Viewport::endDraw()
{
    // Refusing an unmatched call keeps the GL stacks from underflowing.
    if (drawDepth_ == 0 || !makeCurrent())
        return false;
    bool clean = glGetError() == GL_NO_ERROR;
    // The draw code may have left another matrix mode selected, and the pop must hit the stack
    // that beginDraw() pushed.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    --drawDepth_;
    // glGetError() stands first so that it runs even when clean is already false. This second
    // check catches errors from the pops themselves, such as a stack the draw code emptied.
    clean = glGetError() == GL_NO_ERROR && clean;
    drainGlErrors();
    return clean;
}

void Viewport::beginFrame()
{
    if (!makeCurrent())
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(camera_);
    glColor3f(1.0f, 1.0f, 1.0f);
}

void Viewport::setWorldMatrix(const double matrix[4][4])
{
    if (!makeCurrent())
        return;
    // A row-vector matrix laid out row by row is the column-major array of its transpose,
    // which is what GL multiplies column vectors with.
    glMatrixMode(GL_MODELVIEW);
    // Starting from the camera each time means a new world matrix replaces the last one instead of
    // accumulating.
    glLoadMatrixd(camera_);
    glMultMatrixd(&matrix[0][0]);
}

void Viewport::drawMesh(const float* points, int pointCount, const int* triangles, int triangleCount,
                        const float colour[3])
{
    if (!makeCurrent() || !points || !triangles || pointCount <= 0 || triangleCount <= 0)
        return;
    // Lighting and colour changes stay inside this call, so locators drawn next are still unlit.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColor3fv(colour);
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < triangleCount; ++t) {
        const int* v = triangles + 3 * t;
        // One bad index drops its whole triangle before any point is read; the rest of the mesh
        // still draws.
        if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] >= pointCount || v[1] >= pointCount || v[2] >= pointCount)
            continue;
        const float* a = points + 3 * v[0];
        const float* b = points + 3 * v[1];
        const float* c = points + 3 * v[2];
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // Cross product of two edges, so counter-clockwise order faces the viewer: (0,0,0),
        // (1,0,0), (0,1,0) gives (0,0,1).
        glNormal3f(e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]);
        glVertex3fv(a);
        glVertex3fv(b);
        glVertex3fv(c);
    }
    glEnd();
    glPopAttrib();
}

// Takes world space directly and ignores setWorldMatrix(). Points outside the frame still succeed,
// with coordinates beyond its edges. On false, x and y are left untouched.
bool Viewport::project(const double world[3], double& x, double& y) const
{
    const double p[4] = {world[0], world[1], world[2], 1.0};
    double eye[4], clip[4];
    transform(camera_, p, eye);
    transform(projection_, eye, clip);
    if (clip[3] <= 0.0)
        return false;
    // Maps -1..1 to 0..width: the world origin has clip x 0 and lands at (320, 240) in a 640 by
    // 480 view.
    x = (clip[0] / clip[3] + 1.0) * 0.5 * width_;
    y = (clip[1] / clip[3] + 1.0) * 0.5 * height_;
    return true;
}

std::vector<unsigned char> Viewport::pixels()
{
    // Pending drawing must reach buffer_ before it is copied.
    if (makeCurrent())
        glFinish();
    return buffer_;
}

bool Viewport::writeSnapshot(const std::string& path, std::string* error)
{
    std::vector<unsigned char> picture = pixels();
    // Alpha is every fourth byte, from index 3. Only the copy changes, so blending results in the
    // view survive.
    for (size_t i = 3; i < picture.size(); i += 4)
        picture[i] = 255;
    std::string reason;
    if (!kx::writeRgba8(path, "png", unsigned(width_), unsigned(height_), picture.data(), reason)) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

bool writeSnapshot(const std::string& path)
{
    Viewport* viewport = Viewport::current();
    // This text stands only if there is no view; a failed write replaces it with its own reason.
    std::string error = "no view is open";
    if (viewport && viewport->writeSnapshot(path, &error))
        return true;
    kx::dg::reportError(MString("cannot write snapshot \"") + path.c_str() + "\": " + error.c_str());
    return false;
}

} // namespace kx::view
