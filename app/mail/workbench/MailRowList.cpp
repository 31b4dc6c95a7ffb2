// SPDX-License-Identifier: MIT
#include "app/mail/workbench/MailRowList.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"
#include "app/mail/MailChips.h"
#include "app/mail/workbench/MailWorkbenchModel.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace kovalt::mail {

namespace {

using Kind = MailRowsModel::Kind;

// Lays out and paints the rows of the mail list and turns clicks and keys into signals. The view
// asks the delegate for a row's height and later for its painting; both use the same geometry
// function, so the pieces fit the height reserved for them. Painting takes the row from the model
// and its shortened texts from a cache in the delegate, and reads the ads section's fade from the
// list. Activating a row only emits a signal; the list does not change the selection or the ads
// section itself.
constexpr double kUnreadDot = 8;
constexpr double kUnreadDotTop = 7;
constexpr double kLineGap = 3;
constexpr double kChipRowGap = 2;
constexpr double kDividerInset = 68;
constexpr double kAdsInset = ds::spacingSmall;
constexpr double kAdsRadius = ds::radiusField;
constexpr double kAdsOpacity = 0.65;
constexpr double kAdsFillOpacity = 0.7;
constexpr int kChevronSize = ds::fontCaption;
constexpr int kFooterHeight = ds::spacingSection;
// Texts beyond this many UTF-16 units never reach a row's width; they are not laid out.
constexpr qsizetype kLaidOutText = 1024;

QFont senderFont()
{
    return Fonts::ui(ds::fontCallout, QFont::Medium);
}
// Both weights share one size, and mailRowGeometry takes the title line's height from senderFont,
// so reading a mail does not change its row's height.
QFont titleFont(bool unread)
{
    return Fonts::ui(ds::fontCallout, unread ? QFont::Medium : QFont::Normal);
}
QFont ageFont()
{
    return Fonts::figures(ds::fontCaption);
}
QFont summaryFont()
{
    return Fonts::ui(ds::fontSmall);
}

//! The start of `text`, never cut inside a surrogate pair.
QString laidOutPart(const QString& text)
{
    if (text.size() <= kLaidOutText)
        return text;
    qsizetype end = kLaidOutText;
    // If unit 1023 is a high surrogate, its other half is unit 1024, just past the limit. The cut
    // then moves back to 1023 and drops the whole character.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

//! One line: every line break becomes a space.
QString oneLine(const QString& text)
{
    // Characters are replaced one for one, so a "\r\n" here turns into two spaces.
    QString line = laidOutPart(text);
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return line;
}

QString cut(const QFont& font, const QString& text, double width)
{
    // The width can come in negative when a narrow row has no room left after the age, so it is
    // raised to zero.
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

//! The summary's first line as it wraps, and the rest cut at the end of the second.
std::pair<QString, QString> twoLines(const QString& text, double width)
{
    QString shown = laidOutPart(text);
    // Joined first, so that a "\r\n" in the second line becomes one space and not two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // QTextLayout breaks a line at a line separator, not at a plain newline, so every break takes
    // that form before layout.
    for (QChar& c : shown)
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
    const QFont font = summaryFont();
    QTextLayout layout(shown, font);
    QTextOption option;
    // A word longer than the line is broken inside, so the first line cannot run past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return {};
    }
    // Setting the width is what breaks the line, so textStart and textLength are read only after
    // it. Only this line is laid out; the second is simply the remaining text, elided. For example
    // "A\nB\nC" gives "A" and "B C".
    first.setLineWidth(width);
    layout.endLayout();
    QString line1 = shown.mid(first.textStart(), first.textLength());
    QString rest = shown.mid(first.textStart() + first.textLength());
    line1.remove(QChar::LineSeparator);
    for (QChar& c : rest)
        if (c == QChar::LineSeparator)
            c = u' ';
    // Trimming drops the space left by a blank line: "A\n\nB" leaves a separator before "B" in the
    // rest, and the second line still starts with "B".
    return {cut(font, line1, width), cut(font, rest.trimmed(), width)};
}

//! Fills `rect` with the ads section's background; `top`/`bottom` round those corners.
void paintAdsBackground(QPainter& painter, const QRectF& rect, bool top, bool bottom)
{
    painter.save();
    // An edge that is not rounded is pushed out by the radius, so its round corners fall outside
    // this clip and the edge looks straight. Neighbouring rows then join into one panel: an open
    // header rounds only the top, the last ad only the bottom, and a folded header both.
    painter.setClipRect(rect);
    QRectF shape = rect;
    if (!top)
        shape.setTop(shape.top() - kAdsRadius);
    if (!bottom)
        shape.setBottom(shape.bottom() + kAdsRadius);
    painter.fillPath(roundedPath(shape, kAdsRadius), withAlpha(DSColor::gray100(), kAdsFillOpacity));
    painter.restore();
}

// Gives null for an invalid index, for another kind of model, and for a row past the end. The
// delegate's methods check for this before they read a row.
const MailRowsModel* rowsOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const MailRowsModel*>(index.model());
    return model && index.isValid() && index.row() < model->rowCount() ? model : nullptr;
}

} // namespace

