#pragma once
#include <maya/MTypes.h>

// Scene file input and output. The host reads MEL scene files only (`file -open`).
class OPENMAYA_EXPORT MFileIO {
public:
    // True while a scene file is being read: nodes made now come from the file, not from a user.
    static bool isReadingFile();
};
