// SPDX-License-Identifier: MIT
// The servers page's "资源·容量" tab: its titles and cards go straight into the page's column.
#pragma once

#include "app/servers/ResourceCapacityModel.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace kovalt::servers {

//! A card of water levels, one row per host: its short name in a 44 px column (wrapped anywhere,
//! on as many lines as it takes) and its level bar. Painted as one widget, so a long host list
//! costs only the rows on screen.
class WaterLevelCard : public QWidget {
    Q_OBJECT
public:
    explicit WaterLevelCard(std::vector<LevelRow> rows, QWidget* parent = nullptr);

    const std::vector<LevelRow>& rows() const { return m_rows; }
    //! Where row `row`'s name goes and its lines; where its bar goes, the bar's track and fill.
    QRect labelRect(int row) const;
    const QStringList& labelLines(int row) const { return m_layout[std::size_t(row)].lines; }
    QRect barRect(int row) const;
    QRectF trackRect(int row) const;
    double fillWidth(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct RowLayout {
        QStringList lines;
        int top = 0;
        int height = 0;
        int labelHeight = 0;
    };
    std::vector<LevelRow> m_rows;
    std::vector<RowLayout> m_layout;
    QFont m_labelFont;
    int m_barHeight;
    int m_height;
};

//! Adds the tab of `overview` to `column` (children of `parent`): the "暂无数据" card without an
//! overview, else the cost card, the water levels, the Oracle quotas, the paid machines and the
//! suggestions that the overview has.
void addResourceCapacityTab(QVBoxLayout* column, QWidget* parent, const std::optional<ServerOverview>& overview);
//! Adds `tab`'s cards to `column` (children of `parent`).
void addResourceCapacityTab(QVBoxLayout* column, QWidget* parent, const ResourceTab& tab);

} // namespace kovalt::servers
