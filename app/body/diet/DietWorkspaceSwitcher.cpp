// SPDX-License-Identifier: MIT
#include "app/body/diet/DietWorkspaceSwitcher.h"

#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace kovalt {

namespace {

constexpr int kWorkspaceSymbolFrame = 18;
constexpr double kWorkspaceSubtitleOpacity = 0.78;
constexpr double kWorkspaceOutlineOpacity = 0.22;

QFont workspaceTitleFont()
{
    return Fonts::ui(ds::fontSmall, QFont::DemiBold);
}

QFont workspaceSubtitleFont()
{
    return Fonts::ui(ds::fontCaption);
}

} // namespace

DietWorkspaceButton::DietWorkspaceButton(DietWorkspace workspace, QWidget* parent)
    : QAbstractButton(parent), m_workspace(workspace)
{
    setCheckable(true);
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setText(diet::title(workspace));
    setAccessibleName(diet::title(workspace));
    setAccessibleDescription(diet::subtitle(workspace));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    trackKeyboardFocus(this);
    followTheme(this);
}

QSize DietWorkspaceButton::sizeHint() const
{
    const int text = std::max(QFontMetrics(workspaceTitleFont()).horizontalAdvance(diet::title(m_workspace)),
                              QFontMetrics(workspaceSubtitleFont()).horizontalAdvance(diet::subtitle(m_workspace)));
    const int height = QFontMetrics(workspaceTitleFont()).height() + ds::spacingPixel + QFontMetrics(workspaceSubtitleFont()).height();
    return {ds::spacing + kWorkspaceSymbolFrame + ds::spacingSmall + text + ds::spacing, ds::spacingSmall + height + ds::spacingSmall};
}

QSize DietWorkspaceButton::minimumSizeHint() const
{
    return {DietWorkspaceSwitcher::kMinimumColumn, sizeHint().height()};
}

void DietWorkspaceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, face());
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const QColor main = on ? DSColor::indigo() : DSColor::gray700();
    const QColor detail = on ? withAlpha(DSColor::indigo(), kWorkspaceSubtitleOpacity) : DSColor::gray400();
    const QRect inner = rect().marginsRemoved(ds::margins(ds::spacing, ds::spacingSmall));
    Symbols::paint(painter, QRectF(inner.left(), inner.top(), kWorkspaceSymbolFrame, inner.height()),
                   diet::systemImage(m_workspace), ds::fontSmall, main);

    const int textLeft = inner.left() + kWorkspaceSymbolFrame + ds::spacingSmall;
    const Caption& texts = caption(std::max(0, inner.right() + 1 - textLeft));
    const int titleHeight = QFontMetrics(workspaceTitleFont()).height();
    const int block = titleHeight + ds::spacingPixel + QFontMetrics(workspaceSubtitleFont()).height();
    const int top = inner.top() + (inner.height() - block) / 2;
    painter.setFont(workspaceTitleFont());
    painter.setPen(main);
    painter.drawStaticText(textLeft, top, texts.title);
    painter.setFont(workspaceSubtitleFont());
    painter.setPen(detail);
    painter.drawStaticText(textLeft, top + titleHeight + ds::spacingPixel, texts.subtitle);
}

const QPixmap& DietWorkspaceButton::face()
{
    const FaceKey key{size(), devicePixelRatioF(), isChecked(), showsFocusRing(this), Theme::shared().isDark()};
    if (key == m_faceKey)
        return m_face;
    // Filling and outlining the rounded shape were most of each paint, the same every time.
    m_faceKey = key;
    m_face = QPixmap(size() * key.ratio);
    m_face.setDevicePixelRatio(key.ratio);
    m_face.fill(Qt::transparent);
    QPainter painter(&m_face);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    painter.fillPath(roundedPath(r, ds::radiusButton), key.on ? DSColor::indigoSoft() : DSColor::gray100());
    strokeInside(painter, r, ds::radiusButton,
                 key.on ? withAlpha(DSColor::indigo(), kWorkspaceOutlineOpacity) : DSColor::gray200(), 1);
    if (key.ring)
        strokeInside(painter, r, ds::radiusButton, DSColor::indigoRing(), 1.5);
    painter.end();
    return m_face;
}

const DietWorkspaceButton::Caption& DietWorkspaceButton::caption(int width)
{
    if (m_caption.width == width)
        return m_caption;
    // Eliding and laying out shape the texts: done at every paint, they were most of the switcher's.
    const auto laidOut = [width](const QString& text, const QFont& font) {
        QStaticText out(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
        out.setTextFormat(Qt::PlainText);
        out.prepare(QTransform(), font);
        return out;
    };
    m_caption = {width, laidOut(diet::title(m_workspace), workspaceTitleFont()),
                 laidOut(diet::subtitle(m_workspace), workspaceSubtitleFont())};
    return m_caption;
}

DietWorkspaceSwitcher::DietWorkspaceSwitcher(const std::vector<DietWorkspace>& workspaces, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dietWorkspaceSwitcher"));
    setAccessibleName(QStringLiteral("饮食工作台"));
    setContentsMargins(0, ds::spacingHairline, 0, ds::spacingHairline);
    auto* grid = new TimeActionGrid(kMinimumColumn, ds::spacingSmall, this);
    for (DietWorkspace workspace : workspaces) {
        auto* button = new DietWorkspaceButton(workspace, this);
        button->setObjectName(QStringLiteral("dietWorkspace-") + json::toText(workspace));
        connect(button, &QAbstractButton::clicked, this, [this, button, workspace] {
            // A click never unchecks: the page's selection decides the highlight.
            button->setChecked(!button->isChecked());
            emit picked(workspace);
        });
        grid->addWidget(button);
        m_buttons.push_back(button);
    }
}

void DietWorkspaceSwitcher::setSelection(DietWorkspace selection)
{
    for (DietWorkspaceButton* button : m_buttons)
        button->setChecked(button->workspace() == selection);
}

DietWorkspaceButton* DietWorkspaceSwitcher::button(DietWorkspace workspace) const
{
    for (DietWorkspaceButton* button : m_buttons)
        if (button->workspace() == workspace)
            return button;
    return nullptr;
}

int DietWorkspaceSwitcher::columns() const
{
    return static_cast<TimeActionGrid*>(layout())->columnsAt(contentsRect().width());
}

} // namespace kovalt
