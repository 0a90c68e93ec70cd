#pragma once
#include <TrevixKit/model/VariableEnvironment.h>

namespace TrevixKit {

// The store of the open space's files.
struct WorkspaceFiles {
    // A copy whose rows of type "secret" hold the empty text as value: secret values never go to
    // a shared file or into a comparison.
    static VariableEnvironment strippingSecrets(VariableEnvironment environment);
};

} // namespace TrevixKit
