#include <maya/MStatus.h>
#include <maya/MString.h>

#include <cstdio>
#include <ostream>

namespace {
const char* codeText(MStatus::MStatusCode code)
{
    switch (code) {
    case MStatus::kSuccess: return "(kSuccess): No error";
    case MStatus::kFailure: return "(kFailure): Unexpected Internal Failure";
    case MStatus::kInsufficientMemory: return "(kInsufficientMemory): Insufficient Memory";
    case MStatus::kInvalidParameter: return "(kInvalidParameter): Object is incompatible with this method";
    case MStatus::kLicenseFailure: return "(kLicenseFailure): License failure";
    case MStatus::kUnknownParameter: return "(kUnknownParameter): Unknown parameter";
    case MStatus::kNotImplemented: return "(kNotImplemented): Not implemented";
    case MStatus::kNotFound: return "(kNotFound): Not found";
    case MStatus::kEndOfFile: return "(kEndOfFile): End of file";
    }
    return "(unknown status)";
}
} // namespace

void MStatus::perror(const char* message) const
{
    std::fprintf(stderr, "%s: %s\n", message ? message : "", codeText(code_));
    std::fflush(stderr);
}

void MStatus::perror(const MString& message) const { perror(message.asChar()); }

MString MStatus::errorString() const { return MString(codeText(code_)); }

std::ostream& operator<<(std::ostream& os, const MStatus& status)
{
    return os << codeText(status.statusCode());
}
