// setFluidAttr and getFluidAttr: write and read voxels of a fluid shape's grids.
//   setFluidAttr -at density|temperature|fuel|color|velocity [-ad] (-fv f | -vv x y z)
//                [-xi i] [-yi j] [-zi k] fluid
//   getFluidAttr -at ... [-xi i] [-yi j] [-zi k] fluid
// An index left out means every voxel along that axis. -ad adds to what the voxels hold.
#include "dynamics/CommandFlags.h"
#include "dynamics/FluidShape.h"
#include "mel/MelCommandArgs.h"

namespace kx {
namespace dynamics {

namespace {

using mel::MelCall;
using mel::MelError;
using mel::MelValue;

struct Target {
    FluidShape* fluid;
    std::vector<float>* grids[3];
    int components;
    std::string attribute;
    FluidShape::Grids* all;
};

Target targetOf(const std::string& command, const ParsedFlags& flags)
{
    if (flags.objects.size() != 1)
        throw MelError(command + ": name one fluid shape");
    FluidShape* fluid = FluidShape::fromObject(nodeNamed(command, flags.objects[0]));
    if (!fluid)
        throw MelError(command + ": \"" + flags.objects[0] + "\" is not a fluid");
    const FlagUse* at = flags.last("-at");
    if (!at)
        throw MelError(command + ": -at is required");
    FluidShape::Grids& g = fluid->grids();
    const std::string a = at->text(0);
    Target t{fluid, {nullptr, nullptr, nullptr}, 1, a, &g};
    if (a == "density")
        t.grids[0] = &g.density;
    else if (a == "temperature")
        t.grids[0] = &g.temperature;
    else if (a == "fuel")
        t.grids[0] = &g.fuel;
    else if (a == "color") {
        t.grids[0] = &g.red, t.grids[1] = &g.green, t.grids[2] = &g.blue;
        t.components = 3;
    } else if (a == "velocity") {
        t.grids[0] = &g.velocityX, t.grids[1] = &g.velocityY, t.grids[2] = &g.velocityZ;
        t.components = 3;
    } else {
        throw MelError(command + ": unknown fluid attribute \"" + a + "\"");
    }
    return t;
}

// Voxel indices the flags select, in grid order; a bad index is an error naming the grid. The
// grids give the resolution, so a line reads it once (setFluidAttr runs once per particle).
std::vector<size_t> voxelsOf(const std::string& command, const ParsedFlags& flags, const FluidShape::Grids& g)
{
    const unsigned res[3] = {g.w, g.h, g.d};
    const char* axes[3] = {"-xi", "-yi", "-zi"};
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = 0;
        hi[a] = static_cast<int>(res[a]) - 1;
        if (const FlagUse* u = flags.last(axes[a])) {
            const double v = u->number(0, command);
            if (!(v >= 0.0 && v < res[a]) || v != static_cast<int>(v))
                throw MelError(command + ": voxel index " + axes[a] + " " + u->text(0) + " is outside the " +
                               std::to_string(res[0]) + " x " + std::to_string(res[1]) + " x " +
                               std::to_string(res[2]) + " grid");
            lo[a] = hi[a] = static_cast<int>(v);
        }
    }
    std::vector<size_t> voxels;
    voxels.reserve(size_t(hi[0] - lo[0] + 1) * size_t(hi[1] - lo[1] + 1) * size_t(hi[2] - lo[2] + 1));
    for (int k = lo[2]; k <= hi[2]; ++k)
        for (int j = lo[1]; j <= hi[1]; ++j)
            for (int i = lo[0]; i <= hi[0]; ++i)
                voxels.push_back(size_t(i) + size_t(g.w) * (size_t(j) + size_t(g.h) * size_t(k)));
    return voxels;
}

const std::vector<FlagSpec> kVoxelFlags = {{"-at", "-attribute", 1}, {"-xi", "-xIndex", 1}, {"-yi", "-yIndex", 1},
                                           {"-zi", "-zIndex", 1}};

MelValue setFluidAttrCommand(MelCall& c)
{
    static const std::vector<FlagSpec> specs = [] {
        std::vector<FlagSpec> all = kVoxelFlags;
        all.push_back({"-ad", "-addValue", 0});
        all.push_back({"-fv", "-floatValue", 1});
        all.push_back({"-vv", "-vectorValue", 3});
        return all;
    }();
    const ParsedFlags flags = parseFlags(c, specs);
    const Target t = targetOf("setFluidAttr", flags);
    const FlagUse* fv = flags.last("-fv");
    const FlagUse* vv = flags.last("-vv");
    float value[3];
    if (t.components == 1) {
        if (!fv)
            throw MelError("setFluidAttr: \"" + t.attribute + "\" takes -floatValue");
        value[0] = static_cast<float>(fv->number(0, "setFluidAttr"));
    } else {
        if (!vv)
            throw MelError("setFluidAttr: \"" + t.attribute + "\" takes -vectorValue");
        for (int k = 0; k < 3; ++k)
            value[k] = static_cast<float>(vv->number(static_cast<size_t>(k), "setFluidAttr"));
    }
    const bool add = flags.has("-ad");
    for (size_t v : voxelsOf("setFluidAttr", flags, *t.all))
        for (int k = 0; k < t.components; ++k) {
            float& cell = (*t.grids[k])[v];
            cell = add ? cell + value[k] : value[k];
        }
    return MelValue();
}

// The values of the selected voxels in grid order (three per voxel for colour and velocity).
MelValue getFluidAttrCommand(MelCall& c)
{
    const ParsedFlags flags = parseFlags(c, kVoxelFlags);
    const Target t = targetOf("getFluidAttr", flags);
    MelValue::FloatArray values;
    for (size_t v : voxelsOf("getFluidAttr", flags, *t.all))
        for (int k = 0; k < t.components; ++k)
            values.push_back((*t.grids[k])[v]);
    return MelValue(values);
}

const mel::MelCommandRegistration registrations[] = {
    mel::MelCommandRegistration(mel::hostCommand("setFluidAttr", setFluidAttrCommand)),
    mel::MelCommandRegistration(mel::hostCommand("getFluidAttr", getFluidAttrCommand)),
};

} // namespace

} // namespace dynamics
} // namespace kx
