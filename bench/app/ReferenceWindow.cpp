// The reference of the start-up benchmark: a program that links Qt Widgets alone and shows an
// empty main window of the application's size. It reports its first drawn frame as the
// application does with KT_REPORT_FIRST_PAINT, and stays until it is ended.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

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

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Reference"));
    window.resize(1320, 840);
    FirstPaint watch(&window);
    window.show();
    return QApplication::exec();
}
