// The standard controls: defaults, texts and lists read from the widgets, and which changes fire
// their events.
#include <gtest/gtest.h>
#include <QKeyEvent>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"

namespace {
// Comparing rectangles as text makes a failure print all four edges. Right and Bottom are edges,
// not sizes: (0,281,400,300) is 19 high.
std::string Str(const TRect& R) {
    return QStringLiteral("(%1,%2,%3,%4)").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom).toStdString();
}
}  // namespace

TEST(StdCtrlsDefaults, SizesAndTabStopsAreThePlatforms) {
    struct Case {
        const char* Name;
        // A factory and not an instance, so that each control is built in its own pass and freed
        // at the end of it.
        std::function<TControl*()> Make;
        Integer Width, Height;
        bool TabStop;
    };
    const Case Cases[] = {
        {"TEdit", [] { return new TEdit; }, 121, 21, true},
        {"TMemo", [] { return new TMemo; }, 185, 89, true},
        {"TButton", [] { return new TButton; }, 75, 25, true},
        {"TCheckBox", [] { return new TCheckBox; }, 97, 17, true},
        {"TRadioButton", [] { return new TRadioButton; }, 113, 17, true},
        {"TComboBox", [] { return new TComboBox; }, 145, 21, true},
        {"TListBox", [] { return new TListBox; }, 121, 97, true},
        {"TPanel", [] { return new TPanel; }, 185, 41, false},
        {"TGroupBox", [] { return new TGroupBox; }, 185, 105, false},
        {"TScrollBox", [] { return new TScrollBox; }, 185, 41, false},
        {"TPageControl", [] { return new TPageControl; }, 289, 193, true},
    };
    for (const Case& C : Cases) {
        // The controls are made without an owner, so the unique_ptr is what frees them.
        const std::unique_ptr<TControl> Control(C.Make());
        EXPECT_STREQ(Control->ClassName(), C.Name);
        EXPECT_EQ(Control->Width(), C.Width) << C.Name;
        EXPECT_EQ(Control->Height(), C.Height) << C.Name;
        // The cast is unchecked: a class added to the table must derive from TWinControl.
        EXPECT_EQ(static_cast<TWinControl*>(Control.get())->TabStop(), C.TabStop) << C.Name;
        // The widget must have the default size at once, with no parent set and nothing shown.
        EXPECT_EQ(Control->Widget()->size(), QSize(C.Width, C.Height)) << C.Name;
    }
}

TEST(StdCtrlsLabel, AutoSizeFitsTheCaption) {
    TLabel Label;
    Label.SetCaption("Período inicial:");
    // Measured with the label's own font, so the expected size holds whatever font the platform
    // supplies. The caption has no "&", which would make the measured text differ from the shown
    // one.
    const QFontMetrics Metrics(Label.Font()->ToQFont());
    EXPECT_EQ(Label.Width(), Metrics.horizontalAdvance("Período inicial:"));
    EXPECT_EQ(Label.Height(), Metrics.height());
    // From here the width is the caller's: the longer caption must not undo the 10.
    Label.SetAutoSize(false);
    Label.SetWidth(10);
    Label.SetCaption("Outro texto bem mais longo");
    EXPECT_EQ(Label.Width(), 10);
}

// A label's accelerator marks the key of its focus control (Alt+P focuses it) instead of showing
// the "&"; the link goes with the control.
TEST(StdCtrlsLabel, FocusControlTakesTheAccelerator) {
    TForm Form(nullptr);
    auto* Label = new TLabel(&Form);
    Label->SetParent(&Form);
    Label->SetCaption("&Procurar por:");
    auto* Edit = new TEdit(&Form);
    Edit->SetParent(&Form);
    EXPECT_EQ(Label->FocusControl(), nullptr);
    Label->SetFocusControl(Edit);
    EXPECT_EQ(Label->FocusControl(), Edit);
    // The buddy is Qt's own link between a label and the widget its accelerator focuses, so this
    // checks that the control passed the link on and did not merely store it.
    auto* Rotulo = qobject_cast<QLabel*>(Label->Widget());
    ASSERT_NE(Rotulo, nullptr);
    EXPECT_EQ(Rotulo->buddy(), Edit->Widget());
    // The edit goes while the label lives on, so the label has to forget it; otherwise
    // FocusControl would return a dangling pointer.
    delete Edit;
    EXPECT_EQ(Label->FocusControl(), nullptr);
}

