#include <KelvorTrevix/ui/foundation/Presenter.h>

#include <design/AlertLayout.h>
#include <platform/Log.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace KelvorTrevix::ui {

Presenter::Presenter(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

Presenter::~Presenter()
{
    closeShown();
}

std::string Presenter::pointerIdentity(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "object-%p", pointer);
    return text;
}

void Presenter::add(Question question)
{
    if (question.changed)
        observe(this, *question.changed, [this] { update(); });
    m_entries.push_back({std::move(question), std::nullopt});
    // A property already holding a question is asked once the window's loop turns.
    if (!m_updateQueued) {
        m_updateQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_updateQueued = false;
            update();
        }, Qt::QueuedConnection);
    }
}

std::string Presenter::currentName() const
{
    return m_shown ? m_entries[m_shownIndex].question.name : std::string();
}

void Presenter::update()
{
    // A finished question may be asked again only under a new identity.
    for (auto& entry : m_entries) {
        const auto identity = entry.question.identity();
        if (entry.answered && identity != entry.answered)
            entry.answered.reset();
    }
    if (m_shown) {
        const auto identity = m_entries[m_shownIndex].question.identity();
        if (identity == m_shownIdentity)
            return;
        // Cleared or replaced while shown: the dialog goes without answering.
        closeShown();
    }
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        auto identity = m_entries[index].question.identity();
        if (identity && identity != m_entries[index].answered) {
            show(index, std::move(*identity));
            return;
        }
    }
}

void Presenter::show(std::size_t index, std::string identity)
{
    if (!m_window)
        return;
    QDialog* dialog = nullptr;
    try {
        dialog = m_entries[index].question.build(m_window);
    } catch (const std::exception& error) {
        KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::fault,
                            "the dialog " + m_entries[index].question.name + " failed to build: " + error.what());
    }
    if (!dialog) {
        m_entries[index].answered = identity;
        return;
    }
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QString::fromStdString("alert." + m_entries[index].question.name));
    dialog->setWindowModality(Qt::WindowModal);
    m_shown = dialog;
    m_shownIndex = index;
    m_shownIdentity = std::move(identity);
    connect(dialog, &QDialog::finished, this, [this, dialog] { finished(dialog); });
    dialog->open();
}

void Presenter::finished(QDialog* dialog)
{
    if (dialog != m_shown)
        return;
    auto& entry = m_entries[m_shownIndex];
    entry.answered = m_shownIdentity;
    m_shown = nullptr;
    dialog->disconnect(this);
    dialog->deleteLater();
    // The answer usually cleared the property already; otherwise finishing clears it.
    if (entry.question.identity() == entry.answered && entry.question.clear)
        entry.question.clear();
    update();
}

void Presenter::closeShown()
{
    if (QDialog* dialog = m_shown) {
        m_shown = nullptr;
        dialog->disconnect(this);
        dialog->hide();
        dialog->deleteLater();
    }
}

namespace {

struct TextExtent {
    int natural = 0;      // the widest line, unwrapped
    int longestWord = 0;  // the widest run between spaces
};

TextExtent extentOf(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    TextExtent extent;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        extent.natural = std::max(extent.natural, metrics.horizontalAdvance(line));
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            extent.longestWord = std::max(extent.longestWord, metrics.horizontalAdvance(word));
    }
    return extent;
}

} // namespace

