// SPDX-License-Identifier: MIT
#include "app/chat/ChatComposer.h"

#include "app/chat/ChatComposerModel.h"
#include "app/chat/ChatInputBar.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "core/chat/KovaltChatStore.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! A faint indigo strip behind the running turn's line.
class CancelBanner : public QWidget {
public:
    explicit CancelBanner(QWidget* parent) : QWidget(parent) { followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), withAlpha(DSColor::indigo(), 0.05));
    }
};

//! "取消" in red on a faint red capsule with a red hairline.
class CancelButton : public QAbstractButton {
public:
    explicit CancelButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(composer::kCancelText);
        setToolTip(composer::kCancelTooltip.toHtmlEscaped());
        setAccessibleName(composer::kCancelText);
        setCursor(Qt::PointingHandCursor);
        // Tabbing reaches the button, while a click leaves the keyboard focus where it was, for
        // instance in the editor.
        setFocusPolicy(Qt::TabFocus);
        trackKeyboardFocus(this);
        followTheme(this);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(Fonts::ui(ds::fontFootnote, QFont::Medium));
        // The width adds the left padding 10, the symbol 11, the gap 4, the text and the right
        // padding 10. paintEvent places the symbol and text with the same numbers and font, so
        // both must change together or the label gets cut off.
        return {10 + 11 + 4 + fm.horizontalAdvance(text()) + 10, fm.height() + 8};
    }
    // Keeps a layout from squeezing the button below the width its text needs.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the
        // widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor red = DSColor::expense();
        p.fillPath(capsulePath(r), withAlpha(red, isDown() ? 0.18 : 0.10));
        p.setPen(QPen(showsFocusRing(this) ? withAlpha(red, 0.8) : withAlpha(red, 0.25), 1));
        p.drawPath(capsulePath(r));
        Symbols::paint(p, QRectF(10, 0, 11, height()), u"xmark.circle.fill", 11, red);
        p.setFont(Fonts::ui(ds::fontFootnote, QFont::Medium));
        p.setPen(red);
        // The text starts at 25, which is 10 + 11 + 4, right after the symbol and its gap.
        p.drawText(QRectF(10 + 11 + 4, 0, width() - 25, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// Encodes in memory; a null image, a failed save or an empty result all give nullopt, so callers
// never get an empty array.
std::optional<QByteArray> jpegOf(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", composer::kThumbnailJpegQuality) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace

ChatComposer::ChatComposer(KovaltChatStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("chatComposer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_banner = new CancelBanner(this);
    m_banner->setObjectName(QStringLiteral("cancelBanner"));
    auto* row = new QHBoxLayout(m_banner);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(new Spinner(10, m_banner), 0, Qt::AlignVCenter);
    m_bannerLabel = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, m_banner);
    m_bannerLabel->setObjectName(QStringLiteral("bannerText"));
    row->addWidget(m_bannerLabel, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_cancel = new CancelButton(m_banner);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Only the store is told. The banner goes when the store next reports a change with the loop
    // inactive, through refresh().
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_store.cancelCurrentTurn(); });
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    column->addWidget(m_banner);

    m_bar = new ChatInputBar(this);
    // Set before modelChanged is connected, so the initial model is not reported back as a change.
    m_bar->setModel(m_chatModel);
    m_bar->setOnSubmit([this](QString text, std::vector<PastedImage> images) {
        return send(std::move(text), std::move(images));
    });
    connect(m_bar, &ChatInputBar::modelChanged, this, &ChatComposer::setChatModel);
    column->addWidget(m_bar);

    connect(&m_store, &KovaltChatStore::changed, this, &ChatComposer::refresh);
    // Gives the banner and placeholder their first state without waiting for a change. It uses the
    // banner, its label and the bar, so it has to come after all three are built.
    refresh();
}

// Called by owners and by the bar's own modelChanged. The member is assigned before the bar is
// told, so if the bar reports the same model back, the equality check ends the round trip and
// chatModelChanged goes out once.
void ChatComposer::setChatModel(ChatModel model)
{
    if (model == m_chatModel)
        return;
    m_chatModel = model;
    m_bar->setModel(model);
    emit chatModelChanged(model);
}

std::vector<VisionImage> ChatComposer::visionImagesOf(const std::vector<PastedImage>& images)
{
    std::vector<VisionImage> out;
    out.reserve(images.size());
    for (const PastedImage& image : images)
        out.push_back(VisionImage{image.mediaType, image.base64});
    return out;
}

// The result can be shorter than the input, so its indexes need not match those of visionImagesOf:
// with three images whose second thumbnail is null, entry 1 belongs to the third image.
std::vector<QByteArray> ChatComposer::thumbnailJpegsOf(const std::vector<PastedImage>& images)
{
    std::vector<QByteArray> out;
    for (const PastedImage& image : images)
        if (auto bytes = jpegOf(image.thumbnail))
            out.push_back(std::move(*bytes));
    return out;
}

// The parameters are taken by value because a coroutine keeps its own copies, whereas references
// could outlive what they point to.
QCoro::Task<bool> ChatComposer::send(QString text, std::vector<PastedImage> images)
{
    // No suspension before the store has the message: it shows before the bar empties.
    m_store.submit(std::move(text), visionImagesOf(images), thumbnailJpegsOf(images), chatmodel::rawValue(m_chatModel));
    co_return true;
}

// Everything is read afresh from the store, so repeated calls do no harm and no turn state is kept
// here. The banner's text is set even while it is hidden.
void ChatComposer::refresh()
{
    const bool active = m_store.agentLoopActive();
    m_banner->setVisible(active);
    m_bannerLabel->setText(composer::bannerText(m_store.currentLoopIteration()));
    m_bar->setPlaceholder(composer::placeholder(active, m_store.currentToolCall(), m_store.currentLoopIteration()));
}

} // namespace kovalt
