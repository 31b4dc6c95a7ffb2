// SPDX-License-Identifier: MIT
// What every body page shares: the page frame with its load-status banner, the empty state of a
// list, chart or section without data, and a row of figures.
#pragma once

#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Theme.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace kovalt {

class DSButton;
class KitLabel;
class TimeStatusBanner;
class TintBadge;

//! A scrolling column at most 760 wide with 20 of inset, centred; the load-status banner (an
//! error wins over loading) above the page's content.
class BodySectionShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 760;
    //! Where the banner and the scroll bar take their room.
    enum class Room {
        WhileShown, //!< only while shown: the content moves down under the banner, sideways with the bar
        Kept,       //!< always, so that a page loading at every step keeps its controls still
    };

    explicit BodySectionShell(std::function<void()> onRetry, Room room = Room::WhileShown, QWidget* parent = nullptr);
    void setState(bool isLoading, const std::optional<QString>& error);
    //! Adds a section under the ones before it.
    void addContent(QWidget* widget);
    //! Places a row of the page's own (its unsaved entries) under the load-status banner.
    void addBanner(QWidget* banner);

    TimeStatusBanner* banner() const { return m_banner; }
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    TimeStatusBanner* m_banner;
    //! The column's row that holds the banner: the banner, or the slot that keeps its room.
    QWidget* m_statusRow;
};

//! Lays out a body page: a toolbar holding `action` at its trailing end, then `shell` filling the rest.
void placeBodyPage(QWidget* page, QWidget* action, BodySectionShell* shell);

//! A tinted symbol, a title, an optional message and an optional button, in a full or a compact
//! size; no surface of its own.
class BodyEmptyState : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString label;
        std::function<void()> action;
    };
    BodyEmptyState(const QString& icon, const QString& title, const std::optional<QString>& message,
                   const DynamicColor& accent, bool compact, std::optional<Action> cta = std::nullopt,
                   QWidget* parent = nullptr);

    TintBadge* badge() const { return m_badge; }
    KitLabel* titleLabel() const { return m_title; }
    KitLabel* messageLabel() const { return m_message; }
    DSButton* actionButton() const { return m_button; }

private:
    TintBadge* m_badge;
    KitLabel* m_title;
    KitLabel* m_message = nullptr;
    DSButton* m_button = nullptr;
};

//! One StatCard per item, side by side.
class BodyStatRow : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QUuid id = QUuid::createUuid();
        QString label;
        QString value;
        std::optional<QString> detail;
        DynamicColor accent = DSColor::indigo;
        bool primary = false;
    };
    explicit BodyStatRow(const std::vector<Item>& items, QWidget* parent = nullptr);
    const std::vector<StatCard*>& cards() const { return m_cards; }

private:
    std::vector<StatCard*> m_cards;
};

} // namespace kovalt
