// SPDX-License-Identifier: MIT
#include "app/finance/reconcile/ReconcileSections.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/theme/Symbols.h"
#include "core/finance/ReconcileStore.h"
#include "core/store/Detach.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! One line that is cut with "…" when too narrow, the whole text in its tooltip.
class ElidedLabel : public KitLabel {
public:
    // The base label starts empty and m_full keeps the text, because what the label shows may be a
    // shortened form. The tooltip and the accessible name take the full text for the same reason.
    ElidedLabel(const QString& text, int size, const DynamicColor& color, QWidget* parent, QFont::Weight weight = QFont::Normal)
        : KitLabel(QString(), Fonts::ui(size, weight), color, parent), m_full(text)
    {
        // Its whole width when there is room, down to a few characters when there is not.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setToolTip(plainToolTip(text));
        setAccessibleName(text);
        // The layout has not given the label its width yet, so this cut is provisional;
        // resizeEvent() repeats it with the real one.
        elide();
    }
    QString fullText() const { return m_full; }
    // Measured on m_full and not on the text shown. With the shortened text as its measure, a
    // label that was once narrowed would ask for the narrow width from then on and would not grow
    // back. The extra pixel leaves a little slack around the measured advance.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_full) + 1, KitLabel::sizeHint().height()}; }
    // A fixed small width lets the layout squeeze the label below its text, which is what gives
    // elide() something to do.
    QSize minimumSizeHint() const override { return {kMinimumWidth, KitLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        KitLabel::resizeEvent(event);
        elide();
    }

private:
    // The cut never aims below kMinimumWidth: at a width of 25 the text is shortened for 40, so a
    // few letters remain in front of the "…". Cutting starts from m_full each time, so widening
    // brings letters back. Setting the text during a resize leaves the width hints as they were,
    // since neither depends on the text shown.
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(width(), kMinimumWidth))); }
    static constexpr int kMinimumWidth = 40;
    QString m_full;
};

QWidget* rowDivider(QWidget* parent)
{
    return new Hairline(parent);
}

//! Rows one above the other with a divider between two.
QWidget* rowList(QWidget* parent, int count, const std::function<QWidget*(int, QWidget*)>& make)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < count; ++i) {
        // make runs before rowList returns, so callers may let it capture their locals by
        // reference. Whatever lives on in the row, such as a click handler, needs its own copies.
        column->addWidget(make(i, box));
        // Three rows get dividers after rows 0 and 1 and none after row 2; a count of 0 leaves an
        // empty box.
        if (i + 1 < count)
            column->addWidget(rowDivider(box));
    }
    return box;
}

//! The segment's header: symbol, title, badge, chevron; the whole row is the hit area.
class SegmentHeader : public QAbstractButton {
public:
    SegmentHeader(const QString& title, std::int64_t count, const DynamicColor& tint, const QString& icon, QWidget* parent)
        : QAbstractButton(parent), m_title(title), m_count(count), m_tint(tint), m_icon(icon)
    {
        // With no rows the header can't be opened, so it keeps the plain arrow.
        setCursor(count > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setAccessibleName(title);
        trackKeyboardFocus(this);
        followTheme(this);
    }
    void setExpanded(bool expanded)
    {
        m_expanded = expanded;
        // The description names what a click will do, not the present state: an open segment
        // offers folding, a folded one unfolding. An empty segment offers neither and gets no
        // description.
        setAccessibleDescription(m_count == 0 ? QString() : expanded ? QStringLiteral("收起此分段") : QStringLiteral("展开此分段"));
        // The chevron is drawn from m_expanded, so the change shows after a repaint.
        update();
    }
    QSize sizeHint() const override { return {300, 26}; }

protected:
    // Paints from left to right with x as the running edge. The symbol takes 0 to 18 and the title
    // starts at 26; a title 60 wide moves x to 26 + 60 + 8 = 94. A count whose digits are 8 wide
    // then gets a badge of 8 + 14 = 22, from 94 to 116. At the hinted height of 26 the badge's top
    // is (26 - 18) / 2 = 4. The title is not shortened, so its length pushes the badge along.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        double x = 0;
        const double h = height();
        Symbols::paint(p, QRectF(x, 0, 18, h), m_icon, 14, m_tint());
        x += 18 + 8;
        const QFont titleFont = Fonts::ui(ds::fontHeadline, QFont::DemiBold);
        p.setFont(titleFont);
        p.setPen(DSColor::gray700());
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(m_title);
        p.drawText(QRectF(x, 0, titleWidth + 2, h), Qt::AlignVCenter | Qt::AlignLeft, m_title);
        x += titleWidth + 8;
        const QFont badgeFont = Fonts::figures(ds::fontFootnote, QFont::Bold);
        const QString badge = QString::number(m_count);
        const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(badge) + 14;
        const QRectF badgeRect(x, (h - 18) / 2, badgeWidth, 18);
        p.fillPath(capsulePath(badgeRect), m_count > 0 ? m_tint() : DSColor::gray300());
        p.setFont(badgeFont);
        p.setPen(Qt::white);
        p.drawText(badgeRect, Qt::AlignCenter, badge);
        // The chevron is anchored to the right edge, apart from the running x, and is left out for
        // an empty segment because there is nothing to unfold.
        if (m_count > 0)
            Symbols::paint(p, QRectF(width() - 16, 0, 16, h), m_expanded ? u"chevron.up" : u"chevron.down", 12,
                           DSColor::gray400());
        paintFocusRing(p, this, QRectF(rect()), ds::radiusSmall);
    }

private:
    QString m_title;
    std::int64_t m_count;
    DynamicColor m_tint;
    QString m_icon;
    bool m_expanded = false;
};