// A right-justified label (a caption beside its edit) keeps its right edge when its text or font
// changes; a left-justified one keeps its left edge.
TEST(StdCtrlsLabel, AutoSizeOfARightJustifiedLabelKeepsItsRightEdge) {
    for (const TAlignment Alinhamento : {taLeftJustify, taRightJustify}) {
        TLabel Label;
        Label.SetAlignment(Alinhamento);
        Label.SetCaption("Estabelecimento");
        // Set after the caption, so that both edges recorded next belong to the already fitted
        // label. The 100 leaves room for the left edge to move outwards.
        Label.SetLeft(100);
        const Integer Esquerda = Label.Left(), Direita = Label.Left() + Label.Width();
        TFontStyles Estilo;
        // Bold makes the text wider without touching the caption, so the label must fit itself on
        // a font change too.
        Label.Font()->SetStyle(Estilo.Include(fsBold));
        const QFontMetrics Negrito(Label.Font()->ToQFont());
        EXPECT_EQ(Label.Width(), Negrito.horizontalAdvance("Estabelecimento"));
        if (Alinhamento == taRightJustify) {
            EXPECT_EQ(Label.Left() + Label.Width(), Direita);
            // With the right edge fixed, the added width has to come from the left edge moving
            // below 100.
            EXPECT_LT(Label.Left(), Esquerda);
        } else {
            EXPECT_EQ(Label.Left(), Esquerda);
        }
        // The opposite direction: a short text shrinks the label. The edges are still compared
        // with those from before the bold font, so a drift over the two changes would show.
        Label.SetCaption("Em");
        EXPECT_EQ(Alinhamento == taRightJustify ? Label.Left() + Label.Width() : Label.Left(),
                  Alinhamento == taRightJustify ? Direita : Esquerda);
    }
}

TEST(StdCtrlsEdit, TextLivesInTheWidgetAndOnChangeFollowsIt) {
    TEdit Edit;
    int Changes = 0;
    Edit.OnChange = [&](TObject*) { ++Changes; };
    // Unlike a combo box's SetItemIndex, setting an edit's text by code does fire OnChange.
    Edit.SetText("abc");
    EXPECT_EQ(Changes, 1);
    // Goes past the control straight to the widget, as typing does. Text must read the widget,
    // since a copy kept by the control would still say "abc".
    Edit.LineEdit()->setText("typed");
    EXPECT_EQ(Edit.Text(), "typed");
    EXPECT_EQ(Changes, 2);
    Edit.SetMaxLength(3);
    Edit.SetText("abcdef");
    EXPECT_EQ(Edit.Text(), "abc");
    Edit.SetMaxLength(0);
    // QLineEdit has a limit of its own, 32767 characters by default, so 0 cannot simply be left to
    // the widget: it has to raise that limit. The 100000 characters lie well above it.
    const QString Longo(100000, QLatin1Char('x'));
    Edit.SetText(Longo);
    EXPECT_EQ(Edit.Text().size(), Longo.size()) << "MaxLength 0 has no limit";
    Edit.SetPasswordChar(QLatin1Char('#'));
    EXPECT_EQ(Edit.LineEdit()->echoMode(), QLineEdit::Password);
    // Polishing applies the style to a widget that was never shown; only then does its style give
    // the final answer to the hint asked for below. The hint is the character's code as an
    // integer.
    Edit.LineEdit()->ensurePolished();
    EXPECT_EQ(
        Edit.LineEdit()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, Edit.LineEdit()),
        int('#'))
        << "the chosen character is shown";
    Edit.SetReadOnly(true);
    EXPECT_TRUE(Edit.LineEdit()->isReadOnly());
}

