#include "mel/MelCommandTable.h"

#include <algorithm>
#include <cstdio>

namespace kx::mel {

bool MelCommandTable::add(MelCommand command)
{
    if (command.name.empty() || !command.handler || commands_.count(command.name)) return false;
    std::string name = command.name;
    commands_.emplace(std::move(name), std::make_unique<MelCommand>(std::move(command)));
    ++generation_;
    return true;
}

bool MelCommandTable::remove(const std::string& name)
{
    if (!commands_.erase(name)) return false;
    ++generation_;
    return true;
}

void MelCommandTable::replace(MelCommand command)
{
    if (command.name.empty() || !command.handler) return;
    std::string name = command.name;
    commands_[name] = std::make_unique<MelCommand>(std::move(command));
    ++generation_;
}

const MelCommand* MelCommandTable::find(const std::string& name) const
{
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : it->second.get();
}

std::vector<std::string> MelCommandTable::namesOwnedBy(const std::string& owner) const
{
    std::vector<std::string> names;
    for (const auto& [name, cmd] : commands_)
        if (cmd->owner == owner) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

MelCommandTable& melCommands()
{
    static MelCommandTable table;
    return table;
}

MelCommandRegistration::MelCommandRegistration(MelCommand command)
{
    const std::string name = command.name;
    if (!melCommands().add(std::move(command)))
        std::fprintf(stderr, "// Error: the MEL command %s is registered twice\n", name.c_str());
}

} // namespace kx::mel
