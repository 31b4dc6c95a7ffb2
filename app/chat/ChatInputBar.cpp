// SPDX-License-Identifier: MIT
#include "app/chat/ChatInputBar.h"

#include "app/chat/ChatInputBarModel.h"
#include "app/chat/PasteAwareTextEditor.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! The rounded box around strip, editor and footer; its border shows whether the editor has focus.
class InputBox : public QWidget {
public:
    explicit InputBox(QWidget* parent) : QWidget(parent), m_focus(new Ease(this, false)) { followTheme(this); }
    void setFocused(bool focused) { m_focus->setOn(focused, MotionCurve::easeOut(0.15)); }
    bool animating() const { return m_focus->running(); }
    double focus() const { return m_focus->value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.fillPath(roundedPath(r, 12), SystemColor::controlBackground());
        const double t = m_focus->value();
        // With t at 0 the border is grey and 1 wide, at 1 it is indigo and 2 wide; halfway through
        // the ease it is an even mix, 1.5 wide.
        strokeInside(p, r, 12, mixed(DSColor::gray200(), DSColor::indigoRing(), t), 1 + t);
    }

private:
    Ease* m_focus;
};

//! The capsule that opens the model menu: intent symbol, model name, chevron, all in indigo.
class ModelPickerButton : public QAbstractButton {
public:
    explicit ModelPickerButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        trackKeyboardFocus(this);
        followTheme(this);
    }
    // The size hint follows the text's width, so a new name needs updateGeometry() for the layout
    // to ask again, besides the repaint.
    void setModel(ChatModel model)
    {
        m_model = model;
        setText(chatmodel::displayName(model));
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(Fonts::ui(ds::fontFootnote, QFont::Medium));
        // The widths follow paintEvent() from left to right: margin 10, symbol 12, gap 5, text,
        // gap 5, chevron 10, margin 10. A name 60 wide gives 112. A change to one of these numbers
        // has to be made in both methods, and the font has to be the same in both.
        return {10 + 12 + 5 + fm.horizontalAdvance(text()) + 5 + 10 + 10, std::max(fm.height(), 12) + 12};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.fillPath(capsulePath(r), DSColor::indigoSoft());
        if (showsFocusRing(this)) {
            p.setPen(QPen(withAlpha(DSColor::indigo(), 0.6), 2));
            // The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole ring
            // inside the widget.
            p.drawPath(capsulePath(r.adjusted(1, 1, -1, -1)));
        }
        const QColor ink = DSColor::indigo();
        double x = 10;
        Symbols::paint(p, QRectF(x, 0, 12, r.height()), chatinput::intentSymbol(m_model), 12, ink);
        x += 12 + 5;
        const QFont font = Fonts::ui(ds::fontFootnote, QFont::Medium);
        const double w = QFontMetricsF(font).horizontalAdvance(text());
        p.setFont(font);
        p.setPen(ink);
        // The rectangle gets one spare pixel for the text, but x moves on by the measured width
        // alone. For a name 60 wide the chevron starts at 27 + 60 + 5 = 92 and ends at 102, 10
        // short of the hinted width.
        p.drawText(QRectF(x, 0, w + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += w + 5;
        Symbols::paint(p, QRectF(x, 0, 10, r.height()), u"chevron.down", 10, ink);
    }

private:
    ChatModel m_model = chatmodel::kDefault;
};

//! A 7 × 7 dot in the relay's colour.
class RelayDotWidget : public QWidget {
public:
    explicit RelayDotWidget(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(7, 7);
        followTheme(this);
    }
    void setHealth(std::optional<bool> healthy)
    {
        m_dot = chatinput::relayDot(healthy);
        // A Qt tooltip renders text that looks like markup as rich text, so the text is escaped
        // there; the accessible name takes it as it is.
        setToolTip(m_dot.text.toHtmlEscaped());
        setAccessibleName(m_dot.text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        switch (m_dot.tone) {
        case chatinput::RelayDot::Tone::unknown:
            p.setBrush(DSColor::gray300());
            break;
        case chatinput::RelayDot::Tone::online:
            p.setBrush(DSColor::success());
            break;
        case chatinput::RelayDot::Tone::offline:
            p.setBrush(DSColor::expense());
            break;
        }
        p.drawEllipse(QRectF(rect()));
    }

private:
    chatinput::RelayDot m_dot = chatinput::relayDot(std::nullopt);
};

//! The round send button: indigo while there is something to send, grey otherwise; a white
//! spinner while the creator is submitting.
class SendButton : public QAbstractButton {
public:
    explicit SendButton(QWidget* parent) : QAbstractButton(parent), m_timer(new QTimer(this)), m_lit(new Ease(this, false))
    {
        setFixedSize(26, 26);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(QStringLiteral("发送"));
        trackKeyboardFocus(this);
        followTheme(this);
        // One step of 30 degrees each 50 ms makes 12 steps, so the spinner turns once in 600 ms.
        m_timer->setInterval(50);
        connect(m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }
    bool animating() const { return m_lit->running(); }
    // Sets the fill and the spinner separately, so the button can be grey and still spin. A busy
    // look given while the button is hidden starts no timer; m_busy remembers it and showEvent()
    // starts the spinner.
    void setLook(bool lit, bool busy)
    {
        m_lit->setOn(lit, MotionCurve::easeOut(0.15));
        m_busy = busy;
        if (busy && isVisible())
            m_timer->start();
        else if (!busy)
            m_timer->stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.setPen(Qt::NoPen);
        p.setBrush(mixed(DSColor::gray300(), DSColor::indigo(), m_lit->value()));
        p.drawEllipse(r);
        if (showsFocusRing(this)) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withAlpha(DSColor::indigoRing(), 0.9), 2));
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
        }
        if (m_busy) {
            // An inset of 7 on each side of the 26 pixel button leaves a ring 12 across.
            const QRectF arc = r.adjusted(7, 7, -7, -7);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 90), 2));
            p.drawEllipse(arc);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            // drawArc() counts in sixteenths of a degree, with positive angles running
            // counter-clockwise. Negating the growing angle turns the spinner clockwise: m_angle
            // 30 gives a start of -480. The arc itself spans 100 degrees.
            p.drawArc(arc, -m_angle * 16, 100 * 16);
        } else {
            QFont icon = Fonts::icon(15);
            icon.setBold(true);
            p.setFont(icon);
            p.setPen(Qt::white);
            p.drawText(r, Qt::AlignCenter, Symbols::glyph(u"arrow.up"));
        }
    }
    void showEvent(QShowEvent* event) override
    {
        QAbstractButton::showEvent(event);
        if (m_busy)
            m_timer->start();
    }
    // The timer does not tick for a hidden button. m_busy is left alone, since showEvent() reads
    // it to resume the spinner.
    void hideEvent(QHideEvent* event) override
    {
        QAbstractButton::hideEvent(event);
        m_timer->stop();
    }

