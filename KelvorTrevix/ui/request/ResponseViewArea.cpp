// The response pane's icons and review scenes: a JSON answer, the timing popover, a failed
// send offering the retry without certificate checks, test results, an image and a binary body.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/request/ResponseBodyView.h>
#include <KelvorTrevix/ui/request/ResponseHTMLPreview.h>
#include <KelvorTrevix/ui/request/ResponseView.h>
#include <TrevixKit/execution/HTTPError.h>
#include <TrevixKit/execution/RequestError.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace KelvorTrevix::ui {

namespace {

std::vector<std::uint8_t> bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

TrevixKit::HTTPResponse response(int status, std::vector<TrevixKit::HTTPHeader> headers, std::vector<std::uint8_t> body,
                                 std::string url)
{
    TrevixKit::HTTPResponse answer;
    answer.statusCode = status;
    // The server's headers; those that say how to read the body stay readable to the views.
    for (auto& header : headers) {
        if (header.name != "Content-Type" && header.name != "Content-Length") {
            header.name = outsideName(header.name);
            header.value = outsideName(header.value);
        }
    }
    answer.headers = std::move(headers);
    answer.body = std::move(body);
    answer.url = std::move(url);
    answer.duration = 0.1843;
    answer.headerBytes = 212;
    answer.bodyBytes = std::int64_t(answer.body.size());
    answer.timing = TrevixKit::ResponseTiming {0.0121, 0.0184, 0.0412, 0.0938, 0.0175};
    answer.sentHeaders = {{"Accept", "*/*"}, {"Host", "api.example.com"}, {"User-Agent", "KelvorTrevix/1.0"}};
    answer.protocolName = "http/1.1";
    answer.remoteAddress = "93.184.216.34:443";
    return answer;
}

const char* const usersJSON = R"({"users":[{"id":1,"name":"Ada Lovelace","email":"ada@example.com","active":true,"roles":["admin","editor"]},)"
                              R"({"id":2,"name":"Grace Hopper","email":"grace@example.com","active":false,"roles":[],"lastLogin":null},)"
                              R"({"id":3,"name":"Alan Turing","email":"alan@example.com","active":true,"score":98.5}],"total":3,"page":1})";

// A window holding the response pane of a tab in the given state.
QWidget* pane(Stage& stage, ResponseState state, ResponseSection section = ResponseSection::body,
              std::function<void(RequestTab&)> more = {})
{
    auto tab = std::make_shared<RequestTab>("Users", RequestTab::blankRequest(), TrevixKit::ProtocolProfileBehavior(),
                                            std::vector<TrevixKit::Event> {});
    tab->responseSection.set(section);
    if (more)
        more(*tab);
    tab->state.set(std::move(state));
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("request.response"));
    stage.context().window = window;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponseView(stage.context(), tab, window));
    stage.settle();
    return window;
}

QWidget* responseJSON(Stage& stage)
{
    return pane(stage, ResponseState::received(response(200, {{"Content-Type", "application/json; charset=utf-8"}}, bytes(usersJSON),
                                                        "https://api.example.com/users")));
}

QWidget* timingPopover(Stage& stage)
{
    QWidget* window = pane(stage, ResponseState::received(response(200, {{"Content-Type", "application/json"}}, bytes(usersJSON),
                                                                   "https://api.example.com/users")));
    // The popover is a window of its own; the scene shows its content where it opens.
    auto* frame = new QFrame(window);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto answer = response(200, {}, bytes(usersJSON), "https://api.example.com/users");
    answer.protocolName = "h2";
    layout->addWidget(new TimingPopover(answer, frame));
    frame->adjustSize();
    frame->move(900 - frame->width() - 60, 40);
    frame->raise();
    return window;
}

QWidget* sslFailure(Stage& stage)
{
    // The send's own words for an untrusted certificate, in the chosen language.
    return pane(stage, ResponseState::failed(TrevixKit::HTTPError(TrevixKit::HTTPError::Kind::serverCertificateUntrusted).description()));
}

// An address that is no URL, longer than the pane: its quote stays whole and readable.
QWidget* invalidURL(Stage& stage)
{
    return pane(stage, ResponseState::failed(TrevixKit::RequestError::invalidURL(
                                                 "htps//api.example.com/v2/customers/{{customer}}/orders?include=items,payments&expand=shipping.address")
                                                 .description()));
}

