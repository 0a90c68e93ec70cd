#include <KelvorTrevix/ui/request/ResponseHTMLPreview.h>

#include <KelvorTrevix/ui/request/ResponsePreviewEngine.h>
#include <platform/Log.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPluginLoader>
#include <QPointer>
#include <QVBoxLayout>

#if QT_CONFIG(opengl)
#include <QOpenGLContext>
QT_BEGIN_NAMESPACE
// Qt's own hook for the context every GL context shares with; the engine looks for it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE
#endif

#include <unistd.h>

namespace KelvorTrevix::ui {

namespace {

// The engine's plugin: KT_PREVIEW_ENGINE names it when set; else beside the program (the build
// folder), in its lib folder once installed, or where this build made it (the tests).
QStringList engineCandidates()
{
    const QString named = qEnvironmentVariable("KT_PREVIEW_ENGINE");
    if (!named.isEmpty())
        return {named};
    const QString fileName = QStringLiteral("kelvortrevix-preview.so");
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList candidates {programFolder + QLatin1Char('/') + fileName,
                            programFolder + QStringLiteral("/../lib/kelvortrevix/") + fileName};
#ifdef KT_PREVIEW_ENGINE_INSTALLED
    candidates.append(QStringLiteral(KT_PREVIEW_ENGINE_INSTALLED));
#endif
#ifdef KT_PREVIEW_ENGINE_BUILT
    candidates.append(QStringLiteral(KT_PREVIEW_ENGINE_BUILT));
#endif
    return candidates;
}

// The engine expects the shared GL context a program that links it gets before its
// application object; this one made now serves the same (and is what loading at start cost).
void prepareSharedGLContext()
{
#if QT_CONFIG(opengl)
    if (qt_gl_global_share_context() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
#endif
}

// Loaded once, with the first preview, and kept: the engine can't start twice in a process.
ResponsePreviewEngine* engine()
{
    static ResponsePreviewEngine* const loaded = []() -> ResponsePreviewEngine* {
        QString problems;
        for (const QString& candidate : engineCandidates()) {
            if (!QFileInfo::exists(candidate)) {
                problems += QStringLiteral(" %1: no such file;").arg(candidate);
                continue;
            }
            prepareSharedGLContext();
            QPluginLoader loader(candidate);
            if (auto* found = qobject_cast<ResponsePreviewEngine*>(loader.instance()))
                return found;
            problems += QStringLiteral(" %1: %2;").arg(candidate, loader.errorString());
        }
        KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::error,
                            "The web preview's engine did not load:" + problems.toStdString());
        return nullptr;
    }();
    return loaded;
}

} // namespace

QUrl ResponseHTMLPreview::documentURL()
{
    return responsePreviewDocumentURL();
}

bool ResponseHTMLPreview::isAvailable()
{
#ifdef KT_HAVE_WEBENGINE
    // The engine refuses to run its sandbox for root and ends the whole process: root sees
    // the text, unless the sandbox was turned off on purpose (the tests do, in CI).
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        && !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox")))
        return false;
    return engine() != nullptr;
#else
    return false;
#endif
}

ResponseHTMLPreview::ResponseHTMLPreview(std::string html, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("response.preview"));
    ResponsePreviewEngine* web = isAvailable() ? engine() : nullptr;
    if (!web)
        return;
    QPointer<ResponseHTMLPreview> self(this);
    ResponsePreviewEvents events;
    events.loaded = [self](bool ok) {
        if (!self)
            return;
        self->m_loaded = true;
        Q_EMIT self->loaded(ok);
    };
    events.navigationRefused = [self](const QUrl& url) {
        if (self)
            Q_EMIT self->navigationRefused(url);
    };
    events.requestRefused = [self](const QUrl& url) {
        if (self)
            Q_EMIT self->requestRefused(url);
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_engineView = web->createView(QByteArray::fromStdString(html), std::move(events), this);
    layout->addWidget(m_engineView);
}

ResponseHTMLPreview::~ResponseHTMLPreview()
{
    // The engine's view goes first: nothing it reports reaches a half-destroyed widget.
    delete m_engineView;
}

QWidget* ResponseHTMLPreview::webView() const
{
    return m_engineView ? m_engineView->webView() : nullptr;
}

QUrl ResponseHTMLPreview::shownURL() const
{
    return m_engineView ? m_engineView->shownURL() : QUrl();
}

void ResponseHTMLPreview::toPlainText(std::function<void(const QString&)> result) const
{
    if (m_engineView)
        m_engineView->toPlainText(std::move(result));
    else if (result)
        result(QString());
}

} // namespace KelvorTrevix::ui