TEST(StdCtrlsMemo, LinesReadAndWriteTheText) {
    TMemo Memo;
    TStrings* Lines = Memo.Lines();
    EXPECT_EQ(Lines->Count(), 0);
    Lines->Add("primeira");
    Lines->Add("segunda");
    Lines->Insert(0, "zero");
    // The two texts differ: the memo's joins the lines with "\n" and has none at the end, while
    // that of Lines, checked below, closes each line with "\r\n".
    EXPECT_EQ(Memo.Text(), "zero\nprimeira\nsegunda");
    EXPECT_EQ(Lines->Count(), 3);
    EXPECT_EQ(Lines->Strings(1), "primeira");
    Lines->Delete(0);
    EXPECT_EQ(Lines->Text(), "primeira\r\nsegunda\r\n");
    // The closing "\r\n" ends the second line and does not begin an empty third one, so the count
    // is 2.
    Lines->SetText("a\r\nb\r\n");
    EXPECT_EQ(Lines->Count(), 2);
    EXPECT_THROW(Lines->Strings(5), EListError);
    // Return belongs to the memo, where it breaks the line; Tab is not claimed and stays free to
    // move the focus.
    EXPECT_TRUE(Memo.WantsKey(VK_RETURN));
    EXPECT_FALSE(Memo.WantsKey(VK_TAB));
}

TEST(StdCtrlsCheckBox, OnClickFiresWhenCheckedChangesByCodeOrUser) {
    TCheckBox Check;
    int Clicks = 0;
    Check.OnClick = [&](TObject*) { ++Clicks; };
    Check.SetChecked(true);
    EXPECT_EQ(Clicks, 1);
    Check.SetChecked(true);  // no change, no click
    EXPECT_EQ(Clicks, 1);
    // The user's path: the widget toggles itself from checked to unchecked, and the control must
    // both follow the state and fire once.
    static_cast<QCheckBox*>(Check.Widget())->click();
    EXPECT_FALSE(Check.Checked());
    EXPECT_EQ(Clicks, 2);
    // Nothing here calls for AllowGrayed, so the grayed state must switch it on by itself.
    Check.SetState(cbGrayed);
    EXPECT_EQ(Check.State(), cbGrayed);
    EXPECT_TRUE(Check.AllowGrayed());
}

TEST(StdCtrlsRadioButton, ButtonsOfOneParentExcludeEachOther) {
    TForm Form;
    auto* Group = new TGroupBox(&Form);
    Group->SetParent(&Form);
    // The form owns all three buttons; only the parent differs. Grouping therefore has to go by
    // parent and not by owner.
    auto Add = [&](TWinControl* Parent) {
        auto* Radio = new TRadioButton(&Form);
        Radio->SetParent(Parent);
        return Radio;
    };
    TRadioButton* A = Add(&Form);
    TRadioButton* B = Add(&Form);
    TRadioButton* Other = Add(Group);
    int Clicks = 0;
    B->OnClick = [&](TObject*) { ++Clicks; };
    A->SetChecked(true);
    Other->SetChecked(true);
    // Clears A, which shares the form as parent, and leaves Other alone, since that one sits in
    // the group box.
    B->SetChecked(true);
    EXPECT_FALSE(A->Checked());
    EXPECT_TRUE(Other->Checked());
    // One click for becoming checked by code. It is tested before the clicks below, which may add
    // to the count.
    EXPECT_EQ(Clicks, 1);
    static_cast<QAbstractButton*>(B->Widget())->click();  // clicking a checked one keeps it
    EXPECT_TRUE(B->Checked());
    // The exclusion must hold for a user's click as well as for SetChecked.
    static_cast<QAbstractButton*>(A->Widget())->click();
    EXPECT_TRUE(A->Checked());
    EXPECT_FALSE(B->Checked());
}

