// SPDX-License-Identifier: MIT
#include "app/time/dashboard/TimeWidgetParts.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/text/FixedDecimals.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace kovalt::TimeWidgetParts {
namespace {

using TimeWidgetText::formatMinutes;

// Builds the blocks of a dashboard card as fresh widget trees, each filled from the values passed
// in and never updated afterwards, so a change of state shows only once the caller builds the
// block again. The public functions share the small helpers below for labels, icons and rows, and
// take their colours from color(). FittedLabel carries the texts that must survive a narrow card,
// while plain labels keep their natural size. Clicks are wired here only for the health banner;
// the pending button and the pending hero are returned as buttons for the caller to connect.
constexpr int kIconSide = 14;

//! A one-line label that shrinks its font down to 86 % before it cuts the text with "…".
class FittedLabel : public KitLabel {
public:
    // The full text and the unshrunk font are kept because every resize starts again from them;
    // the label's own text and font may already be cut down. A setText() from outside would last
    // only until the next resize.
    FittedLabel(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
        : KitLabel(text, font, color, parent), m_full(text), m_base(font)
    {
        // Ignored lets the layout give the label less, or more, than its text needs; with a firmer
        // policy a long text would push its neighbours aside instead of shrinking.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The tooltip keeps the whole text readable once the label shows only part of it.
        setToolTip(plainToolTip(text));
    }
    // Measured from m_full and m_base, not from what is on display, so the setFont() and setText()
    // in resizeEvent() leave the hint unchanged and cannot start a loop of layouts.
    QSize sizeHint() const override { return QFontMetrics(m_base).size(0, m_full) + QSize(1, 0); }
    // Zero width lets a row become as narrow as it likes; the height stays that of the unshrunk
    // font, so lines keep their height when the text shrinks.
    QSize minimumSizeHint() const override { return {0, QFontMetrics(m_base).height()}; }

protected:
    // Picks the largest whole pixel size at which the full text fits the new width, and cuts the
    // text only when even the smallest size is too wide.
    void resizeEvent(QResizeEvent* event) override
    {
        KitLabel::resizeEvent(event);
        const int width = event->size().width();
        // The font must be set in pixels: Qt reports -1 for one set in points, the loop below
        // would then not run, and the text would only be cut, never shrunk.
        const int base = m_base.pixelSize();
        // Rounded up so that the size never falls below 86 %: a base of 12 gives 10.32 and so 11,
        // which leaves 12 and 11 to try; a base of 15 gives 12.9 and so 13, which leaves 15, 14
        // and 13.
        const int smallest = int(std::ceil(base * 0.86));
        QFont font = m_base;
        for (int size = base; size >= smallest; --size) {
            font.setPixelSize(size);
            if (QFontMetrics(font).horizontalAdvance(m_full) <= width)
                break;
        }
        setFont(font);
        // When the loop found a size that fits, elidedText() returns the text whole; otherwise the
        // font is still at the smallest size tried and the end is replaced by "…".
        setText(QFontMetrics(font).elidedText(m_full, Qt::ElideRight, width));
    }

private:
    QString m_full;
    QFont m_base;
};

// Has no shrinking or cutting, so it suits short fixed words; a text of unknown length belongs in
// a FittedLabel.
KitLabel* text(const QString& s, int size, const DynamicColor& color, QWidget* parent, QFont::Weight weight = QFont::Medium)
{
    auto* label = new KitLabel(s, Fonts::ui(size, weight), color, parent);
    // Plain text format keeps characters such as "<" in a title or name from being read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The counterpart of text() for strings with numbers, differing only in that it takes its font
// from Fonts::figures.
KitLabel* figures(const QString& s, int size, const DynamicColor& color, QWidget* parent, QFont::Weight weight = QFont::Medium)
{
    auto* label = new KitLabel(s, Fonts::figures(size, weight), color, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

SymbolLabel* icon(const QString& symbol, const DynamicColor& color, QWidget* parent)
{
    auto* label = new SymbolLabel(symbol, 10, color, parent);
    // One width for every symbol makes the texts of stacked lines start at the same x, however
    // wide each symbol is drawn.
    label->setFixedWidth(kIconSide);
    return label;
}

// The layout comes back without an owner; the caller must set it on a widget or add it to another
// layout, or it leaks.
QHBoxLayout* row(int spacing = 4)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Fades the light and the dark variant separately, so the result still follows the theme instead
// of freezing the colour in use now.
DynamicColor tinted(const DynamicColor& color, double opacity)
{
    return DynamicColor(withAlpha(color.light(), opacity), withAlpha(color.dark(), opacity));
}

// Expects a rate already in percent: 62 gives "62%". Nothing is multiplied by 100 here, so a
// fraction such as 0.62 must not be passed.
QString percent(double rate)
{
    return fixedDecimals(rate, 0) + QLatin1Char('%');
}

//! An icon line of the hero: symbol in the label colour, then its text.
QWidget* heroLine(const QString& symbol, QWidget* textWidget, QWidget* parent, const QString& tip = {})
{
    auto* line = new QWidget(parent);
    auto* layout = row();
    line->setLayout(layout);
    layout->addWidget(icon(symbol, DSColor::gray700, line));
    // Callers create the text widget under the hero, because they need a parent before this line
    // exists; here it moves under the line, which then owns it.
    textWidget->setParent(line);
    // The stretch hands the text all the width the icon leaves, which a FittedLabel needs since
    // its minimum width is zero.
    layout->addWidget(textWidget, 1);
    if (!tip.isEmpty())
        line->setToolTip(plainToolTip(tip));
    return line;
}

} // namespace

// Returns a reference to the shared colour, so callers may hold it without a copy. Gray500 leaves
// the switch and meets the final return, which also catches a value outside the enum; without a
// default label the compiler can still warn about a new, unhandled tint.
const DynamicColor& color(TimeWidgetTint tint)
{
    switch (tint) {
    case TimeWidgetTint::Income:
        return DSColor::income;
    case TimeWidgetTint::Expense:
        return DSColor::expense;
    case TimeWidgetTint::Warning:
        return DSColor::warning;
    case TimeWidgetTint::Gray500:
        break;
    }
    return DSColor::gray500;
}

// Lays out a symbol, two fitted lines and one or two buttons, with all wording taken from
// captureHealthTexts(). The restart button talks to the model directly, the settings button calls
// back to the caller.
QWidget* healthBanner(TimeCaptureHealthIssue issue, TimeCaptureHealthBannerModel& restart,
                      const std::function<void()>& openSettings, QWidget* parent)
{
    const TimeCaptureHealthTexts texts = captureHealthTexts(issue);
    auto* banner = new QWidget(parent);
    banner->setObjectName(QStringLiteral("timeWidgetHealth"));
    banner->setToolTip(plainToolTip(texts.tooltip));
    auto* layout = row();
    banner->setLayout(layout);
    auto* symbol = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 10, DSColor::warning, banner);
    layout->addWidget(symbol);
    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    auto* title = new FittedLabel(texts.title, Fonts::ui(12, QFont::Medium), DSColor::warning, banner);
    title->setObjectName(QStringLiteral("timeWidgetHealthTitle"));
    auto* detail = new FittedLabel(texts.hint, Fonts::ui(12, QFont::Medium), DSColor::gray500, banner);
    detail->setObjectName(QStringLiteral("timeWidgetHealthDetail"));
    lines->addWidget(title);
    lines->addWidget(detail);
    layout->addLayout(lines, 1);

    auto* again = DSButton::icon(QStringLiteral("arrow.clockwise"), 18, banner);
    again->setObjectName(QStringLiteral("timeWidgetRestart"));
    again->setSymbolSize(10);
    again->setTint(DSColor::warning);
    // Read once, at build time: the button does not follow the model, so the banner has to be
    // built again when a restart begins or ends.
    again->setEnabled(!restart.isRestartingAgent());
    again->setToolTip(QStringLiteral("重启 Arvel Time Agent 并重新读取采集状态"));
    again->setAccessibleName(QStringLiteral("重启 Arvel Time Agent"));
    // With the model as receiver Qt drops the connection when either the button or the model is
    // destroyed.
    QObject::connect(again, &QAbstractButton::clicked, &restart, &TimeCaptureHealthBannerModel::restartAgent);
    layout->addWidget(again);
    // Only some issues can be helped by the settings page; for the others openSettings is never
    // called.
    if (texts.showsSettings) {
        auto* settings = DSButton::icon(QStringLiteral("gearshape.fill"), 18, banner);
        settings->setObjectName(QStringLiteral("timeWidgetSettings"));
        settings->setSymbolSize(10);
        settings->setTint(DSColor::warning);
        settings->setToolTip(plainToolTip(texts.tooltip));
        settings->setAccessibleDescription(texts.tooltip);
        settings->setAccessibleName(QStringLiteral("打开辅助功能设置"));
        // The function is copied into the lambda because the reference may be gone by the time of
        // the click. It must not be empty when the button is shown, since calling an empty
        // std::function throws.
        QObject::connect(settings, &QAbstractButton::clicked, banner, [openSettings] { openSettings(); });
        layout->addWidget(settings);
    }
    return banner;
}

// The title keeps its natural width and the detail lives on what remains, so in a narrow card the
// detail shrinks and is cut first. The tooltip joins both in full.
QWidget* liveLine(const TimeLiveCaptureStatus& status, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("timeWidgetLive"));
    line->setToolTip(plainToolTip(status.title + QStringLiteral(" · ") + status.detail));
    auto* layout = row();
    line->setLayout(layout);
    const DynamicColor& tint = color(status.tint);
    layout->addWidget(icon(status.symbol, tint, line));
    auto* title = text(status.title, 12, tint, line);
    title->setObjectName(QStringLiteral("timeWidgetLiveTitle"));
    layout->addWidget(title);
    layout->addSpacing(4);
    auto* detail = new FittedLabel(status.detail, Fonts::ui(12, QFont::Medium), DSColor::gray400, line);
    detail->setObjectName(QStringLiteral("timeWidgetLiveDetail"));
    detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(detail, 1);
    return line;
}

// A whole-row button whose words are child labels, so the title is also set as the accessible
// name. The click is left for the caller to connect.
QAbstractButton* pendingButton(const QString& title, QWidget* parent)
{
    auto* button = new PlainRowButton(parent);
    button->setObjectName(QStringLiteral("timeWidgetPendingButton"));
    button->setFill(tinted(DSColor::warning, 0.12), 8);
    button->setAccessibleName(title);
    auto* layout = row(6);
    layout->setContentsMargins(8, 6, 8, 6);
    button->setLayout(layout);
    layout->addWidget(new SymbolLabel(QStringLiteral("checkmark.circle"), 11, DSColor::warning, button));
    // Takes the spare width and shrinks from 15 down to 13 pixels before it is cut, while the word
    // on the right stays whole.
    auto* label = new FittedLabel(title, Fonts::ui(15, QFont::Medium), DSColor::warning, button);
    label->setObjectName(QStringLiteral("timeWidgetPendingTitle"));
    layout->addWidget(label, 1);
    layout->addWidget(text(QStringLiteral("处理"), 12, DSColor::warning, button));
    return button;
}

// Stacks up to nine blocks from top to bottom; those whose figure is missing, empty or zero are
// left out altogether, so the hero's height varies with the state. As with pendingButton(), the
// caller connects the click.
QAbstractButton* pendingHero(const TimeWidgetFigures& f, const std::optional<QString>& promptStatus, QWidget* parent)
{
    auto* hero = new PlainRowButton(parent);
    hero->setObjectName(QStringLiteral("timeWidgetHero"));
    hero->setFill(tinted(DSColor::warning, 0.08), 8);
    hero->setToolTip(QStringLiteral("打开确认窗口；这些时间已由 chronel 捕获，但尚未确认。"));
    hero->setAccessibleName(QStringLiteral("处理待确认时间"));
    auto* lines = new QVBoxLayout(hero);
    lines->setContentsMargins(8, 6, 8, 6);
    lines->setSpacing(4);
    const double pendingMinutes = f.todayPendingMinutes();

    // 1. Headline: the projected rate, or the pending minutes, with the counts on the right.
    auto* headline = row();
    // Without a projected rate the pending minutes move up into the big figure and its caption
    // changes to match; both choices must test the same optional. The minutes on the right are
    // shown in either case.
    const std::optional<double> projected = f.projectedPushRateAfterSuggestions();
    headline->addWidget(text(projected ? QStringLiteral("预计推进率") : QStringLiteral("待确认"), 12, DSColor::warning, hero),
                        0, Qt::AlignBaseline);
    auto* big = figures(projected ? percent(*projected) : formatMinutes(pendingMinutes), 22, DSColor::warning, hero,
                        QFont::DemiBold);
    big->setObjectName(QStringLiteral("timeWidgetHeroFigure"));
    headline->addWidget(big, 0, Qt::AlignBaseline);
    headline->addStretch(1);
    // The stretch can shrink to nothing, so this fixed gap is what still separates the big figure
    // from the counts in a narrow card.
    headline->addSpacing(4);
    auto* side = new QVBoxLayout;
    side->setSpacing(1);
    side->addWidget(figures(QStringLiteral("待确认 ") + formatMinutes(pendingMinutes), 12, DSColor::warning, hero), 0,
                    Qt::AlignRight);
    side->addWidget(figures(f.todayPendingBreakdownText(), 12, DSColor::gray400, hero), 0,
                    Qt::AlignRight);
    headline->addLayout(side);
    lines->addLayout(headline);

    // 2. What the suggestions would add to push time.
    const double suggestedPush = f.todayPendingSuggestedPushMinutes();
    // Without suggested push minutes the line stays but drops to grey and keeps only the reminder
    // that the official figures await confirmation.
    auto* suggestion = suggestedPush > 0
        ? text(QStringLiteral("建议推进 ") + formatMinutes(suggestedPush) + QStringLiteral(" · 正式统计仍等你确认"), 12,
               DSColor::income, hero)
        : text(QStringLiteral("正式统计仍等你确认"), 12, DSColor::gray400, hero);
    lines->addWidget(heroLine(QStringLiteral("tray.and.arrow.down.fill"), suggestion, hero));

    // 3. to 5. Mistakes left out, the recommendation and what it leaves for a person.
    if (const double mistakes = f.safeOffscreenLeisureMistakeMinutes(); mistakes > 0)
        lines->addWidget(heroLine(QStringLiteral("minus.circle.fill"),
                                  new FittedLabel(QStringLiteral("误采候选 ") + formatMinutes(mistakes) +
                                                      QStringLiteral(" · 已从预计统计排除"),
                                                  Fonts::ui(12, QFont::Medium), DSColor::warning, hero),
                                  hero));
    // An optional without a value adds no widget at all, so no blank line or lone icon is left
    // behind. The same holds for the next blocks.
    if (const std::optional<QString> action = f.pendingRecommendedActionTitle())
        lines->addWidget(heroLine(QStringLiteral("sparkles"),
                                  new FittedLabel(QStringLiteral("推荐：") + *action, Fonts::ui(12, QFont::Medium),
                                                  DSColor::indigo, hero),
                                  hero, QStringLiteral("点待确认处理入口后，顶部会显示同一组推荐按钮；仍需你二次点击确认。")));
    if (const std::optional<QString> rest = f.pendingRemainingManualReviewTitle())
        lines->addWidget(heroLine(QStringLiteral("person.crop.circle.badge.questionmark"),
                                  new FittedLabel(*rest, Fonts::ui(12, QFont::Medium), DSColor::gray500, hero), hero,
                                  QStringLiteral("推荐动作只处理高置信部分；剩余记录需要人工判断。")));

    // 6. The confirmed and projected rates side by side.
    if (const std::optional<QString> rate = f.pendingRateLine()) {
        auto* label = text(*rate, 12, DSColor::gray500, hero);
        label->setObjectName(QStringLiteral("timeWidgetHeroRate"));
        lines->addWidget(label);
    }

    // 7. The preview of the pending minutes by kind, four at most.
    const std::vector<TimePendingPreviewRow> preview = f.todayPendingPreviewRows();
    if (!preview.empty()) {
        auto* strip = new QWidget(hero);
        strip->setToolTip(QStringLiteral("待确认预览按当前规则推断；正式统计仍以确认后的记录为准。"));
        auto* layout = row();
        strip->setLayout(layout);
        // The type is spelled out for std::min because the literal 4 is an int and would not match
        // size(). Six rows show the first four in the given order, three rows show all three.
        for (std::size_t i = 0; i < std::min<std::size_t>(4, preview.size()); ++i) {
            auto* cell = new FittedLabel(preview[i].label + QLatin1Char(' ') + formatMinutes(preview[i].minutes),
                                         Fonts::ui(12, QFont::Medium), color(preview[i].tint), strip);
            cell->setObjectName(QStringLiteral("timeWidgetPreviewRow"));
            // Equal stretch on labels with an ignored width hint splits the strip into equal
            // columns, whatever the length of each text.
            layout->addWidget(cell, 1);
        }
        lines->addWidget(strip);
    }

    // 8. The prompt state.
    if (promptStatus) {
        // A status that is present but empty still gets its line; heroLine() then merely sets no
        // tooltip.
        auto* label = new FittedLabel(*promptStatus, Fonts::ui(12, QFont::Medium), DSColor::gray500, hero);
        label->setObjectName(QStringLiteral("timeWidgetPromptStatus"));
        lines->addWidget(heroLine(QStringLiteral("bell.badge.fill"), label, hero, *promptStatus));
    }

    // 9. The way in.
    auto* open = new QWidget(hero);
    auto* openRow = row();
    open->setLayout(openRow);
    openRow->addWidget(icon(QStringLiteral("arrow.up.forward.app"), DSColor::gray700, open));
    openRow->addWidget(text(QStringLiteral("处理待确认"), 12, DSColor::warning, open));
    openRow->addStretch(1);
    openRow->addWidget(text(QStringLiteral("打开确认窗口"), 12, DSColor::gray400, open));
    lines->addWidget(open);
    return hero;
}

// While minutes are pending each caption gets the prefix "正式", which sets the confirmed figures
// apart from the projected ones: "正式推进率 62%" with pending time, "推进率 62%" without.
QWidget* pushRateHero(const TimeWidgetFigures& f, QWidget* parent)
{
    const QString prefix = f.todayPendingMinutes() > 0 ? QStringLiteral("正式") : QString();
    auto* hero = new QWidget(parent);
    hero->setObjectName(QStringLiteral("timeWidgetPushRate"));
    auto* layout = row(6);
    hero->setLayout(layout);
    const std::optional<double> rate = f.pushRate();
    // A missing rate shows a grey dash rather than 0%, which would read as a measured result.
    auto* figure = rate ? figures(prefix + QStringLiteral("推进率 ") + percent(*rate), 22, DSColor::income, hero, QFont::DemiBold)
                        : figures(prefix + QStringLiteral("推进率 —"), 22, DSColor::gray400, hero, QFont::DemiBold);
    figure->setObjectName(QStringLiteral("timeWidgetPushRateFigure"));
    layout->addWidget(figure, 0, Qt::AlignBaseline);
    layout->addStretch(1);
    auto* side = new QVBoxLayout;
    side->setSpacing(1);
    side->addWidget(figures(prefix + QStringLiteral("推进 ") + formatMinutes(f.pushMinutes()), 12, DSColor::income, hero), 0,
                    Qt::AlignRight);
    side->addWidget(figures(prefix + QStringLiteral("清醒 ") + formatMinutes(f.awakeMinutes()), 12, DSColor::gray400, hero),
                    0, Qt::AlignRight);
    layout->addLayout(side);
    return hero;
}

// Keeps the caller's order and shows the first four, so the rows must come sorted. An empty list
// gives an empty block, not a null pointer.
QWidget* activityRows(const std::vector<TimeActivityMinutes>& rows, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    for (std::size_t i = 0; i < std::min<std::size_t>(4, rows.size()); ++i) {
        // This layout has no parent until addLayout() below, which is why the labels are given the
        // block as their parent directly.
        auto* line = row();
        auto* name = new FittedLabel(rows[i].name, Fonts::ui(12, QFont::Medium), DSColor::gray500, block);
        name->setObjectName(QStringLiteral("timeWidgetActivity"));
        line->addWidget(name, 1);
        auto* minutes = figures(formatMinutes(rows[i].minutes), 12, DSColor::gray700, block);
        minutes->setObjectName(QStringLiteral("timeWidgetActivityMinutes"));
        line->addWidget(minutes);
        lines->addLayout(line);
    }
    return block;
}

} // namespace kovalt::TimeWidgetParts
