#pragma once
// The slab fracture engine. At the start frame it cuts the deform target's UV domain into a
// grid of cells, groups the cells into pieces, meshes every piece and reads the map and
// topography sources; on every later frame it moves the pieces with the target surfaces, tests
// them for release and lets its RockMesh lay out the output mesh.
//
// The Slab node owns the Rock, the surface models and the RockMesh; it fills the parameter
// fields below before every reset and step and calls, in this order: reset at the start frame,
// then per frame step, copyUVsToMesh on the created output mesh, publishes `debris` and `bake`,
// and shiftFrame last. The Rock reads no attributes itself.
#include "foundation/BakeData.h"
#include "foundation/DebrisData.h"
#include "foundation/Effect.h"
#include "foundation/GridCell.h"
#include "foundation/MeshBuilder.h"
#include "foundation/RandomStream.h"
#include "foundation/Surface.h"
#include "slab/RockMesh.h"
#include "slab/RockSettings.h"

#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFnNurbsSurface.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MStringArray.h>
#include <maya/MTime.h>
#include <maya/MVectorArray.h>

#include <string>
#include <vector>

class Rock : public Effect {
public:
    Rock();
    ~Rock() override;

    // Start frame: the whole build (grid, labels, outlines, meshes, edge tables, maps).
    MStatus reset() override;
    // "Slab <node name>", as the messages name the node the engine works for.
    std::string label() const;
    // "<label>: <text>" through MGlobal's warning display.
    void warn(const std::string& text) const;
    // One frame of motion, release tests and output assembly.
    MStatus step();
    // Makes the current frame the previous one; the time is not used.
    MStatus shiftFrame(MTime time);
    // Writes the RockMesh's output UVs into the created output mesh.
    MStatus copyUVsToMesh(MObject mesh);
    // The tangent-delta test: the piece's UV box diagonals changed by more than the tolerance.
    bool cellDistorted(int piece, double tolerance);

    // Cell grid, patterns and maps.
    MStatus setupFractureGrid();
    void buildDefaultDataMap();
    void buildBricks();
    void normalizeCellValues(MFloatArray& values);
    float meanCellValue(const MFloatArray& values);
    void readFractureFile();
    void readRigidMap();
    void readStickyMap();
    void readReleaseMap();
    void readCracksMap();

    // Release: a whole piece, and prism fragments (kind 0 secondary, 1 snap, 2 crack) at outline
    // samples of a piece (the listed ones, or ones drawn at random when the list is empty).
    void releasePiece(int piece, float uMin, float uRange, float vMin, float vRange);
    void releaseSecondaryPiece(int piece, int kind, const MIntArray& samples, float uMin, float uRange, float vMin,
                               float vRange);

    // Crack opening, per frame, for Simple and for quad meshes.
    void openCracksSimple();
    void openCracksQuads();

    // Topography: layer masks, sources, ramp profiles and heights.
    void resetTopography();
    void readTopoFile(short& option, const MString& file, const MString& mapNode, double gamma, double threshold,
                      bool before, bool upper);
    void readTopoMap(short& option, const MString& mapNode, double gamma, double threshold, bool before, bool inner);
    void applyTopoRamp(int bit, TopoLayer& layer);
    void applyTopoSingle(bool before, short layerIndex, TopoLayer& layer);
    void applyTopoControlledAdd(short layerIndex, TopoLayer& layer);
    void applyTopoControlledSwap(short layerIndex, TopoLayer& layer);
    void updateTopography();

    // Labelling, pieces and outlines.
    bool buildCellGrid();
    void floodFill(int x, int y, int label);
    void floodFillJoin(int x, int y, int label, int brick);
    int majorityNeighbour(int x, int y);
    void buildPieces();
    void tracePieceOutline(int piece, int startX, int startY);
    void classifyOutlineEdges();
    void meshPieces();
    void buildEdgeTables();

    // Meshers.
    void buildSimplePiece(int piece);
    void buildQuadPiece(int piece);
    bool creaseNormal(double u, double v, MVector& normal, double& factor);
    static float signedLineDistance(float pu, float pv, float au, float av, float bu, float bv);
    void buildBevelStrip(const MPoint& upper, const MPoint& lower, const MFloatVector& uv,
                         const MFloatVector& nextEnd, const MFloatVector& previousEnd, MPointArray& sidePoints,
                         MFloatVectorArray& listG, MFloatVectorArray& listH, MDoubleArray& parameters);
    void buildRampStrip(const TopoLayer& layer, const MPoint& upper, const MPoint& lower, const MFloatVector& uv,
                        const MFloatVector& nextEnd, const MFloatVector& previousEnd, MPointArray& sidePoints,
                        MFloatVectorArray& listG, MFloatVectorArray& listH, MDoubleArray& parameters);
    // The outline's crossing of the cell side at x (or y) between low and high; the cell reaches
    // from the side to otherX (otherY).
    double outlineYAtX(double x, double low, double high, double otherX);
    double outlineXAtY(double y, double low, double high, double otherY);
    static double segmentYAtX(double x, const MPoint& p, const MPoint& q);
    static double segmentXAtY(double y, const MPoint& p, const MPoint& q);
    bool isInsideOutline(double x, double y);

