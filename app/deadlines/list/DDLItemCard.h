// SPDX-License-Identifier: MIT
// One deadline on the deadlines screen: the tick box, the title with its pills and details, the
// countdown chip, the due day and, on a manual card that may be edited, the item menu. Pills,
// details, chip and border are painted; only the tick box, the title and the menu are widgets,
// so a list of a thousand stays light.
#pragma once

#include "app/deadlines/list/DDLListModel.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QMenu;

namespace kovalt {

class DDLStore;
class LineLimitedLabel;
namespace login {
class SymbolButton;
}
using login::SymbolButton;

class DDLItemCard : public QWidget {
    Q_OBJECT
public:
    //! `onEdit` unset: no menu (the done section, synced deadlines). A `dimmed` card (the done
    //! section's) draws everything at 0.55 opacity.
    DDLItemCard(const DDLItem& item, DDLStore& store, std::function<void(const DDLItem&)> onEdit,
                bool dimmed = false, QWidget* parent = nullptr);
    bool isDimmed() const { return m_opacity < 1; }

    const DDLItem& item() const { return m_item; }
    //! Shows `item` (same id) in place.
    void setItem(const DDLItem& item);

    const std::optional<ddl::DDLPillFace>& chip() const { return m_chip; }
    const ddl::DDLBorder& border() const { return m_border; }
    const std::vector<ddl::DDLPillFace>& tags() const { return m_tags; }
    //! The secondary row as drawn (empty for a done item).
    const std::vector<ddl::DDLDetail>& details() const { return m_details; }
    LineLimitedLabel* titleLabel() const { return m_title; }
    SymbolButton* tickBox() const { return m_tick; }
    //! The item menu ("编辑", "删除"), none when the card offers none.
    QMenu* itemMenu() const { return m_menu; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Geometry {
        QRect title;
        int tagsY = 0;
        int detailsY = 0;
        int middleX = 0;
        int middleWidth = 0;
        int trailingX = 0;
        int trailingWidth = 0;
        int height = 0;
    };
    Geometry geometryFor(int width) const;
    void layOut();
    void rebuildTick();
    int trailingWidth() const;

    DDLItem m_item;
    DDLStore& m_store;
    std::function<void(const DDLItem&)> m_onEdit;
    double m_opacity;
    std::optional<ddl::DDLPillFace> m_chip;
    ddl::DDLBorder m_border;
    std::vector<ddl::DDLPillFace> m_tags;
    std::vector<ddl::DDLDetail> m_details;
    SymbolButton* m_tick = nullptr;
    LineLimitedLabel* m_title = nullptr;
    SymbolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    mutable std::pair<int, int> m_heightCache{-1, 0}; //!< width, height
};

//! A `ddl::Colour` in the current appearance.
QColor ddlColour(const ddl::Colour& colour);

} // namespace kovalt
