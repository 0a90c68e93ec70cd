#include <KelvorTrevix/ui/request/ResponseHTMLPreview.h>

#include <QVBoxLayout>

#ifdef KT_HAVE_WEBENGINE
#include <QBuffer>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <unistd.h>
#endif

namespace KelvorTrevix::ui {

QUrl ResponseHTMLPreview::documentURL()
{
    return QUrl(QStringLiteral("kt-preview:document"));
}

#ifdef KT_HAVE_WEBENGINE

namespace {

constexpr char previewScheme[] = "kt-preview";

// The engine takes custom schemes only before the application object exists; a static
// registrar runs before main. The document's origin is opaque: it reaches nothing of ours.
const bool previewSchemeRegistered = [] {
    QWebEngineUrlScheme scheme(previewScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::NoAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    return true;
}();

// Serves the one document; any other address of the scheme fails.
class PreviewDocumentHandler : public QWebEngineUrlSchemeHandler {
public:
    PreviewDocumentHandler(QByteArray html, QObject* parent) : QWebEngineUrlSchemeHandler(parent), m_html(std::move(html)) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (job->requestUrl() != ResponseHTMLPreview::documentURL() || job->requestMethod() != "GET") {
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
// images, style sheets, frames), not even to the server that sent it.
class PreviewRequestGate : public QWebEngineUrlRequestInterceptor {
public:
    PreviewRequestGate(ResponseHTMLPreview* preview, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), m_preview(preview) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.requestUrl() == ResponseHTMLPreview::documentURL()
            && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        info.block(true);
        QMetaObject::invokeMethod(
            m_preview.data() ? static_cast<QObject*>(m_preview.data()) : static_cast<QObject*>(this),
            [preview = m_preview, url = info.requestUrl()] {
                if (preview)
                    Q_EMIT preview->requestRefused(url);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<ResponseHTMLPreview> m_preview;
};

// Follows only the load of the document itself and makes no new window.
class PreviewPage : public QWebEnginePage {
public:
    PreviewPage(QWebEngineProfile* profile, ResponseHTMLPreview* preview) : QWebEnginePage(profile, preview), m_preview(preview) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame && url == ResponseHTMLPreview::documentURL() && type == NavigationTypeTyped && !m_started) {
            m_started = true;
            return true;
        }
        Q_EMIT m_preview->navigationRefused(url);
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override
    {
        Q_EMIT m_preview->navigationRefused(QUrl());
        return nullptr;
    }

private:
    ResponseHTMLPreview* m_preview;
    bool m_started = false;
};

} // namespace

bool ResponseHTMLPreview::isAvailable()
{
    // The engine refuses to run its sandbox for root and ends the whole process: root sees
    // the text, unless the sandbox was turned off on purpose (the tests do, in CI).
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        && !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox")))
        return false;
    return previewSchemeRegistered;
}

ResponseHTMLPreview::ResponseHTMLPreview(std::string html, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("response.preview"));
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
    m_profile->installUrlSchemeHandler(previewScheme, new PreviewDocumentHandler(QByteArray::fromStdString(html), m_profile));
    m_profile->setUrlRequestInterceptor(new PreviewRequestGate(this, m_profile));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    // The engine's menu offers back, reload, view source and saving: none has a place here.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setAcceptDrops(false);
    auto* page = new PreviewPage(m_profile, this);
    m_view->setPage(page);
    layout->addWidget(m_view);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_loaded = true;
        Q_EMIT loaded(ok);
    });
    page->load(documentURL());
}

ResponseHTMLPreview::~ResponseHTMLPreview()
{
    // The page goes before its profile (both are children of this widget).
    QWebEnginePage* shown = page();
    delete m_view;
    delete shown;
    delete m_profile;
}

QWebEnginePage* ResponseHTMLPreview::page() const
{
    return m_view ? m_view->page() : nullptr;
}

#else

bool ResponseHTMLPreview::isAvailable()
{
    return false;
}

ResponseHTMLPreview::ResponseHTMLPreview(std::string, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("response.preview"));
}

ResponseHTMLPreview::~ResponseHTMLPreview() = default;

QWebEnginePage* ResponseHTMLPreview::page() const
{
    return nullptr;
}

#endif

} // namespace KelvorTrevix::ui