TEST(StdCtrlsComboBox, ItemsIndexAndTextByStyle) {
    TComboBox Combo;
    TObject Tag;
    Combo.Items()->Add("Firebird");
    Combo.Items()->AddObject("PostgreSQL", &Tag);
    int Changes = 0;
    Combo.OnChange = [&](TObject*) { ++Changes; };
    EXPECT_EQ(Combo.ItemIndex(), -1);
    Combo.SetItemIndex(1);
    EXPECT_EQ(Combo.Text(), "PostgreSQL");
    EXPECT_EQ(Combo.Items()->Objects(1), &Tag);
    EXPECT_EQ(Changes, 0);                // not by code
    // Qt sends activated only for a choice made by the user. Emitting it does not move the current
    // item; it just stands in for that choice, so only the event is tested here.
    emit Combo.ComboBox()->activated(0);  // the user picks one
    EXPECT_EQ(Changes, 1);
    Combo.SetText("livre");  // csDropDown takes any text
    EXPECT_EQ(Combo.Text(), "livre");
    Combo.SetStyle(csDropDownList);
    // The text differs from the item in case, so the search for it must ignore case.
    Combo.SetText("firebird");  // a list-only combo box selects the item
    EXPECT_EQ(Combo.ItemIndex(), 0);
    // An index past the end clears the selection and does not raise, unlike the item access of
    // lists and page controls.
    Combo.SetItemIndex(7);
    EXPECT_EQ(Combo.ItemIndex(), -1);
    Combo.Items()->Clear();
    EXPECT_EQ(Combo.Items()->Count(), 0);
}

TEST(StdCtrlsComboBox, DroppedDownWhileTheListShows) {
    TForm Form;
    auto* Combo = new TComboBox(&Form);
    Combo->SetParent(&Form);
    Combo->Items()->Add("Firebird");
    Form.Show();
    EXPECT_FALSE(Combo->DroppedDown());
    // The state is read back at once, with no event loop in between, so opening and closing must
    // take effect within the call.
    Combo->SetDroppedDown(true);
    EXPECT_TRUE(Combo->DroppedDown());
    Combo->SetDroppedDown(false);
    EXPECT_FALSE(Combo->DroppedDown());
}

// Keys typed into an editable combo box reach its OnKeyPress, which may change or swallow them,
// and its CharCase; the items keep their case.
TEST(StdCtrlsComboBox, TypedKeysReachOnKeyPressAndTakeTheCase) {
    TForm Form(nullptr);
    auto* Combo = new TComboBox(&Form);
    Combo->SetParent(&Form);
    Combo->Items()->Add("Firebird");
    QString Vistas;
    // Key comes by reference, so the handler can alter it; a null QChar drops the key. The "x" is
    // recorded before that, which is why Vistas has "axb" and the text only "ab".
    Combo->OnKeyPress = [&](TObject*, QChar& Key) {
        Vistas += Key;
        if (Key == u'x') {
            Key = QChar();
        }
    };
    Form.Show();
    Combo->SetFocus();
    QLineEdit* Edicao = Combo->ComboBox()->lineEdit();
    ASSERT_NE(Edicao, nullptr);
    // Captures Edicao by reference, so after the reassignment below the keys go to the new edit.
    // Qt's key codes for letters are those of the upper case, while the event's text keeps the
    // case as typed. It goes char by char, so only ASCII texts will do.
    auto Teclar = [&](const char* Texto) {
        for (const char* C = Texto; *C != 0; ++C) {
            QKeyEvent Tecla(QEvent::KeyPress, QChar(*C).toUpper().unicode(), Qt::NoModifier, QString(QChar(*C)));
            QApplication::sendEvent(Edicao, &Tecla);
        }
    };
    Teclar("axb");
    EXPECT_EQ(Vistas, "axb");
    EXPECT_EQ(Combo->Text(), "ab");
    // The new case applies at once to the text already there, then to typed keys and to text set
    // by code.
    Combo->SetCharCase(ecUpperCase);
    EXPECT_EQ(Combo->Text(), "AB");
    Teclar("c");
    EXPECT_EQ(Combo->Text(), "ABC");
    Combo->SetText("pg");
    EXPECT_EQ(Combo->Text(), "PG");
    EXPECT_EQ(Combo->Items()->Strings(0), "Firebird");
    // A list-only combo box and back: the new edit is watched too.
    Combo->SetStyle(csDropDownList);
    Combo->SetStyle(csDropDown);
    Combo->SetCharCase(ecNormal);
    // Starts the new edit empty and in normal case, so that the last key is tested by itself.
    Combo->SetText(QString());
    // Asked for again because a QComboBox deletes its line edit when it stops being editable; the
    // earlier pointer would dangle.
    Edicao = Combo->ComboBox()->lineEdit();
    ASSERT_NE(Edicao, nullptr);
    Vistas.clear();
    Teclar("q");
    EXPECT_EQ(Vistas, "q");
}

