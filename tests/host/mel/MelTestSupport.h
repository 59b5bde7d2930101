#pragma once
// An interpreter whose printed text and messages are captured for checking.
#include "mel/MelInterpreter.h"

#include <string>

struct CapturedMel {
    kx::mel::MelInterpreter mel;
    std::string printed;
    std::string errors;
    std::string warnings;
    std::string infos;

    CapturedMel()
    {
        mel.setOutput([this](kx::mel::MelMessage kind, const std::string& text) {
            switch (kind) {
            case kx::mel::MelMessage::Print: printed += text; break;
            case kx::mel::MelMessage::Info: infos += text + "\n"; break;
            case kx::mel::MelMessage::Warning: warnings += text + "\n"; break;
            case kx::mel::MelMessage::Error: errors += text + "\n"; break;
            }
        });
    }
    kx::mel::MelRunResult run(const std::string& text) { return mel.execute(text); }
};
