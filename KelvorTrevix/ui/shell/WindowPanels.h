#pragma once
// The model's file panels over whichever window is in front when a panel is asked for (the
// model is made before its main window exists).
#include <KelvorTrevix/ui/foundation/FilePanels.h>

#include <functional>

namespace KelvorTrevix::ui {

class WindowPanels final : public Panels {
public:
    explicit WindowPanels(std::function<QWidget*()> window) : m_window(std::move(window)) {}

    KelvorPlatform::Task<std::vector<std::filesystem::path>> open(OpenPanelRequest request) override
    {
        FilePanels panels(m_window ? m_window() : nullptr);
        co_return co_await panels.open(std::move(request));
    }
    KelvorPlatform::Task<std::optional<std::filesystem::path>> save(SavePanelRequest request) override
    {
        FilePanels panels(m_window ? m_window() : nullptr);
        co_return co_await panels.save(std::move(request));
    }

private:
    std::function<QWidget*()> m_window;
};

} // namespace KelvorTrevix::ui
