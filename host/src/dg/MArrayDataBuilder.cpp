#include <maya/MArrayDataBuilder.h>
#include <maya/MDataBlock.h>

#include "dg/Graph.h"
#include "dg/Messages.h"

using namespace kx::dg;

MArrayDataBuilder::MArrayDataBuilder(MDataBlock* block, const MObject& attribute, unsigned int, MStatus* status)
{
    Node* n = block ? block->hostNode() : nullptr;
    Cell* c = n ? n->directCell(attributeOf(attribute)) : nullptr;
    bool ok = c && c->isHolder();
    if (status)
        *status = ok ? MS::kSuccess : MS::kInvalidParameter;
    holder_ = ok ? c : nullptr;
}

MDataHandle MArrayDataBuilder::addElement(unsigned int index, MStatus* status)
{
    if (!holder_ || index > 0x7fffffffu) {
        if (holder_)
            reportError(MString("addElement: negative index for ") + holder_->attr->longName.c_str());
        if (status)
            *status = MS::kInvalidParameter;
        return MDataHandle();
    }
    if (status)
        *status = MS::kSuccess;
    return MDataHandle(Graph::instance().element(holder_, index));
}

MDataHandle MArrayDataBuilder::addLast(MStatus* status)
{
    unsigned index = 0;
    if (holder_ && !holder_->elements.empty())
        index = holder_->elements.rbegin()->first + 1;
    return addElement(index, status);
}

MStatus MArrayDataBuilder::removeElement(unsigned int index)
{
    if (!holder_ || !holder_->elements.count(index))
        return MS::kInvalidParameter;
    Graph::instance().removeElement(holder_, index);
    return MS::kSuccess;
}

unsigned int MArrayDataBuilder::elementCount(MStatus* status) const
{
    if (status)
        *status = holder_ ? MS::kSuccess : MS::kInvalidParameter;
    return holder_ ? static_cast<unsigned>(holder_->elements.size()) : 0u;
}