TEST(StdCtrlsListBox, SelectionByCodeDoesNotClick) {
    TListBox List;
    for (const char* S : {"um", "dois", "três"}) {
        List.Items()->Add(S);
    }
    int Clicks = 0;
    List.OnClick = [&](TObject*) { ++Clicks; };
    // Selecting by code must be silent even though the widget's current row changes.
    List.SetItemIndex(2);
    EXPECT_EQ(List.ItemIndex(), 2);
    EXPECT_EQ(Clicks, 0);
    List.ListWidget()->setCurrentRow(0);  // as the user does
    EXPECT_EQ(Clicks, 1);
    List.SetMultiSelect(true);
    List.SetSelected(1, true);
    List.SetSelected(2, true);
    // Row 0 is still selected from the single-selection step, so rows 1 and 2 bring the count to
    // 3: neither SetMultiSelect nor SetSelected clears what was selected.
    EXPECT_EQ(List.SelCount(), 3);
    List.Items()->Delete(0);
    EXPECT_EQ(List.Items()->Strings(0), "dois");
    // Two items are left, so 9 is out of range and reading it raises instead of answering false.
    EXPECT_THROW(List.Selected(9), EListError);
}

TEST(StdCtrlsPageControl, SheetsBecomeTabsAndOnlyTheUserFiresOnChange) {
    TForm Form;
    auto* Pages = new TPageControl(&Form);
    Pages->SetParent(&Form);
    // The caption is set after the sheet has joined the page control, so the tab made by then has
    // to take over the later text.
    auto AddSheet = [&](const char* Caption) {
        auto* Sheet = new TTabSheet(&Form);
        Sheet->SetPageControl(Pages);
        Sheet->SetCaption(Caption);
        return Sheet;
    };
    TTabSheet* Geral = AddSheet("Geral");
    TTabSheet* Filtros = AddSheet("Filtros");
    int Changes = 0;
    Pages->OnChange = [&](TObject*) { ++Changes; };
    EXPECT_EQ(Pages->PageCount(), 2);
    EXPECT_EQ(Pages->Pages(1), Filtros);
    EXPECT_EQ(Filtros->PageIndex(), 1);
    EXPECT_EQ(Pages->TabWidget()->tabText(1), "Filtros");
    // The first sheet becomes active without being asked for, and adding a second does not take
    // that away.
    EXPECT_EQ(Pages->ActivePage(), Geral);
    Pages->SetActivePage(Filtros);
    EXPECT_EQ(Pages->ActivePageIndex(), 1);
    EXPECT_EQ(Changes, 0);
    // Changing the index on the tab bar bypasses the control, as a user's click on a tab does, so
    // this one counts.
    Pages->TabWidget()->tabBar()->setCurrentIndex(0);
    EXPECT_EQ(Changes, 1);
    // Deleting the sheet must also take away its tab. Filtros moves from index 1 to 0 and stays
    // reachable as the active page.
    delete Geral;
    EXPECT_EQ(Pages->PageCount(), 1);
    EXPECT_EQ(Pages->ActivePage(), Filtros);
    EXPECT_THROW(Pages->Pages(3), EListError);
}