    // --- geometry
    double normalOffset = 0.0;
    double thickness = 0.0;
    double texThickness = 0.0;
    short meshType = 0; // 0 Simple, 1 Hard Quads, 2 Soft Quads
    double bevelOffset = 0.0;
    short bevelSegments = 0;
    short edgeSegments = 0;
    short relaxUpper = 0;
    short relaxLower = 0;
    bool optimizeOuterEdges = false;
    bool useSharedVertices = false;
    short unSharedOption = 0;
    double sharedTensile = 0.0;
    float texUOffset = 0.0f;
    float texVOffset = 0.0f;
    float texULength = 1.0f;
    float texVLength = 1.0f;
    // --- grid
    int trimStartU = 0, trimEndU = 0, trimStartV = 0, trimEndV = 0;
    short fractureOption = 0; // 0 Default, 1 Fracture Map, 2 Fracture File
    MString fractureFile;
    MString fractureMapNode;
    float fractureThreshold = 0.5f;
    int cellCountU = 30, cellCountV = 30;
    bool autoThreshold = false;
    bool normalizeValues = false;
    bool hiLoThreshold = false;
    int boxSizeU = 2, boxSizeV = 2;
    short boxWrapOption = 0; // 0 No Wrap, 1 Wrap U, 2 Wrap V
    bool useMinDebrisSize = false;
    short minDebrisPercentage = 0;
    // --- release
    bool debrisFlag = false;
    short debrisTensileOption = 0; // 0 deform, 1 pressure target
    short debrisTrajectoryOption = 0;
    short debrisSnapOption = 0; // 0 Offset Delta, 1 Tangent Delta, 2 Release Map Only
    double tensile = 0.0;
    bool edgeDeltaFlag = false;
    double debrisDamping = 0.0, debrisInheritedRot = 0.0, debrisInheritedMot = 0.0;
    double debrisRandRot = 0.0, debrisRandTraj = 0.0, debrisRandVel = 0.0;
    bool secondaryFlag = false;
    double secDebrisAmount = 0.0;
    double secDebrisTensile = 0.0;
    int secDebrisSnapAmt = 0;
    int secDebrisCrackAmt = 0;
    double secDebrisScaleMin = 0.0, secDebrisScaleMax = 0.0;
    bool secDebrisNormPos = false;
    double secDebrisRandPos = 0.0;
    double secDebrisLength = 0.0, secDebrisWidth = 0.0;
    double secDebrisDamping = 0.0, secDebrisRandRot = 0.0, secDebrisRandTraj = 0.0, secDebrisRandVel = 0.0;
    MVector secDebrisDirection;
    int secDebrisRigidBody = 0;
    double secDebrisInheritedMot = 0.0;
    // Secondary pieces cost a mesh and a debris record each, so what the settings ask for is held:
    // one piece gives at most kMostSecondaryPerPiece at a time, and one step makes at most
    // kMostSecondaryPerStep (the pieces first in order take theirs, the rest make none).
    static constexpr int kMostSecondaryPerPiece = 1000;
    static constexpr int kMostSecondaryPerStep = 10000;
    // Set by step: whether the secondary, snap and crack counts (kinds 0, 1, 2) asked for more.
    bool secondaryHeld[3] = {false, false, false};
    int secondaryMade = 0;
    RigidBodySettings rbSettings;
    // --- cracks
    bool cracksFlag = false;
    double crackThreshold = 0.0;
    double crackUpperAmount = 0.0, crackLowerAmount = 0.0;
    bool crackNormalize = false;
    // --- maps and topography
    MapSource rigidMap, stickyMap, cracksMap, releaseMap;
    TopoLayer topoUpper, topoLower, topoInner, topoOuter;
    short topoRampPointsOption = 0; // 0 Edge/Bevel, 1 Outer Ramp Points, 2 Inner Ramp Points
    // --- time
    MTime currentTime, previousTime;
    double deltaTime = 0.0;
    double inverseDeltaTime = 1.0;
    double framesPerSecond = 24.0;
    // --- placement
    MMatrix damageMatrix;
    MMatrix worldDamageMatrix;
    // --- state
    bool notBuilt = true;
    // Set by every build: the first step after it takes its own transform as the previous one.
    bool transformRestarts = true;
    short seed = 0;
    RandomStream random;
    MFnNurbsSurface deformFn;
    MFnNurbsSurface sourceFn;
    double uMin = 0.0, uMax = 1.0, vMin = 0.0, vMax = 1.0, uRange = 1.0, vRange = 1.0;
    bool periodicU = false, periodicV = false;
    // --- outputs
    DebrisData debris;
    BakeData bake;
    RockMesh* rockMesh = nullptr; // the Slab node's; not owned
    MeshBuilder meshBuilder;
    // --- pieces (indexed 1 to pieceCount)
    int pieceCount = 0;
    MVectorArray pieceCentres;
    MDoubleArray releaseDelta, previousReleaseDelta;
    MDoubleArray secondaryDistance, previousSecondaryDistance;
    MIntArray rigidFlags, stickyFlags, releaseFlags;
    // --- cell grid
    int vertexCountU = 31, vertexCountV = 31;
    double cellSizeU = 0.0, cellSizeV = 0.0, firstCentreU = 0.0, firstCentreV = 0.0;
    int cellStartU = 0, cellEndU = 0, cellStartV = 0, cellEndV = 0;
    MFloatArray cellValues;
    bool presetLabels = false;
    MIntArray brickIds;
    MFloatArray brickSpacingU, brickSpacingV;
    MFloatPointArray cellCentrePoints;
    unsigned imageWidth = 0, imageHeight = 0;
    MIntArray cellLabels;
    int unlabelledCells = 0;
    MIntArray pieceCellCounts;
    MIntArray vertexUseCounts;
    MIntArray cornerVertices;
    MIntArray droppedVertices;
    MVectorArray outlinePoints;
    MIntArray outlineOpen;
    MIntArray outlineNeighbourIds;
    int faceCounter = 0;
    // --- meshing
    MStringArray caseTable;

private:
    // Cell helpers.
    int cellIndex(int x, int y) const { return x + y * cellCountU; }
    bool isInside(float value) const { return (fractureThreshold > value) == hiLoThreshold; }
    bool inRegion(int x, int y) const { return x >= cellStartU && x < cellEndU && y >= cellStartV && y < cellEndV; }
    void setCellGeometry();
    void markMarginsAndTrims(int label, bool countUnlabelled);
    // The model that measures release: the pressure target when asked for and present.
    ZqModel* tensileTarget() const;
    Surface* deformSurface() const;
    // Checks that the source and deform target are present and span an area; says why not, once
    // while the same reason lasts (the next build that goes ahead ends it).
    bool buildInputsUsable();
    void refuseBuild(const std::string& why);
    std::string buildRefusal;
    void readDomain();

