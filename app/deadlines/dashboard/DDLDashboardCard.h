// SPDX-License-Identifier: MIT
// The dashboard's deadline card (the nearest open deadlines, marked done in place) and the undo
// toast the root view lays over the window's bottom edge.
#pragma once

#include "app/kit/cards/DashboardCard.h"
#include "core/records/DDLDomainModels.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kovalt {

class AppState;
class Crossfade;
class Spinner;
class KitLabel;
class Slide;
class SymbolLabel;

//! A row marked done folds away (0.25 s, ease-in-out) and one taken back by the toast's undo
//! unfolds in its place (0.2 s); rows that come or go by any other change do so at once.
class DDLDashboardCard : public DashboardCard {
    Q_OBJECT
public:
    explicit DDLDashboardCard(AppState& appState, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    //! A row and the item it shows.
    struct Row {
        DDLItem item;
        QPointer<QWidget> widget;
    };

    AppState& m_appState;
    Spinner* m_spinner;
    QVBoxLayout* m_body;
    std::map<QString, Row> m_rows; //!< by item id
    KitLabel* m_more;
    KitLabel* m_empty;
};

//! It slides up from the window's bottom edge while it fades in, and leaves the same way, on a
//! spring (response 0.32 s, damping 0.85); it places itself over its parent.
class DDLUndoToast : public QWidget {
    Q_OBJECT
public:
    explicit DDLUndoToast(AppState& appState, QWidget* parent = nullptr);
    //! The toast's place at the bottom centre of `area`.
    QRect placement(const QRect& area) const;
    //! Tests shorten how long an offer shows; the application keeps DDLStore::kUndoWindow.
    void setShowFor(std::chrono::milliseconds window);
    //! It is shown or on its way in.
    bool offered() const;
    Slide* slide() const { return m_slide; }
    //! The title's change when a new offer replaces a shown one.
    Crossfade* titleChange() const { return m_titleChange; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& m_appState;
    SymbolLabel* m_symbol;
    KitLabel* m_text;
    QPushButton* m_undo;
    QTimer* m_expiry;
    Slide* m_slide;
    Crossfade* m_titleChange;
    std::int64_t m_token = -1;
    bool m_expired = false;
    std::optional<QString> m_lastError;
    std::optional<QString> m_failure;
};

} // namespace kovalt
