// Taking back an Allow Until Quit grant from the AI settings pane.
#include <KelvorTrevix/model/app/AppModel.h>

#include <algorithm>

namespace KelvorTrevix {

void AppModel::revokeAIAllowance(const AIAllowance& grant)
{
    if (std::find(aiAllowed->begin(), aiAllowed->end(), grant) == aiAllowed->end())
        return;
    aiAllowed.modify([&grant](std::vector<AIAllowance>& list) { std::erase(list, grant); });
}

} // namespace KelvorTrevix