// Returns the box to be placed in a parent layout and hands its row layout out through the last
// argument, which must not be null. The layout belongs to the box, so callers fill it but don't
// delete it.
QWidget* hbox(QWidget* parent, int spacing, QHBoxLayout** layout)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    *layout = row;
    return box;
}

} // namespace

// ---- footer ------------------------------------------------------------------------------------

RowActionFooter::RowActionFooter(ReconcileStore& store, QString bankRef, Buttons buttons, QWidget* parent)
    : QWidget(parent), m_store(&store), m_bankRef(std::move(bankRef)), m_buttons(std::move(buttons)),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("rowFooter"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The signal carries no row here, so each footer hears every change of the store and refresh()
    // has to sort out whether its own row is affected.
    connect(&store, &ReconcileStore::changed, this, &RowActionFooter::refresh);
    refresh();
}

// Maps the store's state for this bank row to a Footer value, compares it with the one on screen
// and rebuilds the whole content when they differ. The footer holds no action state of its own: a
// click goes to the store, and its effect comes back through changed.
void RowActionFooter::refresh()
{
    // The store may be destroyed before the footer; the last content then stays as it is.
    if (!m_store)
        return;
    const auto shown = FinanceReconcileModel::footer(m_store->actionState(m_bankRef));
    // Without this check an action on one row would rebuild the buttons of all the others,
    // dropping their keyboard focus or a press in progress. m_built covers the first call, where
    // the computed footer may equal the default m_shown although nothing has been added yet.
    if (m_built && shown == m_shown)
        return;
    m_built = true;
    m_shown = shown;
    clearLayout(m_layout);
    using K = FinanceReconcileModel::Footer::Kind;
    QHBoxLayout* row = nullptr;
    switch (shown.kind) {
    case K::buttons:
        // The factory runs anew each time the row comes back to its buttons, for example after a
        // reset, because the earlier ones were cleared. It must therefore be repeatable and return
        // a new widget under the given parent on each call.
        m_layout->addWidget(m_buttons(this));
        return;
    case K::working: {
        QWidget* line = hbox(this, 8, &row);
        row->addWidget(new Spinner(12, line));
        row->addWidget(uiLabel(shown.text, ds::fontCaption, DSColor::gray400, line));
        row->addStretch(1);
        m_layout->addWidget(line);
        return;
    }
    case K::done: {
        QWidget* line = hbox(this, 5, &row);
        // A muted outcome is written in gray, any other in the success color; symbol and text are
        // chosen separately because their grays differ.
        const DynamicColor& symbolColor = shown.muted ? DSColor::gray400 : DSColor::success;
        const DynamicColor& textColor = shown.muted ? DSColor::gray500 : DSColor::success;
        row->addWidget(new KitLabel(Symbols::glyph(shown.symbol), Fonts::icon(12), symbolColor, line));
        auto* text = uiLabel(shown.text, ds::fontCaption, textColor, line, QFont::Medium);
        text->setObjectName(QStringLiteral("footerOutcome"));
        row->addWidget(text);
        row->addStretch(1);
        m_layout->addWidget(line);
        return;
    }
    case K::failed: {
        QWidget* line = hbox(this, 6, &row);
        row->addWidget(new KitLabel(Symbols::glyph(shown.symbol), Fonts::icon(11), DSColor::expense, line), 0, Qt::AlignTop);
        auto* message = uiLabel(shown.text, ds::fontCaption, DSColor::expense, line);
        message->setObjectName(QStringLiteral("footerFailure"));
        message->setWordWrap(true);
        // The message takes the spare width and may wrap over several lines; the top alignment
        // keeps the symbol and the button level with its first line.
        row->addWidget(message, 1, Qt::AlignTop);
        auto* again = DSButton::ghost(QStringLiteral("重新操作"), DSColor::gray500, line);
        again->setObjectName(QStringLiteral("footerReset"));
        again->setAccessibleDescription(QStringLiteral("清除错误并重新显示操作按钮"));
        // The click handler works on its own copies of the store pointer and the row key. If the
        // store is gone by then, the click does nothing.
        QPointer<ReconcileStore> store = m_store;
        const QString ref = m_bankRef;
        connect(again, &QAbstractButton::clicked, this, [store, ref] {
            if (store)
                store->resetRow(ref);
        });
        row->addWidget(again, 0, Qt::AlignTop);
        m_layout->addWidget(line);
        return;
    }
    }
}

