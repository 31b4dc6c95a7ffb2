// SPDX-License-Identifier: MIT
#include "app/body/diet/DietWorkspaceSwitcher.h"

#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>

#include <algorithm>

namespace kovalt {

namespace {

// Shows the offered workspaces as buttons that cross-fade between a plain and a selected look.
// Each look is painted once into a pixmap and kept in a static list shared by all buttons, found
// again by a key of everything it was painted from; paintEvent() only lays the two pixmaps over
// each other. A click does not move the highlight: the switcher undoes Qt's own toggle and emits
// picked(), and the look changes when setSelection() is called. Measured size hints are kept in a
// second shared list.
constexpr int kWorkspaceSymbolFrame = 18;
// Both opacities belong to the selected look alone; the plain one uses solid grays.
constexpr double kWorkspaceSubtitleOpacity = 0.78;
constexpr double kWorkspaceOutlineOpacity = 0.22;
// A page has a few workspaces and sizes of button, each checked or not: far fewer than these.
constexpr std::size_t kFacesKept = 32;

// Measuring, the cache key and painting all ask here, so a changed font misses the kept entries
// and is measured and painted anew.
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
    : QAbstractButton(parent), m_workspace(workspace), m_selected(new Ease(this, false))
{
    setCheckable(true);
    // Qt refuses to uncheck the checked button of an exclusive set, so exclusivity would keep a
    // highlight alive when setSelection() names a workspace that is not offered.
    setAutoExclusive(false);
    // toggled() comes only when the state really changes, so setting the same selection again
    // starts no animation.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { m_selected->setOn(on, MotionCurve::easeInOut(0.18)); });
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
    // The grid asks each button many times per layout, and every page makes its buttons anew.
    struct KeptHint {
        DietWorkspace workspace;
        QFont title, subtitle;
        QSize hint;
    };
    // Lives as long as the program and is shared by all buttons; forgetKept() clears the faces,
    // not these hints.
    static std::vector<KeptHint> kept;
    const QFont title = workspaceTitleFont();
    const QFont subtitle = workspaceSubtitleFont();
    for (const KeptHint& k : kept)
        if (k.workspace == m_workspace && k.title == title && k.subtitle == subtitle)
            return k.hint;
    const QFontMetrics titleMetrics(title);
    const QFontMetrics subtitleMetrics(subtitle);
    // The wider of the two lines decides: a title of 48 and a subtitle of 60 count as 60.
    const int text = std::max(titleMetrics.horizontalAdvance(diet::title(m_workspace)),
                              subtitleMetrics.horizontalAdvance(diet::subtitle(m_workspace)));
    const int height = titleMetrics.height() + ds::spacingPixel + subtitleMetrics.height();
    const QSize hint{ds::spacing + kWorkspaceSymbolFrame + ds::spacingSmall + text + ds::spacing,
                     ds::spacingSmall + height + ds::spacingSmall};
    // The oldest entry makes room, so the list never grows past kFacesKept.
    if (kept.size() >= kFacesKept)
        kept.erase(kept.begin());
    kept.push_back({m_workspace, title, subtitle, hint});
    return hint;
}

// Narrower than the texts may need: a button can shrink to the grid's smallest column, and
// paintFace() then elides. The height does not shrink.
QSize DietWorkspaceButton::minimumSizeHint() const
{
    return {DietWorkspaceSwitcher::kMinimumColumn, sizeHint().height()};
}

double DietWorkspaceButton::selectedLook() const
{
    return m_selected->value();
}

void DietWorkspaceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // On the way between the two looks, the selected one fades in over the other.
    const double t = std::clamp(selectedLook(), 0.0, 1.0);
    // Drawn at full strength for the whole fade: at 0.25 the selected face lies over it at a
    // quarter opacity. At rest only one of the two is drawn.
    if (t < 1)
        painter.drawPixmap(0, 0, face(false));
    if (t > 0) {
        painter.setOpacity(t);
        painter.drawPixmap(0, 0, face(true));
    }
}

std::vector<std::pair<DietWorkspaceButton::FaceKey, QPixmap>> DietWorkspaceButton::s_faces;

// Requests no repaint; the buttons keep what is on screen until something else updates them.
void DietWorkspaceButton::forgetKept()
{
    s_faces.clear();
}

// The reference points into the shared list, and the next call may erase from it or make it grow.
// Use it at once, as paintEvent() does, and do not store it.
const QPixmap& DietWorkspaceButton::face(bool on)
{
    // Every input of paintFace() has to be here. One left out would let a button show a face
    // painted for another state.
    const FaceKey key{m_workspace,
                      size(),
                      devicePixelRatioF(),
                      on,
                      showsFocusRing(this),
                      Theme::shared().isDark(),
                      workspaceTitleFont(),
                      workspaceSubtitleFont()};
    for (const auto& [kept, pixmap] : s_faces)
        if (kept == key)
            return pixmap;
    // Filling and outlining the rounded shape, and eliding and shaping the texts, were most of
    // each paint, the same for every button of a workspace, size and state: painted once for all.
    if (s_faces.size() >= kFacesKept)
        s_faces.erase(s_faces.begin());
    // Allocated in device pixels; the ratio set next keeps the painting in the widget's logical
    // coordinates.
    QPixmap face(size() * key.ratio);
    face.setDevicePixelRatio(key.ratio);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    paintFace(painter, key);
    // The painter has to let go of the pixmap before it is moved into the list.
    painter.end();
    s_faces.emplace_back(key, std::move(face));
    return s_faces.back().second;
}

void DietWorkspaceButton::paintFace(QPainter& painter, const FaceKey& key) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    painter.fillPath(roundedPath(r, ds::radiusButton), key.on ? DSColor::indigoSoft() : DSColor::gray100());
    strokeInside(painter, r, ds::radiusButton,
                 key.on ? withAlpha(DSColor::indigo(), kWorkspaceOutlineOpacity) : DSColor::gray200(), 1);
    // Comes after the outline so that the focus ring lies on top of it.
    if (key.ring)
        strokeInside(painter, r, ds::radiusButton, DSColor::indigoRing(), 1.5);

