// SPDX-License-Identifier: MIT
// What the diet workbench's read-only workspaces and its today workspace share: text lines and
// columns, badges, fact rows, macro capsules and the column every workspace
// stacks its cards in. All of them are stateless: a workspace is rebuilt from the dashboard the diet
// page hands it and talks to no store.
#pragma once

#include "app/body/diet/BodyDietWorkbenchCardsModel.h"
#include "app/kit/text/CapsuleLabel.h"

#include <QFont>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QPainter;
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
    //! The four pills as the capsule shows them, from its top left corner.
    void paintPills(QPainter& p) const;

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
