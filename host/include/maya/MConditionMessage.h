#pragma once
#include <maya/MMessage.h>
#include <maya/MString.h>

// Named conditions that go true and false; "delete" is true while a deletion runs.
class OPENMAYA_EXPORT MConditionMessage : public MMessage {
public:
    typedef void (*Callback)(bool state, void* clientData);
    static MCallbackId addConditionCallback(const MString& condition, Callback callback,
                                            void* clientData = nullptr, MStatus* status = nullptr);
    static bool getConditionState(const MString& condition, MStatus* status = nullptr);
};
