// SPDX-License-Identifier: MIT
#include "app/deadlines/sheets/DDLSheets.h"

#include "app/deadlines/list/DDLItemCard.h"
#include "app/deadlines/list/DDLListModel.h"
#include "app/deadlines/sheets/DDLFormWidgets.h"
#include "app/kit/page/AccountWidgets.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SheetTitleBar.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"
#include "core/deadlines/DDLStore.h"
#include "core/store/Detach.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Builds the dialogs for adding and editing a deadline on one shared base. The base constructor
// makes only the title bar and an empty scrolling column; each derived constructor then binds its
// form's fields, adds its rows, calls buildLowerCards(), and finishes with showKind() and
// updateConfirm(). That order matters, because the row builders dereference m_fields and
// showKind() needs the lower cards. Edits go straight into the form, so submit() only has to turn
// the form into a request, pass it to the callback and accept. The course names arrive through a
// coroutine started by the first show event and cancelled when the sheet closes or is destroyed.
constexpr int kColumnMaxWidth = 540;
constexpr int kNoteLines = 3;

//! The kind pill of the edit sheet's 类型 row.
class DDLKindPillLabel : public QWidget {
public:
    // The size is fixed once from the text in the same font that paintEvent() uses, so the two
    // must change together. The extra 14 in width leaves 7 on either side of the text for the
    // round ends.
    DDLKindPillLabel(DDLKind kind, QWidget* parent) : QWidget(parent), m_face(ddl::kindPill(kind))
    {
        setObjectName(QStringLiteral("ddlKindPill"));
        setAccessibleName(m_face.text);
        const QFontMetrics m(Fonts::ui(ds::fontCaption2, QFont::DemiBold));
        setFixedSize(m.horizontalAdvance(m_face.text) + 14, m.height() + 5);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(capsulePath(QRectF(rect())), ddlColour(m_face.background));
        p.setFont(Fonts::ui(ds::fontCaption2, QFont::DemiBold));
        p.setPen(ddlColour(m_face.foreground));
        p.drawText(rect(), Qt::AlignCenter, m_face.text);
    }

private:
    ddl::DDLPillFace m_face;
};

} // namespace