TEST(StdCtrlsButton, ClickWithoutAFormRunsOnClick) {
    TButton Button;
    int Clicks = 0;
    Button.OnClick = [&](TObject*) { ++Clicks; };
    // A modal result is meant for the form around the button. There is none here, so Click has to
    // do without it and still run the handler.
    Button.SetModalResult(mrOk);
    Button.Click();
    EXPECT_EQ(Clicks, 1);
}

TEST(StdCtrlsGroupBox, ClientAreaStartsBelowTheCaption) {
    TGroupBox Group;
    Group.SetCaption("Opções");
    auto* Inner = new TPanel(nullptr);
    Inner->SetParent(&Group);
    Inner->SetAlign(alClient);
    const QFontMetrics Metrics(Group.Font()->ToQFont());
    // The top is the height of the caption's font plus 2; the other sides have a frame of 2. The
    // default width of 185 thus leaves 185 - 2 - 2 = 181. The font's height is measured and not
    // written down, since it varies with the platform.
    EXPECT_EQ(Inner->Top(), Metrics.height() + 2);
    EXPECT_EQ(Inner->Left(), 2);
    EXPECT_EQ(Inner->Width(), 185 - 4);
}

TEST(StdCtrlsStatusBar, PanelsSitLeftToRightAndTheLastReachesTheEdge) {
    TForm Form;
    Form.SetBounds(0, 0, 400, 300);
    auto* Bar = new TStatusBar(&Form);
    Bar->SetParent(&Form);
    // Neither alignment nor height is set: the bar places itself at the bottom by default, 19
    // high, so its top is 300 - 19 = 281.
    EXPECT_EQ(Str(Bar->BoundsRect()), Str({0, 281, 400, 300}));
    TStatusPanel* First = Bar->Panels()->Add();
    First->SetWidth(120);
    First->SetText("Registros: 10");
    TStatusPanel* Second = Bar->Panels()->Add();
    // No width is given on purpose: the last panel runs from 120, where the first one ends, to the
    // bar's right edge at 400.
    Second->SetText("Pronto");
    EXPECT_EQ(Bar->Panels()->Count(), 2);
    EXPECT_EQ(Str(Bar->PanelRect(0)), Str({0, 0, 120, 19}));
    EXPECT_EQ(Str(Bar->PanelRect(1)), Str({120, 0, 400, 19}));
    EXPECT_THROW(Bar->PanelRect(2), EListError);

    QImage Image(Bar->Width(), Bar->Height(), QImage::Format_RGB32);
    // White is the reference: a pixel that is no longer white proves that something was painted
    // there.
    Image.fill(Qt::white);
    Bar->Widget()->render(&Image);
    EXPECT_NE(Image.pixel(0, 0), QColor(Qt::white).rgb());  // the panel's frame
    Bar->SetSimplePanel(true);
    Bar->SetSimpleText("Imprimindo...");
    // This pass only has to run through the painting of the simple panel; its pixels are not
    // compared.
    Bar->Widget()->render(&Image);
    EXPECT_EQ(Bar->SimpleText(), "Imprimindo...");
}

