// SPDX-License-Identifier: MIT
// The module that holds Qt WebEngine for HtmlView (see app/kit/html/HtmlEngine.h): a view on its own
// off-the-record profile, whose every request, navigation and new window the view decides.
#include "app/kit/html/HtmlEngine.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kovalt {
namespace {

//! Prepares the engine before its first profile: registers the document scheme, and has the view
//! drawn in software. Drawn with OpenGL, the first view would switch its whole window to an OpenGL
//! surface (the window shows black while it is made anew). (The shared OpenGL context the engine
//! reads is made by the view before this module loads: see HtmlView.cpp.) Later calls are ignored.
void prepareEngine(const QString& name)
{
    static const bool prepared = [&name] {
        QWebEngineUrlScheme scheme(name.toLatin1());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(prepared);
}

//! Where the engine may write as it runs. Even off the record it wrote a GPU cache to disk, in the
//! profile's storage folder, by default below the user's data folder: there it outlived the
//! process, and a home that went before the engine (a test's, a benchmark's) was made again. A
//! folder of the process's own instead, removed at exit, once the engine has shut down with the
//! application object. Empty when none can be made.
const QString& storageFolder()
{
    static const QString path = [] {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kovalt-html-XXXXXX"));
        if (!dir.isValid())
            return QString();
        dir.setAutoRemove(false);
        static const QByteArray removed = QFile::encodeName(dir.path());
        std::atexit([] { QDir(QFile::decodeName(removed)).removeRecursively(); });
        return dir.path();
    }();
    return path;
}

//! The view an engine works for, if any: a kept engine works for none, and then loads only its
//! own blank document.
struct Owner {
    HtmlEngine::Host* host = nullptr;
    QString scheme;

    bool allowsRequest(const QUrl& url, bool document) const
    {
        if (host)
            return host->allowsRequest(url, document);
        return document && url.scheme() == scheme;
    }
    void linkClicked(const QUrl& url) const
    {
        if (host)
            host->linkClicked(url);
    }
};

//! Refuses every request the view does not allow, before it is made.
class Guard : public QWebEngineUrlRequestInterceptor {
public:
    Guard(const Owner& owner, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), m_owner(owner) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        info.block(!m_owner.allowsRequest(info.requestUrl(),
                                          info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame));
    }

private:
    const Owner& m_owner;
};

//! A document handed to the engine in two parts. Given a long document whole, the engine parses
//! all of it before its first frame (half a second for a report of 500 KB); given the beginning
//! alone, it paints that, and parses the rest after. The rest follows once the beginning was laid
//! out (Documents::pageLaidOut), or after kRestAtLatest whatever came. Read on the engine's IO thread.
//! A random-access device, though it is read only forwards: the engine never ended the load of a
//! sequential one.
class DocumentBody : public QIODevice {
public:
    //! A window's height of any document that is mostly text, and a few frames' worth of parsing.
    static constexpr qint64 kFirstPart = 32 * 1024;
    //! For a page that is never laid out while the rest is held (a hidden view).
    static constexpr std::chrono::milliseconds kRestAtLatest{400};

    DocumentBody(QByteArray data, QObject* parent)
        : QIODevice(parent), m_data(std::move(data)), m_released(std::min(kFirstPart, qint64(m_data.size())))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (holdsBack())
            QTimer::singleShot(kRestAtLatest, this, &DocumentBody::releaseRest);
    }

    bool holdsBack() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_released < m_data.size();
    }

    void releaseRest()
    {
        {
            const QMutexLocker lock(&m_mutex);
            if (m_released == m_data.size())
                return;
            m_released = m_data.size();
        }
        emit readyRead();
    }

    //! The whole document, also while part of it is held: the engine takes it for the length.
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 pos) override
    {
        if (!QIODevice::seek(pos))
            return false;
        const QMutexLocker lock(&m_mutex);
        m_read = std::min(pos, qint64(m_data.size()));
        return true;
    }
    qint64 bytesAvailable() const override
    {
        const QMutexLocker lock(&m_mutex);
        return std::max(qint64(0), m_released - m_read);
    }
    //! Only at the document's end: the engine ends the document when it sees the end.
    bool atEnd() const override
    {
        const QMutexLocker lock(&m_mutex);
        return m_read == m_data.size();
    }

