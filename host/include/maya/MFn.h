#pragma once

// Kinds of objects the API tells apart (MObject::apiType, MObject::hasFn, iterator filters).
// The values the plug-in compares with are fixed; the rest only need to be distinct.
class MFn {
public:
    enum Type {
        kInvalid = 0,
        kBase = 1,
        kNamedObject = 2,
        kDependencyNode = 4,
        kDagNode = 107,
        kTransform = 110,
        kShape = 248,
        kEmitter = 254,
        kField = 255,
        kAirField = 256,
        kDragField = 257,
        kGravityField = 258,
        kRadialField = 260,
        kTurbulenceField = 261,
        kUniformField = 263,
        kNurbsCurve = 266,
        kLocator = 280,
        kSurface = 292,
        kNurbsSurface = 293,
        kMesh = 295,
        kParticle = 310,
        kShadingEngine = 320,
        kLambert = 362,
        kBlinn = 364,
        kPhong = 365,
        kPhongExplorer = 366,
        kLayeredShader = 367,
        kTexture2d = 489,
        kFileTexture = 490,
        kRamp = 497,
        kSurfaceShader = 465,
        kPluginDependNode = 449,
        kPluginLocatorNode = 448,
        kPluginEmitterNode = 723,
        kShadingMap = 476,
        kTime = 508,
        kUseBackground = 519,
        kAnisotropy = 608,
        kRampShader = 877,
        kOceanShader = 879,
        kFluid = 894,

        kAnimCurve = 7,
        kAnimCurveTimeToAngular = 8,
        kAnimCurveTimeToDistance = 9,
        kAnimCurveTimeToUnitless = 11,
        kAnimCurveUnitlessToUnitless = 15,
        kGroupId = 348,
        kGroupParts = 349,
        kMakeNurbCircle = 405,

        // Components.
        kComponent = 524,
        kSingleIndexedComponent = 701,
        kMeshEdgeComponent = 534,
        kMeshPolygonComponent = 535,
        kMeshVertComponent = 539,

        // Attributes.
        kAttribute = 554,
        kNumericAttribute = 566,
        kTypedAttribute = 568,
        kCompoundAttribute = 570,
        kEnumAttribute = 571,
        kGenericAttribute = 572,
        kMatrixAttribute = 575,
        kMessageAttribute = 576,
        kUnitAttribute = 577,

        // Data.
        kData = 580,
        kComponentListData = 584,
        kDoubleArrayData = 585,
        kIntArrayData = 587,
        kMatrixData = 588,
        kStringData = 589,
        kPluginData = 590,
        kGeometryData = 592,
        kMeshData = 593,
        kNurbsCurveData = 594,
        kNurbsSurfaceData = 595,
        kPointArrayData = 596,
        kVectorArrayData = 597,
        kDynArrayAttrsData = 598,
        kNumericData = 599,
        kStringArrayData = 600,

        kPlugin = 602,

        kLast = 1200
    };
};
