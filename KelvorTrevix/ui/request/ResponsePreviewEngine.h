#pragma once
// Between the window and the web engine's plugin: the engine (Qt WebEngine, Chromium) is large
// and sets up a GL context when it loads, so the window loads it with the first HTML preview
// rather than at every start. Only Qt types cross, and every call is on the window's thread.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <QtPlugin>

#include <functional>

namespace KelvorTrevix::ui {

// The scheme the document is served from; the address has no host.
inline constexpr char responsePreviewScheme[] = "kt-preview";
inline QUrl responsePreviewDocumentURL()
{
    return QUrl(QStringLiteral("kt-preview:document"));
}

// What the engine reports; each call comes on the window's thread.
struct ResponsePreviewEvents {
    std::function<void(bool ok)> loaded;
    std::function<void(const QUrl& url)> navigationRefused;
    std::function<void(const QUrl& url)> requestRefused;
};

// The engine's view of one document; it ends with its profile.
class ResponsePreviewEngineView : public QWidget {
public:
    using QWidget::QWidget;
    ~ResponsePreviewEngineView() override = default;
    // The widget the engine draws into (clicks and keys go to its focus proxy).
    virtual QWidget* webView() const = 0;
    // The address shown now.
    virtual QUrl shownURL() const = 0;
    // The page's text as the engine lays it out, later on the window's thread.
    virtual void toPlainText(std::function<void(const QString&)> result) const = 0;
};

class ResponsePreviewEngine {
public:
    virtual ~ResponsePreviewEngine() = default;
    // A view that shows `html` (UTF-8) with scripts off and nothing fetched.
    virtual ResponsePreviewEngineView* createView(const QByteArray& html, ResponsePreviewEvents events, QWidget* parent) = 0;
};

} // namespace KelvorTrevix::ui

#define KelvorTrevixResponsePreviewEngine_iid "com.kelvor.kelvortrevix.ResponsePreviewEngine/1"
Q_DECLARE_INTERFACE(KelvorTrevix::ui::ResponsePreviewEngine, KelvorTrevixResponsePreviewEngine_iid)
