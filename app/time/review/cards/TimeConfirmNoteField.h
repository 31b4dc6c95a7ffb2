// SPDX-License-Identifier: MIT
// The note typed before a confirmation: plain text that grows from one to three lines, then
// scrolls. It keeps the text as typed and sends nothing; its owner reads and trims it.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace kovalt {

class TimeConfirmNoteField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 3;

    TimeConfirmNoteField(const QString& placeholder, QWidget* parent = nullptr);

    QString text() const;
    //! Shows `text` without emitting textEdited.
    void setText(const QString& text);
    QPlainTextEdit* editor() const { return m_edit; }
    //! The lines the field shows now (1 to kMaxLines).
    int visibleLines() const;

signals:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    QPlainTextEdit* m_edit;
    bool m_settingText = false;
};

} // namespace kovalt
