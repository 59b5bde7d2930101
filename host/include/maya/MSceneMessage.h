#pragma once
#include <maya/MMessage.h>

// Scene-wide messages: the scene was updated, a new scene was made, a file was imported...
class OPENMAYA_EXPORT MSceneMessage : public MMessage {
public:
    enum Message {
        kSceneUpdate = 0,
        kBeforeNew = 1,
        kAfterNew = 2,
        kBeforeImport = 3,
        kAfterImport = 4,
        kBeforeOpen = 5,
        kAfterOpen = 6,
        kBeforeSave = 7,
        kAfterSave = 8,
        kMayaExiting = 9,
        kLast
    };
    typedef void (*Callback)(void* clientData);
    static MCallbackId addCallback(Message message, Callback callback, void* clientData = nullptr,
                                   MStatus* status = nullptr);
};
