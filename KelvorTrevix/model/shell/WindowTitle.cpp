#include <KelvorTrevix/model/shell/WindowTitle.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>

namespace KelvorTrevix {

WindowTitle::WindowTitle(AppModel& model)
    : m_model(model)
{
    for (auto* signal : {&model.tabs.changed, &model.selectedTabID.changed, &model.environments.changed,
                         &model.activeEnvironmentIDChanged()})
        m_watch.emplace_back(signal->connect([this] { update(); }));
    update();
}

void WindowTitle::update()
{
    // The name is watched on the selected tab only: another tab's rename leaves the title alone.
    m_tabName.disconnect();
    if (const auto tab = m_model.selectedTab(); tab && tab->itemTab())
        m_tabName = tab->itemTab()->name().changed.connect([this] { text.set(windowTitle(m_model)); });
    text.set(windowTitle(m_model));
}

} // namespace KelvorTrevix
