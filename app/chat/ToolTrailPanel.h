// SPDX-License-Identifier: MIT
// The collapsible strip between the conversation and the input bar that lists the agent's tool
// calls of the current turn. It only reads the chat store; which rows are open and whether the
// strip is open live here and are lost with the widget.
#pragma once

#include "app/kit/theme/Theme.h"
#include "core/chat/ChatEvent.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kovalt {

class KitLabel;
class KovaltChatStore;
class Spinner;

//! A rounded rectangle (or capsule) of a token colour at an opacity, with an optional 1 px inner
//! border: the frames, capsules and preview backgrounds of the chat panels.
class PanelFill : public QWidget {
    Q_OBJECT
public:
    PanelFill(const DynamicColor& fill, double opacity, int radius, std::optional<DynamicColor> border = std::nullopt,
              QWidget* parent = nullptr);
    void setCapsule(bool capsule) { m_capsule = capsule; }
    void setFill(const DynamicColor& fill, double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_fill;
    double m_opacity;
    int m_radius;
    std::optional<DynamicColor> m_border;
    bool m_capsule = false;
};

//! A 1 px line in gray200.
class PanelDivider : public QWidget {
    Q_OBJECT
public:
    explicit PanelDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

//! A borderless symbol button (the chevrons of the chat panels); drawn at 30 % while disabled.
class SymbolToggle : public QAbstractButton {
    Q_OBJECT
public:
    SymbolToggle(const QString& symbol, int pixelSize, const DynamicColor& color, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return m_symbol; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_pixelSize;
    DynamicColor m_color;
};

//! The colours of a call's status: the dot and the open preview's text.
namespace ToolTrailColors {
const DynamicColor& statusTint(ToolTrailEntry::Status status);
const DynamicColor& previewColor(ToolTrailEntry::Status status);
} // namespace ToolTrailColors

class ToolTrailRow;

class ToolTrailPanel : public QWidget {
    Q_OBJECT
public:
    explicit ToolTrailPanel(KovaltChatStore& store, QWidget* parent = nullptr);
    ~ToolTrailPanel() override;

    const QSet<QUuid>& expanded() const { return m_expanded; }
    bool panelExpanded() const { return m_panelExpanded; }

    // The parts a host or a test looks at.
    KitLabel* iterLabel() const { return m_iter; }
    KitLabel* toolLabel() const { return m_tool; }
    KitLabel* countLabel() const { return m_count; }
    Spinner* spinner() const { return m_spinner; }
    SymbolToggle* panelToggle() const { return m_panelToggle; }
    QWidget* rowList() const { return m_rowList; }
    //! The rows in the store's order.
    std::vector<ToolTrailRow*> rows() const;

private:
    struct Snapshot {
        std::vector<ToolTrailEntry> trail;
        bool agentLoopActive = false;
        std::int64_t iteration = 0;
        std::optional<QString> currentToolCall;
        bool operator==(const Snapshot&) const = default;
    };

    void refresh();
    void relayout();
    void togglePanel();
    void toggleRow(const QUuid& id);

    QPointer<KovaltChatStore> m_store;
    QSet<QUuid> m_expanded;
    bool m_panelExpanded = true;
    std::optional<Snapshot> m_shown;

    QWidget* m_frame = nullptr;
    KitLabel* m_iter = nullptr;
    KitLabel* m_tool = nullptr;
    KitLabel* m_count = nullptr;
    Spinner* m_spinner = nullptr;
    SymbolToggle* m_panelToggle = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_rowList = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    std::map<QUuid, ToolTrailRow*> m_rows;
};

//! One call of the trail: status dot, "[iter]", tool, duration, chevron and the open preview.
class ToolTrailRow : public QWidget {
    Q_OBJECT
public:
    explicit ToolTrailRow(QWidget* parent = nullptr);

    void set(const ToolTrailEntry& entry, bool open);
    const ToolTrailEntry& entry() const { return m_entry; }

    KitLabel* iterLabel() const { return m_iter; }
    KitLabel* toolLabel() const { return m_tool; }
    KitLabel* durationLabel() const { return m_duration; }
    SymbolToggle* toggle() const { return m_toggle; }
    //! Present (visible) only while the row is open and has a preview.
    KitLabel* preview() const { return m_preview; }
    QColor dotColor() const;
    double ringOpacity() const;

signals:
    void toggled(const QUuid& id);

private:
    class Dot;
    ToolTrailEntry m_entry;
    bool m_hasEntry = false;
    Dot* m_dot = nullptr;
    KitLabel* m_iter = nullptr;
    KitLabel* m_tool = nullptr;
    KitLabel* m_duration = nullptr;
    SymbolToggle* m_toggle = nullptr;
    QWidget* m_previewBox = nullptr;
    KitLabel* m_preview = nullptr;
};

} // namespace kovalt
