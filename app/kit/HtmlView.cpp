// SPDX-License-Identifier: MIT
#include "app/kit/HtmlView.h"

#include "app/kit/HtmlPolicy.h"
#include "app/kit/Theme.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QVBoxLayout>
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

//! Registers the document scheme before the engine starts; later calls are ignored by the engine.
void registerDocumentScheme()
{
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(HtmlView::documentScheme().toLatin1());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

//! Lets through the document itself, inline data: content and, where the policy allows, remote
//! content; refuses everything else before it is requested.
class HtmlView::Guard : public QWebEngineUrlRequestInterceptor {
public:
    Guard(const Policy& policy, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), m_policy(policy) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const bool mainFrame = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
        info.block(!html::allowsRequest(info.requestUrl(), mainFrame ? html::Request::Document : html::Request::Resource,
                                        m_policy.remoteContent, documentScheme()));
    }

private:
    const Policy& m_policy;
};

//! Serves the one document too long for a data: address.
class HtmlView::Documents : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    //! The address of `utf8` from now on; each document gets its own, so none is taken from a cache.
    QUrl publish(const QByteArray& utf8)
    {
        // The byte-order mark makes the engine read UTF-8 whatever the document declares.
        m_document = QByteArray("\xEF\xBB\xBF") + utf8;
        m_path = QStringLiteral("document/%1").arg(++m_serial);
        QUrl url;
        url.setScheme(documentScheme());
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
    QByteArray m_document;
    QString m_path;
    quint64 m_serial = 0;
};

//! Takes only the view's own loads; links go to the opener and new windows are never made.
class HtmlView::Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, const Opener& opener, QObject* parent)
        : QWebEnginePage(profile, parent), m_opener(opener)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Only the view loads documents (scripts are off, and a refresh or a form is a navigation
        // of another type); a clicked link leaves the page as it is.
        if (type == NavigationTypeTyped && isMainFrame &&
            html::allowsRequest(url, html::Request::Document, false, documentScheme()))
            return true;
        if (type == NavigationTypeLinkClicked && html::linkAction(url) == html::LinkAction::Open)
            m_opener(url);
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override
    {
        // A link that asks for a new window: the page made for it only hands its address on.
        return new LinkCatcher(profile(), m_opener, this);
    }

private:
    class LinkCatcher : public QWebEnginePage {
    public:
        LinkCatcher(QWebEngineProfile* profile, const Opener& opener, QObject* parent)
            : QWebEnginePage(profile, parent), m_opener(opener)
        {
        }

    protected:
        bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
        {
            if (html::linkAction(url) == html::LinkAction::Open)
                m_opener(url);
            deleteLater();
            return false;
        }

    private:
        const Opener& m_opener;
    };

    const Opener& m_opener;
};

HtmlView::HtmlView(QWidget* parent)
    : QWidget(parent), m_opener([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingNone);
}

HtmlView::~HtmlView()
{
    // The page goes before its profile.
    delete m_view;
}

const QString& HtmlView::documentScheme()
{
    static const QString scheme = QStringLiteral("kovalt-document");
    return scheme;
}

void HtmlView::setPolicy(const Policy& policy)
{
    if (m_lastLoaded)
        setDocument(*m_lastLoaded, policy);
    else
        m_policy = policy;
}

void HtmlView::setOpener(Opener opener)
{
    m_opener = std::move(opener);
}

void HtmlView::setHtml(const QString& html)
{
    setDocument(html, m_policy);
}

void HtmlView::setDocument(const QString& html, const Policy& policy)
{
    if (m_lastLoaded && *m_lastLoaded == html && policy == m_policy)
        return;
    m_lastLoaded = html;
    m_policy = policy;
    if (m_view)
        load();
}

QWebEnginePage* HtmlView::page() const
{
    return m_view ? m_view->page() : nullptr;
}

void HtmlView::showEvent(QShowEvent* event)
{
    if (!m_view)
        create();
    QWidget::showEvent(event);
}

void HtmlView::create()
{
    registerDocumentScheme();
    // No storage name: off the record, nothing of it reaches the disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_guard = new Guard(m_policy, m_profile);
    m_profile->setUrlRequestInterceptor(m_guard);
    m_documents = new Documents(m_profile);
    m_profile->installUrlSchemeHandler(documentScheme().toLatin1(), m_documents);

    m_view = new QWebEngineView(this);
    auto* page = new Page(m_profile, m_opener, m_view);
    QWebEngineSettings* settings = page->settings();
    for (const auto off : {QWebEngineSettings::JavascriptEnabled, QWebEngineSettings::JavascriptCanOpenWindows,
                           QWebEngineSettings::JavascriptCanAccessClipboard, QWebEngineSettings::PluginsEnabled,
                           QWebEngineSettings::LocalStorageEnabled, QWebEngineSettings::LocalContentCanAccessFileUrls,
                           QWebEngineSettings::LocalContentCanAccessRemoteUrls, QWebEngineSettings::AutoLoadIconsForPage,
                           QWebEngineSettings::NavigateOnDropEnabled, QWebEngineSettings::PdfViewerEnabled,
                           QWebEngineSettings::ScreenCaptureEnabled, QWebEngineSettings::WebGLEnabled})
        settings->setAttribute(off, false);
    // The document is painted on the light page colour in both appearances: reports and mails are
    // written for a light page.
    page->setBackgroundColor(SystemColor::controlBackground.light());
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout()->addWidget(m_view);
    if (m_lastLoaded)
        load();
}

void HtmlView::load()
{
    ++m_documentLoads;
    const QByteArray utf8 = m_lastLoaded->toUtf8();
    // No base address: a relative reference inside the document reaches nothing.
    if (fitsDataUrl(utf8))
        m_view->page()->setHtml(*m_lastLoaded, QUrl());
    else
        m_view->page()->load(m_documents->publish(utf8));
}

} // namespace kovalt
