// SPDX-License-Identifier: MIT
// What the diet workbench's read-only workspaces and its today workspace share: text lines and
// columns, badges, fact rows, macro capsules, the lazily built column, and the column every workspace
// stacks its cards in. All of them are stateless: a workspace is rebuilt from the dashboard the diet
// page hands it and talks to no store.
#pragma once

#include "app/body/diet/BodyDietWorkbenchCardsModel.h"
#include "app/kit/layout/KeptHeights.h"
#include "app/kit/text/CapsuleLabel.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace kovalt {

class KitLabel;
class TintedPanel;
class TitledCard;

// ---- shared pieces --------------------------------------------------------------------------------

namespace DietCards {
//! A plain-text line that wraps onto as many lines as it needs; an empty one keeps a line's height.
KitLabel* textLine(const QString& text, int size, const DynamicColor& color, QFont::Weight weight = QFont::Normal);
//! A vertical layout without margins, its items `spacing` apart.
QVBoxLayout* column(int spacing, QWidget* parent = nullptr);
//! DSColor success, warning or gray500.
const DynamicColor& toneColor(DietWorkbench::Tone tone);

// Metrics several cards use.
constexpr int kNameGap = 3;   // a row's name over its detail line
constexpr int kMarkSide = 24; // the fact row's symbol tile, the shopping mark's column
constexpr int kMarkSize = 14; // the symbols of shopping and inventory rows

//! The rounded gray50 surface of a list row, its parts side by side and aligned at the top.
TintedPanel* listRow(QHBoxLayout*& layout);
//! A name in 15 px medium over its detail lines in 11 px, `gap` apart.
QVBoxLayout* nameBlock(const QString& name, const QString& detail, int gap);
//! The padding of a badge's text in its pill.
QSize badgePadding();

//! A titled card whose content is a column of `facts`, 8 px apart, given in `rows`.
TitledCard* factsCard(const QString& title, const std::vector<DietWorkbench::Fact>& facts, QVBoxLayout*& rows);

//! A workspace's rules as the facts of its explanation card.
template <std::size_t N>
std::vector<DietWorkbench::Fact> factList(const std::array<DietWorkbench::Fact, N>& facts)
{
    return {facts.begin(), facts.end()};
}
} // namespace DietCards

// ---- shared cards ---------------------------------------------------------------------------------

//! A badge's pill: 11 px text in the tone's colour on the same colour at 11 %.
class DietBadge : public CapsuleLabel {
    Q_OBJECT
public:
    DietBadge(const QString& text, DietWorkbench::Tone tone, QWidget* parent = nullptr);
    DietWorkbench::Tone tone() const { return m_tone; }

private:
    DietWorkbench::Tone m_tone;
};

//! Where a nutrition fact comes from and how sure it is ("FSANZ 95%").
class DietSourceBadge : public DietBadge {
    Q_OBJECT
public:
    DietSourceBadge(DietNutritionSource source, double confidence, QWidget* parent = nullptr);
};

//! How precise a fact is ("已精确", "待拍标签", "估算中").
class DietStatusBadge : public DietBadge {
    Q_OBJECT
public:
    explicit DietStatusBadge(DietFactStatus status, QWidget* parent = nullptr);
};

//! One labelled value beside its symbol on an indigo tile; the value wraps.
class DietFactRow : public QWidget {
    Q_OBJECT
public:
    DietFactRow(const QString& label, const QString& value, const QString& icon, QWidget* parent = nullptr);
    explicit DietFactRow(const DietWorkbench::Fact& fact, QWidget* parent = nullptr)
        : DietFactRow(fact.label, fact.value, fact.icon, parent)
    {
    }
};

//! Energy, protein, carbohydrate and fat as four painted pills in one row.
class DietMacroCapsule : public QWidget {
    Q_OBJECT
public:
    explicit DietMacroCapsule(const NutritionTotals& totals, QWidget* parent = nullptr);
    const std::array<DietWorkbench::MacroPill, 4>& pills() const { return m_pills; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    //! A pill's parts as wide as their texts are drawn.
    struct PillWidths {
        int label = 0;
        int value = 0;
        int unit = 0;
        int whole() const;
    };

    std::array<DietWorkbench::MacroPill, 4> m_pills;
    // Measured once: a row's layout asks for the size many times, and the fonts never change.
    std::array<PillWidths, 4> m_widths;
    int m_height = 0;
};

// ---- lazily built rows ----------------------------------------------------------------------------

//! A column of rows built only when they come near the view of the scroll area that holds it
//! (all of them when no scroll area does); a row not built yet keeps an estimated height.
class DietLazyColumn : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<QWidget*(std::size_t index)>;
    DietLazyColumn(std::size_t count, int spacing, int estimate, Build build, QWidget* parent = nullptr);

    std::size_t count() const { return m_rows.size(); }
    //! The row at `index`, or null while it is not built.
    QWidget* rowAt(std::size_t index) const { return m_rows[index]; }
    std::size_t builtCount() const;
    //! `count` rows: the built ones before it stay, those from it on go (deleted later, as one of
    //! them may be running the action that led here); the new ones are built as they come near.
    void setCount(std::size_t count);
    //! Rows are built from the first on, none before all above it: the built ones are always the
    //! first rows of the list.
    void buildInOrder() { m_inOrder = true; }
    //! While set, only the rows in the view are built, none around it: for a list shown only until
    //! another one replaces it. Cleared, the rows around the view follow on the next turn.
    void setBuildsOnlyInSight(bool only);
    //! Builds the rows near the view now, until their real heights bring no more near (else on
    //! the next turn of the event loop after a change).
    void buildNearView();
    //! The same for every column of `columns` at once: the layouts between passes run once for
    //! all of them, not once for each.
    static void buildNearView(const QList<DietLazyColumn*>& columns);
    //! Shows `widget` with the rows near the view of every column in it, built together, all of it
    //! painted in the paint already asked for.
    static void showWithRows(QWidget* widget);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    int rowHeight(std::size_t index, int width) const;
    //! Builds the rows near the view where the layouts have placed the column; whether it built any.
    bool buildPass();
    void arrange();
    void scheduleBuild();

    std::vector<QWidget*> m_rows;
    int m_spacing;
    int m_estimate;
    Build m_build;
    QWidget* m_viewport = nullptr;
    bool m_scheduled = false;
    bool m_inOrder = false;
    bool m_onlyInSight = false;
    //! The heights last asked for, by width (the layouts above ask at three or four), until the
    //! rows or their sizes change.
    mutable HeightsAtWidths<4> m_heights;
};

// ---- workspaces -----------------------------------------------------------------------------------

//! The column every workspace stacks its cards in, 20 px apart; a new dashboard replaces them all.
class DietWorkspaceColumn : public QWidget {
    Q_OBJECT
public:
    explicit DietWorkspaceColumn(QWidget* parent = nullptr);
    virtual void setDashboard(const DietDashboardV2& dashboard) = 0;

protected:
    //! Removes every card.
    void clear();
    void addCard(QWidget* card);
    //! Adds a titled card whose content is a column of `facts`, 8 px apart, and gives that column.
    QVBoxLayout* factsCard(const QString& title, const std::vector<DietWorkbench::Fact>& facts);

private:
    QVBoxLayout* m_column;
};

} // namespace kovalt
