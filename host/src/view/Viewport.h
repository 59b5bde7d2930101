#pragma once
// The host's one offscreen OpenGL view. A frame is drawn in three steps: beginFrame() clears
// it and places the fixed camera; meshes and locators draw (each after setWorldMatrix); then
// writeSnapshot() or pixels() takes the result.
//
// The camera stands at (28, 21, 28) looking at the origin with a 54.43 degree horizontal field
// of view, Y up. Locators draw unlit; meshes are flat shaded by a light at the camera.
#include <memory>
#include <string>
#include <vector>

namespace kx::view {

class Viewport {
public:
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 480;

    // Opens the view (or reopens it at a new size) and makes its GL context current on this
    // thread. Returns null, with a reason in error, when no GL context can be made.
    static Viewport* open(int width = kDefaultWidth, int height = kDefaultHeight, std::string* error = nullptr);
    // The open view, or null.
    static Viewport* current();
    static void close();

    ~Viewport();
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Binds the view's context to the calling thread.
    bool makeCurrent();

    // The bracket around plug-in draw code (M3dView::beginGL/endGL): saves and restores the
    // attributes and the modelview matrix. endDraw is false when unmatched or when GL reported
    // an error since beginDraw.
    bool beginDraw();
    bool endDraw();

    // Clears colour and depth to the background and loads the camera into the modelview.
    void beginFrame();

    // Object-to-world matrix of what draws next, as MMatrix keeps it (row vectors, translation in
    // the last row): camera * matrix becomes the modelview.
    void setWorldMatrix(const double matrix[4][4]);

    // Flat-shaded triangles: points are x, y, z triples, triangles index them three at a time.
    // Indices outside the points are skipped. Drawn in the current world matrix.
    void drawMesh(const float* points, int pointCount, const int* triangles, int triangleCount,
                  const float colour[3]);

    // Where a world-space point lands in the picture, in pixels from the bottom-left corner.
    // False when the point is behind the camera.
    bool project(const double world[3], double& x, double& y) const;

    // What has been drawn so far: 4 bytes RGBA per pixel, bottom row first.
    std::vector<unsigned char> pixels();

    // Writes what has been drawn as an opaque PNG.
    bool writeSnapshot(const std::string& path, std::string* error = nullptr);

    static constexpr float kBackground[3] = {0.36f, 0.36f, 0.36f};

private:
    Viewport() = default;
    bool create(int width, int height, std::string* error);

    struct Context;
    std::unique_ptr<Context> context_;
    std::vector<unsigned char> buffer_;
    int width_ = 0;
    int height_ = 0;
    int drawDepth_ = 0; // open beginDraw calls
    double camera_[16] = {};     // world to eye, column-major
    double projection_[16] = {}; // eye to clip, column-major
};

// Writes what the open view has drawn to path as a PNG. False, with a message on standard error,
// when no view is open or the file cannot be written.
bool writeSnapshot(const std::string& path);

} // namespace kx::view
