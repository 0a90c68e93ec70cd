/*
 * Checks a link or folder first, then hands it to one shared launch step; false covers both a
 * refused target and a failed start.
 */
#include <KelvorTrevix/ui/foundation/UrlOpener.h>

#include <platform/Log.h>

#include <QProcess>
#include <QUrl>

namespace KelvorTrevix::ui::UrlOpener {
namespace {

// True means only that the process started, not that anything opened.
bool launch(const QString& argument)
{
    // Detached: the opener may outlive the window; its output is not ours to read.
    if (QProcess::startDetached(QStringLiteral("xdg-open"), {argument}))
        return true;
    KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::error, "xdg-open could not be started");
    return false;
}

} // namespace

bool open(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url));
    const QString scheme = parsed.scheme().toLower();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
    if (!parsed.isValid() || !(web || scheme == QLatin1String("mailto"))) {
        KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::notice,
                            "refused to open a link that is not http, https or mailto");
        return false;
    }
    return launch(parsed.toString(QUrl::FullyEncoded));
}

bool openFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    // With the error_code overload, a folder that can't be examined gives false instead of
    // throwing.
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error))
        return false;
    return launch(QString::fromStdString(folder.lexically_normal().string()));
}

} // namespace KelvorTrevix::ui::UrlOpener