// Coordinates are relative to the row's top left corner. The width affects only the horizontal
// extent of the text lines; every vertical position comes from fonts and fixed gaps, so the height
// is the same for any width. sizeHint relies on this when it keeps one height for all mail and ad
// rows.
MailRowGeometry mailRowGeometry(double width)
{
    const double pad = ds::spacingLarge;
    const double top = ds::spacing;
    const double callout = QFontMetricsF(senderFont()).height();
    const double small = QFontMetricsF(summaryFont()).lineSpacing();
    // A sample chip sets the height of the chip row, and paintMail draws every chip at that
    // height.
    const double chip = chipSize(MailChipLook{QStringLiteral("AI"), {}, {}, std::nullopt, {}}).height();
    MailRowGeometry g;
    g.unreadDot = QRectF(pad, top + kUnreadDotTop, kUnreadDot, kUnreadDot);
    g.avatar = QRectF(g.unreadDot.right() + ds::spacing, top, kAvatarSide, kAvatarSide);
    const double x = g.avatar.right() + ds::spacing;
    // In a pane too narrow for the avatar and margins, the text lines get zero width instead of a
    // negative one.
    const double w = std::max(0.0, width - pad - x);
    g.senderLine = QRectF(x, top, w, callout);
    g.titleLine = QRectF(x, g.senderLine.bottom() + kLineGap, w, callout);
    g.summary = QRectF(x, g.titleLine.bottom() + kLineGap, w, 2 * small);
    g.chipRow = QRectF(x, g.summary.bottom() + kLineGap + kChipRowGap, w, chip);
    g.dividerInset = kDividerInset;
    // Rounded up because sizeHint turns the height into an int, which would otherwise cut off a
    // fraction of the last pixel.
    g.height = std::ceil(g.chipRow.bottom() + ds::spacing);
    return g;
}

int adsHeaderHeight()
{
    // The first spacing is the gap above the section; paintAdsHeader takes the same amount off the
    // top before it fills the background.
    return int(std::ceil(ds::spacing + 2 * ds::spacingSmall + QFontMetricsF(summaryFont()).height()));
}

MailRowTexts mailRowTexts(const MailItem& item, const QString& age, const MailRowGeometry& g)
{
    MailRowTexts t;
    const QFont agePainted = ageFont();
    t.age = cut(agePainted, age, g.senderLine.width() / 2);
    const double ageWidth = QFontMetricsF(agePainted).horizontalAdvance(t.age);
    t.sender = cut(senderFont(), oneLine(item.sender), g.senderLine.width() - ageWidth - ds::spacingSmall);
    t.title = cut(titleFont(item.isUnread()), oneLine(item.title), g.titleLine.width());
    std::tie(t.summaryLine1, t.summaryLine2) = twoLines(item.displaySummary(), g.summary.width());
    return t;
}

QSize MailRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MailRowsModel* model = rowsOf(index);
    if (!model)
        return {};
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The row fills the viewport, not the whole widget, so a vertical scroll bar takes nothing
    // from the text. Without a view the option's rectangle is used.
    const int width = view ? view->viewport()->width() : option.rect.width();
    switch (model->row(index.row()).kind) {
    case Kind::Mail:
    case Kind::Ad:
        // Zero means not measured yet. Whichever width comes first will do, since the height does
        // not depend on it.
        if (m_mailHeight == 0)
            m_mailHeight = int(mailRowGeometry(width).height);
        return {width, m_mailHeight};
    case Kind::AdsHeader:
        if (m_adsHeaderHeight == 0)
            m_adsHeaderHeight = adsHeaderHeight();
        return {width, m_adsHeaderHeight};
    case Kind::Footer:
        return {width, kFooterHeight};
    }
    return {};
}

void MailRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MailRowsModel* model = rowsOf(index);
    if (!model)
        return;
    const MailRowsModel::Row& row = model->row(index.row());
    const bool focused = (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus() &&
                         showsFocusRing(option.widget);
    // paintMail moves the origin and changes the opacity; without this save and the restore below,
    // the next row would inherit both.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (row.kind) {
    case Kind::Mail:
    case Kind::Ad:
    {
        // The fade is known only to MailRowList; in any other widget ads are drawn fully shown.
        const auto* list = qobject_cast<const MailRowList*>(option.widget);
        paintMail(*painter, QRectF(option.rect), *model, index.row(), focused, list ? list->adsShown() : 1.0);
    }
        break;
    case Kind::AdsHeader:
        paintAdsHeader(*painter, QRectF(option.rect), row);
        break;
    case Kind::Footer:
        break;
    }
    painter->restore();
}

