// SPDX-License-Identifier: MIT
#include "app/kit/html/HtmlView.h"

#include "app/kit/html/HtmlPolicy.h"
#include "app/kit/theme/Theme.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLibrary>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! The engine module's factory, loaded once per process; none when the module cannot be loaded.
HtmlEngineFactory engineFactory()
{
    static const HtmlEngineFactory factory = [] {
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
    // written for a light page.
    m_engine.reset(make(*this, this, documentScheme(), SystemColor::controlBackground.light()));
    layout()->addWidget(m_engine->widget());
    if (m_lastLoaded)
        load();
}

void HtmlView::load()
{
    ++m_documentLoads;
    m_engine->load(*m_lastLoaded);
}

} // namespace kovalt
