// SPDX-License-Identifier: MIT
// One host of the servers overview as a card: status dot, name and provider tag, the meta line,
// CPU, memory and disk usage, load, up-time and the age of the last report, and the service chips.
#pragma once

#include "app/servers/HostCardModel.h"

#include <QWidget>

#include <vector>

namespace kovalt {
class Clock;
}

namespace kovalt::servers {

//! A filled circle in a tone's colour.
class ToneDot : public QWidget {
    Q_OBJECT
public:
    ToneDot(Tone tone, int side, QWidget* parent = nullptr);
    Tone tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
};

//! A usage row: label, a bar whose fill may run past the track's end, and the whole percentage.
class UsageBar : public QWidget {
    Q_OBJECT
public:
    explicit UsageBar(UsageRow row, QWidget* parent = nullptr);
    const QString& label() const { return m_row.label; }
    QString percent() const { return percentText(m_row.pct); }
    Tone tone() const { return usageTone(m_row.pct); }
    //! The track's rectangle and the fill's width, as painted.
    QRectF trackRect() const;
    double fillWidth() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UsageRow m_row;
};

//! The service chips on the adaptive grid (columns of at least 80 px), painted as one widget.
class ServiceChipGrid : public QWidget {
    Q_OBJECT
public:
    explicit ServiceChipGrid(const std::vector<HostService>& services, QWidget* parent = nullptr);

    struct Chip {
        QString name;
        Tone tone;
    };
    const std::vector<Chip>& chips() const { return m_chips; }
    int columnsAt(int width) const;
    //! Where chip `index` is painted at the current width.
    QRect chipRect(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int chipHeight() const;
    std::vector<Chip> m_chips;
};

//! The whole card is one button: a click, Return or Space opens the host's detail.
class HostCardView : public QWidget {
    Q_OBJECT
public:
    HostCardView(const ServerHost& host, const Clock& clock, QWidget* parent = nullptr);
    const QString& hostId() const { return m_id; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_id;
};

} // namespace kovalt::servers
