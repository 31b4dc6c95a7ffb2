// SPDX-License-Identifier: MIT
#include "app/deadlines/dashboard/DDLDashboardCard.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/page/SectionStatus.h"
#include "app/deadlines/dashboard/DDLDashboardModel.h"
#include "app/kit/page/BasicWidgets.h"
#include "core/appstate/AppState.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! The toast comes, goes and changes its title on one spring.
MotionCurve toastSpring()
{
    return MotionCurve::spring(0.32, 0.85);
}

// The three known tokens map to theme colours, and the hex values and opacity of c are not used
// for them. For other values a light and dark pair is built from the hex strings, both at the same
// opacity.
DynamicColor colourOf(const ddlcard::Colour& c)
{
    if (c.token == QLatin1String("gray200"))
        return DSColor::gray200;
    if (c.token == QLatin1String("gray500"))
        return DSColor::gray500;
    if (c.token == QLatin1String("gray100"))
        return DSColor::gray100;
    return DynamicColor(withAlpha(colorFromHex(c.light), c.opacity), withAlpha(colorFromHex(c.dark), c.opacity));
}

class UrgencyBar : public QWidget {
public:
    UrgencyBar(DynamicColor colour, QWidget* parent) : QWidget(parent), m_colour(std::move(colour)) { setFixedSize(3, 30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedPath(QRectF(rect()), 2), m_colour());
    }

private:
    DynamicColor m_colour;
};

class DDLDashboardChip : public QWidget {
public:
    // The style is worked out once from daysLeft and not updated later; a changed item gets a new
    // row, and with it a new chip.
    DDLDashboardChip(std::int64_t daysLeft, QWidget* parent) : QWidget(parent), m_style(ddlcard::chipStyle(daysLeft))
    {
        setObjectName(QStringLiteral("ddlChip"));
        setAccessibleName(m_style.text);
        // Must be the same font as in paintEvent, or the text no longer fits the fixed size. The
        // additions leave 6 px on each side and 2 px above and below: a text of 40 by 12 gives a
        // chip of 52 by 16.
        const QFontMetrics metrics(Fonts::figures(ds::fontCaption2, QFont::Bold));
        setFixedSize(metrics.horizontalAdvance(m_style.text) + 12, metrics.height() + 4);
    }
    QString text() const { return m_style.text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsulePath(QRectF(rect())), colourOf(m_style.background)());
        painter.setFont(Fonts::figures(ds::fontCaption2, QFont::Bold));
        painter.setPen(colourOf(m_style.foreground)());
        painter.drawText(rect(), Qt::AlignCenter, m_style.text);
    }

private:
    ddlcard::ChipStyle m_style;
};

// Builds a row as a fixed picture of the item, with no way to update it; rebuild replaces the row
// when the item differs. The row keeps a reference to appState, which therefore has to outlive it.
QWidget* ddlRow(AppState& appState, const DDLItem& item, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("ddlRow"));
    row->setProperty("itemId", item.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingSmall);
    auto* done = new PlainRowButton(row);
    done->setObjectName(QStringLiteral("ddlMarkDone"));
    done->setAccessibleName(QStringLiteral("标记完成"));
    done->setFixedSize(20, 20);
    auto* doneLayout = new QHBoxLayout(done);
    doneLayout->setContentsMargins(0, 0, 0, 0);
    doneLayout->addWidget(new SymbolLabel(QStringLiteral("circle"), 17, DSColor::gray300, done));
    // Copied for the click handler, because item refers to an element of a list local to rebuild
    // that is gone by the time of a click.
    const QString id = item.id;
    QObject::connect(done, &QAbstractButton::clicked, row, [&appState, id] {
        // Has to be alive during markDone: a rebuild that runs inside the call finds this curve
        // through AnimatedChange::current and animates the row's leaving.
        const AnimatedChange change(MotionCurve::easeInOut(0.25));
        appState.ddl().markDone(id, true);
    });
    layout->addWidget(done);
    layout->addWidget(new UrgencyBar(colourOf(ddlcard::urgencyColor(item)), row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(ds::spacingHairline);
    // One line: a long title ends with "…" rather than at the row's edge.
    auto* title = new LineLimitedLabel(item.title, Fonts::ui(ds::fontFootnote, QFont::DemiBold), DSColor::gray900, 1, row);
    title->setObjectName(QStringLiteral("ddlTitle"));
    title->setMinimumWidth(0);
    // With the Ignored policy the title's text length does not widen the card; the title gets the
    // width that the fixed parts of the row leave over.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    texts->addWidget(title);
    auto* second = new QHBoxLayout;
    second->setSpacing(ds::spacingTight);
    if (item.course) {
        auto* course = new KitLabel(*item.course, Fonts::ui(ds::fontCaption2), DSColor::gray500, row);
        course->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        second->addWidget(course, 1);
    }
    if (item.kind == QLatin1String("exam"))
        second->addWidget(new KitLabel(QStringLiteral("· 考试"), Fonts::ui(ds::fontCaption2, QFont::Medium),
                                       DynamicColor(colorFromHex(u"#a84500"), colorFromHex(u"#FB923C")), row));
    // A course label already takes the spare width with its stretch of 1. Without one this stretch
    // takes it, so that the exam mark stays at the leading edge.
    second->addStretch(item.course ? 0 : 1);
    texts->addLayout(second);
    layout->addLayout(texts, 1);
    layout->addWidget(new DDLDashboardChip(item.days_left, row));
    return row;
}

} // namespace