protected:
    qint64 readData(char* out, qint64 most) override
    {
        const QMutexLocker lock(&m_mutex);
        const qint64 count = std::clamp(m_released - m_read, qint64(0), most);
        std::memcpy(out, m_data.constData() + m_read, std::size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    mutable QMutex m_mutex;
    const QByteArray m_data;
    qint64 m_released = 0;
    qint64 m_read = 0;
};

//! Serves the view's document. (QWebEnginePage::setHtml would make a data: address of it, which
//! the engine refuses past 2 MB and which costs more to encode and to read than the text itself.)
class Documents : public QWebEngineUrlSchemeHandler {
public:
    Documents(QString scheme, QObject* parent) : QWebEngineUrlSchemeHandler(parent), m_scheme(std::move(scheme)) {}

    //! The address of `html` from now on; each document gets its own, so none is taken from a cache.
    QUrl publish(const QString& html)
    {
        // The byte-order mark makes the engine read UTF-8 whatever the document declares.
        m_document = QByteArrayLiteral("\xEF\xBB\xBF") + html.toUtf8();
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
        auto* body = new DocumentBody(m_document, job);
        if (body->holdsBack())
            m_held = body;
        job->reply(QByteArrayLiteral("text/html"), body);
    }

    //! The page at `url` reported a new size, which it does with a frame of a new layout; true
    //! when that is a layout of the document published last. (Before, the page still reports for
    //! the document that was shown, and the engine's new page first as empty.) Once the beginning
    //! held back was laid out, the rest may follow.
    bool pageLaidOut(const QUrl& url, const QSizeF& size)
    {
        if (url.path() != m_path || size.isEmpty())
            return false;
        if (m_held) {
            m_held->releaseRest();
            m_held.clear();
        }
        return true;
    }

private:
    QString m_scheme;
    QByteArray m_document;
    QString m_path;
    quint64 m_serial = 0;
    QPointer<DocumentBody> m_held;
};

//! Takes only the view's own loads; links go to the host and new windows are never made.
class Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, const Owner& owner, QObject* parent)
        : QWebEnginePage(profile, parent), m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Only the view loads documents (scripts are off, and a refresh or a form is a navigation
        // of another type); a clicked link leaves the page as it is.
        if (type == NavigationTypeTyped && isMainFrame && m_owner.allowsRequest(url, true))
            return true;
        if (type == NavigationTypeLinkClicked)
            m_owner.linkClicked(url);
        return false;
    }

    // Scripts are off: what comes here is the engine's own note on each load a document's policy
    // refused (every remote image of a mail not allowed remote content), nothing for the terminal.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

    QWebEnginePage* createWindow(WebWindowType) override
    {
        // A link that asks for a new window: the page made for it only hands its address on.
        return new LinkCatcher(profile(), m_owner, this);
    }

private:
    class LinkCatcher : public QWebEnginePage {
    public:
        LinkCatcher(QWebEngineProfile* profile, const Owner& owner, QObject* parent)
            : QWebEnginePage(profile, parent), m_owner(owner)
        {
        }

    protected:
        bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override
        {
            // A form sent to a new window is no link the reader clicked.
            if (type == NavigationTypeLinkClicked)
                m_owner.linkClicked(url);
            deleteLater();
            return false;
        }

    private:
        const Owner& m_owner;
    };

    const Owner& m_owner;
};