// ---- segment -----------------------------------------------------------------------------------

ReconcileSegment::ReconcileSegment(const QString& title, std::int64_t count, const DynamicColor& tint, const QString& icon,
                                   bool expanded, Rows rows, QWidget* parent)
    : Card(16, 16, parent), m_count(count), m_expanded(expanded), m_rows(std::move(rows))
{
    // The title is part of the object name, as in "segment-已匹配", so renaming a section also
    // changes the name it can be found by.
    setObjectName(QStringLiteral("segment-") + title);
    contentLayout()->setSpacing(12);
    auto* header = new SegmentHeader(title, count, tint, icon, this);
    header->setObjectName(QStringLiteral("segmentHeader"));
    // A disabled button emits no clicked, so an empty segment can't be toggled from its header.
    header->setEnabled(count > 0);
    // Called directly because the segment's own setExpanded() returns early for a count of 0 and
    // would leave the header without its state.
    header->setExpanded(expanded);
    // Must be set before setExpanded() runs below, which casts it back to SegmentHeader; that cast
    // relies on this being the type stored here.
    m_header = header;
    connect(header, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded, true); });
    contentLayout()->addWidget(header);
    if (count == 0) {
        m_empty = uiLabel(QStringLiteral("无"), ds::fontSmall, DSColor::gray400, this);
        contentLayout()->addWidget(m_empty);
    }
    // The overload with one argument, so the initial state appears without motion. If expanded is
    // true and there are rows, they are built right here, inside the constructor.
    setExpanded(expanded);
}

// Rows are built the first time the segment opens and kept afterwards; folding only hides them.
// Their footers therefore go on following the store while out of sight, and opening again shows
// the current state without calling m_rows a second time.
void ReconcileSegment::setExpanded(bool expanded, bool animated)
{
    // An empty segment ignores the call, so isExpanded() keeps answering with the value given to
    // the constructor.
    if (m_count == 0)
        return;
    m_expanded = expanded;
    static_cast<SegmentHeader*>(m_header)->setExpanded(expanded);
    if (expanded && !m_content) {
        m_content = m_rows(this);
        // Hidden before it joins the layout, so the rows don't appear at full height ahead of the
        // reveal.
        m_content->hide();
        contentLayout()->addWidget(m_content);
        m_reveal = new Reveal(m_content);
    }
    // There is no m_reveal while the segment has never been opened, and folding it then has
    // nothing to hide. A segment that isn't visible changes state without the 0.18 s motion even
    // after a click.
    if (m_reveal)
        m_reveal->setShown(expanded, animated && isVisible() ? MotionCurve::easeInOut(0.18) : MotionCurve{});
}

// ---- matched -----------------------------------------------------------------------------------