// Builds the frame once: header, divider line and body. Afterwards rebuild changes the rows in
// m_body, the two text lines and the spinner.
DDLDashboardCard::DDLDashboardCard(AppState& appState, QWidget* parent)
    : DashboardCard(parent, 0.5), m_appState(appState)
{
    setObjectName(QStringLiteral("ddlDashboardCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ds::margins(ds::spacing));
    layout->setSpacing(ds::spacingSmall);
    auto* header = new QHBoxLayout;
    header->addWidget(new SymbolLabel(QStringLiteral("calendar.badge.exclamationmark"), 15, DSColor::gray900, this));
    header->addWidget(new KitLabel(QStringLiteral("DDL / 临近截止"), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray900, this));
    header->addStretch(1);
    m_spinner = new Spinner(14, this);
    header->addWidget(m_spinner);
    layout->addLayout(header);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    // paintEvent looks the line up by this name, so the two strings have to stay equal.
    line->setObjectName(QStringLiteral("ddlDivider"));
    layout->addWidget(line);
    m_body = new QVBoxLayout;
    m_body->setSpacing(ds::spacingList);
    layout->addLayout(m_body);
    m_more = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray400, this);
    m_more->setObjectName(QStringLiteral("ddlMore"));
    m_more->setContentsMargins(0, ds::spacingPixel, 0, 0);
    // This line and the empty text below go into the body first; rebuild inserts its rows from
    // index 0, which puts them above both.
    m_body->addWidget(m_more);
    QFont italic = Fonts::ui(ds::fontFootnote, QFont::Medium);
    italic.setItalic(true);
    m_empty = new KitLabel(QString(), italic, DSColor::gray400, this);
    m_empty->setObjectName(QStringLiteral("ddlEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, ds::spacingSmall, 0, ds::spacingSmall);
    m_body->addWidget(m_empty);
    connect(&appState.ddl(), &StoreBase::changed, this, &DDLDashboardCard::rebuild);
    // Fills the card at once, since the signal reports later changes only. The card is not on
    // screen yet, so nothing is animated.
    rebuild();
}

void DDLDashboardCard::rebuild()
{
    // Only the change a row's or the toast's button makes moves; off screen nobody sees it.
    const MotionCurve* animated = isVisible() ? AnimatedChange::current() : nullptr;
    const DDLStore& store = m_appState.ddl();
    m_spinner->setVisible(ddlcard::showsSpinner(store.items(), store.state().isLoading));
    const std::vector<DDLItem> open = store.openItems();
    const std::vector<DDLItem> preview = ddlcard::previewItems(open);

    // Rows are kept by item: one whose item changed is made again, a new one unfolds in its place
    // when the change is animated, and one no longer listed folds away.
    std::vector<QWidget*> wanted;
    // Collects the rows that stay or are made, while m_rows is emptied of them; what remains in
    // m_rows has left the preview.
    std::map<QString, Row> rows;
    for (const DDLItem& item : preview) {
        auto kept = m_rows.find(item.id);
        // A row is reused only if its widget still exists and its item is equal in full, since a
        // row cannot take over new values.
        if (kept != m_rows.end() && kept->second.widget && kept->second.item == item) {
            wanted.push_back(kept->second.widget);
            rows.emplace(item.id, std::move(kept->second));
            m_rows.erase(kept);
            continue;
        }
        if (kept != m_rows.end()) {
            if (QWidget* old = kept->second.widget) {
                // Hidden at once so that the old and the new row do not show together. Deletion
                // waits for the event loop, because this may run inside the click handler of the
                // row's own button.
                old->hide();
                old->deleteLater();
            }
            m_rows.erase(kept);
        }
        QWidget* row = ddlRow(m_appState, item, this);
        // Marks the row as new: the placing loop below shows or unfolds the rows it finds hidden.
        // It also keeps the row from appearing before it has its place.
        row->hide();
        wanted.push_back(row);
        rows.emplace(item.id, Row{item, row});
    }
    for (auto& [id, row] : m_rows)
        Reveal::foldAway(row.widget, animated ? *animated : MotionCurve{});
    m_rows = std::move(rows);
    // In the store's order, each right after the one before it (a folding row may sit between).
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // With a body of A, B and the two text lines and a wanted list of A, C, B, A is already at
        // 0. C is not in the layout, so indexOf gives -1 and C is inserted at 1, which pushes B to
        // 2, where it is expected.
        const int at = i == 0 ? 0 : m_body->indexOf(wanted[i - 1]) + 1;
        if (m_body->indexOf(wanted[i]) != at) {
            m_body->removeWidget(wanted[i]);
            m_body->insertWidget(at, wanted[i]);
        }
        // Kept rows are already showing and pass by; a fresh one unfolds when the change is
        // animated.
        if (wanted[i]->isHidden()) {
            if (animated)
                (new Reveal(wanted[i]))->setShown(true, *animated);
            else
                wanted[i]->show(); // placed at once, not on the layout's next turn
        }
    }

    // Made from all open items and not from the preview, since it has to speak of those the
    // preview leaves out.
    const QString more = ddlcard::moreLine(open);
    m_more->setText(more);
    m_more->setVisible(!preview.empty() && !more.isEmpty());
    m_empty->setText(ddlcard::emptyLine(store.items(), store.state().isLoading));
    // The empty text and the rows exclude each other; m_more is tied to a non-empty preview as
    // well, so it does not appear beside the empty text.
    m_empty->setVisible(preview.empty());
    // Until the layout's next turn the card would paint as an empty box.
    layout()->activate();
}

void DDLDashboardCard::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so that the divider lands on top of the card's surface.
    DashboardCard::paintEvent(event);
    QPainter painter(this);
    if (QWidget* line = findChild<QWidget*>(QStringLiteral("ddlDivider")))
        painter.fillRect(line->geometry(), DSColor::gray200());
}

// m_lastError starts with the store's present message, so an error older than the toast is not
// taken for the failure of an offer.
DDLUndoToast::DDLUndoToast(AppState& appState, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_lastError(appState.ddl().state().errorMessage)
{
    setObjectName(QStringLiteral("ddlUndoToast"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(ds::margins(ds::spacingLarge, ds::spacing));
    layout->setSpacing(ds::spacing);
    m_symbol = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), 15, DSColor::success, this);
    layout->addWidget(m_symbol);
    m_text = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray900, this);
    m_text->setObjectName(QStringLiteral("ddlUndoText"));
    layout->addWidget(m_text, 1);
    m_titleChange = new Crossfade(m_text);
    layout->addSpacing(8);
    m_undo = new QPushButton(QStringLiteral("撤销"), this);
    m_undo->setObjectName(QStringLiteral("ddlUndoButton"));
    m_undo->setFlat(true);
    m_undo->setFont(Fonts::ui(ds::fontCallout, QFont::Medium));
    m_undo->setCursor(Qt::PointingHandCursor);
    const auto colourUndo = [this] {
        // A style sheet holds a fixed colour name and does not follow the theme by itself, so it
        // is written again on each theme change.
        m_undo->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(DSColor::indigo().name()));
    };
    colourUndo();
    connect(&Theme::shared(), &Theme::changed, m_undo, colourUndo);
    connect(m_undo, &QPushButton::clicked, this, [this] {
        // The offer may be gone by the time of the click, and then the button does nothing.
        if (const auto& offer = m_appState.ddl().pendingUndo()) {
            // The row comes back into the card on its own curve; the toast leaves on its spring.
            const AnimatedChange change(MotionCurve::easeInOut(0.2));
            m_appState.ddl().markDone(offer->id, false);
        }
    });
    layout->addWidget(m_undo);
    // Every offer leaves after its time, also one the store keeps standing after a refused undo.
    m_expiry = new QTimer(this);
    m_expiry->setSingleShot(true);
    m_expiry->setInterval(int(DDLStore::kUndoWindow.count()));
    // Running out leaves the store's offer as it is; the flag makes refresh work out the toast's
    // face anew.
    connect(m_expiry, &QTimer::timeout, this, [this] {
        m_expired = true;
        refresh();
    });
    followTheme(this);
    // Starts hidden explicitly, as a child widget would otherwise appear together with its parent.
    hide();
    m_slide = new Slide(this, Qt::BottomEdge, [this] { return placement(parentWidget() ? parentWidget()->rect() : QRect()); });
    connect(&appState.ddl(), &StoreBase::changed, this, &DDLUndoToast::refresh);
    refresh();
}

