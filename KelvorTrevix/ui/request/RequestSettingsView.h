#pragma once
#include <KelvorTrevix/model/request/RequestSettingsForm.h>

#include <QWidget>

#include <functional>
#include <map>

class QComboBox;

namespace KelvorTrevix::ui {

// The Settings section: per setting, a choice between the application's value, "On" and
// "Off", stored in the request's behaviour at once.
class RequestSettingsView : public QWidget {
public:
    using Setting = RequestSettingsForm::Setting;
    RequestSettingsView(std::function<TrevixKit::ProtocolProfileBehavior()> read,
                        std::function<void(TrevixKit::ProtocolProfileBehavior)> write,
                        std::function<TrevixKit::RequestSettings()> settings, QWidget* parent = nullptr);
    void refresh();
    QComboBox* picker(Setting setting) const { return m_pickers.at(setting); }

private:
    std::function<TrevixKit::ProtocolProfileBehavior()> m_read;
    std::function<void(TrevixKit::ProtocolProfileBehavior)> m_write;
    std::function<TrevixKit::RequestSettings()> m_settings;
    std::map<Setting, QComboBox*> m_pickers;
};

} // namespace KelvorTrevix::ui