QWidget* makeMatchedSection(const std::vector<MatchedRow>& rows, QWidget* parent)
{
    // This section starts folded, so the rows lambda usually runs long after this function has
    // returned. It holds the vector by value for that reason; the caller's reference may be dead
    // by then. The inner lambda can take a reference because rowList calls it at once.
    return new ReconcileSegment(QStringLiteral("已匹配"), std::int64_t(rows.size()), DSColor::success,
                                QStringLiteral("checkmark.circle.fill"), false, [rows](QWidget* p) {
                                    return rowList(p, int(rows.size()), [&rows](int i, QWidget* box) {
                                        const MatchedRow& row = rows[std::size_t(i)];
                                        auto* w = new QWidget(box);
                                        w->setObjectName(QStringLiteral("matchedRow"));
                                        auto* column = new QVBoxLayout(w);
                                        column->setContentsMargins(0, 8, 0, 8);
                                        column->setSpacing(4);
                                        QHBoxLayout* top = nullptr;
                                        QWidget* first = hbox(w, 8, &top);
                                        // The dash stands in for a missing description only; one
                                        // that is present but empty is shown empty. The stretch of
                                        // 1 gives the label the spare width and keeps the amount
                                        // at the right edge.
                                        top->addWidget(new ElidedLabel(row.bank_desc.value_or(QStringLiteral("—")), ds::fontCallout,
                                                                       DSColor::gray900, first, QFont::Medium), 1);
                                        top->addWidget(new AmountText(row.amount, row.currency, AmountText::Size::Body, true, first));
                                        column->addWidget(first);
                                        QHBoxLayout* second = nullptr;
                                        QWidget* line = hbox(w, 6, &second);
                                        auto* voice = new ElidedLabel(FinanceReconcileModel::matchedVoiceLine(row),
                                                                      ds::fontCaption, DSColor::gray400, line);
                                        voice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
                                        second->addWidget(voice);
                                        second->addWidget(uiLabel(QStringLiteral("·"), ds::fontCaption, DSColor::gray400, line));
                                        second->addWidget(uiLabel(FinanceReconcileModel::viaLabel(row.via), ds::fontCaption,
                                                                DSColor::gray400, line));
                                        // The stretch at the end takes the spare width, so the dot
                                        // and the match label follow directly after the voice text
                                        // instead of drifting to the right.
                                        second->addStretch(1);
                                        column->addWidget(line);
                                        return w;
                                    });
                                }, parent);
}

// ---- near matches ------------------------------------------------------------------------------