    const QColor main = key.on ? DSColor::indigo() : DSColor::gray700();
    const QColor detail = key.on ? withAlpha(DSColor::indigo(), kWorkspaceSubtitleOpacity) : DSColor::gray400();
    const QRect inner = rect().marginsRemoved(ds::margins(ds::spacing, ds::spacingSmall));
    Symbols::paint(painter, QRectF(inner.left(), inner.top(), kWorkspaceSymbolFrame, inner.height()),
                   diet::systemImage(key.workspace), ds::fontSmall, main);

    const int textLeft = inner.left() + kWorkspaceSymbolFrame + ds::spacingSmall;
    // QRect::right() is one less than the true edge: an area from 10 of width 100 has right() 109
    // and ends at 110, so a text starting at 40 gets 70. A button too narrow for its symbol gets
    // 0, not a negative width.
    const int width = std::max(0, inner.right() + 1 - textLeft);
    const auto laidOut = [width](const QString& text, const QFont& font) {
        QStaticText out(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
        // Without this QStaticText guesses the format and could read a text as markup.
        out.setTextFormat(Qt::PlainText);
        out.prepare(QTransform(), font);
        return out;
    };
    const int titleHeight = QFontMetrics(key.title).height();
    const int block = titleHeight + ds::spacingPixel + QFontMetrics(key.subtitle).height();
    // Centres the two lines as one block; an odd pixel left over goes below.
    const int top = inner.top() + (inner.height() - block) / 2;
    painter.setFont(key.title);
    painter.setPen(main);
    painter.drawStaticText(textLeft, top, laidOut(diet::title(key.workspace), key.title));
    painter.setFont(key.subtitle);
    painter.setPen(detail);
    painter.drawStaticText(textLeft, top + titleHeight + ds::spacingPixel,
                           laidOut(diet::subtitle(key.workspace), key.subtitle));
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
        // Qt has already toggled the button when clicked() arrives, so flipping it back restores
        // the state from before the click.
        connect(button, &QAbstractButton::clicked, this, [this, button, workspace] {
            // A click never unchecks: the page's selection decides the highlight.
            button->setChecked(!button->isChecked());
            // Emitted after the state is restored: a listener may call setSelection() right here,
            // and a later flip would undo its highlight.
            emit picked(workspace);
        });
        grid->addWidget(button);
        m_buttons.push_back(button);
    }
}

// setChecked() emits toggled() but not clicked(), so a selection set by the page does not come
// back to it as picked().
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
    // The cast holds because the constructor installs a TimeActionGrid as this widget's layout;
    // replacing that layout means changing this line too.
    return static_cast<TimeActionGrid*>(layout())->columnsAt(contentsRect().width());
}

} // namespace kovalt
