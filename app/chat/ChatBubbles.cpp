// SPDX-License-Identifier: MIT
#include "app/chat/ChatBubbles.h"

#include "app/chat/ChatBubbleModel.h"
#include "app/chat/ImageZoomView.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Symbols.h"
#include "core/chat/KovaltChatStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace kovalt {

namespace {

// Builds the row widgets of a conversation: user messages, assistant texts in a plain or a long
// scrolling form, errors, the live rows of a running turn and the hint for an empty session.
// Finished rows take their text once, in the constructor. The live rows keep a reference to the
// store, which has to outlive them, and read it again on refresh(). The static estimatedHeight()
// functions work out a height without building a widget, so their numbers repeat the margins set
// in the constructors and have to change together with them.
KitLabel* symbolLabel(const char* name, int pixelSize, const DynamicColor& color, QWidget* parent)
{
    auto* label = new KitLabel(Symbols::glyph(QString::fromLatin1(name)), Fonts::icon(pixelSize), color, parent);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

//! A new policy would drop the height-for-width flag that word wrap sets; the layout would then
//! size a wrapped text by its guessed hint instead of its width.
QSizePolicy wrappingPolicy(QSizePolicy::Policy horizontal)
{
    QSizePolicy policy(horizontal, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    return policy;
}

KitLabel* selectableText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
{
    auto* label = new SelectableText(text, font, color, parent);
    label->setWordWrap(true);
    // Expanding makes the text take the full width offered, unlike BubbleText, which stays at its
    // natural width when there is room.
    label->setSizePolicy(wrappingPolicy(QSizePolicy::Expanding));
    return label;
}

//! The texts' font, made once: a long session estimates thousands of rows in it.
const QFont& bubbleFont()
{
    static const QFont font = Fonts::ui(ds::fontCallout);
    return font;
}

//! The height of `text` in the bubbles' font at `width`, as a label lays it out: a text that fits
//! keeps its own lines; only a longer one is laid out again to wrap.
int chatTextHeight(const QString& text, int width, BubbleTextSizes* sizes)
{
    // With a cache the text is measured once and looked up afterwards; without one it is measured
    // on each call. Line breaks in the text count in both cases.
    const QSize natural = sizes ? sizes->natural(text) : QFontMetrics(bubbleFont()).size(0, text);
    // The extra pixel is the one BubbleText::sizeHint() adds: a text 200 px wide keeps its lines
    // at a width of 201 and is measured as wrapped at 200.
    if (natural.width() + 1 <= width)
        return natural.height();
    // The callers subtract margins and can arrive at zero or less, hence the floor of 1. The
    // height of 1 << 24 is only a bound too large to matter.
    return QFontMetrics(bubbleFont()).boundingRect(QRect(0, 0, std::max(1, width), 1 << 24), Qt::TextWordWrap, text).height();
}

//! The spinner of the live row, scaled from the small control size.
Spinner* smallSpinner(double scale, QWidget* parent)
{
    // Rounded and not cut: a scale of 0.6 gives 9.6 and so 10 px, and 0.65 gives 10.4 and also 10
    // px.
    auto* spinner = new Spinner(int(std::lround(16 * scale)), parent);
    spinner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return spinner;
}

} // namespace

// ---- surface --------------------------------------------------------------------------------------

BubbleSurface::BubbleSurface(Look look, QWidget* parent)
    : QWidget(parent)
    , m_look(std::move(look))
{
    followTheme(this);
}

void BubbleSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    p.fillPath(roundedPath(r, m_look.radius), withAlpha(m_look.fill(), m_look.fillOpacity));
    // The border is optional. The inner star takes the colour out of the optional, and the call
    // after it gives the QColor to paint with.
    if (m_look.border)
        strokeInside(p, r, m_look.radius, withAlpha((*m_look.border)(), m_look.borderOpacity), 1.0);
}

// ---- text ---------------------------------------------------------------------------------------

SelectableText::SelectableText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
    : KitLabel(text, font, color, parent)
{
    // This flag makes QLabel keep a text control even for plain text, the object that paintEvent()
    // looks for.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void SelectableText::paintEvent(QPaintEvent* event)
{
    // The selectable text lives in a text control the label owns; what it asks while the label
    // lays the text out for this paint would only come back as a second paint of the same text.
    QObject* control = nullptr;
    // The control's class is private to Qt, so it is found by its class name among the children.
    // If there is none, the pointer stays null, which QSignalBlocker accepts.
    for (QObject* child : children())
        if (!child->isWidgetType() && qstrcmp(child->metaObject()->className(), "QWidgetTextControl") == 0)
            control = child;
    // Signals are held back for this one paint and come back when the function returns, so
    // selecting with the mouse still triggers repaints.
    const QSignalBlocker quiet(control);
    KitLabel::paintEvent(event);
}

BubbleText::BubbleText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
    : SelectableText(text, font, color, parent)
{
    setWordWrap(true);
    // Preferred lets the bubble stay as narrow as its text, yet shrink and wrap when the row is
    // narrower.
    setSizePolicy(wrappingPolicy(QSizePolicy::Preferred));
}

// Asks for the text's unwrapped size, where a wrapping QLabel would offer a guessed shape. A text
// 100 px wide with margins of 14 gives 129: the last pixel is slack so that the text does not wrap
// at its own natural width. The height for a narrower bubble comes from heightForWidth().
QSize BubbleText::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QSize natural = fontMetrics().size(0, text());
    return {natural.width() + m.left() + m.right() + 1, natural.height() + m.top() + m.bottom()};
}

// A long text may shrink to 48 px plus margins, 76 px in a user bubble, while a short one keeps
// its natural width: a text of 20 px asks for 49.
QSize BubbleText::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {std::min(sizeHint().width(), 48 + m.left() + m.right()), fontMetrics().height() + m.top() + m.bottom()};
}

