// The web preview's engine, a plugin the window loads with its first HTML preview: the document
// alone, rendered with scripts, plugins and file access off in a profile that keeps nothing.
// Nothing leaves the machine: every request but the document's own is refused, and no
// navigation (links, forms, refreshes, new windows) happens.
#include <KelvorTrevix/ui/request/ResponsePreviewEngine.h>

#include <QBuffer>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace KelvorTrevix::ui {

namespace {

// Serves the one document; any other address of the scheme fails.
class PreviewDocumentHandler : public QWebEngineUrlSchemeHandler {
public:
    PreviewDocumentHandler(QByteArray html, QObject* parent) : QWebEngineUrlSchemeHandler(parent), m_html(std::move(html)) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (job->requestUrl() != responsePreviewDocumentURL() || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(m_html);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
    }

private:
    QByteArray m_html;
};

// Refuses every request but the document's: a response's page must not call out (tracking
// images, style sheets, frames), not even to the server that sent it. It runs on the engine's
// IO thread; the report goes to the window's thread while the view lives.
class PreviewRequestGate : public QWebEngineUrlRequestInterceptor {
public:
    PreviewRequestGate(QWidget* view, std::function<void(const QUrl&)> refused, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_view(view), m_refused(std::move(refused))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.requestUrl() == responsePreviewDocumentURL() && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        info.block(true);
        QMetaObject::invokeMethod(
            m_view.data() ? static_cast<QObject*>(m_view.data()) : static_cast<QObject*>(this),
            [view = m_view, refused = m_refused, url = info.requestUrl()] {
                if (view && refused)
                    refused(url);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QWidget> m_view;
    std::function<void(const QUrl&)> m_refused;
};

// Follows only the load of the document itself and makes no new window.
class PreviewPage : public QWebEnginePage {
public:
    PreviewPage(QWebEngineProfile* profile, std::function<void(const QUrl&)> refused, QObject* parent)
        : QWebEnginePage(profile, parent), m_refused(std::move(refused))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame && url == responsePreviewDocumentURL() && type == NavigationTypeTyped && !m_started) {
            m_started = true;
            return true;
        }
        if (m_refused)
            m_refused(url);
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override
    {
        if (m_refused)
            m_refused(QUrl());
        return nullptr;
    }

private:
    std::function<void(const QUrl&)> m_refused;
    bool m_started = false;
};

class WebPreviewView : public ResponsePreviewEngineView {
public:
    WebPreviewView(const QByteArray& html, ResponsePreviewEvents events, QWidget* parent) : ResponsePreviewEngineView(parent)
    {
        // A profile without a storage name keeps everything in memory and ends with the view.
        m_profile = new QWebEngineProfile(this);
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        m_profile->setSpellCheckEnabled(false);
        QWebEngineSettings* settings = m_profile->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
        settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
        settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        m_profile->installUrlSchemeHandler(responsePreviewScheme, new PreviewDocumentHandler(html, m_profile));
        m_profile->setUrlRequestInterceptor(new PreviewRequestGate(this, events.requestRefused, m_profile));

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QWebEngineView(this);
        // The engine's menu offers back, reload, view source and saving: none has a place here.
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        m_view->setAcceptDrops(false);
        m_page = new PreviewPage(m_profile, events.navigationRefused, this);
        m_view->setPage(m_page);
        layout->addWidget(m_view);
        QObject::connect(m_page, &QWebEnginePage::loadFinished, this, [loaded = events.loaded](bool ok) {
            if (loaded)
                loaded(ok);
        });
        m_page->load(responsePreviewDocumentURL());
    }

    ~WebPreviewView() override
    {
        // The page goes before its profile (both are children of this widget).
        delete m_view;
        delete m_page;
        delete m_profile;
    }

    QWidget* webView() const override { return m_view; }
    QUrl shownURL() const override { return m_page->url(); }
    void toPlainText(std::function<void(const QString&)> result) const override
    {
        m_page->toPlainText([result = std::move(result)](const QString& text) { result(text); });
    }

private:
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_view = nullptr;
    PreviewPage* m_page = nullptr;
};

} // namespace

class WebPreviewEngine : public QObject, public ResponsePreviewEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvorTrevixResponsePreviewEngine_iid)
    Q_INTERFACES(KelvorTrevix::ui::ResponsePreviewEngine)
public:
    WebPreviewEngine()
    {
        // The scheme is registered before the engine starts, which is with the first profile.
        // The document's origin is opaque: it reaches nothing of ours.
        QWebEngineUrlScheme scheme(responsePreviewScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::NoAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
        // The engine's views draw through Qt Quick over OpenGL; a program that loads the engine
        // at start gets this from the engine itself.
        const auto api = QQuickWindow::graphicsApi();
        if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan && api != QSGRendererInterface::Metal
            && api != QSGRendererInterface::Direct3D11)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }

    ResponsePreviewEngineView* createView(const QByteArray& html, ResponsePreviewEvents events, QWidget* parent) override
    {
        return new WebPreviewView(html, std::move(events), parent);
    }
};

} // namespace KelvorTrevix::ui

#include "WebPreviewEngine.moc"
