/*
 * Lays out the gRPC settings as rows of a grid and keeps them in step with the tab's connection
 * and chosen client identity. User edits go to the connection or the application model, and the
 * tab's change signals lead back to refresh, which runs the stored refreshers and refills the
 * certificate pop-up from m_identities. Keyring reads and imports run on a worker; their callbacks
 * hold a weak pointer to m_alive and stop if the rows are gone. Adding a certificate goes from the
 * file dialog through a password prompt, if needed, to addIdentity, which ends a successful import
 * by reading the keyring again.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/grpc/GRPCViewTexts.h>
#include <KelvorTrevix/ui/foundation/FilePanels.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/grpc/GRPCStyle.h>
#include <KelvorTrevix/ui/grpc/GRPCViews.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/ConnectionNumberRow.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <grpc/GRPCIdentities.h>
#include <platform/Error.h>
#include <platform/Files.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace texts = GRPCViewTexts;
using TrevixGRPC::GRPCIdentities;
using TrevixKit::GRPCSettings;

namespace {

// Shared by the fixed width of a help text and the height computed for it in addRow; the two must
// agree.
constexpr int helpWidth = 320;
// 1024 × 1024 = 1,048,576 bytes, passed as the limit to both reads of a certificate file: the one
// that decides about a password and the one that imports.
constexpr std::int64_t certificateLimit = 1024 * 1024;

// The size is passed along because a string_view need not end in a null character.
QString identifier(std::string_view key) { return QStringLiteral("connection.setting.") + QString::fromUtf8(key.data(), static_cast<int>(key.size())); }

// Any key other than the deadline's is taken as the largest message size, so a further number row
// needs a branch of its own here.
double shownNumber(const TrevixKit::Connection& connection, const std::string& key)
{
    return key == GRPCSettings::deadlineKey ? texts::shownDeadline(connection) : texts::shownMaxMessageSize(connection);
}

// The keyring is blocking (a locked one prompts), so it is read on a worker.
KelvorPlatform::Task<std::vector<GRPCIdentities::Identity>> listIdentities()
{
    co_return co_await KelvorPlatform::onWorker([](const KelvorPlatform::CancelToken&) { return GRPCIdentities::list(); });
}

// Path and password are taken by value: the coroutine and the worker's lambda keep their own
// copies, while the references addIdentity received may end before the import runs.
KelvorPlatform::Task<GRPCIdentities::Identity> importIdentityFile(std::string path, std::string password)
{
    co_return co_await KelvorPlatform::onWorker([path, password](const KelvorPlatform::CancelToken&) {
        return GRPCIdentities::importIdentity(KelvorPlatform::readFile(path, certificateLimit), password);
    });
}

} // namespace

GRPCSettingsRows::GRPCSettingsRows(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("grpc.settings"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(12);
    // No widget stands in column 2. It takes the spare width, so labels and controls stay together
    // on the left.
    grid->setColumnStretch(2, 1);

    addRow(QCoreApplication::translate("GRPCViews", "Deadline"), QCoreApplication::translate("GRPCViews", "The whole call must end within it. 0 waits as long as it takes."),
           numberRow(std::string(GRPCSettings::deadlineKey), QCoreApplication::translate("GRPCViews", "s")));

    m_serverName = new QLineEdit(this);
    m_serverName->setObjectName(identifier(GRPCSettings::serverNameKey));
    m_serverName->setPlaceholderText(QCoreApplication::translate("GRPCViews", "From the address"));
    m_serverName->setMaximumWidth(220);
    m_serverName->setMinimumWidth(160);
    // A name from a file shows its invisible and bidi characters as marks; those the user
    // leaves alone are kept, and Copy and Cut take the exact characters.
    const auto exactServerName = [this] {
        // Reads the stored name afresh at each call, as the edit handler and exact copying both
        // need the current one. Without a tab it is empty.
        const auto tab = m_tab.lock();
        return tab ? texts::shownServerName(*tab->connection()) : std::string();
    };
    // textEdited comes only from the user's editing, not from text set by the program, so
    // refreshing the field does not come back as an edit.
    connect(m_serverName, &QLineEdit::textEdited, this, [this, exactServerName] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        const std::string value = markedEdit(m_serverName, exactServerName());
        // An edit that leaves the same name ends here, so the connection is not touched and no
        // needless change is announced.
        if (texts::shownServerName(*tab->connection()) == value)
            return;
        tab->editConnection([&](TrevixKit::Connection& connection) {
            connection.setSetting(TrevixKit::JSONValue(value), GRPCSettings::serverNameKey);
        });
    });
    copyExactText(m_serverName, exactServerName);
    // Run by every refresh, so a name changed elsewhere reaches the field.
    m_refreshers.push_back([this] {
        if (auto tab = m_tab.lock())
            showMarked(m_serverName, texts::shownServerName(*tab->connection()));
    });
    addRow(QCoreApplication::translate("GRPCViews", "Server name"), QCoreApplication::translate("GRPCViews", "For TLS and the :authority header, when the address is an IP or a proxy."), m_serverName);

    auto* certificate = new QWidget(this);
    auto* certificateColumn = new QVBoxLayout(certificate);
    certificateColumn->setContentsMargins(0, 0, 0, 0);
    certificateColumn->setSpacing(4);
    m_certificate = new QComboBox(certificate);
    m_certificate->setObjectName(QStringLiteral("connection.setting.clientCertificate"));
    m_certificate->setMaximumWidth(220);
    m_certificate->setMinimumWidth(160);
    // activated is sent for the user's choice, not when the program sets the index.
    connect(m_certificate, &QComboBox::activated, this, [this](int index) { chooseCertificate(index); });
    certificateColumn->addWidget(m_certificate);
    m_importProblem = plainLabel({}, certificate);
    m_importProblem->setObjectName(QStringLiteral("grpc.certificateProblem"));
    m_importProblem->setWordWrap(true);
    m_importProblem->setFont(captionFont());
    m_importProblem->setMaximumWidth(320);
    m_importProblem->hide();
    certificateColumn->addWidget(m_importProblem);
    addRow(QCoreApplication::translate("GRPCViews", "Client certificate"),
           QCoreApplication::translate("GRPCViews", "From the keyring: choose Add from File… for a .p12 or PEM file. Kept on this computer only."), certificate);

    addRow(QCoreApplication::translate("GRPCViews", "Largest message"), {}, numberRow(std::string(GRPCSettings::maxMessageSizeKey), QStringLiteral("MB")));

    observe(this, tab->connectionChanged(), [this] { refresh(); });
    observe(this, tab->clientIdentity.changed, [this] { refresh(); });
    // m_identities is still empty at this point; the keyring's entries join the pop-up after the
    // first showEvent has read them.
    refresh();
}

// Appends after the rows already there, so the order of the calls in the constructor is the order
// on screen. An empty help text adds no second line.
void GRPCSettingsRows::addRow(const QString& title, const QString& help, QWidget* control)
{
    // The cast relies on the constructor having installed the grid before the first addRow.
    auto* grid = static_cast<QGridLayout*>(layout());
    const int row = grid->rowCount();
    auto* label = new QWidget(this);
    auto* lines = new QVBoxLayout(label);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(plainLabel(title, label));
    if (!help.isEmpty()) {
        auto* helpLabel = plainLabel(help, label);
        helpLabel->setWordWrap(true);
        helpLabel->setFont(captionFont());
        helpLabel->setFixedWidth(helpWidth);
        // A wrapped label's height depends on its font and width, so both are set before the
        // height is asked for. Without the minimum a long help text could be cut off.
        helpLabel->setMinimumHeight(helpLabel->heightForWidth(helpWidth));
        setSecondary(helpLabel);
        lines->addWidget(helpLabel);
    }
    grid->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(control, row, 1, Qt::AlignTop | Qt::AlignLeft);
    control->setAccessibleName(title);
}

// The key must be one that shownNumber can tell apart.
QWidget* GRPCSettingsRows::numberRow(const std::string& key, const QString& unit)
{
    return connectionNumberRow(this, m_tab, key, unit, shownNumber, m_refreshers);
}

// Safe to call repeatedly: the pop-up is emptied and refilled each time, and its selection is
// taken from the tab, not from what was shown before.
void GRPCSettingsRows::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    for (const auto& refresher : m_refreshers)
        refresher();
    // Makes chooseCertificate ignore whatever arrives while the pop-up is being refilled.
    m_filling = true;
    const auto items = texts::identityItems(m_identities);
    m_certificate->clear();
    for (const auto& item : items)
        m_certificate->addItem(qString(item.title));
    // The separator takes an index of its own. With three identity items at 0 to 2 it stands at 3
    // and "Add from File…" at 4.
    m_certificate->insertSeparator(m_certificate->count());
    m_certificate->addItem(QCoreApplication::translate("GRPCViews", "Add from File…"));
    const auto selected = texts::selectedIdentityItem(items, tab->clientIdentity.get());
    // When the tab's identity matches no item the index is -1, and the pop-up shows no choice.
    m_certificate->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
    m_filling = false;
}

void GRPCSettingsRows::chooseCertificate(int index)
{
    auto tab = m_tab.lock();
    if (m_filling || !tab)
        return;
    // Built from the same m_identities as the pop-up's entries, so an index below the item count
    // names the same entry in both.
    const auto items = texts::identityItems(m_identities);
    if (index >= 0 && index < static_cast<int>(items.size())) {
        m_importProblem->hide();
        // Choosing an identity also clears away the message of an earlier failed import.
        m_context.model.setGRPCClientIdentity(items[static_cast<std::size_t>(index)].reference, *tab);
        return;
    }
    refresh();   // the separator or "Add from File…": the pop-up shows the choice again
    // refresh has rebuilt the same number of entries, so the index still fits. With three items
    // the count is 5 and only index 4 opens the dialog; the separator at 3 does nothing more.
    if (index == m_certificate->count() - 1)
        askForCertificateFile();
}

// open() returns at once, so nothing here waits for the user. The answer arrives through
// fileSelected, and cancelling leaves everything as it was.
void GRPCSettingsRows::askForCertificateFile()
{
    auto* dialog = new QFileDialog(m_context.window ? m_context.window : window(), QCoreApplication::translate("GRPCViews", "Add a Client Certificate"));
    dialog->setObjectName(QStringLiteral("grpc.certificateFile"));
    useOwnFileDialog(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QCoreApplication::translate("GRPCViews", "Certificates (*.p12 *.pfx *.pem *.crt)"), QCoreApplication::translate("GRPCViews", "All files (*)")});
    // The handlers below may run long after this method has returned, so each tests this before
    // touching a member.
    std::weak_ptr<bool> alive = m_alive;
    connect(dialog, &QFileDialog::fileSelected, this, [this, alive](const QString& file) {
        if (alive.expired())
            return;
        std::string contents;
        try {
            // The contents are needed here only to decide whether to ask for a password; the
            // import reads the file again from its path. A read error is shown under the pop-up
            // and ends the attempt before any prompt.
            contents = KelvorPlatform::readFile(file.toStdString(), certificateLimit);
        } catch (const KelvorPlatform::Error& error) {
            m_importProblem->setText(qString(error.description()));
            GRPCStyle::setShade(m_importProblem, KelvorDesign::Shade::red);
            m_importProblem->show();
            return;
        }
        if (!texts::certificateNeedsPassword(QFileInfo(file).fileName().toStdString(), contents)) {
            // A file that needs no password is imported with an empty one.
            addIdentity(file.toStdString(), {});
            return;
        }
        // The password is asked in a sheet of its own and kept only for the import.
        auto* ask = new QInputDialog(m_context.window ? m_context.window : window());
        ask->setObjectName(QStringLiteral("grpc.certificatePassword"));
        ask->setAttribute(Qt::WA_DeleteOnClose);
        ask->setWindowModality(Qt::WindowModal);
        ask->setWindowTitle(QCoreApplication::translate("GRPCViews", "Certificate Password"));
        ask->setTextEchoMode(QLineEdit::Password);
        ask->setLabelText(QCoreApplication::translate("GRPCViews", "The password of “%1”:").arg(nameText(QFileInfo(file).fileName().toStdString())));
        // A file name is shown as written, never as markup.
        for (auto* label : ask->findChildren<QLabel*>())
            label->setTextFormat(Qt::PlainText);
        // Copied for the second handler, because the file argument lasts only for this one and the
        // password prompt outlives it.
        const std::string path = file.toStdString();
        // Sent only when the prompt is accepted, so cancelling it imports nothing.
        connect(ask, &QInputDialog::textValueSelected, this, [this, alive, path](const QString& password) {
            if (!alive.expired())
                addIdentity(path, password.toStdString());
        });
        ask->open();
    });
    dialog->open();
}

// Starts the import and returns; the result is handled in the callback. On success the identity is
// chosen and the list read again, on failure the pop-up stays as it is and the error text appears.
void GRPCSettingsRows::addIdentity(const std::string& path, const std::string& password)
{
    std::weak_ptr<bool> alive = m_alive;
    KelvorPlatform::spawn(m_context.model.executor(), importIdentityFile(path, password),
                          [this, alive](KelvorPlatform::Outcome<GRPCIdentities::Identity> outcome) {
                              if (alive.expired())
                                  return;
                              try {
                                  // get() throws when the import failed, which leads to the
                                  // handlers below.
                                  const auto identity = outcome.get();
                                  m_importProblem->hide();
                                  // Added before it is chosen, so a refresh caused by the choice
                                  // already finds an item to select. The read that follows clears
                                  // the list, so the entry does not stay twice.
                                  m_identities.emplace_back(identity.reference, identity.name);
                                  if (auto tab = m_tab.lock())
                                      m_context.model.setGRPCClientIdentity(identity.reference, *tab);
                                  // This read calls onIdentitiesRead when it ends, so the success
                                  // path returns without calling it. Only the failure path does so
                                  // below, which gives one call per import.
                                  readIdentities();
                                  return;
                              } catch (const KelvorPlatform::Error& error) {
                                  m_importProblem->setText(qString(error.description()));
                              } catch (const std::exception& error) {
                                  m_importProblem->setText(qString(error.what()));
                              }
                              GRPCStyle::setShade(m_importProblem, KelvorDesign::Shade::red);
                              m_importProblem->show();
                              if (onIdentitiesRead)
                                  onIdentitiesRead();
                          });
}

void GRPCSettingsRows::readIdentities()
{
    std::weak_ptr<bool> alive = m_alive;
    KelvorPlatform::spawn(m_context.model.executor(), listIdentities(),
                          [this, alive](KelvorPlatform::Outcome<std::vector<GRPCIdentities::Identity>> outcome) {
                              if (alive.expired())
                                  return;
                              // Emptied before get() can throw, so a failed read does not leave
                              // old entries behind.
                              m_identities.clear();
                              try {
                                  for (const auto& identity : outcome.get())
                                      m_identities.emplace_back(identity.reference, identity.name);
                              } catch (const std::exception&) {
                                  // An unreadable keyring offers only "None".
                              }
                              // The list is filled before the stored choice is set, so observers
                              // of clientIdentity refresh against the new entries.
                              if (auto tab = m_tab.lock())
                                  tab->clientIdentity.set(m_context.model.grpcClientIdentity(*tab));
                              // Called in any case, since the list may have changed while the
                              // choice stayed the same.
                              refresh();
                              if (onIdentitiesRead)
                                  onIdentitiesRead();
                          });
}

// The constructor does not read the keyring, so opening the rows is what may bring up its prompt.
// Each later showing reads it again and picks up identities added meanwhile.
void GRPCSettingsRows::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    readIdentities();
}

// The refill translates the pop-up's "Add from File…" entry again.
void GRPCSettingsRows::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        refresh();
}

} // namespace KelvorTrevix::ui
