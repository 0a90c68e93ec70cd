// The reference of the start-up benchmark: a program that links Qt Widgets alone and shows a
// main window of the application's size with what a first frame of the application shows: a
// menu bar of 5 menus, a tool bar of 6 theme icons, a tree of 30 items, a tab bar of 3 tabs, a
// few labels and 40 lines of text. With --empty, the main window alone. It reports its first
// drawn frame as the application does with KT_REPORT_FIRST_PAINT, and stays until it is ended.
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

#include <cstdio>
#include <ctime>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // After this event loop turn: the frame has been drawn and flushed to the screen.
            QTimer::singleShot(0, [] {
                timespec now {};
                ::clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("first-paint %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

void fill(QMainWindow& window)
{
    for (const char* title : {"File", "Edit", "View", "Window", "Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    auto* tools = window.addToolBar(QStringLiteral("Tools"));
    for (const char* icon : {"document-new", "document-open", "document-save", "edit-find", "view-refresh", "system-run"})
        tools->addAction(QIcon::fromTheme(QString::fromLatin1(icon)), QString::fromLatin1(icon));

    auto* splitter = new QSplitter(&window);
    auto* tree = new QTreeWidget(splitter);
    tree->setHeaderHidden(true);
    for (int folder = 0; folder < 5; ++folder) {
        auto* row = new QTreeWidgetItem(tree, {QStringLiteral("Folder %1").arg(folder)});
        for (int request = 0; request < 5; ++request)
            new QTreeWidgetItem(row, {QStringLiteral("GET Request %1").arg(folder * 5 + request)});
        row->setExpanded(true);
    }
    auto* page = new QWidget(splitter);
    auto* column = new QVBoxLayout(page);
    auto* tabs = new QTabBar(page);
    for (const char* title : {"List users", "Create order", "Health"})
        tabs->addTab(QString::fromLatin1(title));
    column->addWidget(tabs);
    auto* line = new QHBoxLayout;
    for (const char* text : {"GET", "https://api.example.com/v1/users", "Send"})
        line->addWidget(new QLabel(QString::fromLatin1(text), page));
    column->addLayout(line);
    auto* text = new QPlainTextEdit(page);
    QString lines;
    for (int index = 0; index < 40; ++index)
        lines += QStringLiteral("  \"field%1\": \"value %1\",\n").arg(index);
    text->setPlainText(lines);
    column->addWidget(text, 1);
    column->addWidget(new QLabel(QStringLiteral("200 OK  ·  12 ms  ·  1.2 KB"), page));
    splitter->setSizes({260, 1060});
    window.setCentralWidget(splitter);
}

} // namespace

int main(int argc, char** argv)
{
    const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Reference"));
    window.resize(1320, 840);
    if (!empty)
        fill(window);
    FirstPaint watch(&window);
    window.show();
    return QApplication::exec();
}
