#pragma once
#include <maya/MTypes.h>

// Settings for turning a NURBS surface into polygons. Standard fit splits each span until the chord
// height stays under the chord height ratio; the output is triangles or quads.
class OPENMAYA_EXPORT MTesselationParams {
public:
    enum TesselationFormat { kGeneralFormat = 0, kStandardFitFormat = 1 };
    enum OutputType { kTriangles = 0, kQuads = 1 };

    MTesselationParams(TesselationFormat format = kStandardFitFormat, OutputType type = kTriangles)
        : format_(format), type_(type) {}

    void setFormatType(TesselationFormat format) { format_ = format; }
    void setOutputType(OutputType type) { type_ = type; }
    void setChordHeightRatio(double ratio) { chordHeightRatio_ = ratio; }

    TesselationFormat formatType() const { return format_; }
    OutputType outputType() const { return type_; }
    double chordHeightRatio() const { return chordHeightRatio_; }

private:
    TesselationFormat format_;
    OutputType type_;
    double chordHeightRatio_ = 0.1;
};