private:
    QTimer* m_timer;
    Ease* m_lit;
    bool m_busy = false;
    int m_angle = 0;
};

//! The small grey circle with a white cross over a thumbnail's top-trailing corner.
class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(14, 14);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(QStringLiteral("移除图片"));
        trackKeyboardFocus(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(DSColor::gray700(), 0.7));
        p.drawEllipse(r);
        Symbols::paint(p, r, u"xmark", 9, Qt::white);
    }
};

//! One thumbnail: the image cropped to a 40 × 40 rounded square, its remove button on the corner.
class ThumbnailItem : public QWidget {
public:
    static constexpr int kSide = 40;
    static constexpr int kOverhang = 4;

    ThumbnailItem(QImage image, QWidget* parent) : QWidget(parent), m_image(std::move(image))
    {
        // Each side is 40 + 4 + 3 = 47. The image takes x 0 to 40 and y 7 to 47, and the 14 pixel
        // button takes x 33 to 47 and y 0 to 14, so the two overlap by 7 × 7 at the image's top
        // right corner.
        setFixedSize(kSide + kOverhang + 3, kSide + kOverhang + 3);
        remove = new RemoveButton(this);
        remove->move(width() - remove->width(), 0);
    }
    // Public so that the bar can connect its click. The item is its parent and deletes it along
    // with itself.
    RemoveButton* remove = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF target(0, kOverhang + 3, kSide, kSide);
        p.setClipPath(roundedPath(target, 6));
        // Without an image a plain grey square keeps the place, so the remove button still has
        // something to sit on.
        if (m_image.isNull()) {
            p.fillRect(target, DSColor::gray100());
            return;
        }
        // Fill the square and crop what sticks out.
        const QSizeF size = QSizeF(m_image.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
        // Centres the scaled image on the square; the clip path cuts the rest. A 200 × 100 image
        // scales to 80 × 40 and starts at x = 20 - 40 = -20, which loses 20 on the left and 20 on
        // the right.
        const QRectF drawn(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2,
                           size.width(), size.height());
        p.drawImage(drawn, m_image);
    }

private:
    QImage m_image;
};

} // namespace