void MailRowDelegate::paintMail(QPainter& painter, QRectF rect, const MailRowsModel& model, int index, bool focused,
                                double adsShown) const
{
    const MailItem& item = model.row(index).item;
    const bool ad = model.row(index).kind == Kind::Ad;
    if (ad) {
        rect.adjust(kAdsInset, 0, -kAdsInset, 0);
        // setOpacity replaces the previous value, so the fade is multiplied in both times. Halfway
        // through, at 0.5, the background is drawn at 0.5 and the content at 0.65 * 0.5 = 0.325.
        painter.setOpacity(adsShown);
        paintAdsBackground(painter, rect, false, model.endsAdsSection(index));
        painter.setOpacity(kAdsOpacity * adsShown);
    }
    if (model.isSelected(index))
        painter.fillRect(rect, DSColor::indigoSoft());
    if (focused)
        strokeInside(painter, rect, 0, DSColor::indigo(), 1);
    // From here on the geometry's row coordinates apply. The fills above use the view's
    // coordinates and must come before this.
    painter.translate(rect.topLeft());
    const MailRowGeometry g = mailRowGeometry(rect.width());
    const bool unread = item.isUnread();
    // This is a reference into the delegate's cache, which the next textsOf call may clear or
    // rehash, so it must not be kept past this row.
    const MailRowTexts& t = textsOf(item, item.relativeTimeLabel(m_clock), g);

    painter.setPen(Qt::NoPen);
    if (unread) {
        painter.setBrush(DSColor::indigo());
        painter.drawEllipse(g.unreadDot);
    }
    paintAvatar(painter, g.avatar, item.sender);

    const QColor strong = unread ? DSColor::gray900() : DSColor::gray700();
    const QFont sender = senderFont();
    // The age has a smaller font but is drawn on the sender's baseline, so the two line up.
    const double baseline = g.senderLine.top() + QFontMetricsF(sender).ascent();
    painter.setFont(sender);
    painter.setPen(strong);
    painter.drawText(QPointF(g.senderLine.left(), baseline), t.sender);
    const QFont age = ageFont();
    painter.setFont(age);
    painter.setPen(DSColor::gray400());
    // Right-aligned by measuring the text after it was cut, in the font it is painted with.
    painter.drawText(QPointF(g.senderLine.right() - QFontMetricsF(age).horizontalAdvance(t.age), baseline), t.age);

    painter.setFont(titleFont(unread));
    painter.setPen(strong);
    painter.drawText(g.titleLine, Qt::AlignLeft | Qt::AlignVCenter, t.title);

    const QFont summary = summaryFont();
    const double line = QFontMetricsF(summary).lineSpacing();
    painter.setFont(summary);
    painter.setPen(DSColor::gray500());
    painter.drawText(QRectF(g.summary.left(), g.summary.top(), g.summary.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     t.summaryLine1);
    painter.drawText(QRectF(g.summary.left(), g.summary.top() + line, g.summary.width(), line),
                     Qt::AlignLeft | Qt::AlignVCenter, t.summaryLine2);

    // The chips from the left, the status at the right; a long text is cut, never pushed out.
    const MailRowChips faces = rowChips(item);
    // The status takes its natural width, but at most a third of the row: on a chip row 240 wide,
    // no more than 80.
    const double statusWidth = std::min(statusDotSize(faces.status).width(), g.chipRow.width() / 3);
    paintStatusDot(painter, QRectF(g.chipRow.right() - statusWidth, g.chipRow.top(), statusWidth, g.chipRow.height()),
                   faces.status);
    std::vector<MailChipLook> chips;
    if (faces.kind)
        chips.push_back(tintedChipLook(*faces.kind));
    chips.push_back(sourceChipLook(faces.source));
    if (faces.ai)
        chips.push_back(aiChipLook());
    double x = g.chipRow.left();
    const double end = g.chipRow.right() - statusWidth - ds::spacingCompact;
    for (const MailChipLook& chip : chips) {
        const double width = std::min(chipSize(chip).width(), end - x);
        // Once the room left is too small, this chip and those after it are dropped, so the order
        // in the vector is their priority and the AI chip is the first to go. This also ends the
        // loop when x has passed the end and the width is negative.
        if (width < ds::spacingSection)
            break;
        paintChip(painter, QRectF(x, g.chipRow.top(), width, g.chipRow.height()), chip);
        x += width + ds::spacingCompact;
    }

    // Back to full opacity, so an ad's divider is as strong as any other. It fills the last pixel
    // of the row, from the inset to the right edge.
    painter.setOpacity(1.0);
    painter.fillRect(QRectF(g.dividerInset, g.height - 1, rect.width() - g.dividerInset, 1), DSColor::gray200());
}

// The key has to cover everything mailRowTexts reads. A source added there but not here would
// leave old texts on screen after it changes. The age label is part of the key, so a row is laid
// out again when its label moves on.
const MailRowTexts& MailRowDelegate::textsOf(const MailItem& item, const QString& age, const MailRowGeometry& g) const
{
    // Every text is cut to the width of its line, and the lines are all as wide.
    TextsKey key{item.sender, item.title, item.ai_summary, item.snippet, age, item.isUnread(), g.senderLine.width()};
    if (const auto found = m_texts.constFind(key); found != m_texts.cend())
        return *found;
    // A few screens of rows; a long scroll starts the set again.
    if (m_texts.size() >= 256)
        m_texts.clear();
    // The clearing above runs before this insert, so the cache holds at most 256 entries and the
    // entry returned is present.
    return *m_texts.insert(std::move(key), mailRowTexts(item, age, g));
}

void MailRowDelegate::paintAdsHeader(QPainter& painter, QRectF rect, const MailRowsModel::Row& row) const
{
    // Leaves the gap above the section unpainted; adsHeaderHeight has reserved room for it.
    rect.adjust(kAdsInset, ds::spacing, -kAdsInset, 0);
    paintAdsBackground(painter, rect, true, !row.open);
    const QColor color = DSColor::gray500();
    const QFont font = summaryFont();
    double x = rect.left() + ds::spacingLarge;
    // Only the top and height of this band are used; x moves right past each symbol to place the
    // next piece.
    const QRectF band(x, rect.top(), rect.width(), rect.height());
    Symbols::paint(painter, QRectF(x, band.top(), kChevronSize, band.height()),
                   row.open ? u"chevron.down" : u"chevron.right", kChevronSize, color);
    x += kChevronSize + ds::spacingSmall;
    Symbols::paint(painter, QRectF(x, band.top(), ds::fontSmall, band.height()), u"slash.circle", ds::fontSmall, color);
    x += ds::fontSmall + ds::spacingSmall;
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, band.top(), rect.right() - ds::spacingLarge - x, band.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, cut(font, adsHeaderText(row.adCount), rect.right() - x));
}

