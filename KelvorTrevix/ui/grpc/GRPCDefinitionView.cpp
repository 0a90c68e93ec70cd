/*
 * Shows where a connection's gRPC service definition comes from, server reflection or .proto
 * files, and lets the user load it, import files or drop them. A scrolling column holds a source
 * switch, one box and a caption, and refresh() replaces the box as a whole from the tab's current
 * state. The buttons only start work in the app model and leave the widgets alone. Changes come
 * back through the tab's signals, which the constructor ties to refresh(). The tab is held weakly,
 * so handlers lock it before use and do nothing once it is gone.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/grpc/GRPCViewTexts.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/grpc/GRPCStyle.h>
#include <KelvorTrevix/ui/grpc/GRPCViews.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/ConnectionStatusView.h>
#include <KelvorTrevix/ui/shared/FormatPicker.h>
#include <KelvorTrevix/ui/shared/ShellStyle.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace texts = GRPCViewTexts;

namespace {

// QDateTime takes the local zone when none is given, so the epoch milliseconds come out as the
// user's wall clock time.
QString loadTime(std::chrono::system_clock::time_point when)
{
    const auto date = QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count());
    // Hours and minutes only, in the locale's order and separators.
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // Drops a separator together with the seconds behind it, one letter or two: "H:mm:ss" becomes
    // "H:mm", "HH.mm.ss" becomes "HH.mm", and "h:mm:ss AP" keeps its AM/PM mark. A format without
    // seconds passes unchanged.
    format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    return QLocale().toString(date.time(), format);
}

} // namespace

// Builds the parts that stay for the life of the view, then connects the signals and calls
// refresh() last, because refresh() writes to the switch, the column and the caption. The tab must
// not be null: its signals are read here without a check.
GRPCDefinitionView::GRPCDefinitionView(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("grpc.definition"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No sideways scroll bar, so the longer notes, hints and problem texts turn on word wrap to
    // fit the pane's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    // Created without a parent on purpose: setWidget() below hands it to the scroll area, which
    // then owns it.
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(12);
    m_column->setAlignment(Qt::AlignTop);

    m_source = new SegmentedOrMenu({QCoreApplication::translate("GRPCViews", "Server Reflection"), QCoreApplication::translate("GRPCViews", ".proto Files")}, QCoreApplication::translate("GRPCViews", "Source"), content);
    m_source->setObjectName(QStringLiteral("grpc.definitionSource"));
    // The choice is kept in this view only; nothing is written to the connection. refresh() then
    // works out through usesProtoFiles() which box really shows, so the switch can end on another
    // segment than the one clicked.
    m_source->onChosen = [this](int index) {
        m_showsProtoFiles = index == 1;
        refresh();
    };
    m_column->addWidget(m_source, 0, Qt::AlignLeft);
    m_caption = plainLabel({}, content);
    m_caption->setWordWrap(true);
    m_caption->setFont(captionFont());
    setSecondary(m_caption);
    m_column->addWidget(m_caption);

    // Any of these four changes rebuilds the box. The observers don't hold the tab; refresh()
    // locks it again each time.
    for (auto* signal : {&tab->connectionChanged(), &tab->definition.changed, &tab->isLoadingDefinition.changed,
                         &tab->definitionProblem.changed})
        observe(this, *signal, [this] { refresh(); });
    refresh();
}

// Combines the user's choice in the switch with what the connection holds. Answers false when the
// tab is gone.
bool GRPCDefinitionView::usesProtoFiles() const
{
    auto tab = m_tab.lock();
    return tab && texts::usesProtoFiles(m_showsProtoFiles, *tab->connection());
}

// Rebuilds the box from scratch instead of patching it, so no widget in it has to track state by
// itself. It can run at any time and any number of times; whatever must survive a rebuild has to
// live in the tab or in a member, not in the box.
void GRPCDefinitionView::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const bool files = usesProtoFiles();
    m_source->setCurrentIndex(files ? 1 : 0);
    if (m_box) {
        // Out of the tree at once, so nothing finds the old parts before they go.
        m_column->removeWidget(m_box);
        // A widget without a parent counts as a window of its own, so the box is hidden before it
        // is cut loose.
        m_box->hide();
        m_box->setParent(nullptr);
        // Deleted later, not here: a click on a button inside the old box may have led to this
        // call, and that button must outlive its own signal.
        m_box->deleteLater();
    }
    m_box = files ? makeFileBox(*tab) : makeReflectionBox(*tab);
    // Index 1 is the place between the switch at 0 and the caption. It holds on the first call,
    // when the caption moves from 1 to 2, and on later ones, because the old box has left the
    // column by then.
    m_column->insertWidget(1, m_box);
    m_caption->setText(files ? QCoreApplication::translate("GRPCViews", "The files are copied into the space’s proto/ folder, so your team gets them with git. Imports start "
                                  "from proto/; Google’s own .proto files are built in.")
                             : QCoreApplication::translate("GRPCViews", "The app asks the server for its services (server reflection). If the server only knows the "
                                  "older v1alpha, the app uses that."));
}

namespace {

// Hands back two things: the group as the result and its layout through the reference. The group
// has no parent yet; it gets one when refresh() inserts it into the column.
QGroupBox* box(QVBoxLayout*& column)
{
    auto* group = new QGroupBox;
    column = new QVBoxLayout(group);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignTop);
    return group;
}

// Returns the text label so that callers can name it, but the widget to put into a layout is its
// parent, the row with the symbol; see rowOf(). The Maximum policy stops that row from growing
// past its size hint, so what follows in a header sits right next to it.
QLabel* headline(const QString& text, const std::string& symbol, QWidget* parent, std::optional<KelvorDesign::Shade> shade = std::nullopt)
{
    auto* label = GRPCStyle::symbolLabel(text, symbol, shade, parent);
    label->setFont(headlineFont());
    label->parentWidget()->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return label;
}

QWidget* rowOf(QLabel* label) { return label->parentWidget(); }

} // namespace

// Shows one of four states, and the order of the checks decides: .proto files in use, loading,
// nothing loaded, loaded. During a reload the spinner therefore takes the place of the service
// list, even though the old definition may still be there.
QWidget* GRPCDefinitionView::makeReflectionBox(ConnectionTab& tab)
{
    QVBoxLayout* column = nullptr;
    auto* group = box(column);
    group->setObjectName(QStringLiteral("grpc.reflectionBox"));
    // Checked first: as long as the connection lists a single .proto file, this box offers no
    // Refresh button, only the note on how to get back to asking the server.
    if (!tab.connection()->protoFiles.empty()) {
        auto* note = plainLabel(QCoreApplication::translate("GRPCViews", "This connection uses its .proto files. Remove them all to ask the server instead."), group);
        note->setWordWrap(true);
        setSecondary(note);
        column->addWidget(note);
    } else if (*tab.isLoadingDefinition) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new StatusSpinner(group));
        auto* text = plainLabel(QCoreApplication::translate("GRPCViews", "Asking the server for its services…"), group);
        setSecondary(text);
        row->addWidget(text);
        row->addStretch();
        column->addLayout(row);
    } else if (!tab.definition.get()) {
        column->addWidget(rowOf(headline(QCoreApplication::translate("GRPCViews", "No services yet"), "server.rack", group)));
        auto* hint = plainLabel(QCoreApplication::translate("GRPCViews", "Enter the address, then Refresh: the app asks the server for its services."), group);
        hint->setWordWrap(true);
        setSecondary(hint);
        column->addWidget(hint);
        auto* refresh = new QPushButton(Icons::icon("arrow.clockwise"), QCoreApplication::translate("GRPCViews", "Refresh"), group);
        refresh->setObjectName(QStringLiteral("grpc.refresh"));
        makeProminent(refresh);
        refresh->setEnabled(!*tab.isLoadingDefinition);
        connect(refresh, &QPushButton::clicked, this, [this] { load(); });
        column->addWidget(refresh, 0, Qt::AlignLeft);
    } else {
        const auto& definition = *tab.definition.get();
        auto* header = new QHBoxLayout;
        header->setSpacing(6);
        // Counts the same visibleServices() list that makeServiceList() walks, so the number in
        // the title agrees with the rows below it.
        auto* title = headline(qString(texts::servicesTitle(texts::visibleServices(tab.definition.get()).size())), "checkmark.circle.fill",
                               group, KelvorDesign::Shade::green);
        title->setObjectName(QStringLiteral("grpc.servicesTitle"));
        header->addWidget(rowOf(title));
        auto* loaded = plainLabel(qString(texts::loadedLine(definition, loadTime(definition.loadedAt).toStdString())), group);
        loaded->setObjectName(QStringLiteral("grpc.loadedLine"));
        setSecondary(loaded);
        header->addWidget(loaded);
        header->addStretch();
        auto* refresh = new QPushButton(Icons::icon("arrow.clockwise"), QCoreApplication::translate("GRPCViews", "Refresh"), group);
        refresh->setObjectName(QStringLiteral("grpc.refresh"));
        refresh->setEnabled(!*tab.isLoadingDefinition);
        connect(refresh, &QPushButton::clicked, this, [this] { load(); });
        header->addWidget(refresh);
        column->addLayout(header);
        column->addWidget(makeServiceList(tab, group));
    }
    // Added after whichever state was chosen, so a problem can stand below a service list that is
    // still shown.
    if (auto* problem = makeProblemLine(tab, group))
        column->addWidget(problem->parentWidget());
    return group;
}

// Unlike the reflection box, this one keeps its file list during a load and only adds a spinner
// and disables Reload. The import buttons come in both cases, with files or without, so the first
// file can be added from here.
QWidget* GRPCDefinitionView::makeFileBox(ConnectionTab& tab)
{
    QVBoxLayout* column = nullptr;
    auto* group = box(column);
    group->setObjectName(QStringLiteral("grpc.fileBox"));
    const auto& files = tab.connection()->protoFiles;
    if (!files.empty()) {
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        auto* title = headline(qString(texts::filesTitle(files.size())), "doc.on.doc", group);
        title->setObjectName(QStringLiteral("grpc.filesTitle"));
        header->addWidget(rowOf(title));
        if (*tab.isLoadingDefinition)
            header->addWidget(new StatusSpinner(group));
        header->addStretch();
        auto* reload = new QPushButton(Icons::icon("arrow.clockwise"), QCoreApplication::translate("GRPCViews", "Reload"), group);
        reload->setObjectName(QStringLiteral("grpc.reload"));
        reload->setEnabled(!*tab.isLoadingDefinition);
        connect(reload, &QPushButton::clicked, this, [this] { load(); });
        header->addWidget(reload);
        column->addLayout(header);

        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(4);
        int row = 0;
        for (const auto& entry : files) {
            auto* path = plainLabel(QStringLiteral("proto/") + qString(entry), group);
            path->setObjectName(QStringLiteral("grpc.file"));
            path->setFont(systemFont(12, QFont::Normal, true));
            path->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(path, row, 0, Qt::AlignLeft | Qt::AlignBaseline);
            auto* count = plainLabel(qString(texts::methodCountText(tab.definition.get(), entry)), group);
            count->setObjectName(QStringLiteral("grpc.fileMethods"));
            setSecondary(count);
            grid->addWidget(count, row, 1, Qt::AlignLeft | Qt::AlignBaseline);
            auto* remove = new QToolButton(group);
            remove->setObjectName(QStringLiteral("grpc.removeFile"));
            remove->setIcon(Icons::icon("minus.circle"));
            remove->setAutoRaise(true);
            remove->setToolTip(QCoreApplication::translate("GRPCViews", "Stop using this file (it stays in the space)"));
            remove->setAccessibleName(QCoreApplication::translate("GRPCViews", "Stop using this file (it stays in the space)"));
            // The entry is captured by value, because the loop's reference into the connection's
            // list must not be relied on by the time of the click. The tab is locked at the click
            // for the same reason. The row isn't removed here; it goes with the next rebuild.
            connect(remove, &QToolButton::clicked, this, [this, entry] {
                if (auto tab = m_tab.lock())
                    m_context.model.removeProtoFile(entry, tab);
            });
            grid->addWidget(remove, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
            ++row;
        }
        // Column 3 holds nothing and takes all spare width, which keeps path, method count and
        // remove button together at the left.
        grid->setColumnStretch(3, 1);
        column->addLayout(grid);
        // With files listed but no definition loaded, the box ends after the file rows and shows
        // no service list.
        if (tab.definition.get())
            column->addWidget(makeServiceList(tab, group));
    } else {
        column->addWidget(rowOf(headline(QCoreApplication::translate("GRPCViews", "No .proto files yet"), "doc", group)));
        auto* hint = plainLabel(QCoreApplication::translate("GRPCViews", "Import the service’s .proto files, or the folder their imports start from."), group);
        hint->setWordWrap(true);
        setSecondary(hint);
        column->addWidget(hint);
    }
    auto* buttons = new QHBoxLayout;
    auto* importFiles = new QPushButton(QCoreApplication::translate("GRPCViews", "Import .proto Files…"), group);
    importFiles->setObjectName(QStringLiteral("grpc.importFiles"));
    // The local button has the same name as the method and would hide it, hence the explicit this.
    connect(importFiles, &QPushButton::clicked, this, [this] { this->importFiles(false); });
    auto* importFolder = new QPushButton(QCoreApplication::translate("GRPCViews", "Import Folder…"), group);
    importFolder->setObjectName(QStringLiteral("grpc.importFolder"));
    connect(importFolder, &QPushButton::clicked, this, [this] { this->importFiles(true); });
    buttons->addWidget(importFiles);
    buttons->addWidget(importFolder);
    buttons->addStretch();
    column->addLayout(buttons);
    if (auto* problem = makeProblemLine(tab, group))
        column->addWidget(problem->parentWidget());
    return group;
}

// One row per visible service, its name at the left and its methods beside it. Both callers check
// first that a definition is there.
QWidget* GRPCDefinitionView::makeServiceList(ConnectionTab& tab, QWidget* parent)
{
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("grpc.services"));
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    int row = 0;
    // The list holds pointers to services, so they are used only inside this loop; the labels get
    // text made from them.
    for (const auto* service : texts::visibleServices(tab.definition.get())) {
        auto* name = plainLabel(nameText(service->fullName), list);
        name->setFont(systemFont(12, QFont::Normal, true));
        name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
        auto* methods = plainLabel(qString(texts::methodNames(*service)), list);
        setSecondary(methods);
        grid->addWidget(methods, row, 1, Qt::AlignLeft | Qt::AlignTop);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return list;
}

// Returns null when there is no problem, so callers test the result first. As with headline(), the
// parent of the label is what goes into the layout.
QLabel* GRPCDefinitionView::makeProblemLine(ConnectionTab& tab, QWidget* parent)
{
    const auto& problem = tab.definitionProblem.get();
    if (!problem)
        return nullptr;
    auto* label = GRPCStyle::symbolLabel(exactText(*problem), "exclamationmark.triangle.fill", KelvorDesign::Shade::red, parent);
    label->setObjectName(QStringLiteral("grpc.definitionProblem"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Output of protoc gets the very font that file paths and service names use in this view;
    // other problems get the plain variant.
    label->setFont(systemFont(12, QFont::Normal, texts::isProtocOutput(*problem)));
    return label;
}

// Starts the load and returns at once. The outcome is dropped because the view reads progress,
// result and problem from the tab's own fields, which it observes.
void GRPCDefinitionView::load()
{
    if (auto tab = m_tab.lock())
        KelvorPlatform::spawn(m_context.model.executor(), m_context.model.loadGRPCDefinition(tab, true),
                              [](KelvorPlatform::Outcome<bool>) {});
}

// Serves both import buttons: false asks for files, true for a folder. New files show up through
// the connection's change signal, not through the outcome.
void GRPCDefinitionView::importFiles(bool folder)
{
    if (auto tab = m_tab.lock())
        KelvorPlatform::spawn(m_context.model.executor(), m_context.model.importProtoFiles(tab, folder),
                              [](KelvorPlatform::Outcome<void>) {});
}

// The load time is formatted, and the label colors are set, while the box is being built, so a new
// locale or palette needs a rebuild to show.
void GRPCDefinitionView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace KelvorTrevix::ui