void DDLUndoToast::setShowFor(std::chrono::milliseconds window)
{
    m_expiry->setInterval(int(window.count()));
}

// Centres the toast near the lower edge, at most 420 wide and at least 32 narrower than the area.
// In an area of 800 by 600 at the origin, a 40 high toast is 420 wide with its corner at 189, 535,
// as QRect's centre is 399 and its bottom 599. An area 300 wide gives a width of 268.
QRect DDLUndoToast::placement(const QRect& area) const
{
    const int width = std::min(420, area.width() - 32);
    const int height = sizeHint().height();
    return QRect(area.center().x() - width / 2, area.bottom() - 24 - height, width, height);
}

// Runs on each store change and when the timer ends. A new offer is handled before the error, so
// that an error arriving with it counts as its own and is not wiped by the reset.
void DDLUndoToast::refresh()
{
    const DDLStore& store = m_appState.ddl();
    const auto& offer = store.pendingUndo();
    // A new offer that replaces a shown one keeps the toast in place and changes its title on the
    // toast's spring.
    const bool replacing = offer && offer->token != m_token && m_slide->shown() && isVisible();
    if (offer && offer->token != m_token) {
        // A new offer: its own time, and only failures from now on are its.
        m_token = offer->token;
        m_expired = false;
        m_failure.reset();
        m_expiry->start();
    }
    const std::optional<QString>& error = store.state().errorMessage;
    // Only a change of message counts, so an error that merely stands is not reported at every
    // refresh. It is remembered without an offer too, which keeps an older error from being blamed
    // on the next offer.
    if (error != m_lastError) {
        if (error && offer) {
            // A refusal may come late: its message gets the whole time again.
            m_failure = error;
            m_expired = false;
            m_expiry->start();
        }
        m_lastError = error;
    }
    // Stays empty when there is no offer or its item is not in the list.
    std::optional<QString> status;
    if (offer)
        for (const DDLItem& item : store.items())
            if (item.id == offer->id)
                status = item.status;
    const ddlcard::ToastFace face = ddlcard::toastFace(offer, status, m_expired, m_failure);
    if (face.visible) {
        // A leaving toast keeps what it said.
        if (replacing && face.text != m_text->text())
            m_titleChange->change([this, &face] { m_text->setText(face.text); }, toastSpring());
        else
            m_text->setText(face.text);
        m_symbol->setSymbol(face.refused ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"));
        m_symbol->setColor(face.refused ? DSColor::warning : DSColor::success);
        m_undo->setVisible(face.canUndo);
    }
    // The spring is used only when the parent is on screen; otherwise a default curve is passed.
    m_slide->setShown(face.visible, parentWidget() && parentWidget()->isVisible() ? toastSpring() : MotionCurve{});
    // Placed after the texts and the button are set, since placement reads the height from the
    // size hint, which depends on them.
    m_slide->place();
    raise();
}

bool DDLUndoToast::offered() const
{
    return m_slide->shown();
}

void DDLUndoToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a margin inside the widget for the shadow, wider below than above: a widget of 300 by
    // 44 paints a capsule of 294 by 38 with radius 19.
    const QRectF r = QRectF(rect()).adjusted(3, 2, -3, -4);
    paintCardShadow(painter, r, r.height() / 2);
    painter.fillPath(capsulePath(r), withAlpha(SystemColor::controlBackground(), 0.94));
    strokeInside(painter, r, r.height() / 2, DSColor::gray200(), 0.5);
}

} // namespace kovalt