// Makes no field widgets, since m_fields is still null while this runs. The confirm button calls
// submit() through a lambda, so the pure virtual function is reached only on a click, when the
// derived sheet is complete.
DDLSheetBase::DDLSheetBase(DDLStore& store, const QString& title, const QString& confirm, QWidget* parent)
    : QDialog(parent), m_store(store)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedSize(kSize);
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(ds::spacingNone);
    const SheetTitleBar bar = sheetTitleBar(title, confirm, QFont::Bold);
    m_cancel = bar.cancel;
    m_cancel->setObjectName(QStringLiteral("ddlSheetCancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar.title->setObjectName(QStringLiteral("ddlSheetTitle"));
    m_confirm = bar.confirm;
    m_confirm->setObjectName(QStringLiteral("ddlSheetConfirmButton"));
    // A push button in a QDialog is auto-default unless told otherwise, and Return in a line edit
    // could then press it and submit the sheet.
    m_confirm->setAutoDefault(false);
    connect(m_confirm, &QPushButton::clicked, this, [this] { submit(); });
    outer->addLayout(bar.layout);

    auto* scroll = scrollingPage();
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(kColumnMaxWidth);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setContentsMargins(ds::marginPanel);
    m_column->setSpacing(ds::spacingLarge);
    row->addWidget(columnWidget, 1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

// Covers a sheet that is deleted without done() having run, for example together with its parent.
DDLSheetBase::~DDLSheetBase()
{
    m_courseLoad.cancel();
}

// The lambda keeps a reference to `bound`, so the string must stay at its address for as long as
// the field can emit. The sheets meet this by binding strings inside their own m_form member. The
// starting text is set before the connection and so is not written back.
QLineEdit* DDLSheetBase::textField(const QString& placeholder, QString& bound, const QString& accessibleName)
{
    auto* field = new QLineEdit(bound);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(accessibleName);
    connect(field, &QLineEdit::textChanged, this, [&bound](const QString& text) { bound = text; });
    return field;
}

// The Return handler reads m_date when the key is pressed, not now, so this row can be built
// before dateRow() as long as dateRow() runs before the sheet is used.
DDLFormRow* DDLSheetBase::titleRow()
{
    m_title = textField(QStringLiteral("必填"), m_fields->title, QStringLiteral("标题"));
    m_title->setObjectName(QStringLiteral("ddlTitleField"));
    connect(m_title, &QLineEdit::textChanged, this, &DDLSheetBase::updateConfirm);
    // Return goes on to the next field; only the bar's button submits.
    connect(m_title, &QLineEdit::returnPressed, this, [this] { m_date->setFocus(Qt::TabFocusReason); });
    return new DDLFormRow(QStringLiteral("text.alignleft"), QStringLiteral("标题"), m_title);
}

// Unlike the text rows, this one binds nothing: each sheet connects dateChanged itself, because
// the edit sheet must also record that the day was touched. The day is given in the constructor,
// so setting it up does not count as a change.
DDLFormRow* DDLSheetBase::dateRow(QDate day)
{
    m_date = new QDateEdit(day);
    m_date->setObjectName(QStringLiteral("ddlDueField"));
    m_date->setAccessibleName(QStringLiteral("截止日"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return new DDLFormRow(QStringLiteral("calendar"), QStringLiteral("截止日"), m_date);
}

// No validator or input mask is set, so timeOfDay receives whatever is typed.
DDLFormRow* DDLSheetBase::timeRow()
{
    m_time = textField(QStringLiteral("可选，如 14:30"), m_fields->timeOfDay, QStringLiteral("时间"));
    m_time->setObjectName(QStringLiteral("ddlTimeField"));
    return new DDLFormRow(QStringLiteral("clock"), QStringLiteral("时间"), m_time);
}

// Call it once, after bindFields() and after the 基本 card has been added: it ends the column with a
// stretch, so a card added later would land below the empty space.
void DDLSheetBase::buildLowerCards()
{
    m_school = new DDLFormCard(QStringLiteral("学校"));
    m_school->setObjectName(QStringLiteral("ddlSchoolCard"));
    m_course = new DDLCourseField(m_fields->course);
    m_school->addRow(new DDLFormRow(QStringLiteral("books.vertical"), QStringLiteral("课程"), m_course));
    // Ties each row's texts to the form string it edits and to the member pointer that receives
    // the new field, so one loop can both bind the fields and fill the members behind the public
    // getters.
    struct ExamRow {
        const char* icon;
        const char* label;
        const char* placeholder;
        QString* bound;
        QLineEdit** field;
    };
    const ExamRow rows[] = {
        {"clock.badge", "考试时间", "如 14:15–16:15", &m_fields->examTime, &m_examTime},
        {"mappin.and.ellipse", "考场", "如 Wilson Hall", &m_fields->venue, &m_venue},
        {"ticket", "座位", "如 Row 3, Seat 12", &m_fields->seat, &m_seat},
        {"doc.text", "形式", "如 开卷 / 闭卷 / Online", &m_fields->examFormat, &m_format},
    };
    m_examRows = new QWidget;
    m_examRows->setObjectName(QStringLiteral("ddlExamRows"));
    auto* examColumn = new QVBoxLayout(m_examRows);
    examColumn->setContentsMargins(0, 0, 0, 0);
    examColumn->setSpacing(ds::spacingNone);
    for (const ExamRow& r : rows) {
        // Labels and placeholders contain Chinese and must be decoded as UTF-8; the symbol names
        // are plain ASCII, so Latin-1 is enough for them.
        const QString label = QString::fromUtf8(r.label);
        *r.field = textField(QString::fromUtf8(r.placeholder), *r.bound, label);
        // The divider comes before its row, so the first one separates the block from the course
        // row above and disappears with the block when the exam rows fold away.
        examColumn->addWidget(ddlFormDivider(m_examRows));
        examColumn->addWidget(new DDLFormRow(QString::fromLatin1(r.icon), label, *r.field));
    }
    m_school->addBlock(m_examRows);
    m_examReveal = new Reveal(m_examRows);
    m_column->addWidget(m_school);

    auto* noteCard = new DDLFormCard(QStringLiteral("备注"));
    auto* noteLine = new QWidget;
    auto* line = new QHBoxLayout(noteLine);
    line->setContentsMargins(0, ds::spacingSmall, 0, ds::spacingSmall);
    line->setSpacing(ds::spacingSmall);
    auto* icon = new SymbolLabel(QStringLiteral("note.text"), ds::fontCallout, DSColor::indigo, noteLine);
    icon->setFixedWidth(18);
    icon->setContentsMargins(0, ds::spacingHairline, 0, 0);
    line->addWidget(icon, 0, Qt::AlignTop);
    m_note = new QPlainTextEdit(m_fields->note, noteLine);
    m_note->setObjectName(QStringLiteral("ddlNoteField"));
    m_note->setAccessibleName(QStringLiteral("备注"));
    m_note->setPlaceholderText(QStringLiteral("可选备注"));
    m_note->setFont(Fonts::ui(ds::fontCallout));
    m_note->setFrameShape(QFrame::NoFrame);
    // Room for three lines of the note's own font plus a small gap above and below. It is a
    // minimum, so the layout may still make the editor taller.
    m_note->setMinimumHeight(QFontMetrics(m_note->font()).lineSpacing() * kNoteLines + 2 * ds::spacingSmall);
    // QPlainTextEdit::textChanged carries no text, so the note cannot use textField() and reads
    // the whole document back on each change.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { m_fields->note = m_note->toPlainText(); });
    line->addWidget(m_note, 1);
    noteCard->addRow(noteLine);
    m_column->addWidget(noteCard);
    m_column->addStretch(1);
}

// inShownCard has to be worked out before setVisible() changes the card's state. isHidden()
// reflects the card's own flag rather than whether the dialog is on screen, so this also works
// during construction. Going from a school kind without exam rows to an exam kind animates the
// rows; coming from a kind that hid the card uses the default curve instead, even with `animated`
// set.
void DDLSheetBase::showKind(DDLKind kind, bool animated)
{
    // The card itself comes and goes at once; only a change inside a shown card moves.
    const bool inShownCard = !m_school->isHidden() && isSchool(kind);
    m_school->setVisible(isSchool(kind));
    m_examReveal->setShown(isExam(kind), animated && inShownCard ? MotionCurve::easeInOut(0.18) : MotionCurve{});
}

// isVisibleTo(this) asks whether the card would show if the sheet did, so the answer is already
// right before the dialog is opened, when isVisible() would still be false.
bool DDLSheetBase::showsExamRows() const
{
    return m_school->isVisibleTo(this) && m_examReveal->shown();
}

// Only the title decides whether the button is enabled. The other fields are not looked at here,
// so submit() must still cope with a form that yields no request.
void DDLSheetBase::updateConfirm()
{
    m_confirm->setEnabled(ddl::canSubmit(m_fields->title));
}

// A widget can get more than one show event, for instance when it is hidden and shown again; the
// flag keeps the load to one per sheet. Starting here rather than in the constructor means the
// course field exists and the sheet counts as visible when the reply is checked.
void DDLSheetBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    loadCourses();
}

// accept() and reject() both end here, so this one cancel covers the confirm and cancel buttons as
// well as Escape.
void DDLSheetBase::done(int result)
{
    // A list that arrives after the sheet closed goes with it.
    m_courseLoad.cancel();
    QDialog::done(result);
}

void DDLSheetBase::loadCourses()
{
    // The flag is set and shown before the request starts, so the field displays its loading state
    // while the names are awaited.
    m_fields->course.isLoading = true;
    m_course->refresh();
    QPointer<DDLSheetBase> self(this);
    const CancelToken cancel = m_courseLoad.token();
    // The lambda captures nothing on purpose. Parameters are copied into the coroutine frame,
    // whereas captures would live in the lambda object, which is gone once loadCourses() returns
    // while the coroutine may still be suspended.
    auto loading = [](QPointer<DDLSheetBase> sheet, DDLStore* store, CancelToken token) -> QCoro::Task<void> {
        auto peeking = store->peekCourses(token);
        StoreReply<std::vector<QString>> courses = co_await std::move(peeking);
        // The sheet may have been deleted, cancelled or hidden during the wait. The QPointer test
        // must come first, since the visibility test dereferences it.
        if (!sheet || token.isCancelled() || !sheet->isVisible())
            co_return;
        ddl::applyCourses(sheet->m_fields->course, courses.value);
        sheet->m_course->refresh();
    };
    detach(loading(self, &m_store, cancel), "loading the course names");
}

// ---- add --------------------------------------------------------------------------------------

DDLAddSheet::DDLAddSheet(DDLStore& store, QDate today, OnCreate onCreate, QWidget* parent)
    : DDLAddSheet(store, ddl::addForm(today), std::move(onCreate), parent)
{
}

// bindFields() comes first because titleRow() and the later builders take references into
// m_form.fields. m_form is a member, so those references stay valid while the sheet lives.
DDLAddSheet::DDLAddSheet(DDLStore& store, ddl::DDLAddForm form, OnCreate onCreate, QWidget* parent)
    : DDLSheetBase(store, QStringLiteral("添加截止日"), QStringLiteral("添加"), parent),
      m_form(std::move(form)),
      m_onCreate(std::move(onCreate))
{
    setObjectName(QStringLiteral("ddlAddSheet"));
    bindFields(m_form.fields);
    auto* basic = new DDLFormCard(QStringLiteral("基本"));
    basic->addRow(titleRow());
    m_kind = ddlKindSegmented(m_form.kind);
    basic->addRow(new DDLFormRow(QStringLiteral("tag"), QStringLiteral("类型"), m_kind));
    basic->addRow(dateRow(m_form.dueDay));
    basic->addRow(timeRow());
    column()->addWidget(basic);
    buildLowerCards();
    // The cast relies on the picker's values being DDLKind numbers. The signal is connected only
    // after the widgets are built, which is why the opening state is set by the explicit
    // showKind() call below.
    connect(m_kind, &SegmentedPill::selectionChanged, this, [this](const QVariant& value) {
        m_form.kind = static_cast<DDLKind>(value.toInt());
        showKind(m_form.kind, true);
    });
    connect(dateField(), &QDateEdit::dateChanged, this, [this](QDate day) { m_form.dueDay = day; });
    showKind(m_form.kind);
    updateConfirm();
}

// Without a request the sheet stays open with everything typed still in place. The callback is
// called unchecked, so it must not be empty. It also gets the form, from which the second
// constructor can build the same sheet again.
void DDLAddSheet::submit()
{
    const std::optional<DDLCreateRequest> request = ddl::createRequest(m_form);
    if (!request)
        return;
    m_onCreate(*request, m_form);
    accept();
}

// ---- edit -------------------------------------------------------------------------------------

DDLEditSheet::DDLEditSheet(DDLStore& store, const DDLItem& item, QDate today, OnUpdate onUpdate, QWidget* parent)
    : DDLEditSheet(store, ddl::editForm(item, today), std::move(onUpdate), parent)
{
}

// The kind is read once from the item and shown as a pill instead of a picker, so no handler ever
// calls showKind() again and the visible cards stay as first laid out.
DDLEditSheet::DDLEditSheet(DDLStore& store, ddl::DDLEditForm form, OnUpdate onUpdate, QWidget* parent)
    : DDLSheetBase(store, QStringLiteral("编辑截止日"), QStringLiteral("保存"), parent),
      m_form(std::move(form)),
      m_onUpdate(std::move(onUpdate))
{
    setObjectName(QStringLiteral("ddlEditSheet"));
    bindFields(m_form.fields);
    const DDLKind kind = m_form.item.ddlKind();
    auto* basic = new DDLFormCard(QStringLiteral("基本"));
    basic->addRow(titleRow());
    auto* kindBox = new QWidget;
    auto* kindLine = new QHBoxLayout(kindBox);
    kindLine->setContentsMargins(0, 0, 0, 0);
    kindLine->setSpacing(ds::spacingSmall);
    kindLine->addWidget(new DDLKindPillLabel(kind, kindBox));
    auto* fixed = new KitLabel(QStringLiteral("不可更改"), Fonts::ui(ds::fontFootnote), DSColor::gray400, kindBox);
    fixed->setObjectName(QStringLiteral("ddlKindFixedNote"));
    kindLine->addWidget(fixed);
    kindLine->addStretch(1);
    basic->addRow(new DDLFormRow(icon(kind), QStringLiteral("类型"), kindBox));
    basic->addRow(dateRow(m_form.dueDay));
    basic->addRow(timeRow());
    column()->addWidget(basic);
    buildLowerCards();
    // dueChanged is set by the first change of day and never cleared here. Moving from the 10th to
    // the 12th and back leaves dueDay at the 10th with dueChanged still true.
    connect(dateField(), &QDateEdit::dateChanged, this, [this](QDate day) {
        m_form.dueDay = day;
        m_form.dueChanged = true;
    });
    showKind(kind);
    updateConfirm();
}

// When the form yields no patch, neither the callback nor accept() runs and the sheet stays open.
// As in the add sheet, the callback must be callable.
void DDLEditSheet::submit()
{
    const std::optional<DDLUpdateRequest> patch = ddl::updatePatch(m_form);
    if (!patch)
        return;
    m_onUpdate(*patch, m_form);
    accept();
}

} // namespace kovalt