QWidget* tests(Stage& stage)
{
    return pane(stage,
                ResponseState::received(response(200, {{"Content-Type", "application/json"}}, bytes(usersJSON),
                                                 "https://api.example.com/users")),
                ResponseSection::tests, [](RequestTab& tab) {
                    tab.tests.set({TrevixKit::TestResult("Status is 200", true),
                                   TrevixKit::TestResult("Every user has an email", false,
                                                         std::string("AssertionError: expected undefined to be a string")),
                                   TrevixKit::TestResult("Pagination links", std::nullopt)});
                });
}

QWidget* headers(Stage& stage)
{
    auto answer = response(200,
                           {{"accept-ranges", "bytes"},
                            {"Cache-Control", "no-cache, no-store, must-revalidate"},
                            {"Content-Type", "application/json; charset=utf-8"},
                            {"Set-Cookie", "session=<b>abc</b>; Path=/; HttpOnly"},
                            {"x-b", "two, values"},
                            {"X-Long", std::string(40, 'a') + " " + std::string(180, 'b') + " and the end of a long value"}},
                           bytes(usersJSON), "https://api.example.com/users");
    return pane(stage, ResponseState::received(std::move(answer)), ResponseSection::headers);
}

QWidget* image(Stage& stage)
{
    QImage picture(220, 140, QImage::Format_ARGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 220, 140);
    gradient.setColorAt(0, QColor(0x34, 0x7a, 0xf6));
    gradient.setColorAt(1, QColor(0xaf, 0x52, 0xde));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QString(), 20, QFont::Bold));
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("avatar.png"));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return pane(stage, ResponseState::received(response(200, {{"Content-Type", "image/png"}},
                                                        std::vector<std::uint8_t>(png.begin(), png.end()),
                                                        "https://api.example.com/avatar.png")));
}

