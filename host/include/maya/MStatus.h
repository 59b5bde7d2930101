#pragma once
#include <maya/MTypes.h>
#include <iosfwd>

class MString;

// Result of an API call. Converts to bool: true on success.
class OPENMAYA_EXPORT MStatus {
public:
    enum MStatusCode {
        kSuccess = 0,
        kFailure,
        kInsufficientMemory,
        kInvalidParameter,
        kLicenseFailure,
        kUnknownParameter,
        kNotImplemented,
        kNotFound,
        kEndOfFile,
    };

    MStatus() : code_(kSuccess) {}
    MStatus(MStatusCode code) : code_(code) {}

    bool operator==(const MStatus& other) const { return code_ == other.code_; }
    bool operator==(MStatusCode code) const { return code_ == code; }
    bool operator!=(const MStatus& other) const { return code_ != other.code_; }
    bool operator!=(MStatusCode code) const { return code_ != code; }
    explicit operator bool() const { return code_ == kSuccess; }
    bool error() const { return code_ != kSuccess; }

    MStatusCode statusCode() const { return code_; }
    void clear() { code_ = kSuccess; }

    // Prints "<message>: <error text>" to standard error.
    void perror(const char* message) const;
    void perror(const MString& message) const;
    MString errorString() const;

private:
    MStatusCode code_;
};

OPENMAYA_EXPORT std::ostream& operator<<(std::ostream& os, const MStatus& status);

#define MS MStatus
#define CHECK_MSTATUS(status) \
    do { MStatus _s = (status); if (!_s) _s.perror(#status); } while (0)
#define CHECK_MSTATUS_AND_RETURN_IT(status) \
    do { MStatus _s = (status); if (!_s) { _s.perror(#status); return _s; } } while (0)
#define CHECK_MSTATUS_AND_RETURN(status, retVal) \
    do { MStatus _s = (status); if (!_s) { _s.perror(#status); return (retVal); } } while (0)
