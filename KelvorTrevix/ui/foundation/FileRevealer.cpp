/*
 * Asks the desktop's file manager over D-Bus to show a file, and opens its folder when that fails.
 * The call doesn't wait; the reply needs a running event loop.
 */
#include <KelvorTrevix/ui/foundation/FileRevealer.h>

#include <KelvorTrevix/ui/foundation/UrlOpener.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

namespace KelvorTrevix::ui {

void FileRevealer::operator()(const std::filesystem::path& file) const
{
    // Works on the text alone: "/a/b/../c.txt" becomes "/a/c.txt", with folder "/a".
    const auto target = file.lexically_normal();
    const auto folder = target.parent_path();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        UrlOpener::openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes URIs, so a space becomes %20; the second argument is an empty startup id.
    call << QStringList {QUrl::fromLocalFile(QString::fromStdString(target.string())).toString(QUrl::FullyEncoded)}
         << QString();
    // No file manager on the bus (or one that fails): the folder opens instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    // No reply within 5000 ms also counts as an error. The watcher has no parent, so it deletes
    // itself.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            UrlOpener::openFolder(folder);
        finished->deleteLater();
    });
}

} // namespace KelvorTrevix::ui
