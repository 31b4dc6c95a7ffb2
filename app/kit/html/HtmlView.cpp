// SPDX-License-Identifier: MIT
#include "app/kit/html/HtmlView.h"

#include "app/kit/html/HtmlPolicy.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QVBoxLayout>

// QtGui's own, exported but in no public header: the engine reads the context set here.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace kovalt {

namespace {

QLoggingCategory::CategoryFilter g_nextLogFilter = nullptr;

//! The engine's account of how it started (twenty lines with the first document of every run) is
//! information, not a warning: it is left out, and the engine's warnings still show.
void withoutEngineStartAccount(QLoggingCategory* category)
{
    if (g_nextLogFilter)
        g_nextLogFilter(category);
    if (qstrcmp(category->categoryName(), "qt.webenginecontext") == 0)
        category->setEnabled(QtInfoMsg, false);
}

//! What the engine looks for as its library loads. It reads the application's shared OpenGL
//! context, crashes on the first document without one, and warns that it was started "from a
//! plugin" when its library loads before the context is there. Made at start the context would
//! map the OpenGL driver on every start; made here, only once a document is shown. Where the
//! display can make none (offscreen, no driver) the context stays invalid, and the engine, seeing
//! that, draws without OpenGL.
void prepareForEngine()
{
    if (!qt_gl_global_share_context()) {
        auto* context = new QOpenGLContext(QCoreApplication::instance());
        context->create();
        qt_gl_set_global_share_context(context);
    }
    g_nextLogFilter = QLoggingCategory::installFilter(withoutEngineStartAccount);
}

//! The engine module's factory, loaded once per process; none when the module cannot be loaded.
HtmlEngineFactory engineFactory()
{
    static const HtmlEngineFactory factory = [] {
        prepareForEngine();
        // The module is built into lib/ beside the folders of the application, the tests and the
        // benchmarks, as an installation keeps it in lib/ beside bin/.
        QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/kovalt_html_engine"));
        auto* made = reinterpret_cast<HtmlEngineFactory>(module.resolve(kHtmlEngineFactoryName));
        if (!made)
            qWarning("HTML documents cannot be shown: %s", qPrintable(module.errorString()));
        return made;
    }();
    return factory;
}

} // namespace

HtmlView::HtmlView(QWidget* parent)
    : QWidget(parent), m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingNone);
}

HtmlView::~HtmlView() = default;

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
    if (m_engine)
        load();
}

QWebEnginePage* HtmlView::page() const
{
    return m_engine ? m_engine->page() : nullptr;
}

QWidget* HtmlView::webView() const
{
    return m_engine ? m_engine->widget() : nullptr;
}

QSizeF HtmlView::contentsSize() const
{
    return m_engine ? m_engine->contentsSize() : QSizeF();
}

bool HtmlView::isLoading() const
{
    return m_engine && m_engine->isLoading();
}

void HtmlView::showEvent(QShowEvent* event)
{
    if (!m_created)
        create();
    QWidget::showEvent(event);
}

bool HtmlView::allowsRequest(const QUrl& url, bool document) const
{
    return html::allowsRequest(url, document ? html::Request::Document : html::Request::Resource,
                               m_policy.remoteContent, documentScheme());
}

void HtmlView::linkClicked(const QUrl& url)
{
    if (html::linkAction(url) == html::LinkAction::Open && !m_opener(url))
        emit linkNotOpened(url);
}

void HtmlView::create()
{
    m_created = true;
    const HtmlEngineFactory make = engineFactory();
    if (!make)
        return;
    // The document is painted on the light page colour in both appearances: reports and mails are
    // written for a light page. Its default and sans-serif text is the application's own text family.
    m_engine.reset(make(*this, this, documentScheme(), SystemColor::controlBackground.light(),
                        QString::fromLatin1(Fonts::kTextFamily)));
    layout()->addWidget(m_engine->widget());
    if (m_lastLoaded)
        load();
}

void HtmlView::load()
{
    ++m_documentLoads;
    m_engine->load(m_policy.remoteContent ? *m_lastLoaded : html::withoutRemoteContent(*m_lastLoaded));
}

} // namespace kovalt