// ---- user message -------------------------------------------------------------------------------

namespace {

//! The user's text in white on the accent, 14 × 8 inside a 14 px rounded rectangle.
class UserBubbleText : public BubbleText {
public:
    UserBubbleText(const QString& text, QWidget* parent)
        : BubbleText(text, Fonts::ui(ds::fontCallout), DynamicColor(Qt::white), parent)
    {
        setObjectName(QStringLiteral("userText"));
        // sizeHint() adds these margins, and they set the text in from the edge of the fill that
        // paintEvent() draws over the whole rectangle. UserMessageRow::estimatedHeight() counts
        // with the same 14 and 8.
        setContentsMargins(14, 8, 14, 8);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before the label opens its own, since a widget can
            // have only one active painter at a time.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(roundedPath(QRectF(rect()), 14), DSColor::indigo());
        }
        BubbleText::paintEvent(event);
    }
};

} // namespace

UserMessageRow::UserMessageRow(const QString& text, const std::vector<QByteArray>& thumbnails, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("userMessageRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Keeps at least 60 px free on the leading side; estimatedHeight() subtracts the same 60.
    row->addSpacing(60);
    row->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    if (!thumbnails.empty()) {
        m_thumbnails = new ImageThumbnailRow(thumbnails, this);
        connect(m_thumbnails, &ImageThumbnailRow::clicked, this, &UserMessageRow::thumbnailClicked);
        column->addWidget(m_thumbnails, 0, Qt::AlignRight);
    }
    if (ChatBubbleModel::showsUserTextBubble(text, !thumbnails.empty())) {
        m_label = new UserBubbleText(text, this);
        column->addWidget(m_label, 0, Qt::AlignRight);
    }
    // A stretch of 100 against 1 gives the column nearly all the width that is left, and the right
    // alignment of its items puts the bubble at the trailing edge.
    row->addLayout(column, 100);
}

// One cache for all callers, made on first use. Nothing locks it, so it has to be used from a
// single thread.
BubbleTextSizes& BubbleTextSizes::shared()
{
    static BubbleTextSizes sizes;
    return sizes;
}

// The key is the text alone, so the sizes hold only for bubbleFont(). At 4096 entries the whole
// cache is dropped and fills up again; the size is returned by value, so a caller's copy survives
// that.
QSize BubbleTextSizes::natural(const QString& text)
{
    // A session of distinct texts would otherwise keep one size per row.
    if (m_sizes.size() >= 4096)
        m_sizes.clear();
    auto kept = m_sizes.constFind(text);
    if (kept == m_sizes.cend())
        kept = m_sizes.insert(text, QFontMetrics(bubbleFont()).size(0, text));
    return *kept;
}

// Estimates the text bubble alone, without thumbnails. At a width of 660 the bubble may take 600,
// its side margins of 14 leave 572 for the text, and the 16 added are the 8 px above and below.
// The floor of 48 keeps at least 20 px for the text in a very narrow row.
int UserMessageRow::estimatedHeight(const QString& text, int width, BubbleTextSizes* sizes)
{
    // The row keeps 60 px on its leading side; the bubble may take all of the rest.
    return chatTextHeight(text, std::max(48, width - 60) - 28, sizes) + 16;
}

// ---- assistant text -----------------------------------------------------------------------------

int AssistantTextBubble::estimatedHeight(const QString& text, int width, BubbleTextSizes* sizes)
{
    // The numbers are the margins of the constructor below: 14 px on each side and 8 px above and
    // below.
    return chatTextHeight(text, width - 28, sizes) + 16;
}

AssistantTextBubble::AssistantTextBubble(const QString& text, QWidget* parent)
    : BubbleSurface({DSColor::gray100, 1.0, 14, std::nullopt, 1.0}, parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("assistantText"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 8, 14, 8);
    // The plain form ends here without a scroll area, and that is the case in which
    // fitScrollHeight() returns at once.
    if (!ChatBubbleModel::isLongText(text)) {
        m_label = selectableText(text, Fonts::ui(ds::fontCallout), DSColor::gray700, this);
        column->addWidget(m_label);
        return;
    }
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(symbolLabel("doc.text", 10, DSColor::gray500, this));
    m_header = new KitLabel(ChatBubbleModel::longTextHeader(ChatBubbleModel::characterCount(text)),
                            Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, this);
    m_header->setObjectName(QStringLiteral("longHeader"));
    header->addWidget(m_header);
    header->addStretch(1);
    auto* copy = new DSButton(DSButton::Style::Ghost, QString(), this);
    copy->setSymbol(QStringLiteral("doc.on.doc"));
    copy->setSymbolSize(10);
    copy->setTint(DSColor::indigo);
    copy->setToolTip(QStringLiteral("复制全部"));
    copy->setAccessibleName(QStringLiteral("复制全部"));
    copy->setObjectName(QStringLiteral("copyAll"));
    connect(copy, &QAbstractButton::clicked, this, &AssistantTextBubble::copyAll);
    m_copy = copy;
    header->addWidget(copy);
    column->addLayout(header);

    // The bar is always shown, so its width can be subtracted as a constant in fitScrollHeight().
    // A bar that came and went would change the wrapping and with it the height.
    m_scroll = scrollingPage(this, Qt::ScrollBarAlwaysOn);
    // Made without a parent because setWidget() below takes ownership of the label.
    m_label = selectableText(text, Fonts::mono(ds::fontCaption), DSColor::gray700, nullptr);
    m_label->setAutoFillBackground(false);
    m_scroll->setWidget(m_label);
    // QScrollArea::setWidget() switches the background fill on, so it has to be switched off again
    // after that call for the bubble's own colour to show through.
    m_scroll->widget()->setAutoFillBackground(false);
    m_scroll->setMaximumHeight(kLongMaxHeight);
    column->addWidget(m_scroll);
    // Gives a first height from the width known now; resizeEvent() corrects it once the layout has
    // set the real one.
    fitScrollHeight();
}

// Copies the full text as it was given to the constructor, whatever part of it is selected or
// scrolled into view.
void AssistantTextBubble::copyAll() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_text);
}