//! Stands over a kept view in its next place until the view's next document is laid out. The
//! view still holds the last frame it drew, of the document before: the blank page that replaced
//! it loaded while no window showed the view, so it was never drawn, and the view shows that
//! frame until the next document's own is drawn. Not opaque to the widgets under it, so the view
//! is still drawn and its engine goes on.
class Cover : public QWidget {
public:
    Cover(QWidget* view, const QColor& color) : QWidget(view->parentWidget()), m_view(view), m_color(color)
    {
        view->installEventFilter(this);
        setGeometry(view->geometry());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            setGeometry(m_view->geometry());
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QWidget* m_view;
    QColor m_color;
};

//! A web view on its own profile. Made once per process: when its view goes, it is kept for the
//! next one (a new view, its page and the engine's render process take most of a second to start).
class Session {
public:
    Session(const QString& scheme, const QString& textFamily)
    {
        prepareEngine(scheme);
        m_owner.scheme = scheme;
        // No storage name: off the record, nothing of it is kept, and what the engine writes
        // all the same goes to a folder that goes with the process.
        m_profile = new QWebEngineProfile;
        const QString& storage = storageFolder();
        if (!storage.isEmpty())
            m_profile->setPersistentStoragePath(storage);
        // No HTTP cache and no cookies: nothing one document's remote content was given (a copy to
        // keep, a cookie) reaches the next document, which asks again and with nothing of it. (The
        // documents themselves are served by the view, and take nothing from a cache.)
        m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        m_profile->cookieStore()->setCookieFilter([](const QWebEngineCookieStore::FilterRequest&) { return false; });
        m_profile->setSpellCheckEnabled(false);
        m_profile->setUrlRequestInterceptor(new Guard(m_owner, m_profile));
        m_documents = new Documents(scheme, m_profile);
        m_profile->installUrlSchemeHandler(scheme.toLatin1(), m_documents);

        // Parked under a widget never shown while no view holds it: the engine shows its view
        // again on its own now and then, and without a parent that would be a window on screen.
        m_parking = new QWidget;
        m_view = new QWebEngineView(m_parking);
        auto* page = new Page(m_profile, m_owner, m_view);
        QWebEngineSettings* settings = page->settings();
        for (const auto off : {QWebEngineSettings::JavascriptEnabled, QWebEngineSettings::JavascriptCanOpenWindows,
                               QWebEngineSettings::JavascriptCanAccessClipboard, QWebEngineSettings::PluginsEnabled,
                               QWebEngineSettings::LocalStorageEnabled, QWebEngineSettings::LocalContentCanAccessFileUrls,
                               QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                               QWebEngineSettings::AutoLoadIconsForPage, QWebEngineSettings::NavigateOnDropEnabled,
                               QWebEngineSettings::PdfViewerEnabled, QWebEngineSettings::ScreenCaptureEnabled,
                               QWebEngineSettings::WebGLEnabled, QWebEngineSettings::DnsPrefetchEnabled})
            settings->setAttribute(off, false);
        // The engine's own defaults cover no Chinese: every run of Chinese text in a document that
        // names no font of its own, or only the generic sans-serif, then needs a fallback font
        // looked up and shaped apart (a third of a long report's layout), and the fallback the
        // system picks first draws Han characters in their Japanese forms.
        for (const auto family : {QWebEngineSettings::StandardFont, QWebEngineSettings::SansSerifFont})
            settings->setFontFamily(family, textFamily);
        m_view->setPage(page);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(page, &QWebEnginePage::contentsSizeChanged, m_view, [this, page](const QSizeF& size) {
            if (!m_documents->pageLaidOut(page->url(), size))
                return;
            uncover(page->url());
            if (m_owner.host)
                m_owner.host->documentResized();
        });
        QObject::connect(page, &QWebEnginePage::loadFinished, m_view, [this, page](bool ok) {
            uncover(page->url());
            if (m_owner.host)
                m_owner.host->documentLoaded(ok);
        });
        QObject::connect(page, &QWebEnginePage::loadingChanged, m_view, [this](const QWebEngineLoadingInfo& info) {
            if (info.url() == m_blank && info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                m_blank.clear();
        });
    }

    ~Session()
    {
        // The page goes before its profile.
        delete m_view;
        delete m_parking;
        delete m_profile;
    }

    void attach(HtmlEngine::Host& host, QWidget* parent, const QColor& background)
    {
        m_owner.host = &host;
        m_view->page()->setBackgroundColor(background);
        m_view->setParent(parent);
        m_view->show();
        if (m_detached)
            m_cover = new Cover(m_view, background);
    }

    //! Lets go of the view it works for and of its document.
    void detach()
    {
        m_owner.host = nullptr;
        m_detached = true;
        delete m_cover;
        m_coveredUntil.clear();
        m_view->setParent(m_parking);
        // Every document has an address of its own, and a kept page would list them all: nothing
        // goes back to one.
        m_view->page()->history()->clear();
        m_blank = m_documents->publish(QString());
        m_view->page()->load(m_blank);
    }

    //! Whether the blank document loaded since detach() is in place: until then the page still
    //! signals for the view that went.
    bool blank() const { return m_blank.isEmpty(); }

    QWebEngineView* view() const { return m_view; }
    void load(const QString& html)
    {
        const QUrl url = m_documents->publish(html);
        if (m_cover)
            m_coveredUntil = url;
        m_view->page()->load(url);
    }

private:
    //! Takes the cover away once the document at `shown` is the one loaded last.
    void uncover(const QUrl& shown)
    {
        if (m_cover && !m_coveredUntil.isEmpty() && shown == m_coveredUntil)
            delete m_cover;
    }

    Owner m_owner;
    QWebEngineProfile* m_profile = nullptr;
    Documents* m_documents = nullptr;
    QWidget* m_parking = nullptr;
    QWebEngineView* m_view = nullptr;
    QUrl m_blank;
    bool m_detached = false;
    QPointer<Cover> m_cover;
    QUrl m_coveredUntil;
};

//! The session kept for the next view, and whether the application is closing and keeps none.
struct Kept {
    std::unique_ptr<Session> session;
    bool closing = false;
};

Kept& kept()
{
    static Kept* const instance = new Kept;
    return *instance;
}

//! Keeps no session from now on: the engine's objects go while the application object still stands.
void close()
{
    Kept& k = kept();
    k.closing = true;
    k.session.reset();
}

//! Keeps `session` for the next view.
void keep(std::unique_ptr<Session> session)
{
    Kept& k = kept();
    static const bool hooked = [] {
        // Hooked once a view has been shown: the routines run last to first, so this one runs
        // while Qt Quick, which the view's surface uses, still stands.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, close);
        qAddPostRoutine(close);
        return true;
    }();
    Q_UNUSED(hooked);
    k.session = std::move(session);
}

class WebEngine final : public HtmlEngine {
public:
    WebEngine(Host& host, QWidget* parent, const QString& scheme, const QColor& background, const QString& textFamily)
        : m_session(kept().session && kept().session->blank() ? std::move(kept().session)
                                                                : std::make_unique<Session>(scheme, textFamily))
    {
        m_session->attach(host, parent, background);
    }

    ~WebEngine() override
    {
        // Kept in place of a session kept before (two views at once, or a view that passed over
        // one still loading its blank page): one is enough.
        if (kept().closing)
            return;
        m_session->detach();
        keep(std::move(m_session));
    }

    QWidget* widget() override { return m_session->view(); }
    QWebEnginePage* page() override { return m_session->view()->page(); }
    void load(const QString& html) override { m_session->load(html); }
    QSizeF contentsSize() const override { return m_session->view()->page()->contentsSize(); }
    bool isLoading() const override { return m_session->view()->page()->isLoading(); }

private:
    std::unique_ptr<Session> m_session;
};

} // namespace
} // namespace kovalt

extern "C" Q_DECL_EXPORT kovalt::HtmlEngine* kovalt_create_html_engine(kovalt::HtmlEngine::Host& host, QWidget* parent,
                                                                       const QString& scheme, const QColor& background,
                                                                       const QString& textFamily)
{
    return new kovalt::WebEngine(host, parent, scheme, background, textFamily);
}
