// Puts a text on the X11 clipboard through Clipboard::copyText and, while this program owns
// the selection, reads it back with xclip. Prints "offered=yes|no" (the hint among the
// offered types), "hint=<…>" and "text=<…>" lines.
//   kt_clipboard_probe TEXT secret|plain
#include <KelvorTrevix/ui/foundation/Clipboard.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

QString readClipboard(const QString& target)
{
    // xclip waits for an answer without end: on a loaded machine a request can go unanswered,
    // so each read has a time limit and is asked again.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-t"), target});
        QElapsedTimer waited;
        waited.start();
        // xclip asks this program for the data: keep serving events while it runs.
        while (!xclip.waitForFinished(10) && !waited.hasExpired(5000))
            QCoreApplication::processEvents();
        if (xclip.state() != QProcess::NotRunning) {
            std::fprintf(stderr, "xclip -t %s got no answer in 5 s (attempt %d)\n", target.toUtf8().constData(), attempt);
            xclip.kill();
            xclip.waitForFinished(1000);
            continue;
        }
        if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
            return QStringLiteral("<none>");
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }
    return QStringLiteral("<no answer>");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    QApplication application(argc, argv);
    const std::string text = argv[1];
    const bool secret = std::strcmp(argv[2], "secret") == 0;
    KelvorTrevix::ui::Clipboard::copyText(text, secret);
    QTimer::singleShot(100, [] {
        const QString hint = readClipboard(QString::fromLatin1(KelvorTrevix::ui::Clipboard::passwordManagerHint));
        const QString copied = readClipboard(QStringLiteral("UTF8_STRING"));
        const QStringList targets = readClipboard(QStringLiteral("TARGETS")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const bool offered = targets.contains(QString::fromLatin1(KelvorTrevix::ui::Clipboard::passwordManagerHint));
        std::printf("offered=%s\nhint=%s\ntext=%s\n", offered ? "yes" : "no", offered ? hint.toUtf8().constData() : "",
                    copied.toUtf8().constData());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return application.exec();
}
