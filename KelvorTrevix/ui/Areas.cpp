#include <KelvorTrevix/ui/Areas.h>

#include <platform/Log.h>

#include <algorithm>
#include <map>

namespace KelvorTrevix::ui {
namespace {

// Filled during static initialisation: a function-local static is made before first use.
std::multimap<std::string, void (*)()>& areas()
{
    static std::multimap<std::string, void (*)()> registered;
    return registered;
}

} // namespace

detail::AreaRegistrar::AreaRegistrar(const char* name, void (*registration)())
{
    areas().emplace(name, registration);
}

void registerAreas()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const auto& [name, registration] : areas())
        registration();
}

std::vector<std::string> areaNames()
{
    std::vector<std::string> names;
    for (const auto& [name, registration] : areas()) {
        if (names.empty() || names.back() != name)
            names.push_back(name);
    }
    return names;
}

} // namespace KelvorTrevix::ui