QWidget* makeFuzzySection(const std::vector<FuzzySuggestion>& suggestions, ReconcileStore& store,
                          std::function<void(const FuzzySuggestion&)> onManualFix, QWidget* parent)
{
    // The lambdas below live as long as the card and its buttons, possibly longer than the store.
    // They share this guarded pointer, which turns null when the store is destroyed, and test it
    // before each use.
    QPointer<ReconcileStore> storeRef(&store);
    return new ReconcileSegment(
        QStringLiteral("模糊建议"), std::int64_t(suggestions.size()), DSColor::warning,
        QStringLiteral("questionmark.circle.fill"), true, [suggestions, storeRef, onManualFix](QWidget* p) {
            return rowList(p, int(suggestions.size()), [&](int i, QWidget* box) -> QWidget* {
                // A copy per row, because the footer's factory and the click handlers keep using
                // it after this lambda has returned.
                const FuzzySuggestion s = suggestions[std::size_t(i)];
                auto* w = new QWidget(box);
                w->setObjectName(QStringLiteral("fuzzyRow"));
                auto* column = new QVBoxLayout(w);
                column->setContentsMargins(0, 12, 0, 12);
                column->setSpacing(8);
                QHBoxLayout* bankRow = nullptr;
                QWidget* bank = hbox(w, 8, &bankRow);
                auto* names = new QVBoxLayout;
                names->setSpacing(2);
                names->addWidget(new ElidedLabel(s.bank_desc.value_or(QStringLiteral("银行流水")), ds::fontCallout,
                                                 DSColor::gray900, bank, QFont::Medium));
                names->addWidget(uiLabel(QStringLiteral("银行金额"), ds::fontCaption, DSColor::gray400, bank));
                bankRow->addLayout(names, 1);
                bankRow->addWidget(new AmountText(s.bank_amount, s.bank_currency, AmountText::Size::Large, true, bank), 0,
                                   Qt::AlignTop);
                column->addWidget(bank);
                QHBoxLayout* voiceRow = nullptr;
                QWidget* voice = hbox(w, 6, &voiceRow);
                voiceRow->addWidget(new KitLabel(Symbols::glyph(u"arrow.left.arrow.right"), Fonts::icon(10), DSColor::gray400, voice));
                voiceRow->addWidget(new ElidedLabel(FinanceReconcileModel::fuzzyVoiceLine(s), ds::fontCaption, DSColor::gray500, voice));
                voiceRow->addWidget(uiLabel(QStringLiteral("记成"), ds::fontCaption, DSColor::gray500, voice));
                // The voice amount is labelled with the bank's currency, which puts it on the same
                // footing as the bank amount above.
                voiceRow->addWidget(new AmountText(s.voice_amount, s.bank_currency, AmountText::Size::Body, true, voice));
                voiceRow->addStretch(1);
                column->addWidget(voice);
                // An empty note is treated like a missing one; a blank label would still take up a
                // line and the column's spacing.
                if (s.note && !s.note->isEmpty()) {
                    auto* note = uiLabel(*s.note, ds::fontCaption, DSColor::warning, w);
                    note->setWordWrap(true);
                    column->addWidget(note);
                }
                // RowActionFooter needs a live store reference, so without a store the row ends
                // here and shows its data with no actions.
                if (!storeRef)
                    return w;
                // The footer keeps this factory and may call it several times, so it captures the
                // suggestion, the store pointer and the callback by value.
                column->addWidget(new RowActionFooter(*storeRef, s.bank_ref, [s, storeRef, onManualFix](QWidget* parent) {
                    QHBoxLayout* row = nullptr;
                    QWidget* buttons = hbox(parent, 8, &row);
                    auto* useBank = DSButton::primary(QStringLiteral("确认（用银行金额）"), ControlSize::Small, buttons);
                    useBank->setObjectName(QStringLiteral("useBankAmount"));
                    // Settles the row without a sheet. With a bank amount of 120.50 and a voice
                    // amount of 12.50, it sends 120.50 for that voice record. The task is
                    // detached, so nothing here waits for the result; it reaches the row through
                    // the footer, which looks up the store's state under the same bank_ref. The
                    // button box is the context object, so the connection ends with it.
                    QObject::connect(useBank, &QAbstractButton::clicked, buttons, [s, storeRef] {
                        if (storeRef)
                            detach(storeRef->fixAmount(s.voice_id, s.bank_ref, s.bank_amount), "fix amount");
                    });
                    auto* manual = DSButton::secondary(QStringLiteral("修正金额"), ControlSize::Small, buttons);
                    manual->setObjectName(QStringLiteral("manualFix"));
                    // No store call is made here. The callback receives the whole suggestion, and
                    // the caller decides how the amount is asked for.
                    QObject::connect(manual, &QAbstractButton::clicked, buttons, [s, onManualFix] { onManualFix(s); });
                    row->addWidget(useBank);
                    row->addWidget(manual);
                    row->addStretch(1);
                    return buttons;
                }, w));
                return w;
            });
        },
        parent);
}

// ---- unmatched ---------------------------------------------------------------------------------

namespace {

// The upper part shared by unmatched and ignored rows. The names column takes the spare width and
// both its labels can be shortened, so in a narrow window the texts give way before the amount
// does. A missing description is replaced by a general label, while an empty one stays empty. The
// color applies to the description alone; the amount is steered by colorize.
QWidget* bankRowTop(const std::optional<QString>& description, const QString& detail, double amount,
                    const QString& currency, const DynamicColor& color, bool colorize, QWidget* parent)
{
    QHBoxLayout* row = nullptr;
    QWidget* top = hbox(parent, 8, &row);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(new ElidedLabel(description.value_or(QStringLiteral("银行流水")), ds::fontCallout, color, top, QFont::Medium));
    auto* detailLabel = new ElidedLabel(detail, ds::fontCaption, DSColor::gray400, top);
    detailLabel->setObjectName(QStringLiteral("rowDetail"));
    names->addWidget(detailLabel);
    row->addLayout(names, 1);
    row->addWidget(new AmountText(amount, currency, AmountText::Size::Body, colorize, top), 0, Qt::AlignTop);
    return top;
}

} // namespace

