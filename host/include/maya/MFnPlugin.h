#pragma once
#include <maya/MFnBase.h>
#include <maya/MPxData.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MSyntax;

typedef void* (*MCreatorFunction)();
typedef MStatus (*MInitializeFunction)();
typedef MSyntax (*MCreateSyntaxFunction)();

// Registers what a plug-in brings: node types, data types, commands and menu procedures.
// A registration whose name or type id is taken fails alone; the others go on.
class OPENMAYA_EXPORT MFnPlugin : public MFnBase {
public:
    MFnPlugin() = default;
    MFnPlugin(MObject& plugin, const char* vendor = "Unknown", const char* version = "Unknown",
              const char* requiredApiVersion = "Any", MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kPlugin; }

    MStatus registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creator,
                         MInitializeFunction initialize, MPxNode::Type type = MPxNode::kDependNode,
                         const MString* classification = nullptr);
    MStatus deregisterNode(const MTypeId& typeId);
    MStatus registerData(const MString& typeName, const MTypeId& typeId, MCreatorFunction creator,
                         MPxData::Type type = MPxData::kData);
    MStatus deregisterData(const MTypeId& typeId);
    MStatus registerCommand(const MString& commandName, MCreatorFunction creator,
                            MCreateSyntaxFunction syntaxCreator = nullptr);
    MStatus deregisterCommand(const MString& commandName);
    MStatus registerUI(const MString& creationProc, const MString& deletionProc,
                       const MString& creationBatchProc = "", const MString& deletionBatchProc = "");

    MString vendor(MStatus* status = nullptr) const;
    MString version(MStatus* status = nullptr) const;
    MString apiVersion(MStatus* status = nullptr) const;
    MString name(MStatus* status = nullptr) const;

protected:
    bool accepts(const MObject& object) const override;

private:
    std::string pluginName() const;
};

// Every plug-in exports the API version it was built for; the loader checks it. The one source
// file of a plug-in that includes this header without MNoVersionString defined carries the text.
#ifndef MNoVersionString
#define KX_API_VERSION_TEXT_(v) #v
#define KX_API_VERSION_TEXT(v) KX_API_VERSION_TEXT_(v)
PLUGIN_EXPORT const char MApiVersion[] = KX_API_VERSION_TEXT(MAYA_API_VERSION);
#endif
