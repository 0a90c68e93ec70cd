#pragma once
// The git area's own texts: GitText::tr("…") asks for them, and git_it.ts files them, under the
// one context "GitText", the name both read from this line (see ui/README.md).
#include <QCoreApplication>

namespace KelvorTrevix::ui {

struct GitText {
    Q_DECLARE_TR_FUNCTIONS(GitText)
};

} // namespace KelvorTrevix::ui