TEST(StdCtrlsStatusBar, AnOwnerDrawnPanelIsPaintedByOnDrawPanelInsideItsBorder) {
    TForm Form;
    Form.SetBounds(0, 0, 400, 300);
    auto* Bar = new TStatusBar(&Form);
    Bar->SetParent(&Form);
    TStatusPanel* Proprio = Bar->Panels()->Add();
    Proprio->SetWidth(100);
    Proprio->SetStyle(psOwnerDraw);
    Bar->Panels()->Add()->SetText("texto");
    std::vector<std::string> Pintados;
    Bar->OnDrawPanel = [&](TStatusBar* B, TStatusPanel* P, const TRect& R) {
        // ASSERT_NE returns from the handler only, not from the test, and so guards the uses of
        // the canvas that follow.
        ASSERT_NE(B->Canvas(), nullptr);
        Pintados.push_back(std::to_string(P->Index()) + " " + Str(R));
        B->Canvas()->Brush()->SetColor(clRed);
        B->Canvas()->FillRect(R);
    };
    QImage Image(Bar->Width(), Bar->Height(), QImage::Format_RGB32);
    Image.fill(Qt::white);
    Bar->Widget()->render(&Image);
    // Panel 0 spans (0,0,100,19). The handler's rectangle is 1 further in at the left and top and
    // 2 at the right and bottom. There is a single entry, so the panel with ordinary text is not
    // handed to OnDrawPanel.
    EXPECT_EQ(Pintados, (std::vector<std::string>{"0 " + Str({1, 1, 98, 17})}));
    // The canvas exists only while the handler paints, so a handler must not keep it for later.
    EXPECT_EQ(Bar->Canvas(), nullptr);
    // Three samples at half height: x 50 is inside the drawn panel, x 0 on its border and x 150 in
    // the next panel. Only the first may be red, although the handler fills all it was given.
    EXPECT_EQ(QColor(Image.pixel(50, 9)), QColor(Qt::red));
    EXPECT_NE(QColor(Image.pixel(0, 9)), QColor(Qt::red));
    EXPECT_NE(QColor(Image.pixel(150, 9)), QColor(Qt::red));
}

