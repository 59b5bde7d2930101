#include "foundation/OwedBlocks.h"

#include <algorithm>
#include <vector>

namespace {

struct Debt {
    std::uint64_t opening;
    std::uint64_t take;
    OwedBlocks::Debtor* node;
};

// In the order the nodes first owed a block. Maya's main thread only.
std::vector<Debt>& debts()
{
    static std::vector<Debt> all;
    return all;
}

} // namespace

void OwedBlocks::owe(std::uint64_t opening, std::uint64_t take, Debtor* node)
{
    auto& all = debts();
    const auto at = std::find_if(all.begin(), all.end(), [&](const Debt& d) { return d.node == node; });
    if (at != all.end() && at->opening == opening && at->take == take)
        return;
    if (at != all.end())
        all.erase(at);
    all.push_back({opening, take, node});
}

void OwedBlocks::settle(Debtor* node)
{
    auto& all = debts();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Debt& d) { return d.node == node; }), all.end());
}

bool OwedBlocks::owes(const Debtor* node)
{
    const auto& all = debts();
    return std::any_of(all.begin(), all.end(), [&](const Debt& d) { return d.node == node; });
}

void OwedBlocks::collect(std::uint64_t opening, std::uint64_t take, std::FILE* file, std::int32_t fileId,
                         std::int64_t headerBytes)
{
    // Taken out first: a node writing its block settles, and must not change the list walked.
    // A debt to another take of the same opening is of a header since rewritten: never written.
    std::vector<Debtor*> owing;
    auto& all = debts();
    for (auto it = all.begin(); it != all.end();) {
        if (it->opening == opening) {
            if (it->take == take)
                owing.push_back(it->node);
            it = all.erase(it);
        } else {
            ++it;
        }
    }
    for (Debtor* node : owing)
        node->writeOwedBlock(file, fileId, headerBytes);
}

void OwedBlocks::forget(std::uint64_t opening)
{
    auto& all = debts();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Debt& d) { return d.opening == opening; }), all.end());
}
