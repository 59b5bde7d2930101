#include "dg/ArrayData.h"

namespace kx::dg {

ArrayAttrsData::Entry* ArrayAttrsData::find(const std::string& name)
{
    for (auto& e : entries)
        if (e.first == name)
            return &e.second;
    return nullptr;
}

ArrayAttrsData::Entry& ArrayAttrsData::get(const std::string& name, Kind kind)
{
    Entry* e = find(name);
    if (!e) {
        entries.emplace_back(name, Entry());
        e = &entries.back().second;
    }
    if (e->kind != kind) {
        // Asking for another kind of array under the same name replaces it.
        *e = Entry();
        e->kind = kind;
    }
    return *e;
}

} // namespace kx::dg
