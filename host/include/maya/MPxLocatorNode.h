#pragma once
#include <maya/MBoundingBox.h>
#include <maya/MPxNode.h>

#if __has_include(<maya/M3dView.h>)
#include <maya/M3dView.h>
#define KX_HAS_3DVIEW 1
#endif

class MDagPath;

// Base of plug-in locators: shapes that draw themselves in the viewport.
class OPENMAYA_EXPORT MPxLocatorNode : public MPxNode {
public:
    MPxLocatorNode();
    ~MPxLocatorNode() override;
    Type type() const override { return kLocatorNode; }

#ifdef KX_HAS_3DVIEW
    virtual void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
                      M3dView::DisplayStatus status);
#endif
    virtual bool isBounded() const;
    virtual MBoundingBox boundingBox() const;
};
