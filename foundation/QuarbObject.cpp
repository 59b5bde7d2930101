#include "foundation/QuarbObject.h"

#include "foundation/InputCheck.h"

#include <string>

QuarbObject::QuarbObject(const MDataHandle& handle, int skipInputFlag) : dataHandle(handle), skipInput(skipInputFlag) {}

bool QuarbObject::checkStatus(MString message)
{
    if (status)
        return false;
    status.perror(message);
    return true;
}

bool QuarbObject::checkBinding(MString message, const char* needs)
{
    if (!input.check || !input.attribute)
        return checkStatus(message);
    const bool failed = !status;
    std::string words, held;
    if (failed) {
        // The report as the reader gives it, with the status's own text once.
        words = message.asChar();
        while (!words.empty() && words.back() == ' ')
            words.pop_back();
        const std::string why = status.errorString().asChar();
        if (words.size() < why.size() || words.compare(words.size() - why.size(), why.size(), why) != 0)
            words += " " + why;
        const MObject data = dataHandle.data();
        if (!data.isNull())
            held = data.apiTypeStr();
    }
    if (input.from)
        input.check->noteCopy(*input.attribute, input.element, !failed, words, *input.from);
    else
        input.check->noteBinding(*input.attribute, input.element, !failed, words, needs, held);
    return failed;
}

bool QuarbObject::keepHandle(const MDataHandle& handle)
{
    dataHandle = handle;
    return !skipInput;
}

bool QuarbObject::keepPath(const MDagPath& path)
{
    dagPath = path;
    if (skipInput)
        return false;
    object = dagPath.node();
    return true;
}