QWidget* makeUnmatchedSection(const std::vector<UnmatchedRow>& rows, ReconcileStore& store,
                              std::function<void(const UnmatchedRow&)> onSupplement, QWidget* parent)
{
    QPointer<ReconcileStore> storeRef(&store);
    // Opens unfolded, like the near matches, because these rows wait for a decision; the matched
    // and the ignored ones start folded.
    return new ReconcileSegment(
        QStringLiteral("未匹配"), std::int64_t(rows.size()), DSColor::expense, QStringLiteral("exclamationmark.circle.fill"),
        true, [rows, storeRef, onSupplement](QWidget* p) {
            return rowList(p, int(rows.size()), [&](int i, QWidget* box) -> QWidget* {
                const UnmatchedRow r = rows[std::size_t(i)];
                auto* w = new QWidget(box);
                w->setObjectName(QStringLiteral("unmatchedRow"));
                auto* column = new QVBoxLayout(w);
                column->setContentsMargins(0, 12, 0, 12);
                column->setSpacing(8);
                column->addWidget(bankRowTop(r.description, FinanceReconcileModel::unmatchedDetail(r), r.amount, r.currency,
                                             DSColor::gray900, true, w));
                if (!storeRef)
                    return w;
                column->addWidget(new RowActionFooter(*storeRef, r.bank_ref, [r, storeRef, onSupplement](QWidget* parent) {
                    QHBoxLayout* row = nullptr;
                    QWidget* buttons = hbox(parent, 8, &row);
                    auto* book = DSButton::primary(QStringLiteral("补录"), ControlSize::Small, buttons);
                    book->setObjectName(QStringLiteral("supplement"));
                    // Only passes the row on. The footer keeps its buttons until the store's state
                    // for this bank_ref changes, so opening a form and leaving it again costs the
                    // row nothing.
                    QObject::connect(book, &QAbstractButton::clicked, buttons, [r, onSupplement] { onSupplement(r); });
                    auto* ignore = DSButton::secondary(QStringLiteral("忽略"), ControlSize::Small, buttons);
                    ignore->setObjectName(QStringLiteral("ignore"));
                    QObject::connect(ignore, &QAbstractButton::clicked, buttons, [r, storeRef] {
                        if (!storeRef)
                            return;
                        // The item is put together from the row's copy at the moment of the click.
                        // The reason is a fixed text, as this button asks the user for none.
                        ReconcileIgnoreItem item = FinanceReconcileModel::ignoreItem(r);
                        QString reason = QStringLiteral("对账时手动忽略");
                        detach(storeRef->ignore(item, reason), "ignore bank row");
                    });
                    row->addWidget(book);
                    row->addWidget(ignore);
                    row->addStretch(1);
                    return buttons;
                }, w));
                return w;
            });
        },
        parent);
}

// ---- auto-ignored ------------------------------------------------------------------------------

QWidget* makeAutoIgnoredSection(const std::vector<AutoIgnoredRow>& rows, ReconcileStore& store, QWidget* parent)
{
    // The guard matters most for this section: it starts folded, and the store may be destroyed
    // between building the card and first opening it. The rows then appear without a footer.
    QPointer<ReconcileStore> storeRef(&store);
    return new ReconcileSegment(
        QStringLiteral("自动忽略"), std::int64_t(rows.size()), DSColor::gray400, QStringLiteral("slash.circle.fill"), false,
        [rows, storeRef](QWidget* p) {
            return rowList(p, int(rows.size()), [&](int i, QWidget* box) -> QWidget* {
                const AutoIgnoredRow r = rows[std::size_t(i)];
                auto* w = new QWidget(box);
                w->setObjectName(QStringLiteral("ignoredRow"));
                auto* column = new QVBoxLayout(w);
                column->setContentsMargins(0, 12, 0, 12);
                column->setSpacing(8);
                // Uses a lighter gray than an unmatched row and turns off the amount's coloring,
                // so ignored rows stand back visually.
                column->addWidget(bankRowTop(r.description, FinanceReconcileModel::ignoredDetail(r), r.amount, r.currency,
                                             DSColor::gray700, false, w));
                if (!storeRef)
                    return w;
                column->addWidget(new RowActionFooter(*storeRef, r.bank_ref, [r, storeRef](QWidget* parent) {
                    QHBoxLayout* row = nullptr;
                    QWidget* buttons = hbox(parent, 8, &row);
                    auto* undo = DSButton::secondary(QStringLiteral("撤销忽略"), ControlSize::Small, buttons);
                    undo->setObjectName(QStringLiteral("unignore"));
                    // Undoing needs just the bank_ref, whereas ignoring sends a whole item with a
                    // reason. The row stays in this list after the click; what changes is its
                    // footer, once the store reports a new state.
                    QObject::connect(undo, &QAbstractButton::clicked, buttons, [r, storeRef] {
                        if (storeRef)
                            detach(storeRef->unignore(r.bank_ref), "unignore bank row");
                    });
                    row->addWidget(undo);
                    row->addStretch(1);
                    return buttons;
                }, w));
                return w;
            });
        },
        parent);
}

} // namespace kovalt
