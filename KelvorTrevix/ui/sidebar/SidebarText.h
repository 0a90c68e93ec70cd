#pragma once
// The sidebar's own texts: SidebarText::tr("…") asks for them, and sidebar_it.ts files them,
// under the one context "SidebarText", the name both read from this line (see ui/README.md).
#include <QCoreApplication>

namespace KelvorTrevix::ui {

struct SidebarText {
    Q_DECLARE_TR_FUNCTIONS(SidebarText)
};

} // namespace KelvorTrevix::ui