void settleAlert(QDialog* dialog)
{
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box)
        return;
    auto* title = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    TextExtent extent;
    // Every alert's question in the same weight, its texts read from the left edge.
    if (title) {
        QFont heading = QApplication::font(title);
        heading.setBold(true);
        title->setFont(heading);
        title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        title->setWordWrap(true);
        extent = extentOf(title->text(), heading);
    }
    if (message) {
        message->setFont(QApplication::font(message));
        message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const TextExtent body = extentOf(message->text(), message->font());
        extent.natural = std::max(extent.natural, body.natural);
        extent.longestWord = std::max(extent.longestWord, body.longestWord);
    }
    // One column as wide as the texts want, within bounds: no short question wrapped over
    // many lines, no address broken where it fits.
    const int width = KelvorDesign::AlertLayout::textWidth(extent.natural, extent.longestWord);
    if (title)
        title->setMinimumWidth(width);
    if (message)
        message->setMinimumWidth(width);
    // Without an icon the box keeps no indent where the icon would be: texts and buttons
    // start at the same edge.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()); grid && box->iconPixmap().isNull()) {
        for (int i = 0; i < grid->count(); ++i) {
            if (QSpacerItem* spacer = grid->itemAt(i)->spacerItem())
                spacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        grid->setColumnMinimumWidth(0, 0);
        grid->invalidate();
    }
}

QDialog* makeAlert(QWidget* window, const std::string& name, const QString& title, const QString& message,
                   std::vector<AlertButton> buttons)
{
    auto* box = new QMessageBox(window);
    box->setObjectName(QString::fromStdString("alert." + name));
    box->setTextFormat(Qt::PlainText);
    // The question is the alert's heading and the message its body; the title bar, too narrow
    // for a sentence, names the application as the desktop's own alerts do.
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    box->setText(title);
    box->setInformativeText(message);
    box->setIcon(QMessageBox::NoIcon);
    // The message can hold a server's or a file's text: never rich text.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    // A question whose way forward throws work away gives up on Return as on Escape: a
    // destructive button never takes Return, and without another default Cancel takes it.
    // When nothing but Cancel stands against the destructive answer, Cancel also comes first,
    // on its own before the stretch: the reset place leads the row in every platform's order.
    const auto has = [&buttons](AlertButton::Role role) {
        return std::any_of(buttons.begin(), buttons.end(), [role](const AlertButton& button) { return button.role == role; });
    };
    const bool destructive = has(AlertButton::Role::destructive);
    const bool onlyDestructive = destructive && !has(AlertButton::Role::accept) && !has(AlertButton::Role::other);
    std::vector<std::pair<QAbstractButton*, std::function<void()>>> answers;
    QPushButton* cancelButton = nullptr;
    QPushButton* defaultButton = nullptr;
    for (auto& button : buttons) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        switch (button.role) {
        case AlertButton::Role::accept: role = QMessageBox::AcceptRole; break;
        case AlertButton::Role::cancel: role = onlyDestructive ? QMessageBox::ResetRole : QMessageBox::RejectRole; break;
        case AlertButton::Role::destructive: role = QMessageBox::DestructiveRole; break;
        case AlertButton::Role::other: role = QMessageBox::ActionRole; break;
        }
        QPushButton* added = box->addButton(button.text, role);
        added->setObjectName(QString::fromStdString("alert." + name + "." + button.name));
        if (button.isDefault && button.role != AlertButton::Role::destructive && !defaultButton)
            defaultButton = added;
        if (button.role == AlertButton::Role::cancel && !cancelButton)
            cancelButton = added;
        answers.emplace_back(added, std::move(button.answer));
    }
    if (!defaultButton && destructive && cancelButton)
        defaultButton = cancelButton;
    if (defaultButton)
        box->setDefaultButton(defaultButton);
    if (cancelButton)
        box->setEscapeButton(cancelButton);
    // buttonClicked comes before the box finishes, so the answer runs before the presenter
    // clears the question (Escape clicks the cancel button, so it answers too). A box closed
    // by the window manager finishes without a click: it answers as Cancel.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [answers, answered](QAbstractButton* clicked) {
        *answered = true;
        for (const auto& [button, answer] : answers) {
            if (button == clicked && answer)
                answer();
        }
    });
    QObject::connect(box, &QDialog::finished, box, [answers, answered, cancelButton] {
        if (*answered || !cancelButton)
            return;
        *answered = true;
        for (const auto& [button, answer] : answers) {
            if (button == cancelButton && answer)
                answer();
        }
    });
    settleAlert(box);
    return box;
}

} // namespace KelvorTrevix::ui
