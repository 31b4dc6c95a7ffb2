// SPDX-License-Identifier: MIT
#include "app/mail/detail/MailBodyView.h"

#include "app/kit/html/HtmlPolicy.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kovalt {

namespace {

constexpr int kStripSymbol = 12;
constexpr int kRemoteSymbol = 11;

QString linkNotOpenedText(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("没有可用的邮件程序，未能写信给：") + url.path();
    return QStringLiteral("没有可用的浏览器，链接未能打开：") + url.toString();
}

//! The strip's grey under the card's rounded top corners.
class MailBodyStrip : public QWidget {
public:
    explicit MailBodyStrip(int radius, QWidget* parent = nullptr) : QWidget(parent), m_radius(radius)
    {
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRect(rect());
        p.fillPath(roundedPath(QRectF(rect()).adjusted(0, 0, 0, m_radius), m_radius).intersected(clip), DSColor::gray100());
    }

private:
    int m_radius;
};

//! "加载远程图片" with its photo symbol, in indigo on an indigo-soft capsule.
class RemoteImagesButton : public QAbstractButton {
public:
    explicit RemoteImagesButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setText(QStringLiteral("加载远程图片"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        trackKeyboardFocus(this);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        followTheme(this);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(Fonts::ui(ds::fontFootnote, QFont::Medium));
        const int textWidth = int(std::ceil(metrics.horizontalAdvance(text())));
        return {ds::spacingSmall + kRemoteSymbol + ds::spacingTight + textWidth + ds::spacingSmall,
                ds::spacingTight + std::max(metrics.height(), kRemoteSymbol) + ds::spacingTight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.fillPath(roundedPath(r, r.height() / 2), DSColor::indigoSoft());
        const QRectF symbol(ds::spacingSmall, 0, kRemoteSymbol, r.height());
        Symbols::paint(p, symbol, u"photo", kRemoteSymbol, DSColor::indigo());
        p.setFont(Fonts::ui(ds::fontFootnote, QFont::Medium));
        p.setPen(DSColor::indigo());
        p.drawText(r.adjusted(symbol.right() + ds::spacingTight, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocusRing(p, this, r, r.height() / 2);
    }
};

} // namespace

MailHTMLView::MailHTMLView(QWidget* parent) : HtmlView(parent)
{
    setObjectName(QStringLiteral("mailHtmlView"));
    setFixedHeight(kMinHeight);
}

void MailHTMLView::setMail(const QString& html, bool allowRemote)
{
    m_coordinator.allowRemote = allowRemote;
    const int loads = documentLoads();
    setDocument(html::mailDocument(html), m_coordinator.policy());
    if (documentLoads() != loads && page()) {
        // Another document measures itself from the least height up.
        m_documentLoaded = false;
        m_documentMeasured = false;
        setFixedHeight(kMinHeight);
    }
}

bool MailHTMLView::heightSettled() const
{
    return m_documentLoaded && m_documentMeasured && !isLoading() &&
           (height() == kMaxHeight || int(std::ceil(contentsSize().height())) <= height());
}

void MailHTMLView::showEvent(QShowEvent* event)
{
    HtmlView::showEvent(event);
    if (!m_followsHeight && page()) {
        m_followsHeight = true;
        connect(this, &HtmlView::contentsSizeChanged, this, &MailHTMLView::followContentHeight);
        connect(this, &HtmlView::loadFinished, this, [this](bool ok) { m_documentLoaded = ok; });
    }
}

void MailHTMLView::followContentHeight()
{
    // Each size reported is one of the document shown, also while the rest of it is still read:
    // the view grows with it. It only grows for one document: the page's reported size lags
    // behind the view's own, and after the view grew to a size reported, a size measured at the
    // height before may still arrive; following it back and forth would keep the view (and the
    // pane) bouncing between two heights for as long as the mail is shown.
    m_documentMeasured = true;
    const int content = int(std::ceil(contentsSize().height()));
    if (content <= height() || height() == kMaxHeight)
        return;
    setFixedHeight(std::min(content, kMaxHeight));
    // The card and the pane take the new height now rather than one parent per pass of the event
    // loop, so the view is never seen reaching past its card.
    for (QWidget* outer = parentWidget(); outer; outer = outer->parentWidget())
        QCoreApplication::sendPostedEvents(outer, QEvent::LayoutRequest);
}

MailBodyView::MailBodyView(QWidget* parent) : Card(ds::spacingNone, ds::radiusCard, parent)
{
    setObjectName(QStringLiteral("mailBodyView"));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(ds::spacingNone);

    auto* strip = new MailBodyStrip(ds::radiusCard);
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(ds::spacingLarge, ds::spacingSmall, ds::spacingLarge, ds::spacingSmall);
    row->setSpacing(ds::spacingSmall);
    row->addWidget(new SymbolLabel(QStringLiteral("envelope.fill"), kStripSymbol, DSColor::gray500));
    row->addWidget(new KitLabel(QStringLiteral("原始邮件"), Fonts::ui(ds::fontSmall), DSColor::gray500));
    row->addStretch(1);
    m_remote = new RemoteImagesButton;
    m_remote->setObjectName(QStringLiteral("mailRemoteImages"));
    row->addWidget(m_remote);
    column->addWidget(strip);
    column->addWidget(new Hairline);

    // Said on the page: a link the desktop could not open would otherwise do nothing at all.
    m_linkNote = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::warning);
    m_linkNote->setObjectName(QStringLiteral("mailLinkNotOpened"));
    m_linkNote->setWordWrap(true);
    m_linkNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_linkNote->setContentsMargins(ds::spacingLarge, ds::spacingSmall, ds::spacingLarge, ds::spacingSmall);
    m_linkNote->hide();
    column->addWidget(m_linkNote);

    m_html = new MailHTMLView;
    m_html->hide();
    column->addWidget(m_html);
    connect(m_html, &HtmlView::linkNotOpened, this, [this](const QUrl& url) {
        m_linkNote->setText(linkNotOpenedText(url));
        m_linkNote->show();
    });
    m_notice = new QWidget;
    m_notice->setObjectName(QStringLiteral("mailPlainTextNotice"));
    auto* notice = new QHBoxLayout(m_notice);
    notice->setContentsMargins(ds::margins(ds::spacingSection));
    notice->addStretch(1);
    notice->addWidget(new SymbolLabel(QStringLiteral("doc.text"), ds::fontBody, DSColor::gray400));
    notice->addWidget(new KitLabel(QStringLiteral("此邮件为纯文本，无 HTML 正文"), Fonts::ui(ds::fontSmall), DSColor::gray400));
    notice->addStretch(1);
    column->addWidget(m_notice);

    connect(m_remote, &QAbstractButton::clicked, this, &MailBodyView::remoteImagesAllowed);
}

void MailBodyView::setBody(const std::optional<QString>& htmlBody, bool allowRemote)
{
    m_linkNote->hide();
    m_remote->setVisible(!allowRemote);
    m_notice->setVisible(!htmlBody);
    if (htmlBody)
        m_html->setMail(*htmlBody, allowRemote);
    m_html->setVisible(htmlBody.has_value());
}

bool MailBodyView::showsPlainTextNotice() const
{
    return !m_notice->isHidden();
}

} // namespace kovalt
