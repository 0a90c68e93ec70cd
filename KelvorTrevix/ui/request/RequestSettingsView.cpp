/*
 * Builds one row per request setting, a title and a description beside a drop-down list, and keeps
 * the lists in step with the stored values. The view holds no values of its own: it reads the
 * behaviour and the settings through callbacks and hands a changed behaviour back through another.
 * A pick runs through read, choose, write and then refresh(), while RequestSettingsForm supplies
 * the texts, the choices and the selected one.
 */
#include <KelvorTrevix/ui/request/RequestSettingsView.h>

#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

QLabel* settingLabel(const std::string& text, QFont font, bool secondary)
{
    auto* label = plainLabel(QString::fromStdString(text));
    label->setFont(font);
    label->setWordWrap(true);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

RequestSettingsView::RequestSettingsView(std::function<TrevixKit::ProtocolProfileBehavior()> read,
                                         std::function<void(TrevixKit::ProtocolProfileBehavior)> write,
                                         std::function<TrevixKit::RequestSettings()> settings, QWidget* parent)
    : QWidget(parent), m_read(std::move(read)), m_write(std::move(write)), m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(14);
    int row = 0;
    for (auto setting : RequestSettingsForm::allSettings) {
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = settingLabel(RequestSettingsForm::title(setting), systemFont(13), false);
        texts->addWidget(title);
        texts->addWidget(settingLabel(RequestSettingsForm::description(setting), captionFont(), true));
        grid->addLayout(texts, row, 0);
        auto* picker = new QComboBox;
        picker->setObjectName(setting == Setting::redirects ? QStringLiteral("settings.followRedirects")
                                                            : QStringLiteral("settings.strictSSL"));
        picker->setAccessibleName(title->text());
        picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        title->setBuddy(picker);
        grid->addWidget(picker, row, 1, Qt::AlignRight | Qt::AlignVCenter);
        // activated() is sent for a pick by the user and not for setCurrentIndex(), so refresh()
        // can move the selection without writing it back.
        connect(picker, &QComboBox::activated, this, [this, setting](int index) {
            // The index fits because refresh() filled the list in the order of choices(): picking
            // the third entry gives index 2 and stores choices.at(2).
            const auto choices = RequestSettingsForm::choices(setting, m_settings());
            // Starts from the behaviour as it is now and not from a copy made earlier, so changes
            // made elsewhere since then aren't overwritten.
            auto behavior = m_read();
            RequestSettingsForm::choose(setting, choices.at(static_cast<std::size_t>(index)).stored, behavior);
            m_write(std::move(behavior));
            refresh();
        });
        m_pickers[setting] = picker;
        ++row;
    }
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);
    auto* footer = settingLabel(RequestSettingsForm::footer(), captionFont(), true);
    footer->setObjectName(QStringLiteral("settings.footer"));
    layout->addWidget(footer);
    layout->addStretch(1);
    // Fills the lists, which are still empty, so both reading callbacks have to work during
    // construction.
    refresh();
}

void RequestSettingsView::refresh()
{
    const auto settings = m_settings();
    const auto behavior = m_read();
    for (auto setting : RequestSettingsForm::allSettings) {
        auto* picker = m_pickers.at(setting);
        const auto choices = RequestSettingsForm::choices(setting, settings);
        const auto selected = RequestSettingsForm::selected(setting, behavior, settings);
        for (int index = 0; index < 3; ++index) {
            const QString text = QString::fromStdString(choices.at(static_cast<std::size_t>(index)).text);
            // The first run adds the entries, as count() is 0, 1 and 2 in turn; later runs only
            // change texts that differ.
            if (picker->count() <= index)
                picker->addItem(text);
            else if (picker->itemText(index) != text)
                picker->setItemText(index, text);
            // Adding the first entry to an empty list makes it current, so nothing needs setting
            // when entry 0 is the selected one.
            if (choices.at(static_cast<std::size_t>(index)) == selected && picker->currentIndex() != index)
                picker->setCurrentIndex(index);
        }
    }
}

} // namespace KelvorTrevix::ui
