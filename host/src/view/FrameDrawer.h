#pragma once
// What a redraw of the scene does at each evaluated frame (Graph::evaluateFrame): every shape's
// geometry output and every plug-in locator's outputs are pulled, in creation order, and every
// shown shape's world matrix, whether or not a view is open to draw into. When the
// offscreen view is open, visible meshes are drawn flat shaded and plug-in locators draw
// themselves, each under its world matrix; with a snapshot folder set, every drawn frame is
// written there as a PNG.
#include <string>

namespace kx::view {

// Opens the view and writes each evaluated frame into `folder` (made when missing) as
// "frame.NNNN.png". False, with a reason, when the folder or the view cannot be had.
bool startSnapshots(const std::string& folder, std::string& error);
void stopSnapshots();
// Snapshots that could not be written since startSnapshots (each reported as an error).
int snapshotFailures();

// The file a frame's snapshot goes to: "frame.0012.png", or "frame.0012.5.png" between frames.
std::string snapshotFileName(double frame);

} // namespace kx::view