void AssistantTextBubble::resizeEvent(QResizeEvent* event)
{
    BubbleSurface::resizeEvent(event);
    fitScrollHeight();
}

void AssistantTextBubble::fitScrollHeight()
{
    if (!m_scroll)
        return;
    // The 28 are the bubble's side margins. At a width of 600 with a bar of 12 px the text gets
    // 560. The floor of 40 covers calls made before the widget has a useful width.
    const int width = std::max(40, this->width() - 28 - m_scroll->verticalScrollBar()->sizeHint().width());
    // A text that wraps to less than the limit gets just the height it needs, a taller one
    // scrolls. The result depends on the width alone, so the resize that this call may cause
    // settles at the same height.
    m_scroll->setFixedHeight(std::min(kLongMaxHeight, m_label->heightForWidth(width)));
}

// ---- error --------------------------------------------------------------------------------------

ErrorRow::ErrorRow(const QString& message, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorRow"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* surface = new BubbleSurface({DSColor::expense, 0.08, 10, std::nullopt, 1.0}, this);
    auto* row = new QHBoxLayout(surface);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    row->addWidget(symbolLabel("exclamationmark.triangle.fill", ds::fontCallout, DSColor::expense, surface));
    m_label = new BubbleText(message, Fonts::ui(ds::fontCallout), DSColor::expense, surface);
    m_label->setObjectName(QStringLiteral("errorMessage"));
    row->addWidget(m_label, 1);
    // The surface has no stretch and the space after it takes the spare width, so a short message
    // gets a narrow box at the leading edge.
    outer->addWidget(surface, 0);
    outer->addStretch(1);
}

int ErrorRow::estimatedHeight(const QString& message, int width, BubbleTextSizes* sizes)
{
    // Stands for the symbol's width, taken as its pixel size, plus the 6 px spacing of the row.
    const int icon = ds::fontCallout + 6;
    const int text = chatTextHeight(message, std::max(48, width - 24 - icon), sizes);
    // A one-line message may be lower than its symbol, so the taller of the two counts. The 16 are
    // the margins of 8 px above and below.
    return std::max(text, QFontMetrics(Fonts::icon(ds::fontCallout)).height()) + 16;
}