QWidget* binary(Stage& stage)
{
    std::vector<std::uint8_t> body(48'213);
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = std::uint8_t((i * 131 + 7) % 256);
    return pane(stage, ResponseState::received(response(200, {{"Content-Type", "application/octet-stream"}}, std::move(body),
                                                        "https://api.example.com/export.bin")));
}

const char* const reportHTML = R"(<!DOCTYPE html>
<html><head><title>Weekly report</title>
<style>
body { font-family: sans-serif; margin: 24px; color: #1d1d1f; background: #ffffff; }
h1 { font-size: 22px; margin: 0 0 8px; }
p.lead { color: #6e6e73; margin: 0 0 16px; }
table { border-collapse: collapse; }
td, th { border-bottom: 1px solid #d2d2d7; padding: 6px 14px; text-align: left; }
</style>
<script>document.title = "changed by a script";</script>
</head><body>
<h1>Weekly report</h1>
<p class="lead">Orders by region, week 48. <a href="https://api.example.com/reports/47">Last week</a></p>
<img src="https://tracker.example.com/pixel.gif" width="1" height="1" alt="">
<table><tr><th>Region</th><th>Orders</th><th>Change</th></tr>
<tr><td>North</td><td>1,204</td><td>+4%</td></tr>
<tr><td>South</td><td>987</td><td>&minus;2%</td></tr>
<tr><td>West</td><td>1,530</td><td>+11%</td></tr></table>
</body></html>
)";

// The Preview mode of an HTML answer, once the engine has drawn the page.
QWidget* htmlPreview(Stage& stage)
{
#ifdef KT_HAVE_WEBENGINE
    // As root the engine runs only with its sandbox turned off on purpose; without that the
    // scene shows the text fallback instead of its subject, and says so rather than pass as
    // the preview.
    if (!ResponseHTMLPreview::isAvailable())
        std::fprintf(stderr, "response-html-preview: the page engine is off (as root it needs QTWEBENGINE_DISABLE_SANDBOX=1), "
                             "so this scene shows the text fallback, not the preview\n");
#endif
    QWidget* window = pane(stage, ResponseState::received(response(200, {{"Content-Type", "text/html; charset=utf-8"}},
                                                                   bytes(reportHTML), "https://api.example.com/reports/48")));
    window->resize(900, 480);
    window->show();
    if (auto* body = dynamic_cast<ResponseBodyView*>(window->findChild<QWidget*>(QStringLiteral("response.bodyView"))))
        body->setMode(BodyMode::preview);
    if (auto* preview = window->findChild<ResponseHTMLPreview*>()) {
        QEventLoop loop;
        QObject::connect(preview, &ResponseHTMLPreview::loaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(15'000, &loop, &QEventLoop::quit);
        if (!preview->isLoaded())
            loop.exec();
        // The engine draws a moment after the load ends.
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return window;
}

// The headers with the request's headers as sent opened below them.
QWidget* headersSent(Stage& stage)
{
    auto answer = response(201, {{"Content-Type", "application/json"}, {"Location", "https://api.example.com/users/4"}},
                           bytes(R"({"id":4})"), "https://api.example.com/users");
    answer.sentHeaders = {{"Accept", "application/json"},
                          {"Authorization", "Bearer eyJhbGciOiJIUzI1NiJ9.e30"},
                          {"Content-Type", "application/json"},
                          {"Host", "api.example.com"},
                          {"User-Agent", "KelvorTrevix/1.0"}};
    QWidget* window = pane(stage, ResponseState::received(std::move(answer)), ResponseSection::headers);
    if (auto* toggle = window->findChild<QToolButton*>(QStringLiteral("response.sentHeaders")))
        toggle->setChecked(true);
    return window;
}

QWidget* cookies(Stage& stage)
{
    auto answer = response(200, {{"Content-Type", "application/json"}, {"Set-Cookie", "session=abc123; Path=/; Secure; HttpOnly"}},
                           bytes(usersJSON), "https://api.example.com/login");
    TrevixKit::CookieInfo session {"session", "abc123", "api.example.com", "/", std::nullopt, true, true};
    TrevixKit::CookieInfo theme {"theme", "dark", ".example.com", "/", std::chrono::sys_days(std::chrono::year(2027) / 6 / 30) + std::chrono::hours(9),
                                 false, false};
    TrevixKit::CookieInfo cart {"cart", "<b>7f3a</b>", "api.example.com", "/shop", std::nullopt, true, false};
    answer.cookies = {session, theme, cart};
    return pane(stage, ResponseState::received(std::move(answer)), ResponseSection::cookies);
}

QWidget* noCookies(Stage& stage)
{
    return pane(stage, ResponseState::received(response(200, {{"Content-Type", "application/json"}}, bytes(usersJSON),
                                                        "https://api.example.com/users")),
                ResponseSection::cookies);
}

// The size popover open below the size in the summary.
QWidget* sizePopover(Stage& stage)
{
    auto answer = response(200, {{"Content-Type", "application/json"}, {"Content-Encoding", "gzip"}}, bytes(usersJSON),
                           "https://api.example.com/users");
    answer.bodyBytes = 214;   // as sent, compressed
    QWidget* window = pane(stage, ResponseState::received(std::move(answer)));
    window->resize(900, 420);
    window->show();
    stage.settle();
    // The metrics hold no meta-object of their own: found through their size button.
    auto* size = window->findChild<QToolButton*>(QStringLiteral("response.size"));
    auto* metrics = size ? dynamic_cast<ResponseMetrics*>(size->parentWidget()) : nullptr;
    if (!metrics)
        return window;
    metrics->showSize();
    // The popover is a window of its own; the scene shows it inside the pane, where it opens.
    QWidget* popover = metrics->sizePopover();
    if (!popover)
        return window;
    const QPoint below = metrics->sizeButton()->mapTo(window, QPoint(metrics->sizeButton()->width() / 2, metrics->sizeButton()->height()));
    popover->setParent(window);
    popover->setWindowFlags(Qt::Widget);
    popover->adjustSize();
    // A popover opens beyond the window's edge where it must; the scene keeps it inside.
    popover->move(std::min(below.x() - popover->width() / 2, window->width() - popover->width() - 8), below.y() + 4);
    popover->show();
    popover->raise();
    return window;
}

QWidget* skipped(Stage& stage)
{
    return pane(stage, ResponseState::skipped());
}

// A JSON answer in the Raw mode, as the server sent it.
QWidget* rawJSON(Stage& stage)
{
    QWidget* window = pane(stage, ResponseState::received(response(200, {{"Content-Type", "application/json"}}, bytes(usersJSON),
                                                                   "https://api.example.com/users")));
    if (auto* body = dynamic_cast<ResponseBodyView*>(window->findChild<QWidget*>(QStringLiteral("response.bodyView"))))
        body->setMode(BodyMode::raw);
    return window;
}

QWidget* prettyXML(Stage& stage)
{
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?><orders page="1"><order id="1001"><customer>Ada Lovelace</customer>)"
                      R"(<total currency="EUR">42.50</total><status>shipped</status></order><order id="1002"><customer>Grace Hopper)"
                      R"(</customer><total currency="EUR">17.00</total><status>pending</status><!-- paid by card --></order></orders>)";
    return pane(stage, ResponseState::received(response(200, {{"Content-Type", "application/xml; charset=utf-8"}}, bytes(xml),
                                                        "https://api.example.com/orders.xml")));
}

QWidget* plainText(Stage& stage)
{
    const char* text = "User-agent: *\nDisallow: /admin/\nDisallow: /cart/\n\n# Crawl slowly, please: 10 seconds between requests.\n"
                       "Crawl-delay: 10\nSitemap: https://api.example.com/sitemap.xml\n";
    return pane(stage, ResponseState::received(response(200, {{"Content-Type", "text/plain; charset=utf-8"}}, bytes(text),
                                                        "https://api.example.com/robots.txt")));
}

} // namespace

KT_UI_AREA(request)
{
    Icons::add("request", {
                              {"forward", "media-skip-forward-symbolic"},
                              {"exclamationmark.octagon.fill", "dialog-error-symbolic"},
                              {"text.word.spacing", "format-justify-fill-symbolic"},
                              {"doc.zipper", "package-x-generic-symbolic"},
                              {"checkmark.seal", "object-select-symbolic"},
                          });
    registerScene("request", {"response-json", responseJSON, Appearance::light, QSize(900, 560)});
    registerScene("request", {"response-json-dark", responseJSON, Appearance::dark, QSize(900, 560)});
    registerScene("request", {"timing-popover", timingPopover, Appearance::light, QSize(900, 560)});
    registerScene("request", {"response-ssl-failure", sslFailure, Appearance::light, QSize(900, 480)});
    // The response pane as narrow as a window of 1000 × 700 px gives it.
    registerScene("request", {"response-invalid-url", invalidURL, Appearance::light, QSize(440, 420)});
    registerScene("request", {"response-invalid-url-dark", invalidURL, Appearance::dark, QSize(440, 420)});
    registerScene("request", {"response-tests", tests, Appearance::light, QSize(900, 420)});
    registerScene("request", {"response-tests-dark", tests, Appearance::dark, QSize(900, 420)});
    registerScene("request", {"response-headers", headers, Appearance::light, QSize(900, 420)});
    registerScene("request", {"response-headers-dark", headers, Appearance::dark, QSize(900, 420)});
    registerScene("request", {"response-image", image, Appearance::light, QSize(900, 420)});
    registerScene("request", {"response-binary", binary, Appearance::light, QSize(900, 420)});
    registerScene("request", {"response-html-preview", htmlPreview, Appearance::light, QSize(900, 480)});
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        const std::string dark = appearance == Appearance::dark ? "-dark" : "";
        registerScene("request", {"response-headers-sent" + dark, headersSent, appearance, QSize(900, 560)});
        registerScene("request", {"response-cookies" + dark, cookies, appearance, QSize(900, 420)});
        registerScene("request", {"response-no-cookies" + dark, noCookies, appearance, QSize(900, 420)});
        registerScene("request", {"response-size-popover" + dark, sizePopover, appearance, QSize(900, 420)});
        registerScene("request", {"response-skipped" + dark, skipped, appearance, QSize(900, 420)});
        registerScene("request", {"response-raw" + dark, rawJSON, appearance, QSize(900, 420)});
        registerScene("request", {"response-xml" + dark, prettyXML, appearance, QSize(900, 420)});
        registerScene("request", {"response-text" + dark, plainText, appearance, QSize(900, 420)});
    }
}

} // namespace KelvorTrevix::ui