// Builds the widgets first, then connects them, and fills in the state last: refresh() reads the
// editor and writes to the placeholder and the send button, and buildMenu() needs m_menu, so all
// of these must exist by then.
ChatInputBar::ChatInputBar(QWidget* parent) : QWidget(parent), m_reportedHeight(chatinput::kInitialEditorHeight)
{
    setObjectName(QStringLiteral("chatInputBar"));
    followTheme(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(ds::spacingSmall, ds::spacingTight, ds::spacingSmall, ds::spacingSmall);
    outer->setSpacing(0);

    m_box = new InputBox(this);
    outer->addWidget(m_box);
    auto* stack = new QVBoxLayout(m_box);
    stack->setContentsMargins(ds::marginCompact);
    stack->setSpacing(ds::spacingCompact);

    m_stripScroll = scrollingPage(m_box, Qt::ScrollBarAlwaysOff);
    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("thumbnailStrip"));
    m_stripLayout = new QHBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(ds::margins(0, ds::spacingHairline));
    m_stripLayout->setSpacing(ds::spacingSmall);
    // This stretch stays the last item of the strip and pushes the thumbnails to the left.
    // rebuildStrip() counts on it being there.
    m_stripLayout->addStretch(1);
    m_stripScroll->setWidget(m_strip);
    // The box shows through (setWidget turned the fill on).
    m_strip->setAutoFillBackground(false);
    // The thumbnail's 47 plus 4 to spare, 51 in all.
    m_stripScroll->setFixedHeight(ThumbnailItem::kSide + ThumbnailItem::kOverhang + 3 + 4);
    m_stripScroll->hide();
    stack->addWidget(m_stripScroll);

    auto* editorArea = new QWidget(m_box);
    auto* grid = new QGridLayout(editorArea);
    grid->setContentsMargins(0, 0, 0, 0);
    m_editor = new PasteAwareTextEditor(editorArea);
    m_editor->setAccessibleName(QStringLiteral("消息输入"));
    m_editor->setFixedHeight(chatinput::editorHeight(m_reportedHeight));
    // The box draws the focus border but the editor gets the focus, so eventFilter() passes the
    // editor's focus changes on to the box.
    m_editor->installEventFilter(this);
    grid->addWidget(m_editor, 0, 0);
    m_placeholder = new KitLabel(QString(), Fonts::ui(ds::fontCallout), DSColor::gray400, editorArea);
    m_placeholder->setObjectName(QStringLiteral("placeholder"));
    m_placeholder->setContentsMargins(ds::margins(5, ds::spacingSmall));
    // The placeholder shares the grid cell with the editor and lies above it; without this it
    // would take the clicks meant for the editor.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignored horizontally, so that a long placeholder does not set a minimum width for the whole
    // bar.
    m_placeholder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(m_placeholder, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    m_placeholder->raise();
    stack->addWidget(editorArea);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(ds::spacingSmall);
    auto* picker = new ModelPickerButton(m_box);
    picker->setObjectName(QStringLiteral("modelPicker"));
    picker->setToolTip(chatinput::kPickerTooltip.toHtmlEscaped());
    picker->setAccessibleName(QStringLiteral("选模型"));
    m_picker = picker;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("modelMenu"));
    // The menu opens with its top left corner at the picker's bottom left, in global coordinates
    // as popup() expects.
    connect(m_picker, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_picker->mapToGlobal(QPoint(0, m_picker->height()))); });
    footer->addWidget(m_picker);
    footer->addSpacing(ds::spacingSmall);
    footer->addStretch(1);
    // The arrows from a text face before the emoji face, so they draw as plain glyphs in the
    // label's colour rather than as coloured emoji.
    QFont hintFont = Fonts::ui(ds::fontFootnote, QFont::Medium);
    QStringList families = hintFont.families();
    // Goes in right after the first family. The minimum covers an empty list, where the only valid
    // index is 0.
    families.insert(std::min<qsizetype>(1, families.size()), QStringLiteral("DejaVu Sans"));
    hintFont.setFamilies(families);
    auto* hint = new KitLabel(chatinput::kHint, hintFont, DSColor::gray400, m_box);
    hint->setObjectName(QStringLiteral("keyHint"));
    footer->addWidget(hint);
    auto* dot = new RelayDotWidget(m_box);
    dot->setObjectName(QStringLiteral("relayDot"));
    dot->setHealth(std::nullopt);
    m_relayDot = dot;
    footer->addWidget(m_relayDot);
    m_send = new SendButton(m_box);
    m_send->setObjectName(QStringLiteral("sendButton"));
    connect(m_send, &QAbstractButton::clicked, this, &ChatInputBar::submit);
    footer->addWidget(m_send);
    stack->addLayout(footer);

    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // The shortcut works only while the focus is on the bar or one of its children, so it does not
    // fire from elsewhere in the window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &ChatInputBar::submit);

    m_editor->setOnSubmit([this] { submit(); });
    m_editor->setOnPasteImage([this](PastedImage image) { addPastedImage(std::move(image)); });
    connect(m_editor, &QPlainTextEdit::textChanged, this, &ChatInputBar::refresh);
    // The reported height is kept as it came; editorHeight() turns it into the height the editor
    // really gets.
    connect(m_editor, &PasteAwareTextEditor::contentHeightChanged, this, [this](int height) {
        m_reportedHeight = height;
        m_editor->setFixedHeight(chatinput::editorHeight(height));
    });

    picker->setModel(m_model);
    buildMenu();
    refresh();
}