    // Flood fill worker: both fills share the walk; `join` adds the brick rule.
    void fill(int x, int y, int label, int brick, bool join);
    void growFrom(int x, int y, int label);

    // Release helpers. The launch direction at a piece centre by the trajectory option; a
    // fragment's direction falls back to the deform normal whenever it is too short.
    MVector launchDirection(const MVector& centre, ZqModel* pressureModel, bool normalFallbackToDeform);
    MVector randomSpread(double amount);
    void mapBuilderUVs(float uMin, float uRange, float vMin, float vRange);

    // Crack helpers.
    MVector crackOffset(const MVector& bisector, double amount) const;
    double crackGap(double u, double v);
    void replaceCapPair(RockPiece& p, unsigned upperPoint, const MVector& upperUV, const MVector& lowerUV);
    void openCrackVertex(RockPiece& p, unsigned k, unsigned count, MIntArray& firstOpenings);

    // Topography helpers: the ramp profile added to the chosen arrays; a height rule over one
    // layer's points; the control surface of a controlled blend (null when not connected).
    void addTopoRamp(int bit, TopoLayer& layer, bool toBefore, bool toAfter);
    template <typename Range, typename Position, typename Store>
    bool sampleTopoPoints(const MString& mapNode, double gamma, double threshold, Range range, Position position,
                          Store store);
    template <typename Rule>
    void applyTopoHeights(short layerIndex, TopoLayer& layer, bool needsControl, Rule rule);
    void updateLayerHeights(short layerIndex, TopoLayer& layer, bool side);
    ZqModel* topoControl(const TopoLayer& layer) const;

    // Maps.
    void readPieceMap(MapSource& map, MIntArray& flags, const char* fileMessage, const char* mapMessage,
                      bool clearFirst, bool disableOnFailure);
    bool readMapImage(const MString& file, std::vector<float>& grey, unsigned& width, unsigned& height);
    bool sampleMap(const MString& node, const MFloatArray& us, const MFloatArray& vs, const MFloatPointArray& points,
                   MFloatVectorArray& colours);
    int pixelIndex(double u, double v, unsigned width, unsigned height) const;

    // Meshers.
    void placeCapPair(double u, double v, MPoint& upper, MPoint& lower, MVector& normal);
    void buildSideColumns(RockPiece& p, const MFloatArray& us, const MFloatArray& vs, const MIntArray& upperIds,
                          const MIntArray& keys, const MIntArray& neighbours, bool quads);
    void buildExtents(RockPiece& p, int piece, bool quads, int minX, int minY, int maxX, int maxY);
    void appendFace(RockPiece& p, const int* points, const int* uvs, int count, int capFlag, int type);

    std::vector<int> fillStack_; // explicit stack of the flood fills
};
