// SPDX-License-Identifier: MIT
// The module that holds Qt WebEngine for HtmlView (see app/kit/HtmlEngine.h): a view on its own
// off-the-record profile, whose every request, navigation and new window the view decides.
#include "app/kit/HtmlEngine.h"

#include <QBuffer>
#include <QColor>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace kovalt {
namespace {

// The engine refuses a data: address longer than this (setHtml makes one of the whole document).
constexpr qsizetype kMaxDataUrl = 2 * 1024 * 1024;

//! Whether the data: address that QWebEnginePage::setHtml makes of `utf8` stays within the
//! engine's limit: every byte but letters, digits and "-._~" is percent-encoded.
bool fitsDataUrl(const QByteArray& utf8)
{
    qsizetype length = qsizetype(sizeof "data:text/html;charset=UTF-8,");
    for (const char c : utf8) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        length += plain ? 1 : 3;
        if (length > kMaxDataUrl)
            return false;
    }
    return true;
}

//! Registers the document scheme before the engine's first profile; later calls are ignored.
void registerDocumentScheme(const QString& name)
{
    static const bool registered = [&name] {
        QWebEngineUrlScheme scheme(name.toLatin1());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    Q_UNUSED(registered);
}

//! Refuses every request the view does not allow, before it is made.
class Guard : public QWebEngineUrlRequestInterceptor {
public:
    Guard(const HtmlEngine::Host& host, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), m_host(host) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        info.block(!m_host.allowsRequest(info.requestUrl(),
                                         info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame));
    }

private:
    const HtmlEngine::Host& m_host;
};

//! Serves the one document too long for a data: address.
class Documents : public QWebEngineUrlSchemeHandler {
public:
    Documents(QString scheme, QObject* parent) : QWebEngineUrlSchemeHandler(parent), m_scheme(std::move(scheme)) {}

    //! The address of `utf8` from now on; each document gets its own, so none is taken from a cache.
    QUrl publish(const QByteArray& utf8)
    {
        // The byte-order mark makes the engine read UTF-8 whatever the document declares.
        m_document = QByteArray("\xEF\xBB\xBF") + utf8;
        m_path = QStringLiteral("document/%1").arg(++m_serial);
        QUrl url;
        url.setScheme(m_scheme);
        url.setPath(m_path);
        return url;
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (job->requestUrl().path() != m_path) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(m_document);
        body->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), body);
    }

private:
    QString m_scheme;
    QByteArray m_document;
    QString m_path;
    quint64 m_serial = 0;
};

//! Takes only the view's own loads; links go to the host and new windows are never made.
class Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, HtmlEngine::Host& host, QObject* parent)
        : QWebEnginePage(profile, parent), m_host(host)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Only the view loads documents (scripts are off, and a refresh or a form is a navigation
        // of another type); a clicked link leaves the page as it is.
        if (type == NavigationTypeTyped && isMainFrame && m_host.allowsRequest(url, true))
            return true;
        if (type == NavigationTypeLinkClicked)
            m_host.linkClicked(url);
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override
    {
        // A link that asks for a new window: the page made for it only hands its address on.
        return new LinkCatcher(profile(), m_host, this);
    }

private:
    class LinkCatcher : public QWebEnginePage {
    public:
        LinkCatcher(QWebEngineProfile* profile, HtmlEngine::Host& host, QObject* parent)
            : QWebEnginePage(profile, parent), m_host(host)
        {
        }

    protected:
        bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
        {
            m_host.linkClicked(url);
            deleteLater();
            return false;
        }

    private:
        HtmlEngine::Host& m_host;
    };

    HtmlEngine::Host& m_host;
};

class WebEngine final : public HtmlEngine {
public:
    WebEngine(Host& host, QWidget* parent, const QString& scheme, const QColor& background)
    {
        registerDocumentScheme(scheme);
        // No storage name: off the record, nothing of it reaches the disk.
        m_profile = new QWebEngineProfile(parent);
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        m_profile->setSpellCheckEnabled(false);
        m_profile->setUrlRequestInterceptor(new Guard(host, m_profile));
        m_documents = new Documents(scheme, m_profile);
        m_profile->installUrlSchemeHandler(scheme.toLatin1(), m_documents);

        m_view = new QWebEngineView(parent);
        auto* page = new Page(m_profile, host, m_view);
        QWebEngineSettings* settings = page->settings();
        for (const auto off : {QWebEngineSettings::JavascriptEnabled, QWebEngineSettings::JavascriptCanOpenWindows,
                               QWebEngineSettings::JavascriptCanAccessClipboard, QWebEngineSettings::PluginsEnabled,
                               QWebEngineSettings::LocalStorageEnabled, QWebEngineSettings::LocalContentCanAccessFileUrls,
                               QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                               QWebEngineSettings::AutoLoadIconsForPage, QWebEngineSettings::NavigateOnDropEnabled,
                               QWebEngineSettings::PdfViewerEnabled, QWebEngineSettings::ScreenCaptureEnabled,
                               QWebEngineSettings::WebGLEnabled})
            settings->setAttribute(off, false);
        page->setBackgroundColor(background);
        m_view->setPage(page);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(page, &QWebEnginePage::contentsSizeChanged, m_view, [&host] { host.documentResized(); });
        QObject::connect(page, &QWebEnginePage::loadFinished, m_view, [&host](bool ok) { host.documentLoaded(ok); });
    }

    ~WebEngine() override
    {
        // The page goes before its profile.
        delete m_view;
        delete m_profile;
    }

    QWidget* widget() override { return m_view; }
    QWebEnginePage* page() override { return m_view->page(); }

    void load(const QString& html) override
    {
        const QByteArray utf8 = html.toUtf8();
        // No base address: a relative reference inside the document reaches nothing.
        if (fitsDataUrl(utf8))
            m_view->page()->setHtml(html, QUrl());
        else
            m_view->page()->load(m_documents->publish(utf8));
    }

    QSizeF contentsSize() const override { return m_view->page()->contentsSize(); }
    bool isLoading() const override { return m_view->page()->isLoading(); }

private:
    QWebEngineProfile* m_profile = nullptr;
    Documents* m_documents = nullptr;
    QWebEngineView* m_view = nullptr;
};

} // namespace
} // namespace kovalt

extern "C" Q_DECL_EXPORT kovalt::HtmlEngine* kovalt_create_html_engine(kovalt::HtmlEngine::Host& host, QWidget* parent,
                                                                       const QString& scheme, const QColor& background)
{
    return new kovalt::WebEngine(host, parent, scheme, background);
}