void ChatInputBar::setPlaceholder(const QString& text)
{
    m_placeholder->setText(text);
}

QString ChatInputBar::placeholder() const
{
    return m_placeholder->text();
}

// The menu and outside callers both come through here. Setting the current model again returns
// early, so modelChanged is emitted for real changes only. The member is set before syncMenu(),
// which reads it.
void ChatInputBar::setModel(ChatModel model)
{
    if (model == m_model)
        return;
    m_model = model;
    static_cast<ModelPickerButton*>(m_picker)->setModel(model);
    syncMenu();
    emit modelChanged(model);
}

void ChatInputBar::buildMenu()
{
    // Exclusive: choosing the chosen model again leaves it checked.
    auto* group = new QActionGroup(m_menu);
    group->setExclusive(true);
    for (const ChatModel model : chatmodel::kAllCases) {
        QAction* action = m_menu->addAction(chatinput::pickerEntry(model));
        action->setCheckable(true);
        // The raw value is what syncMenu() later compares with m_model to find the entry to check.
        action->setData(chatmodel::rawValue(model));
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, model] { setModel(model); });
    }
    syncMenu();
}

void ChatInputBar::syncMenu()
{
    // setChecked() does not emit triggered, so updating the marks does not lead back into
    // setModel().
    for (QAction* action : m_menu->actions())
        action->setChecked(action->data().toString() == chatmodel::rawValue(m_model));
}

void ChatInputBar::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    refresh();
}

void ChatInputBar::setRelayHealthy(std::optional<bool> healthy)
{
    m_relayHealthy = healthy;
    static_cast<RelayDotWidget*>(m_relayDot)->setHealth(healthy);
}

bool ChatInputBar::isAnimating() const
{
    return static_cast<InputBox*>(m_box)->animating() || static_cast<SendButton*>(m_send)->animating();
}

double ChatInputBar::focusRing() const
{
    return static_cast<InputBox*>(m_box)->focus();
}

QString ChatInputBar::text() const
{
    return m_editor->text();
}

bool ChatInputBar::canSubmit() const
{
    return chatinput::canSubmit(text(), !m_images.empty(), m_submitting);
}