namespace {
// At is in the widget's own coordinates, and its global position is worked out when the event is
// sent, so it follows a widget that has moved since. The press and the move report the left button
// as held, as a drag does; the release reports none.
void SendMouse(QWidget* Widget, QEvent::Type Type, QPoint At) {
    const Qt::MouseButtons Buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent Event(Type, QPointF(At), QPointF(Widget->mapToGlobal(At)), Qt::LeftButton, Buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(Widget, &Event);
}
}  // namespace

TEST(StdCtrlsSplitter, DragResizesTheControlBeforeItWithinLimits) {
    struct Case {
        const char* Name;
        TAlign Align;
        int Drag;
        // The size wanted after the drag. A left panel dragged by -40 goes from 100 to 60; by -70
        // it would reach 30, which is MinSize, and closes to 0. Dragged by 500 it stops at 367,
        // because the client panel keeps 30 and the splitter takes 3. At the right and bottom a
        // negative drag is what enlarges.
        Integer Size;
    };
    // 400 x 300 client; the resized panel starts at 100; MinSize 30.
    const Case Cases[] = {
        {"left wider", alLeft, 50, 150},
        {"left narrower", alLeft, -40, 60},
        {"left up to what the client panel keeps", alLeft, 500, 400 - 30 - 3},
        {"left snaps to nothing at MinSize", alLeft, -70, 0},
        {"right wider", alRight, -50, 150},
        {"top taller", alTop, 20, 120},
        {"bottom taller", alBottom, -20, 120},
    };
    for (const Case& C : Cases) {
        TForm Form;
        Form.SetBounds(0, 0, 400, 300);
        const bool Horizontal = C.Align == alLeft || C.Align == alRight;
        auto* Side = new TPanel(&Form);
        Side->SetBounds(0, 0, 100, 100);
        Side->SetParent(&Form);
        Side->SetAlign(C.Align);
        auto* Splitter = new TSplitter(&Form);
        // Placed beyond the panel, so that the alignment puts it right after it.
        Splitter->SetAlign(C.Align);
        Splitter->SetBounds(C.Align == alLeft ? 200 : 0, C.Align == alTop ? 200 : 0, 3, 3);
        Splitter->SetParent(&Form);
        auto* Client = new TPanel(&Form);
        Client->SetParent(&Form);
        Client->SetAlign(alClient);
        // The splitter is never told which control it resizes; it has to find the panel from the
        // alignment and position. If that failed, the sizes below would mean nothing.
        ASSERT_EQ(Splitter->ResizedControl(), Side) << C.Name;
        int Moved = 0;
        Splitter->OnMoved = [&](TObject*) { ++Moved; };
        QWidget* W = Splitter->Widget();
        SendMouse(W, QEvent::MouseButtonPress, QPoint(1, 1));
        // Counted from the press at (1, 1), so the distance moved is exactly Drag, along the one
        // axis that matters for the alignment.
        const QPoint To = Horizontal ? QPoint(1 + C.Drag, 1) : QPoint(1, 1 + C.Drag);
        SendMouse(W, QEvent::MouseMove, To);
        SendMouse(W, QEvent::MouseButtonRelease, To);
        EXPECT_EQ(Horizontal ? Side->Width() : Side->Height(), C.Size) << C.Name;
        // One event for the whole drag, not one for the move and another for the release.
        EXPECT_EQ(Moved, 1) << C.Name;
        // The client panel takes what is left.
        const Integer Rest = (Horizontal ? 400 : 300) - C.Size - 3;
        // For the widest left panel this is 400 - 367 - 3 = 30, for the closed one 397, and for
        // the taller top panel 300 - 120 - 3 = 177.
        EXPECT_EQ(Horizontal ? Client->Width() : Client->Height(), Rest) << C.Name;
    }
}

TEST(StdCtrlsImage, DestRectByStretchProportionalAndCenter) {
    struct Case {
        const char* Name;
        bool Stretch, Proportional, Center;
        // Keeping the shape takes the smaller of the scales 100/200 and 100/100, so the picture
        // becomes 100 x 50. Centring then puts it at (100 - 50) / 2 = 25 from the top. Without
        // scaling, centring gives (100 - 200) / 2 = -50 at the left: the rectangle may lie partly
        // outside the image.
        TRect Dest;
    };
    // A 200 x 100 picture in a 100 x 100 image.
    const Case Cases[] = {
        {"as it is", false, false, false, {0, 0, 200, 100}},
        {"stretched", true, false, false, {0, 0, 100, 100}},
        {"stretched keeping its shape", true, true, false, {0, 0, 100, 50}},
        {"too big, proportional shrinks it", false, true, false, {0, 0, 100, 50}},
        {"proportional and centred", false, true, true, {0, 25, 100, 75}},
        {"centred only", false, false, true, {-50, 0, 150, 100}},
    };
    TBitmap Bitmap;
    Bitmap.SetSize(200, 100);
    for (const Case& C : Cases) {
        TImage Image;
        Image.SetBounds(0, 0, 100, 100);
        Image.Picture()->SetGraphic(&Bitmap);
        Image.SetStretch(C.Stretch);
        Image.SetProportional(C.Proportional);
        Image.SetCenter(C.Center);
        EXPECT_EQ(Str(Image.DestRect()), Str(C.Dest)) << C.Name;
        QImage Target(100, 100, QImage::Format_RGB32);
        // Paints each combination once, including the rectangles that reach beyond the image; the
        // pixels are not checked.
        Image.Widget()->render(&Target);
    }
    TImage Sized;
    // Switched on before the picture arrives, so it is the assignment of the graphic that must
    // resize the control to 200 x 100.
    Sized.SetAutoSize(true);
    Sized.Picture()->SetGraphic(&Bitmap);
    EXPECT_EQ(Sized.Width(), 200);
    EXPECT_EQ(Sized.Height(), 100);
}