bool MailRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    const MailRowsModel* model = rowsOf(index);
    // Other help events and indexes without a usable row keep the toolkit's own handling.
    if (!model || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const MailRowsModel::Row& row = model->row(index.row());
    if (row.kind != Kind::Mail && row.kind != Kind::Ad) {
        // Hides the tip of a mail the pointer has just left, which could otherwise stay up over
        // the header or footer.
        QToolTip::hideText();
        return true;
    }
    // Shown for every mail and ad row, whether or not its painted texts were cut.
    QToolTip::showText(event->globalPos(), plainToolTip(row.item.sender + u'\n' + row.item.title), view);
    return true;
}

MailRowList::MailRowList(MailRowsModel* model, const Clock& clock, QWidget* parent)
    : QListView(parent), m_model(model)
{
    setObjectName(QStringLiteral("mailRowList"));
    setAccessibleName(QStringLiteral("邮件列表"));
    setModel(m_model);
    setItemDelegate(new MailRowDelegate(clock, this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view's own selection is off because the delegate paints the selected mail from the
    // model's selected id. The current row still moves with the arrow keys.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Mail rows, the ads header and the footer differ in height, so the view must ask for each
    // row's size.
    setUniformItemSizes(false);
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    // Colours are fetched on each paint, so a repaint is enough to follow a theme change.
    connect(&Theme::shared(), &Theme::changed, viewport(), qOverload<>(&QWidget::update));
}

void MailRowList::setAdsShown(double shown)
{
    m_adsShown = shown;
    // The fade changes only opacity, not row heights, so a repaint is enough and no new layout is
    // needed.
    viewport()->update();
}

void MailRowList::activate(int row)
{
    // Also catches -1, which keyPressEvent passes when there is no current row. The footer passes
    // this check but matches neither case below, so it does nothing.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const MailRowsModel::Row& r = m_model->row(row);
    if (r.kind == Kind::Mail || r.kind == Kind::Ad)
        emit mailChosen(r.item.id);
    else if (r.kind == Kind::AdsHeader)
        emit adsHeaderToggled();
}

void MailRowList::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    // The row under the pointer at release counts; the empty area below the rows gives an invalid
    // index and is ignored.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid())
        activate(index.row());
}

void MailRowList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate(currentIndex().row());
        // Returns without calling the base class, so that the view does not also act on these
        // keys.
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace kovalt::mail