// The send button, the shortcut and the editor all end here. The latter two do not pass through
// the button's enabled state, so the conditions are tested again. Images alone are enough to send;
// text of which nothing is left after trimming counts as none.
void ChatInputBar::submit()
{
    const QString trimmed = chatinput::trimmedForSend(text());
    if ((trimmed.isEmpty() && m_images.empty()) || m_submitting || !m_onSubmit)
        return;
    // The images are copied, not moved: the bar keeps its input until the handler has taken it.
    // The returned task need not be held, since a QCoro task starts at once and runs on without
    // it.
    runSubmit(trimmed, m_images);
}

// The parameters are taken by value because the coroutine can outlive the call in submit(), and
// references to that caller's locals would then dangle.
QCoro::Task<void> ChatInputBar::runSubmit(QString text, std::vector<PastedImage> images)
{
    // The bar may be destroyed while the handler is awaited; the guarded pointer turns null in
    // that case.
    QPointer<ChatInputBar> self(this);
    bool taken = false;
    try {
        // The call stands inside the try, so a handler that throws before returning its task is
        // treated like one that fails while awaited.
        auto pending = m_onSubmit(std::move(text), std::move(images));
        taken = co_await pending;
    } catch (...) {
        // A handler that fails took nothing: the input stays for another try.
        taken = false;
    }
    // Has to come before any use of a member after the await.
    if (!self)
        co_return;
    // A handler that answers false leaves text and images in place, just as a failing one does.
    if (taken)
        clearInput();
}

void ChatInputBar::clearInput()
{
    m_editor->setText(QString());
    m_images.clear();
    rebuildStrip();
    // Emptying m_images emits no signal, so the button's state is brought up to date here and not
    // left to the editor's textChanged.
    refresh();
}

void ChatInputBar::addPastedImage(PastedImage image)
{
    m_images.push_back(std::move(image));
    rebuildStrip();
    refresh();
}

void ChatInputBar::removePastedImage(const QUuid& id)
{
    // Matches by id and not by position, since the removal runs later from the event queue and the
    // list may have changed by then. An id no longer in the list removes nothing.
    std::erase_if(m_images, [&id](const PastedImage& image) { return image.id == id; });
    rebuildStrip();
    refresh();
}

std::vector<QAbstractButton*> ChatInputBar::thumbnailRemoveButtons() const
{
    std::vector<QAbstractButton*> out;
    // The layout also holds the trailing stretch. Its widget() is null, so the cast gives null and
    // the loop passes over it. The buttons come out in the order of m_images.
    for (int i = 0; i < m_stripLayout->count(); ++i)
        if (auto* item = dynamic_cast<ThumbnailItem*>(m_stripLayout->itemAt(i)->widget()))
            out.push_back(item->remove);
    return out;
}

void ChatInputBar::rebuildStrip()
{
    // Keeps the one trailing item, the stretch added in the constructor, and drops the thumbnails
    // before it.
    clearLayout(m_stripLayout, {.keepLast = 1});
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        auto* item = new ThumbnailItem(m_images[i].thumbnail, m_strip);
        // The handler captures a copy of the id, because a reference into m_images would dangle
        // once the vector changes.
        const QUuid id = m_images[i].id;
        connect(item->remove, &QAbstractButton::clicked, this, [this, id] {
            // Deferred: the click's own button is deleted by the rebuild.
            QMetaObject::invokeMethod(this, [this, id] { removePastedImage(id); }, Qt::QueuedConnection);
        });
        // Index i puts each item after the earlier ones and before the stretch: with two images
        // they take 0 and 1, and the stretch moves to 2.
        m_stripLayout->insertWidget(int(i), item, 0, Qt::AlignVCenter);
    }
    m_stripScroll->setVisible(!m_images.empty());
}

// Brings placeholder and send button in line with the text, the images and the submitting flag.
// Code that changes one of these has to call it; for typed text the editor's textChanged does so.
void ChatInputBar::refresh()
{
    m_placeholder->setVisible(text().isEmpty());
    const bool can = canSubmit();
    static_cast<SendButton*>(m_send)->setLook(can, m_submitting);
    m_send->setEnabled(can);
}

bool ChatInputBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        static_cast<InputBox*>(m_box)->setFocused(m_focused);
    }
    // The focus events are only observed: the base class's answer is returned, so the editor still
    // handles them itself.
    return QWidget::eventFilter(watched, event);
}

void ChatInputBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), SystemColor::windowBackground());
}

} // namespace kovalt
