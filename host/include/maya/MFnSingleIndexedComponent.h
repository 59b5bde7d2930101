#pragma once
#include <maya/MFnComponent.h>

class MIntArray;

// Components addressed by one index each: mesh vertices, edges, polygons.
class OPENMAYA_EXPORT MFnSingleIndexedComponent : public MFnComponent {
public:
    MFnSingleIndexedComponent() = default;
    MFnSingleIndexedComponent(const MObject& component, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kSingleIndexedComponent; }

    MObject create(MFn::Type componentType, MStatus* status = nullptr);
    MStatus addElement(int element);
    MStatus addElements(MIntArray& elements);
    int element(int index, MStatus* status = nullptr) const;
    MStatus getElements(MIntArray& elements) const;
};
