// SPDX-License-Identifier: MIT
// The colour chooser of editor sheets: twelve preset swatches and a free "#RRGGBB" field with a
// live preview dot. It never rejects what is typed; the form that saves decides.
#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLineEdit;

namespace kovalt {

class Ease;

class SwatchCircle : public QAbstractButton {
    Q_OBJECT
public:
    SwatchCircle(const QString& hex, QWidget* parent = nullptr);
    const QString& hex() const { return m_hex; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    //! How far the selection rings have faded in (0..1).
    double ring() const;
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_hex;
    bool m_selected = false;
    Ease* m_ring; //!< the selection rings fade in and out
};

class ColorPresetRow : public QWidget {
    Q_OBJECT
public:
    explicit ColorPresetRow(const QString& hex = QString(), QWidget* parent = nullptr);

    const QString& hex() const { return m_hex; }
    //! Sets the bound text (no hexChanged for the caller's own write).
    void setHex(const QString& hex);

    QList<SwatchCircle*> swatches() const { return m_swatches; }
    QLineEdit* field() const { return m_field; }
    //! The preview dot's fill: the colour for a valid text, gray200 otherwise.
    QColor previewColor() const;

signals:
    //! A swatch click or a keystroke wrote the text.
    void hexChanged(const QString& hex);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void write(const QString& hex);
    void refresh();

    QString m_hex;
    QList<SwatchCircle*> m_swatches;
    QWidget* m_preview;
    QWidget* m_customRow;
    QLineEdit* m_field;
};

} // namespace kovalt
