// SPDX-License-Identifier: MIT
// The application's style hands the platform's style one palette for all palettes of the same
// colours: the pieces that style keeps by palette serve every page built again.
#include "app/kit/theme/KitStyle.h"
#include "app/kit/theme/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kovalt {
namespace {

//! The platform's style, noting the palette each control is painted with.
class PaletteProbe : public QProxyStyle {
public:
    PaletteProbe() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        palettes.push_back(option->palette);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    mutable std::vector<QPalette> palettes;
};

//! A page as the sections build them, its background set, with a scroll bar, a list and a date
//! field in `style`, painted once; what `probe` saw.
std::vector<QPalette> paintPage(QStyle& style, PaletteProbe& probe, const QColor& button = {})
{
    probe.palettes.clear();
    QWidget page;
    fillWithWindowBackground(&page);
    if (button.isValid()) {
        QPalette p = page.palette();
        p.setColor(QPalette::Button, button);
        page.setPalette(p);
    }
    auto* bar = new QScrollBar(Qt::Vertical, &page);
    bar->setGeometry(0, 0, 14, 200);
    bar->setRange(0, 100);
    auto* list = new QComboBox(&page);
    list->addItem(QStringLiteral("餐饮"));
    list->setGeometry(20, 0, 120, 28);
    auto* date = new QDateEdit(&page);
    date->setGeometry(20, 40, 120, 28);
    for (QWidget* control : std::vector<QWidget*>{bar, list, date})
        control->setStyle(&style);
    page.resize(160, 200);
    (void)page.grab();
    return probe.palettes;
}

TEST(KitStyleKeptPalettes, APageBuiltAgainIsPaintedWithTheSamePalettes)
{
    auto* probe = new PaletteProbe;
    KitStyle style(probe);
    const std::vector<QPalette> first = paintPage(style, *probe);
    ASSERT_EQ(first.size(), 3u); // the scroll bar, the list, the date field
    const std::vector<QPalette> again = paintPage(style, *probe);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again[i].cacheKey(), first[i].cacheKey());
        EXPECT_EQ(again[i].color(QPalette::Window), SystemColor::windowBackground());
    }
}

TEST(KitStyleKeptPalettes, APageOfOtherColoursIsPaintedInItsOwn)
{
    auto* probe = new PaletteProbe;
    KitStyle style(probe);
    const std::vector<QPalette> plain = paintPage(style, *probe);
    const std::vector<QPalette> tinted = paintPage(style, *probe, QColor(0x12, 0x34, 0x56));
    ASSERT_EQ(tinted.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(tinted[i].cacheKey(), plain[i].cacheKey());
        EXPECT_EQ(tinted[i].color(QPalette::Button), QColor(0x12, 0x34, 0x56));
    }
}

TEST(KitStyleKeptPalettes, AKeptPaletteKeepsTheColourGroupAskedFor)
{
    QPalette disabled = QApplication::palette();
    disabled.setColor(QPalette::Button, QColor(0x65, 0x43, 0x21));
    disabled.setCurrentColorGroup(QPalette::Disabled);
    QPalette active = disabled;
    active.setCurrentColorGroup(QPalette::Active);
    const QPalette keptDisabled = KitStyle::keptPalette(disabled);
    const QPalette keptActive = KitStyle::keptPalette(active);
    EXPECT_EQ(keptDisabled.cacheKey(), keptActive.cacheKey());
    EXPECT_EQ(keptDisabled.currentColorGroup(), QPalette::Disabled);
    EXPECT_EQ(keptActive.currentColorGroup(), QPalette::Active);
    EXPECT_EQ(keptActive.color(QPalette::Button), QColor(0x65, 0x43, 0x21));
}

} // namespace
} // namespace kovalt
