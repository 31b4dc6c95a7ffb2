// SPDX-License-Identifier: MIT
// The row pieces of the conversation: the user's message, the assistant's text (long texts
// collapse into a scroll area with a copy button), the error row, the two forms of the live row of
// a running turn and the hint of an empty session. Every text from the agent or the user is plain
// text.
#pragma once

#include "app/kit/theme/Paint.h"

#include <QByteArray>
#include <QHash>
#include <QLabel>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QScrollArea;

namespace kovalt {

class ImageThumbnailRow;
class KovaltChatStore;
class Spinner;

//! Texts' sizes on their own lines in the bubbles' font, each measured once: whether a text fits a
//! width, and so keeps those lines, is then known at any width. A list that changes width (a scroll
//! bar comes) lays out again only the texts that wrap.
class BubbleTextSizes {
public:
    //! The sizes all conversation views keep: a text measures the same in every view, so a session
    //! opened again (or another that repeats its texts) shapes none of them again.
    static BubbleTextSizes& shared();
    QSize natural(const QString& text);

private:
    QHash<QString, QSize> m_sizes;
};

//! A rounded surface: a token colour at an opacity, optionally outlined inside its edge.
class BubbleSurface : public QWidget {
    Q_OBJECT
public:
    struct Look {
        DynamicColor fill;
        double fillOpacity = 1.0;
        int radius = 14;
        std::optional<DynamicColor> border;
        double borderOpacity = 1.0;
    };
    explicit BubbleSurface(Look look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

//! A plain-text label whose text can be selected. Such a label lays its text out when it is first
//! painted after a resize, and that layout asks for the label to be painted again: the paint under
//! way already draws the text as laid out, so the label is painted once.
class SelectableText : public KitLabel {
    Q_OBJECT
public:
    SelectableText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

//! A selectable, wrapping plain-text label whose preferred width is its text's natural width, so
//! a short message gets a short bubble and a long one wraps at the space it is given.
class BubbleText : public SelectableText {
    Q_OBJECT
public:
    BubbleText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

//! The user's message at the trailing edge: the thumbnails of the images sent with it, then the
//! text on the accent colour (left out for the image-only text when thumbnails show).
class UserMessageRow : public QWidget {
    Q_OBJECT
public:
    UserMessageRow(const QString& text, const std::vector<QByteArray>& thumbnails, QWidget* parent = nullptr);
    //! About the height of a row without thumbnails `width` wide, before it is built; `sizes` keeps
    //! the text's size for the next estimate.
    static int estimatedHeight(const QString& text, int width, BubbleTextSizes* sizes = nullptr);

    const QString& text() const { return m_text; }
    //! None when only the thumbnails show.
    QLabel* textLabel() const { return m_label; }
    ImageThumbnailRow* thumbnailRow() const { return m_thumbnails; }

signals:
    void thumbnailClicked(const QByteArray& data);

private:
    QString m_text;
    QLabel* m_label = nullptr;
    ImageThumbnailRow* m_thumbnails = nullptr;
};

//! The assistant's text on grey. Up to 1500 characters it shows in full; a longer text gets a
//! header with its character count and a copy button, and scrolls inside 240 px.
class AssistantTextBubble : public BubbleSurface {
    Q_OBJECT
public:
    static constexpr int kLongMaxHeight = 240;

    explicit AssistantTextBubble(const QString& text, QWidget* parent = nullptr);
    //! About the height of a short text's bubble `width` wide, before it is built.
    static int estimatedHeight(const QString& text, int width, BubbleTextSizes* sizes = nullptr);

    const QString& text() const { return m_text; }
    bool isLong() const { return m_scroll != nullptr; }
    QLabel* textLabel() const { return m_label; }
    //! Long form only.
    QLabel* headerLabel() const { return m_header; }
    QAbstractButton* copyButton() const { return m_copy; }
    QScrollArea* scrollArea() const { return m_scroll; }

    //! Puts the whole text on the clipboard as plain text.
    void copyAll() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitScrollHeight();

    QString m_text;
    QLabel* m_label = nullptr;
    QLabel* m_header = nullptr;
    QAbstractButton* m_copy = nullptr;
    QScrollArea* m_scroll = nullptr;
};

//! A failure in red at the leading edge, as wide as its text.
class ErrorRow : public QWidget {
    Q_OBJECT
public:
    explicit ErrorRow(const QString& message, QWidget* parent = nullptr);
    //! About the height of the row `width` wide, before it is built.
    static int estimatedHeight(const QString& message, int width, BubbleTextSizes* sizes = nullptr);
    QLabel* messageLabel() const { return m_label; }

private:
    QLabel* m_label;
};

//! The live row while text streams: the iteration and running tool, then the text so far.
class StreamingBubble : public QWidget {
    Q_OBJECT
public:
    explicit StreamingBubble(const KovaltChatStore& store, QWidget* parent = nullptr);
    //! Re-reads the store's streaming text, iteration and tool.
    void refresh();

    QLabel* iterationLabel() const { return m_iteration; }
    QLabel* toolLabel() const { return m_tool; }
    QLabel* textLabel() const { return m_text; }

private:
    const KovaltChatStore& m_store;
    QLabel* m_iteration;
    QLabel* m_tool;
    QLabel* m_text;
};

//! The live row while the agent works without text yet: "思考中" with the tool and iteration.
class ThinkingRow : public QWidget {
    Q_OBJECT
public:
    explicit ThinkingRow(const KovaltChatStore& store, QWidget* parent = nullptr);
    void refresh();
    QLabel* label() const { return m_label; }

private:
    const KovaltChatStore& m_store;
    QLabel* m_label;
};

//! What an empty session shows: the session's name, its note and four example entries.
class EmptyHint : public QWidget {
    Q_OBJECT
public:
    static const QStringList examples;
    explicit EmptyHint(QWidget* parent = nullptr);
};

} // namespace kovalt