// ---- live row -----------------------------------------------------------------------------------

StreamingBubble::StreamingBubble(const KovaltChatStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("streamingBubble"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    // The status line stands above the tinted surface, so the spinner and the iteration are seen
    // even before any text has arrived.
    status->addWidget(smallSpinner(0.6, this));
    m_iteration = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, this);
    m_iteration->setObjectName(QStringLiteral("iteration"));
    status->addWidget(m_iteration);
    m_tool = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::indigo, this);
    m_tool->setObjectName(QStringLiteral("tool"));
    status->addWidget(m_tool);
    status->addStretch(1);
    column->addLayout(status);

    auto* surface = new BubbleSurface({DSColor::indigo, 0.06, 10, DSColor::indigo, 0.2}, this);
    auto* inner = new QVBoxLayout(surface);
    inner->setContentsMargins(12, 10, 12, 10);
    m_text = selectableText(QString(), Fonts::ui(ds::fontCallout), DSColor::gray900, surface);
    m_text->setObjectName(QStringLiteral("streamingText"));
    inner->addWidget(m_text);
    column->addWidget(surface);
    // Fills the labels, which were made empty, so the row is complete when it is first shown.
    refresh();
}

// Nothing in this class connects to the store, so the owner of the row has to call this when the
// store changes.
void StreamingBubble::refresh()
{
    m_iteration->setText(ChatBubbleModel::streamingIteration(m_store.currentLoopIteration()));
    const auto tool = ChatBubbleModel::streamingTool(m_store.currentToolCall());
    // Without a running tool the label is hidden and keeps its old text, which is replaced before
    // it is needed again.
    m_tool->setVisible(tool.has_value());
    if (tool)
        m_tool->setText(*tool);
    // The label is touched only when the text differs, so a refresh that brings just a new
    // iteration or tool leaves its layout and a selection in it alone.
    if (m_text->text() != m_store.streamingText())
        m_text->setText(m_store.streamingText());
}

ThinkingRow::ThinkingRow(const KovaltChatStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("thinkingRow"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* surface = new BubbleSurface({DSColor::gray100, 0.6, 10, std::nullopt, 1.0}, this);
    auto* row = new QHBoxLayout(surface);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(smallSpinner(0.65, surface));
    m_label = new KitLabel(QString(), Fonts::ui(ds::fontCallout), DSColor::gray500, surface);
    m_label->setObjectName(QStringLiteral("thinkingLabel"));
    row->addWidget(m_label);
    outer->addWidget(surface);
    outer->addStretch(1);
    refresh();
}

// Tool and iteration share one label here, so the whole text is built anew on each call. As with
// StreamingBubble, the owner has to make that call.
void ThinkingRow::refresh()
{
    m_label->setText(ChatBubbleModel::thinkingLabel(m_store.currentToolCall(), m_store.currentLoopIteration()));
}

// ---- empty hint ---------------------------------------------------------------------------------

const QStringList EmptyHint::examples = {QStringLiteral("今天午餐 50"), QStringLiteral("星巴克 38"),
                                         QStringLiteral("妈妈转账 +500"), QStringLiteral("地铁 4")};

// Holds fixed texts and needs no refresh. The rows of examples are made from the list, so a new
// entry there appears without a change to the layout.
EmptyHint::EmptyHint(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyHint"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(8);
    column->addWidget(new KitLabel(QStringLiteral("Kovalt · 「记」session"), Fonts::ui(ds::fontHeadline, QFont::DemiBold),
                                   DSColor::gray900, this));
    column->addWidget(new KitLabel(QStringLiteral("默认 session · 无 context · token 效率最大化"),
                                   Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, this));
    column->addSpacing(8);
    column->addWidget(
        new KitLabel(QStringLiteral("用自然语言录一笔，例："), Fonts::ui(ds::fontCallout), DSColor::gray700, this));
    auto* list = new QVBoxLayout;
    list->setContentsMargins(8, 0, 0, 0);
    list->setSpacing(4);
    for (const QString& example : examples) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new KitLabel(QStringLiteral("·"), Fonts::ui(ds::fontCallout), DSColor::gray400, this));
        auto* text = new KitLabel(example, Fonts::ui(ds::fontCallout), DSColor::gray500, this);
        // All example labels share this name, so a lookup by name has to expect several matches.
        text->setObjectName(QStringLiteral("example"));
        line->addWidget(text);
        line->addStretch(1);
        list->addLayout(line);
    }
    column->addLayout(list);
}

} // namespace kovalt
