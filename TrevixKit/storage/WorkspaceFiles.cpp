#include <TrevixKit/storage/WorkspaceFiles.h>

namespace TrevixKit {

VariableEnvironment WorkspaceFiles::strippingSecrets(VariableEnvironment environment)
{
    for (auto& row : environment.values)
        if (row.isSecret())
            row.value.clear();
    return environment;
}

} // namespace TrevixKit
