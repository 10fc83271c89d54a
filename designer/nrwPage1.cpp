/*
 * Implements the report design surface: controls standing for report items, the lines that end
 * sections, the guides, and the layout that edits them. LoadReport turns a report into lines and
 * controls, and SaveReport rebuilds the report from them. A press chooses fAction, moves change
 * only fRect or fOffsetMouse with the drawn outline, and the release applies the result; some
 * section commands borrow the same fields. Controls find the layout through their parents and keep
 * its name counts and selection cache right. The page's paint box must stay child 0, because loops
 * over the page's movable children start at 1.
 */
#include "designer/nrwPage1.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <algorithm>
#include <exception>

#include "core/nUtilArquivo/Caminhos.h"
#include "designer/nrwAlign.h"
#include "designer/nrwPage2.h"
#include "designer/nrwPage4.h"
#include "designer/nrwPage6.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Buttons.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Cursors.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/richtext/RichTextDocument.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"

namespace {

// Stands in for a path: given this, PlaceImage neither asks for a file nor loads one. LoadItem
// uses it because the picture itself comes from the report item.
const QString NoneFile = QStringLiteral("<none>");

void ShowError(const QString& Msg) {
    npqUtil::ShowMessageDlg(Msg, mtError, TMsgDlgButtons{mbOK});
}

bool Confirm(const QString& Msg) {
    return npqUtil::ShowMessageDlg(Msg, mtConfirmation, mbYesNo) == mrYes;
}

// Names are compared without case through this key, so "Data1" and "DATA1" count as the same name.
QString NameKey(const QString& Name) {
    return Name.toLower();
}

// A copy of the lines, or none.
void CopyLines(TStringList& Own, TStrings* Value) {
    if (Value != nullptr) {
        Own.Assign(*Value);
    } else {
        Own.Clear();
    }
}

// Copies another component's settings into the own one; false for none or the same.
template <class T>
bool CopyOther(T& Own, T* Value) {
    if (Value == nullptr || Value == &Own) {
        return false;
    }
    Own.Assign(Value);
    return true;
}

// A chart or barcode drawn by Draw at the control's size; one that cannot draw (a code its
// type cannot encode, say) leaves the control to its outline at design time.
template <class T, class F>
void DrawAtControlSize(T& Component, const TControl& Control, F Draw) {
    // The component draws at its own Width and Height, so these follow the control before each
    // drawing. Because the exception ends here, the caller still goes on to draw the outline and
    // selection marks.
    Component.Width = Control.Width();
    Component.Height = Control.Height();
    try {
        Draw();
    } catch (const std::exception&) {
    }
}

// The base copy from a report item, then Take with the item when it is of kind TItem.
template <class TItem, class F>
void AssignItem(TnrwControl& Control, TPersistent* Source, F Take) {
    // The qualified call runs the base version directly. A plain Control.Assign would dispatch to
    // the override that called this helper and recurse without end.
    Control.TnrwControl::Assign(Source);
    if (auto* S = dynamic_cast<TItem*>(Source)) {
        Take(*S);
    }
}

// Header slots 0..7 have their footer at 51 - i and back; detail slots have no partner.
bool IsHeaderSlot(Integer i) {
    return i >= 0 && i <= 7;
}

}  // namespace

namespace nrwPage1 {

// Finds which characters of a caption show on a character grid and in which cell they begin. With
// a width of 96 and cells of 8 there are 12 cells: a caption of 5 characters starts at cell 7 when
// right-aligned and at (12 - 5) / 2 = 3 when centred. Other alignments start at cell 0.
TGridText GridText(const QString& Caption, Integer ClientWidth, double CellWidth, TnpqAlignment Alignment) {
    TGridText R;
    // Without a positive cell width there is no grid to count on, and the division below would
    // have no meaning, so the result stays empty.
    if (CellWidth <= 0) {
        return R;
    }
    const Integer Cells = nrwFrame::RoundEven(ClientWidth / CellWidth);
    const Integer Length = static_cast<Integer>(Caption.size());
    Integer Start = 0;
    if (Alignment == npqaRightJustify) {
        Start = Cells - Length;
    } else if (Alignment == npqaCenter) {
        Start = (Cells - Length) / 2;  // C++ division truncates toward zero
    }
    QString Text = Caption;
    // A caption longer than the cells gives a negative start and loses that many characters at the
    // front. With 15 characters on 12 cells, right alignment starts at -3 and keeps the last 12,
    // while centring starts at -1 and keeps characters 1 to 12. A left-aligned caption never gets
    // here and is not cut.
    if (Start < 0) {
        Text = Text.mid(-Start).left(std::max(0, Cells));
        Start = 0;
    }
    R.Text = Text;
    R.Start = Start;
    return R;
}

// These words are the stems of automatic names: AutoName adds a number, so the first unnamed label
// becomes "Etiqueta1". Kinds without a word of their own share "Objeto".
QString KindWord(Integer Kind) {
    switch (Kind) {
        case nrwLayoutLabel:
            return QStringLiteral("Etiqueta");
        case nrwLayoutMemo:
            return QStringLiteral("Memorando");
        case nrwLayoutRichText:
            return QStringLiteral("Texto Pequeno");
        case nrwLayoutRectangle:
            return QStringLiteral("Retângulo");
        case nrwLayoutCircle:
            return QStringLiteral("Círculo");
        case nrwLayoutHorzLine:
            return QStringLiteral("Linha horizontal");
        case nrwLayoutVertLine:
            return QStringLiteral("Linha Vertical");
        case nrwLayoutImage:
            return QStringLiteral("Imagem");
        case nrwLayoutBarcode:
            return QStringLiteral("Barcode");
        case nrwLayoutGrafico:
            return QStringLiteral("Gráfico");
        default:
            return QStringLiteral("Objeto");
    }
}

}  // namespace nrwPage1

// ---- TnrwControl ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwControl) {
    // Published properties travel with an item when StreamCopy writes and reads it for the private
    // clipboard. PasteObjects therefore finds ObjectType already set, and has to clear the
    // selection state that came along.
    P.String("ObjectName", &TnrwControl::ObjectName, &TnrwControl::SetObjectName);
    P.Enum("ObjectType", &TnrwControl::ObjectType, &TnrwControl::SetObjectType).NoDefault();
    P.Enum("Selected", &TnrwControl::Selected, &TnrwControl::SetSelected).Default(nrwSelectedNone);
    P.Boolean("EnabledEx", &TnrwControl::EnabledEx, &TnrwControl::SetEnabledEx).Default(true);
}

TnrwControl::TnrwControl(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(Left(), Top(), 60, 20);
}

// A dying control gives back its name and leaves the selection cache and the reference role in
// order, as long as it still sits on a page. It does not lower fSelectedCount: FreeControl does
// that before deleting, and ResetLayout sets the count to zero afterwards.
TnrwControl::~TnrwControl() {
    if (TnrwLayout* S = Surface()) {
        S->NameRemoved(fObjectName);
        S->fSelectedListUpDate = true;
        if (S->fSelectedFirst == this) {
            S->fSelectedFirst = nullptr;
            // This control is still a child of the page here, so it must be skipped when a new
            // reference item is sought. The successor is repainted because its marks change colour
            // with its role.
            for (TnrwControl* C : S->ItemControls()) {
                if (C != this && C->Selected() != nrwSelectedNone) {
                    S->fSelectedFirst = C;
                    C->Invalidate();
                    break;
                }
            }
        }
        // Marking the cache as stale would not be enough, since the list would hold a dangling
        // pointer until the next UpdateSelectedList.
        auto& L = S->fSelectedList;
        L.erase(std::remove(L.begin(), L.end(), this), L.end());
    }
}

// An item's parent is the page panel, and the layout is two parents above that. The last test
// accepts only the layout's own page panel, so a copy on the private clipboard gets nullptr and
// leaves names and selection alone.
TnrwLayout* TnrwControl::Surface() const {
    TWinControl* P = Parent();
    for (int Level = 0; Level < 2 && P != nullptr; ++Level) {
        P = P->Parent();
    }
    auto* S = dynamic_cast<TnrwLayout*>(P);
    return S != nullptr && S->PagePanel() == Parent() ? S : nullptr;
}

void TnrwControl::SetParent(TWinControl* AParent) {
    if (AParent == Parent()) {
        return;
    }
    // Surface() answers from the current parent, so the old surface must be asked before the base
    // call and the new one after it. Without this the name would stay counted on a page the
    // control has left.
    if (TnrwLayout* Old = Surface()) {
        Old->NameRemoved(fObjectName);
        if (Old->fSelectedFirst == this) {
            Old->fSelectedFirst = nullptr;
        }
        Old->fSelectedListUpDate = true;
    }
    TGraphicControl::SetParent(AParent);
    if (TnrwLayout* New = Surface()) {
        New->NameAdded(fObjectName);
        New->fSelectedListUpDate = true;
    }
}

// No check for duplicates is made here; EditName and PlaceControl do that before calling. Off the
// page only the field changes, and SetParent counts the name when the control arrives there.
void TnrwControl::SetObjectName(const QString& Value) {
    if (TnrwLayout* S = Surface()) {
        S->NameRemoved(fObjectName);
        S->NameAdded(Value);
    }
    fObjectName = Value;
}

void TnrwControl::SetSelected(TnrwSelectedMode Value) {
    if (Value == fSelected) {
        return;
    }
    const TnrwSelectedMode Old = fSelected;
    // The field changes before the event is raised. DoChangeSelected may search for another
    // selected control, and would find this one again if it still looked selected.
    fSelected = Value;
    OnChangeSelected(this, Old, Value);
    Invalidate();
}

// Only the enabled flag is taken over here. Name, position and size were already given through
// PlaceControl when LoadItem calls this.
void TnrwControl::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TnpqObject*>(Source)) {
        fEnabledEx = S->Enabled();
    }
}

void TnrwControl::Paint() {}

// White means see-through: the brush becomes clear, so whatever lies beneath an item shows. Every
// other colour fills solidly.
void TnrwControl::SetCanvasBrush(TColor Color) {
    TBrush* B = Canvas()->Brush();
    B->SetColor(Color);
    B->SetStyle(Color == clWhite ? bsClear : bsSolid);
}

// Draws the grey outline if asked, then the selection marks as 4 x 4 squares inside the bounds.
// Rectangles and circles pass false, because their own border already shows where they are.
void TnrwControl::PaintSelection(bool withOutline) {
    TCanvas* C = Canvas();
    const Integer W = Width();
    const Integer H = Height();
    C->Pen()->SetWidth(1);
    C->Pen()->SetStyle(psSolid);
    if (withOutline) {
        C->Brush()->SetStyle(bsClear);
        C->Pen()->SetColor(clSilver);
        C->Rectangle(0, 0, W, H);
    }
    if (fSelected == nrwSelectedNone) {
        return;
    }
    // A single selection is black; among several the reference item is blue, the others grey.
    TColor Color = clBlack;
    if (fSelected == nrwSelectedMultiple) {
        const TnrwLayout* S = Surface();
        Color = S != nullptr && S->SelectedFirst() == this ? clBlue : clGray;
    }
    C->Pen()->SetColor(Color);
    C->Brush()->SetColor(Color);
    C->Brush()->SetStyle(bsSolid);
    C->Rectangle(0, 0, 4, 4);
    C->Rectangle(W - 4, 0, W, 4);
    C->Rectangle(0, H - 4, 4, H);
    C->Rectangle(W - 4, H - 4, W, H);
    // Only a single selection has marks in the middle of its sides, besides those at the corners.
    // On a 60 x 20 item the top one spans x 28 to 32 and the left one y 8 to 12.
    if (fSelected == nrwSelectedSingle) {
        C->Rectangle(W / 2 - 2, 0, W / 2 + 2, 4);
        C->Rectangle(W / 2 - 2, H - 4, W / 2 + 2, H);
        C->Rectangle(0, H / 2 - 2, 4, H / 2 + 2);
        C->Rectangle(W - 4, H / 2 - 2, W, H / 2 + 2);
    }
}

// ---- TnrwCustomLabel, TnrwLabel, TnrwMemo --------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwCustomLabel) {
    P.Enum("Alignment", &TnrwCustomLabel::Alignment, &TnrwCustomLabel::SetAlignment).Default(npqaLeftJustify);
    P.String("Caption", &TnrwCustomLabel::Caption, &TnrwCustomLabel::SetCaption);
}

TnrwCustomLabel::TnrwCustomLabel(TComponent* AOwner) : TnrwControl(AOwner) {
    SetCaption(QString());
    Font()->SetName(QStringLiteral("Courier New"));
    Font()->SetSize(10);
    Font()->SetStyle(TFontStyles{});
    SetColor(clWhite);
}

void TnrwCustomLabel::SetAlignment(TnpqAlignment Value) {
    if (Value != fAlignment) {
        fAlignment = Value;
        Invalidate();
    }
}

// The caption is not copied from the report item; LoadItem hands it to PlaceLabel. This supplies
// what the placing step filled with defaults: alignment, font and colour.
void TnrwCustomLabel::Assign(TPersistent* Source) {
    TnrwControl::Assign(Source);
    if (auto* S = dynamic_cast<TnpqLabel*>(Source)) {
        fAlignment = S->Alignment;
        Font()->Assign(S->Font());
        SetColor(S->Color);
    }
}

// DT_NOPREFIX makes an ampersand appear as typed and not as an underline. Justified text has no
// flag here and is drawn left-aligned.
Cardinal TnrwCustomLabel::TextFlags() const {
    Cardinal Align = DT_LEFT;
    if (fAlignment == npqaRightJustify) {
        Align = DT_RIGHT;
    } else if (fAlignment == npqaCenter) {
        Align = DT_CENTER;
    }
    return DT_WORDBREAK | DT_NOPREFIX | Align;
}

TARNEX_IMPLEMENT_CLASS(TnrwLabel) {}

void TnrwLabel::Paint() {
    TCanvas* C = Canvas();
    C->Font()->Assign(Font());
    SetCanvasBrush(Color());
    const TRect Client = ClientRect();
    C->FillRect(Client);
    const TnrwLayout* S = Surface();
    // Without a usable character grid the caption is drawn as one wrapped block, limited to its
    // first 255 characters. This also covers a label that is not on a page, which has no surface
    // to ask.
    if (S == nullptr || S->Grid() != nrwGridCustom || S->GridX() <= 0) {
        TRect R = Client;
        rtl::DrawText(C, Caption().left(255), R, TextFlags());
    } else {
        const double Cell = S->GridX();
        const nrwPage1::TGridText G = nrwPage1::GridText(Caption(), Client.Width(), Cell, Alignment());
        for (Integer K = 0; K < G.Text.size(); ++K) {
            // Each position is computed from the cell number and not by adding rounded widths, so
            // errors do not pile up. With cells of 7.6 pixels the character in cell 10 starts at
            // 76, where ten steps of 8 would have reached 80.
            const Integer X = Client.Left + nrwFrame::RoundEven((G.Start + K) * Cell);
            TRect R(X, Client.Top, X + nrwFrame::RoundEven(Cell), Client.Bottom);
            rtl::DrawText(C, G.Text.mid(K, 1), R, DT_CENTER | DT_NOPREFIX | DT_SINGLELINE);
        }
    }
    PaintSelection(true);
}

TARNEX_IMPLEMENT_CLASS(TnrwMemo) {
    P.Strings("Memo", &TnrwMemo::Memo, &TnrwMemo::SetMemo);
}

TnrwMemo::TnrwMemo(TComponent* AOwner) : TnrwCustomLabel(AOwner), fMemo(std::make_unique<TStringList>()) {
    fMemo->Add(QString());
}

TnrwMemo::~TnrwMemo() = default;

// A null list empties the memo, which is how PlaceObject creates one without text.
void TnrwMemo::SetMemo(TStrings* Value) {
    CopyLines(*fMemo, Value);
    Invalidate();
}

void TnrwMemo::Assign(TPersistent* Source) {
    // A source that is no memo changes nothing at all, not even the enabled flag, because the
    // inherited Assign runs only after this test.
    auto* S = dynamic_cast<TnpqMemo*>(Source);
    if (S == nullptr) {
        return;
    }
    TnrwCustomLabel::Assign(S);
    fMemo->Assign(*S->Memo());
}

void TnrwMemo::Paint() {
    TCanvas* C = Canvas();
    C->Font()->Assign(Font());
    SetCanvasBrush(Color());
    TRect R = ClientRect();
    rtl::DrawText(C, GetText(), R, TextFlags());
    PaintSelection(true);
}

// ---- TnrwRichEdit ------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwRichEdit) {
    P.Strings("Memo", &TnrwRichEdit::Memo, &TnrwRichEdit::SetMemo);
}

TnrwRichEdit::TnrwRichEdit(TComponent* AOwner)
    : TnrwControl(AOwner), FRichEdit(std::make_unique<TRichTextDocument>()), fMemo(std::make_unique<TStringList>()) {
    fMemo->Add(QString());
}

TnrwRichEdit::~TnrwRichEdit() = default;

void TnrwRichEdit::SetMemo(TStrings* Value) {
    CopyLines(*fMemo, Value);
    Invalidate();
}

// The document is copied, so the caller keeps its own. Null is ignored and the present contents
// stay.
void TnrwRichEdit::SetRichEdit(const TRichTextDocument* Value) {
    if (Value != nullptr) {
        FRichEdit->CopyFrom(*Value);
        Invalidate();
    }
}

void TnrwRichEdit::Assign(TPersistent* Source) {
    AssignItem<TnpqRichText>(*this, Source, [this](TnpqRichText& S) {
        SetRichEdit(S.RichEdit());
        fMemo->Assign(*S.Memo());
    });
}

// On the design page the box shows its Caption; the formatted document is only carried along for
// saving.
void TnrwRichEdit::Paint() {
    TCanvas* C = Canvas();
    C->Brush()->SetColor(clWhite);
    C->Brush()->SetStyle(bsClear);
    TRect R = ClientRect();
    rtl::DrawText(C, Caption(), R, DT_WORDBREAK | DT_NOPREFIX);
    PaintSelection(true);
}

// ---- TnrwShape ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwShape) {
    P.Object("Pen", &TnrwShape::Pen, &TnrwShape::SetPen);
    P.Object("Brush", &TnrwShape::Brush, &TnrwShape::SetBrush);
}

TnrwShape::TnrwShape(TComponent* AOwner)
    : TnrwControl(AOwner), fPen(std::make_unique<TPen>()), fBrush(std::make_unique<TBrush>()) {
    fPen->SetColor(clBlack);
    fPen->SetStyle(psSolid);
    fPen->SetWidth(1);
    fBrush->SetColor(clWhite);
    fBrush->SetStyle(bsClear);
}

TnrwShape::~TnrwShape() = default;

// The settings are copied into the shape's own pen, so the caller keeps ownership of Value. Null
// is ignored.
void TnrwShape::SetPen(TPen* Value) {
    if (Value != nullptr) {
        fPen->Assign(Value);
        Invalidate();
    }
}

void TnrwShape::SetBrush(TBrush* Value) {
    if (Value != nullptr) {
        fBrush->Assign(Value);
        Invalidate();
    }
}

void TnrwShape::Assign(TPersistent* Source) {
    AssignItem<TnpqShape>(*this, Source, [this](TnpqShape& S) {
        fPen->Assign(S.Pen());
        fBrush->Assign(S.Brush());
    });
}

void TnrwShape::Paint() {
    TCanvas* C = Canvas();
    C->Pen()->Assign(fPen.get());
    C->Brush()->Assign(fBrush.get());
    // This replaces the brush style just assigned: the colour alone decides whether the shape is
    // filled, and white leaves it open whatever style fBrush holds.
    SetCanvasBrush(fBrush->Color());
    const Integer W = Width();
    const Integer H = Height();
    switch (ObjectType()) {
        case nrwLayoutRectangle:
            C->Rectangle(1, 1, W - 1, H - 1);
            PaintSelection(false);
            break;
        case nrwLayoutCircle:
            C->Ellipse(1, 1, W - 1, H - 1);
            PaintSelection(false);
            break;
        case nrwLayoutHorzLine: {
            C->FillRect(ClientRect());
            // A line item is a box with the line through its middle, so a box 14 high draws it at
            // y = 7. The rest of the box gives the mouse something to catch, and its outline is
            // drawn so that the user can see it.
            const Integer Y = nrwFrame::RoundEven(H / 2.0);
            C->MoveTo(0, Y);
            C->LineTo(W, Y);
            PaintSelection(true);
            break;
        }
        case nrwLayoutVertLine: {
            C->FillRect(ClientRect());
            const Integer X = nrwFrame::RoundEven(W / 2.0);
            C->MoveTo(X, 0);
            C->LineTo(X, H);
            PaintSelection(true);
            break;
        }
        default:
            break;
    }
}

// ---- TnrwImage -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwImage) {
    P.String("FileName", &TnrwImage::FileName, &TnrwImage::SetFileName);
}

TnrwImage::TnrwImage(TComponent* AOwner) : TnrwControl(AOwner), FBitmap(std::make_unique<TBitmap>()) {}

TnrwImage::~TnrwImage() = default;

void TnrwImage::SetFileName(const QString& Value) {
    // Setting the same name again does not reload the file.
    if (Value == fFileName) {
        return;
    }
    // The file is read into a separate bitmap first, so a failed load keeps the old picture, size
    // and name after showing the error.
    TBitmap Loaded;
    try {
        Loaded.LoadFromFile(Value);
    } catch (const std::exception& E) {
        nDialogs::nShowException(E);
        return;
    }
    FBitmap->Assign(&Loaded);
    // The control takes the size of the picture, replacing the size it was placed with.
    SetBounds(Left(), Top(), FBitmap->Width(), FBitmap->Height());
    fFileName = Value;
    Invalidate();
}

void TnrwImage::Assign(TPersistent* Source) {
    // Only the picture is taken from the report item. Size and file name stay as they are, so a
    // loaded image keeps the bounds stored in the report.
    AssignItem<TnpqImage>(*this, Source, [this](TnpqImage& S) {
        FBitmap->Assign(S.Image());
        Invalidate();
    });
}

void TnrwImage::Paint() {
    if (!FBitmap->Empty()) {
        // The picture is stretched to the control, so resizing the control scales it without
        // changing the stored bitmap.
        Canvas()->StretchDraw(ClientRect(), FBitmap.get());
    }
    PaintSelection(true);
}

// ---- TnrwGrafico, TnrwBarCode -------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwGrafico) {}

TnrwGrafico::TnrwGrafico(TComponent* AOwner) : TnrwControl(AOwner), FChart(std::make_unique<TnrwDBChart>()) {}

TnrwGrafico::~TnrwGrafico() = default;

void TnrwGrafico::SetChart(TnrwDBChart* Value) {
    if (CopyOther(*FChart, Value)) {  // the settings and a copy of every series
        Invalidate();
    }
}

void TnrwGrafico::Assign(TPersistent* Source) {
    AssignItem<TnpqGrafico>(*this, Source, [this](TnpqGrafico& S) { SetChart(S.Chart()); });
}

void TnrwGrafico::Paint() {
    // The chart draws itself on the control's canvas, as on a page.
    DrawAtControlSize(*FChart, *this, [this] { FChart->PaintTo(Canvas(), 0, 0); });
    PaintSelection(true);
}

TARNEX_IMPLEMENT_CLASS(TnrwBarCode) {}

TnrwBarCode::TnrwBarCode(TComponent* AOwner) : TnrwControl(AOwner), FBarCode(std::make_unique<TnBarcode>()) {}

TnrwBarCode::~TnrwBarCode() = default;

void TnrwBarCode::SetBarCode(TnBarcode* Value) {
    if (CopyOther(*FBarCode, Value)) {
        Invalidate();
    }
}

void TnrwBarCode::Assign(TPersistent* Source) {
    AssignItem<TnpqBarcode>(*this, Source, [this](TnpqBarcode& S) { SetBarCode(S.Barcode()); });
}

void TnrwBarCode::Paint() {
    DrawAtControlSize(*FBarCode, *this, [this] { FBarCode->CopyToRect(Canvas(), ClientRect()); });
    PaintSelection(true);
}

// ---- TnrwSection, TnrwGuide ----------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwSection) {}

TnrwSection::TnrwSection(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetColor(clWhite);
    SetCursor(crVSplit);
    // The owner is the page panel when NewSectionLine creates the line, so the line starts as wide
    // as the page.
    const auto* Owner = dynamic_cast<TControl*>(AOwner);
    SetBounds(Left(), Top(), Owner != nullptr ? Owner->Width() : Width(), 1);
}

void TnrwSection::Paint() {
    TCanvas* C = Canvas();
    C->Pen()->SetColor(clBlue);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->MoveTo(0, Height() - 1);
    C->LineTo(Width() - 1, Height() - 1);
}

TARNEX_IMPLEMENT_CLASS(TnrwGuide) {
    P.Enum("Mode", &TnrwGuide::Mode, &TnrwGuide::SetMode).Default(nrwGuideHorizontal);
}

TnrwGuide::TnrwGuide(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetColor(clWhite);
}

void TnrwGuide::Paint() {
    TCanvas* C = Canvas();
    C->Pen()->SetColor(clAqua);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    if (fMode == nrwGuideHorizontal) {
        // The line runs along the last row, or the last column for a vertical guide. At the usual
        // thickness of 1 pixel that is the guide's own position.
        C->MoveTo(0, Height() - 1);
        C->LineTo(Width() - 1, Height() - 1);
    } else {
        C->MoveTo(Width() - 1, 0);
        C->LineTo(Width() - 1, Height() - 1);
    }
}

// ---- TnrwLayout -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwLayout) {
    P.Enum("Designer", &TnrwLayout::Designer, &TnrwLayout::SetDesigner).Default(nrwDesignerClose);
    P.Enum("Grid", &TnrwLayout::Grid, &TnrwLayout::SetGrid).Default(nrwGridNone);
    P.String("ChaveQuebraPagina", &TnrwLayout::ChaveQuebraPagina, &TnrwLayout::SetChaveQuebraPagina);
    P.String("AtributosConfigRep", &TnrwLayout::AtributosConfigRep, &TnrwLayout::SetAtributosConfigRep);
    P.String("TipoRelatorio", &TnrwLayout::TipoRelatorio, &TnrwLayout::SetTipoRelatorio);
    P.Integer("Atividade", &TnrwLayout::Atividade, &TnrwLayout::SetAtividade).Default(0);
    P.Event("OnFontChange", &TnrwLayout::OnFontChange);
    P.Event("OnReportSetup", &TnrwLayout::OnReportSetup);
    P.Event("OnModifyReport", &TnrwLayout::OnModifyReport);
}

namespace {
// The registration runs during static initialisation, so the classes can be found by name before
// the first paste. The comma expression exists only to give the constant a value. A new item class
// must be added here and in IsItemClass to be copied and pasted.
const bool Registered = (RegisterClasses({TnrwLabel::StaticClass(), TnrwMemo::StaticClass(),
                                          TnrwRichEdit::StaticClass(), TnrwShape::StaticClass(),
                                          TnrwImage::StaticClass(), TnrwGrafico::StaticClass(),
                                          TnrwBarCode::StaticClass(), TnrwSection::StaticClass(),
                                          TnrwGuide::StaticClass(), TnrwLayout::StaticClass()}),
                         true);
}  // namespace

TnrwLayout::TnrwLayout(TComponent* AOwner) : TnrwFrame(AOwner), DefaultFont(std::make_unique<TFont>()) {
    (void)Registered;
    FbarPageVertMax = 18000;
    SetZoom(nrwZoom100);
    SetStatusMode(nrwStatusLayout);
    npqUtil::SetDefaultLabelFont(DefaultFont.get(), 8);
    // The private clipboard is a hidden panel owned by the layout, whose children are copies of
    // items. It is not the page panel, so those copies take no part in names or selection.
    fInternalClipboard = new TPanel(this);
    fInternalClipboard->SetVisible(false);
    // The paint box, items, section lines and guides all share the same three mouse handlers,
    // which tell them apart by Sender.
    BindMouse(pntPage);
    pntPage->OnPaint = MakeEvent(this, &TnrwLayout::PagePaint);
    pntPage->OnDragOver = MakeEvent(this, &TnrwLayout::PageDragOver);
    pntPage->OnDragDrop = MakeEvent(this, &TnrwLayout::PageDragDrop);
    pntFrame->OnMouseDown = MakeEvent(this, &TnrwLayout::FrameMouseDown);
    pntFrame->OnMouseMove = MakeEvent(this, &TnrwLayout::FrameMouseMove);
    pntFrame->OnMouseUp = MakeEvent(this, &TnrwLayout::FrameMouseUp);
    pntFrame->OnDragOver = MakeEvent(this, &TnrwLayout::FrameDragOver);
    OnFramePaint = MakeEvent(this, &TnrwLayout::FramePaint);
    CreatePopupMenu();
    // The slot number is the order of the sections down the page. Slots 0 and 51 belong to the
    // report, 1 and 50 to the page, 2 to 7 and 44 to 49 to groups, and 8 to 43 to details, which
    // count as headers. BottomAbove and AddSection depend on this order.
    for (Integer i = 0; i < SlotCount; ++i) {
        TnrwSectionRecord& S = Sections[static_cast<std::size_t>(i)];
        if (i == 0 || i == 51) {
            S.TypeCode = nrwReport;
        } else if (i == 1 || i == 50) {
            S.TypeCode = nrwPage;
        } else if (i <= 7 || i >= 44) {
            S.TypeCode = nrwGroup;
        } else {
            S.TypeCode = nrwDetail;
        }
        S.ModeCode = i >= 44 ? nrwFooter : nrwHeader;
    }
}

TnrwLayout::~TnrwLayout() {
    // Without this the report would later notify a surface that no longer exists.
    if (fReport != nullptr) {
        fReport->RemoveFreeNotification(this);
        fReport = nullptr;
    }
    // The page's children go while the surface is whole, so the controls' bookkeeping finds it.
    TPanel* P = PagePanel();
    // The loop runs backwards because each deletion shortens the child list, and it stops at 1 to
    // leave the paint box in place.
    for (int i = P->ControlCount() - 1; i >= 1; --i) {
        delete P->Controls(i);
    }
}

// When the report is being destroyed the pointer is cleared before the reset, so margins asked for
// from then on fall back to defaults and do not reach into the dying report.
void TnrwLayout::Notification(TComponent* AComponent, TOperation Operation) {
    TnrwFrame::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent != nullptr && AComponent == fReport) {
        fReport = nullptr;
        ResetLayout(false);
    }
}

// ---- Names

void TnrwLayout::NameAdded(const QString& Name) {
    // Uses are counted because a name can be held twice for a moment: a pasted copy arrives with
    // the original's name, making the count 2, and is then renamed, bringing it back to 1. Empty
    // names are not tracked.
    if (!Name.isEmpty()) {
        ++fNames[NameKey(Name)];
    }
}

void TnrwLayout::NameRemoved(const QString& Name) {
    if (Name.isEmpty()) {
        return;
    }
    const auto It = fNames.find(NameKey(Name));
    if (It != fNames.end() && --It.value() <= 0) {
        fNames.erase(It);
    }
    // A new generation makes all hints kept by AutoName worthless, since a number below them may
    // have become free.
    ++fNameGeneration;
}

// True means that the name can be used. A blank name is refused without a message, even when
// errors are to be shown.
bool TnrwLayout::CheckName(const QString& vName, bool vShowErrors) const {
    if (npqUtil::IsBlank(vName)) {
        return false;
    }
    if (!fNames.contains(NameKey(vName))) {
        return true;
    }
    if (vShowErrors) {
        npqUtil::ShowMessageDlgFmt(QStringLiteral("Erro: O nome de objeto [%s] já está uso."), {vName}, mtError,
                                   TMsgDlgButtons{mbOK});
    }
    return false;
}

// Appends the lowest free number to the word. With "Etiqueta1" and "Etiqueta2" taken it returns
// "Etiqueta3" and remembers 3, so the next search for that word starts there. The name is not
// reserved: until a control takes it, the same call gives it again. If every number up to 32767 is
// taken, the bare word comes back.
QString TnrwLayout::AutoName(QString vName, TnrwLayoutObject vType) const {
    if (npqUtil::IsBlank(vName)) {
        vName = nrwPage1::KindWord(vType);
    }
    // Numbers below the last one given for this word stay taken until a name is freed.
    const QString Key = NameKey(vName);
    Integer First = 1;
    const auto Hint = fAutoHints.constFind(Key);
    // A hint from an older generation is ignored, so deleting "Etiqueta1" lets the number 1 be
    // found again.
    if (Hint != fAutoHints.constEnd() && Hint->Generation == fNameGeneration) {
        First = Hint->Number;
    }
    for (Integer N = First; N <= 32767; ++N) {
        const QString Candidate = vName + QString::number(N);
        if (CheckName(Candidate, false)) {
            fAutoHints.insert(Key, TAutoHint{fNameGeneration, N});
            return Candidate;
        }
    }
    return vName;
}

// ---- Placing

void TnrwLayout::JoinSelection(TnrwControl* Control) {
    // The first control to join is selected as single, which also makes it the reference item.
    // From the second on, the earlier one is switched to multiple and the newcomer joins as
    // multiple, so the reference stays with the first. The control must not be selected already,
    // or it would be counted twice.
    if (fSelectedCount == 0) {
        Control->SetSelected(nrwSelectedSingle);
    } else {
        if (fSelectedCount == 1) {
            ScanControls(this, nrwScanChangeToMultiple);
        }
        Control->SetSelected(nrwSelectedMultiple);
    }
    ++fSelectedCount;
}

TnrwControl* TnrwLayout::PlaceControl(TnrwControl* Control, QString vName, TnrwLayoutObject vType, Integer vLeft,
                                      Integer vTop, Integer vHeight, Integer vWidth) {
    // A blank or taken name is replaced by an automatic one. A second item asking for "Data"
    // becomes "Data1", and a blank name starts from the word for its kind.
    if (!CheckName(vName, ShowCheckNameError)) {
        vName = AutoName(vName, vType);
    }
    // The event is attached and the parent set before the name and the selection. That way the
    // name is counted on this surface, and JoinSelection reaches DoChangeSelected.
    Control->OnChangeSelected = MakeEvent(this, &TnrwLayout::DoChangeSelected);
    Control->SetParent(PagePanel());
    Control->SetObjectName(vName);
    Control->SetObjectType(vType);
    Control->SetBounds(vLeft, vTop, vWidth, vHeight);
    BindMouse(Control);
    if (AutoSelect) {
        JoinSelection(Control);
    }
    if (vType == nrwLayoutLabel || vType == nrwLayoutMemo || vType == nrwLayoutRichText) {
        Control->BringToFront();
    }
    // The public placing methods return only the name, so LoadItem picks up the control itself
    // from here.
    fLastPlaced = Control;
    return Control;
}

namespace {
// Creates a control on Owner; a failure is shown and gives nullptr.
template <class T>
T* CreateItemControl(TComponent* Owner) {
    try {
        return new T(Owner);
    } catch (const std::exception& E) {
        nDialogs::nShowException(E);
        return nullptr;
    }
}

TnpqAlignment AlignmentOr(Integer Value, TnpqAlignment Default) {
    // 255 means that no alignment was asked for. It and every value outside the enumeration give
    // the default.
    return Value == 255 || Value < npqaLeftJustify || Value > npqaJustification ? Default
                                                                                 : static_cast<TnpqAlignment>(Value);
}
}  // namespace

void TnrwLayout::SetTextDefaults(TnrwCustomLabel* Control, Integer _AAlignment) const {
    Control->SetColor(DefaultBackground);
    Control->Font()->Assign(DefaultFont.get());
    // The foreground colour is set after the font is assigned, because the assignment brings the
    // colour of DefaultFont with it.
    Control->Font()->SetColor(DefaultForeground);
    Control->SetAlignment(AlignmentOr(_AAlignment, DefaultAlignment));
}

void TnrwLayout::SetPenDefaults(TnrwShape* Control) const {
    Control->Pen()->SetWidth(DefaultLineWidth);
    Control->Pen()->SetStyle(DefaultLineStyle);
    Control->Pen()->SetColor(DefaultForeground);
}

// Creates and prepares the control, then lets PlaceControl name, place and select it. The result
// is the name really given, which can differ from vName, or an empty string when the control could
// not be created.
QString TnrwLayout::PlaceLabel(QString vName, const QString& vCaption, Integer vLeft, Integer vTop, Integer vHeight,
                               Integer vWidth, Integer _AAlignment) {
    auto* C = CreateItemControl<TnrwLabel>(PagePanel());
    if (C == nullptr) {
        return QString();
    }
    C->SetCaption(vCaption);
    SetTextDefaults(C, _AAlignment);
    return PlaceControl(C, vName, nrwLayoutLabel, vLeft, vTop, vHeight, vWidth)->ObjectName();
}

QString TnrwLayout::PlaceMemo(QString vName, TStrings* vMemo, Integer vLeft, Integer vTop, Integer vHeight,
                              Integer vWidth, Integer _AAlignment) {
    auto* C = CreateItemControl<TnrwMemo>(PagePanel());
    if (C == nullptr) {
        return QString();
    }
    // A null list is allowed and gives an empty memo.
    C->SetMemo(vMemo);
    SetTextDefaults(C, _AAlignment);
    return PlaceControl(C, vName, nrwLayoutMemo, vLeft, vTop, vHeight, vWidth)->ObjectName();
}

QString TnrwLayout::PlaceRichEdit(QString vName, const QString& vCaption, Integer vLeft, Integer vTop,
                                  Integer vHeight, Integer vWidth, Integer /*_AAlignment*/) {
    auto* C = CreateItemControl<TnrwRichEdit>(PagePanel());
    if (C == nullptr) {
        return QString();
    }
    C->SetCaption(vCaption);
    return PlaceControl(C, vName, nrwLayoutRichText, vLeft, vTop, vHeight, vWidth)->ObjectName();
}

QString TnrwLayout::PlaceShape(TnrwLayoutObject vType, QString vName, Integer vLeft, Integer vTop, Integer vHeight,
                               Integer vWidth) {
    auto* C = CreateItemControl<TnrwShape>(PagePanel());
    if (C == nullptr) {
        return QString();
    }
    SetPenDefaults(C);
    // Lines take only the pen defaults. Rectangles and circles also get the background as their
    // brush colour.
    if (vType == nrwLayoutRectangle) {
        C->SetColor(DefaultBackground);
    }
    if (vType == nrwLayoutRectangle || vType == nrwLayoutCircle) {
        C->Brush()->SetColor(DefaultBackground);
    }
    return PlaceControl(C, vName, vType, vLeft, vTop, vHeight, vWidth)->ObjectName();
}

QString TnrwLayout::PlaceRectangle(QString vName, Integer vLeft, Integer vTop, Integer vHeight, Integer vWidth) {
    return PlaceShape(nrwLayoutRectangle, vName, vLeft, vTop, vHeight, vWidth);
}

QString TnrwLayout::PlaceCircle(QString vName, Integer vLeft, Integer vTop, Integer vHeight, Integer vWidth) {
    return PlaceShape(nrwLayoutCircle, vName, vLeft, vTop, vHeight, vWidth);
}

// The shape of the box decides the direction: narrower than high gives a vertical line, and
// everything else, a square included, a horizontal one.
QString TnrwLayout::PlaceLine(QString vName, Integer vLeft, Integer vTop, Integer vHeight, Integer vWidth) {
    return PlaceShape(vWidth < vHeight ? nrwLayoutVertLine : nrwLayoutHorzLine, vName, vLeft, vTop, vHeight, vWidth);
}

QString TnrwLayout::PlaceImage(QString vName, const QString& vFileName, Integer vLeft, Integer vTop, Integer vHeight,
                               Integer vWidth) {
    QString File = vFileName;
    // An empty file name opens a selection dialog. Cancelling it still places the item, only
    // without a picture.
    if (File.isEmpty()) {
        if (!nUtilArquivo::SelecionarArquivo(File, QStringLiteral("Bitmap Images (*.BMP)|*.BMP|All Files (*.*)|*.*"),
                                             QStringLiteral("*.BMP"), QStringLiteral("Selecionar Imagem"), QString(),
                                             false)) {
            File = NoneFile;  // the image is placed empty
        }
    }
    // A path that does not exist gets a second chance by its bare name: "fotos/logo.bmp" is then
    // tried as "logo.bmp" relative to the current directory. If that fails too, a message appears
    // and nothing is placed.
    if (File != NoneFile && !QFileInfo::exists(File)) {
        const QString Bare = QFileInfo(File).fileName();
        if (Bare.isEmpty() || !QFileInfo::exists(Bare)) {
            npqUtil::ShowMessageDlgFmt(QStringLiteral("Erro: Não foi possível encontrar %s."), {vFileName}, mtError,
                                       TMsgDlgButtons{mbOK});
            return QString();
        }
        File = Bare;
    }
    auto* C = CreateItemControl<TnrwImage>(PagePanel());
    if (C == nullptr) {
        return QString();
    }
    PlaceControl(C, vName, nrwLayoutImage, vLeft, vTop, vHeight, vWidth);
    // Loading comes after placing, because SetFileName resizes the control to the picture and
    // PlaceControl would overwrite that size.
    if (File != NoneFile) {
        C->SetFileName(File);
    }
    return C->ObjectName();
}

QString TnrwLayout::PlaceBarcode(QString vName, const QString& vCaption, Integer vLeft, Integer vTop,
                                 Integer vHeight, Integer vWidth) {
    auto* C = CreateItemControl<TnrwBarCode>(PagePanel());
    if (C == nullptr) {
        return QString();
    }
    // The barcode gets its text before it is placed, so its first painting already has something
    // to encode.
    C->BarCode()->Bar_Caption = vCaption;
    return PlaceControl(C, vName, nrwLayoutBarcode, vLeft, vTop, vHeight, vWidth)->ObjectName();
}

QString TnrwLayout::PlaceGrafico(QString vName, Integer vLeft, Integer vTop, Integer vHeight, Integer vWidth) {
    auto* C = CreateItemControl<TnrwGrafico>(PagePanel());
    if (C == nullptr) {
        return QString();
    }
    return PlaceControl(C, vName, nrwLayoutGrafico, vLeft, vTop, vHeight, vWidth)->ObjectName();
}

// ---- Page children

std::vector<TnrwControl*> TnrwLayout::ItemControls() const {
    std::vector<TnrwControl*> Out;
    const TPanel* P = PagePanel();
    Out.reserve(static_cast<std::size_t>(P->ControlCount()));
    for (int i = 0; i < P->ControlCount(); ++i) {
        if (auto* C = dynamic_cast<TnrwControl*>(P->Controls(i))) {
            Out.push_back(C);
        }
    }
    return Out;
}

Word TnrwLayout::GetControlCount() const {
    return static_cast<Word>(ItemControls().size());
}

// ---- Sections

Integer TnrwLayout::BottomAbove(Integer i) const {
    // Slots are searched downwards from i - 1; since slot order is page order, the first active
    // one found is the closest.
    for (Integer j = i - 1; j >= 0; --j) {
        if (const TnrwSection* L = Sections[static_cast<std::size_t>(j)].Section) {
            return L->Top();
        }
    }
    return 0;
}

// The line's top is the bottom of its section. It takes part in the shared mouse handling, so it
// can be dragged to resize the section.
TnrwSection* TnrwLayout::NewSectionLine(Integer vTop) {
    auto* Line = new TnrwSection(PagePanel());
    Line->SetParent(PagePanel());
    Line->SetBounds(0, vTop, PagePanel()->Width(), 1);
    BindMouse(Line);
    return Line;
}

// Checks the request, chooses a slot, makes room on the page and draws the new line. The result is
// the first pixel row inside the new section, or -1 after an error message. If the section above
// ends at 120 and vHeight is 20, the new line stands at 140 and the result is 121.
Integer TnrwLayout::AddSection(TnrwSectionType vType, TnrwSectionMode vMode, Word vHeight,
                               const QString& vGroupField) {
    if (vType == nrwDetail && vMode == nrwFooter) {
        ShowError(QStringLiteral("Erro: Seções de detalhe não podem ter rodapés."));
        return -1;
    }
    const bool Group = vType == nrwGroup;
    if (!Group && !npqUtil::IsBlank(vGroupField)) {
        ShowError(QStringLiteral("Erro: O Relatório, Página e seções de Detalhe não usam o valor de Campo de Grupo."));
        return -1;
    }
    if (Group && npqUtil::IsBlank(vGroupField)) {
        ShowError(QStringLiteral("Erro: Seções de grupo requer uma coluna de Campo de Grupo."));
        return -1;
    }
    // Details have no footers, so they always follow the header rules from here on.
    const bool Header = vMode == nrwHeader || vType == nrwDetail;
    Integer Low = 0;
    Integer High = 0;
    switch (vType) {
        case nrwReport:
            Low = High = Header ? 0 : 51;
            break;
        case nrwPage:
            Low = High = Header ? 1 : 50;
            break;
        case nrwGroup:
            Low = Header ? 2 : 44;
            High = Header ? 7 : 49;
            break;
        default:
            Low = 8;
            High = 43;
            break;
    }
    const auto Active = [this](Integer i) { return Sections[static_cast<std::size_t>(i)].Section != nullptr; };
    Integer Slot = -1;
    if (Group) {
        // The partner of the same field's slot in the opposite range comes first.
        const Integer OLow = Header ? 44 : 2;
        for (Integer j = OLow; j <= OLow + 5; ++j) {
            if (Active(j) && Sections[static_cast<std::size_t>(j)].GroupField == vGroupField) {
                // A footer for a field whose header sits in slot 3 belongs in slot 48. If that
                // slot is already taken, the ordinary search follows.
                const Integer Partner = npqUtil::MatchingSectionIndex(j);
                if (!Active(Partner)) {
                    Slot = Partner;
                }
                break;
            }
        }
    }
    if (Slot < 0) {
        const Integer Step = Header ? 1 : -1;
        // Headers are filled from the low slot upwards and footers from the high slot downwards,
        // so outer groups come first from both ends. The first group header takes slot 2, and a
        // first footer without a header takes slot 49, its mirror.
        for (Integer i = Header ? Low : High; i >= Low && i <= High; i += Step) {
            if (Active(i)) {
                // A slot that already holds this field in the same range ends the search without a
                // result, so the same group cannot be added twice. The user then gets the message
                // below.
                if (Group && Sections[static_cast<std::size_t>(i)].GroupField == vGroupField) {
                    break;
                }
                continue;
            }
            // A group slot is usable only when its mirror is empty too, as otherwise the header of
            // one field would be paired with the footer of another. The pairing of the same field
            // was dealt with above.
            if (!Group || !Active(npqUtil::MatchingSectionIndex(i))) {
                Slot = i;
                break;
            }
        }
    }
    if (Slot < 0) {
        static const char* const TypeWords[] = {"Report", "Page", "Group", "Detail"};
        const QString ModeWord = vType == nrwDetail ? QStringLiteral("Section")
                                 : Header           ? QStringLiteral("Header")
                                                    : QStringLiteral("Footer");
        const QString Field = Group ? QStringLiteral(" para o campo [%1] ").arg(vGroupField) : QString();
        npqUtil::ShowMessageDlgFmt(
            QStringLiteral("Erro: O número de máximo de %s %ss%s já existe. \r\n\r\nA seção não foi somada."),
            {QString::fromLatin1(TypeWords[vType]), ModeWord, Field}, mtError, TMsgDlgButtons{mbOK});
        return -1;
    }
    const Integer Y0 = BottomAbove(Slot);
    bool LaterActive = false;
    for (Integer i = Slot + 1; i < SlotCount && !LaterActive; ++i) {
        LaterActive = Active(i);
    }
    // MoveSections works on the fields of a mouse drag, so they are set as if the rows from Y0 + 1
    // on had been dragged down by vHeight. The line at Y0 itself is above that start and stays.
    if (LaterActive) {
        fStartMouse.Y = Y0 + 1;
        fRect.Top = Y0 + 1 + vHeight;
        MoveSections();
    }
    TnrwSectionRecord& S = Sections[static_cast<std::size_t>(Slot)];
    // The line is created only after the shift, or it would be moved along with the rest.
    S.Section = NewSectionLine(Y0 + vHeight);
    if (Group) {
        S.GroupField = vGroupField;
    }
    ModifyReport();
    RefreshFrame();
    return Y0 + 1;
}

// Removes an active section together with the items lying wholly inside it, then closes the gap.
// False means that nothing was changed, because the slot was inactive, the deletion is not
// allowed, or the user declined.
bool TnrwLayout::DeleteSection(Integer iSection, bool bPromptUser) {
    if (iSection < 0 || iSection >= SlotCount || Sections[static_cast<std::size_t>(iSection)].Section == nullptr) {
        return false;
    }
    // Slot 8, the first detail section, has to stay, whatever other details exist.
    if (iSection == 8) {
        ShowError(QStringLiteral("Erro: Não foi possível apagar seção de detalhe."));
        return false;
    }
    // A header can go only after its footer, so that no footer is left without its partner.
    if (IsHeaderSlot(iSection) &&
        Sections[static_cast<std::size_t>(npqUtil::MatchingSectionIndex(iSection))].Section != nullptr) {
        ShowError(QStringLiteral("Erro: Não foi possível apagar um cabeçalho com um rodapé ativo."));
        return false;
    }
    if (bPromptUser && npqUtil::ShowMessageDlgFmt(QStringLiteral("Apagar [%s] e seus objetos?"),
                                                  {GetSectionDesc(iSection)}, mtConfirmation, mbYesNo) != mrYes) {
        return false;
    }
    TnrwSectionRecord& S = Sections[static_cast<std::size_t>(iSection)];
    const Integer T = BottomAbove(iSection);
    const Integer B = S.Section->Top();
    const std::vector<TnrwControl*> Items = ItemControls();
    for (auto It = Items.rbegin(); It != Items.rend(); ++It) {
        TnrwControl* C = *It;
        // Items that reach across either line are kept. FreeControl is used so that the selected
        // count and the designer form hear of each deletion.
        if (C->Top() >= T && C->Top() + C->Height() <= B) {
            FreeControl(C);
        }
    }
    delete S.Section;
    S.Section = nullptr;
    // Everything at or below the removed line moves up by the section's height. With lines at 100
    // and 140 the content below rises by 40 pixels. The line is deleted first, so it is not part
    // of that move.
    fStartMouse.Y = B;
    fRect.Top = T;
    MoveSections();
    RefreshFrame();
    ModifyReport();
    return true;
}

namespace {
// The name (or short name) of slot i: by type and mode, a group's with its field, a detail's
// numbered from 0.
QString SlotName(const TnrwSectionRecord& S, Integer i, bool Short) {
    static const char* const Names[3][2] = {{"Cabeçalho de Relatório", "Rodapé de Relatório"},
                                            {"Cabeçalho de Página", "Rodapé de Página"},
                                            {"Cabeçalho de Grupo", "Rodapé de Grupo"}};
    static const char* const Abbrevs[3][2] = {{"CR", "RR"}, {"CP", "RP"}, {"GC", "GR"}};
    // Details are handled before the tables are used, since these have rows only for report, page
    // and group. Numbering starts at slot 8, so slot 10 is "Detalhe 2", or "D2" in short.
    if (S.TypeCode == nrwDetail) {
        return (Short ? QStringLiteral("D") : QStringLiteral("Detalhe ")) + QString::number(i - 8);
    }
    const int Mode = S.ModeCode == nrwHeader ? 0 : 1;
    QString Text = QString::fromUtf8((Short ? Abbrevs : Names)[S.TypeCode][Mode]);
    // The short form leaves the field out; SectionStripText adds it where there is room.
    if (S.TypeCode == nrwGroup && !Short) {
        Text += QStringLiteral(": ") + S.GroupField;
    }
    return Text;
}
}  // namespace

QString TnrwLayout::GetSectionDesc(Integer vIndex) const {
    return vIndex < 0 || vIndex >= SlotCount ? QString()
                                             : SlotName(Sections[static_cast<std::size_t>(vIndex)], vIndex, false);
}

QString TnrwLayout::GetSectionAbbrev(Integer vIndex) const {
    return vIndex < 0 || vIndex >= SlotCount ? QString()
                                             : SlotName(Sections[static_cast<std::size_t>(vIndex)], vIndex, true);
}

// The first active section starts at the top margin, the others at the line of the section above.
// An inactive or invalid slot gives -1.
Integer TnrwLayout::GetSectionTop(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= SlotCount || Sections[static_cast<std::size_t>(vIndex)].Section == nullptr) {
        return -1;
    }
    for (Integer j = vIndex - 1; j >= 0; --j) {
        if (const TnrwSection* L = Sections[static_cast<std::size_t>(j)].Section) {
            return L->Top();
        }
    }
    return nrwFrame::RoundEven(MarginTop() * rtl::Screen().PixelsPerInch());
}

Integer TnrwLayout::GetSectionBottom(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= SlotCount || Sections[static_cast<std::size_t>(vIndex)].Section == nullptr) {
        return -1;
    }
    return Sections[static_cast<std::size_t>(vIndex)].Section->Top();
}

Integer TnrwLayout::GetSectionHeight(Integer vIndex) const {
    const Integer B = GetSectionBottom(vIndex);
    // An inactive slot has the height 0, so callers need no test of their own. For a section
    // between lines at 100 and 140 the result is 40.
    return B < 0 ? 0 : B - GetSectionTop(vIndex);
}

// The group field matters only for groups and is compared without case. The first matching slot
// wins, and -1 means that there is none.
Integer TnrwLayout::GetSectionIndex(TnrwSectionType vType, TnrwSectionMode vMode, const QString& vGroupField) const {
    for (Integer i = 0; i < SlotCount; ++i) {
        const TnrwSectionRecord& S = Sections[static_cast<std::size_t>(i)];
        if (S.Section != nullptr && S.TypeCode == vType && S.ModeCode == vMode &&
            (vType != nrwGroup || S.GroupField.compare(vGroupField, Qt::CaseInsensitive) == 0)) {
            return i;
        }
    }
    return -1;
}

Byte TnrwLayout::GetSectionCount() const {
    // In label mode the whole page counts as one section, whatever the slots hold.
    if (fLabelsActive) {
        return 1;
    }
    Byte N = 0;
    for (const TnrwSectionRecord& S : Sections) {
        N += S.Section != nullptr ? 1 : 0;
    }
    return N;
}

// Shifts everything from the row fStartMouse.Y downwards by the distance to fRect.Top, section
// lines, items and guides alike. Callers must set both fields first: a start of 140 and a target
// of 100 move a control from 150 to 110 and leave one at 139 where it is.
void TnrwLayout::MoveSections() {
    const Integer Delta = fRect.Top - fStartMouse.Y;
    TPanel* P = PagePanel();
    for (int i = 1; i < P->ControlCount(); ++i) {  // the page paint box stays
        TControl* C = P->Controls(i);
        if (C->Top() >= fStartMouse.Y) {
            C->Hide();
            C->SetTop(C->Top() + Delta);
            C->Show();
        }
    }
    ModifyReport();
}

// Moves whatever lies beyond the given positions, each axis on its own, and an adjustment of 0
// leaves that axis alone. Section lines span the whole page and move only vertically; a guide
// moves only across its own direction.
void TnrwLayout::AdjustTopLeft(Integer vTopPos, Integer vTopAdjust, Integer vLeftPos, Integer vLeftAdjust) {
    TPanel* P = PagePanel();
    for (int i = 1; i < P->ControlCount(); ++i) {
        TControl* C = P->Controls(i);
        const auto* G = dynamic_cast<TnrwGuide*>(C);
        if (vTopAdjust != 0 && C->Top() >= vTopPos && (G == nullptr || G->Mode() != nrwGuideVerticle)) {
            C->SetTop(C->Top() + vTopAdjust);
            ModifyReport();
        }
        if (vLeftAdjust != 0 && C->Left() >= vLeftPos && dynamic_cast<TnrwSection*>(C) == nullptr &&
            (G == nullptr || G->Mode() != nrwGuideHorizontal)) {
            C->SetLeft(C->Left() + vLeftAdjust);
            ModifyReport();
        }
    }
}

void TnrwLayout::ResetLayout(bool bIsDefault) {
    // While this flag is set ModifyReport does nothing, so clearing and rebuilding the page do not
    // count as changes by the user.
    IsResetting = true;
    for (TnrwSectionRecord& S : Sections) {
        delete S.Section;
        S.Section = nullptr;
        S.GroupField.clear();
        S.KeepGroup = false;
        S.NewPage = false;
        S.NewPageNo = false;
        // The printing flag is the one setting whose cleared state is true: a new section prints
        // unless told otherwise.
        S.PrintSection = true;
        S.SectionColumn = 0;
        S.ColSectWidth = 0;
        S.PrintOnEndText = false;
    }
    TPanel* P = PagePanel();
    // Only items and guides are left to delete, since the section lines went with their slots
    // above. Going backwards keeps the remaining indexes valid.
    for (int i = P->ControlCount() - 1; i >= 1; --i) {
        TControl* C = P->Controls(i);
        if (dynamic_cast<TnrwControl*>(C) != nullptr || dynamic_cast<TnrwGuide*>(C) != nullptr) {
            delete C;
        }
    }
    // The selection is cleared after the deletions, because each dying control may have passed the
    // reference role on to the next one.
    fSelectedCount = 0;
    fSelectedFirst = nullptr;
    fSelectedList.clear();
    fSelectedListUpDate = true;
    if (bIsDefault) {
        using npqUtil::ScaleToScreen;
        // The order matters, as each section is put below the ones above it. If ScaleToScreen left
        // the values as they are, the five lines would stand at 50, 70, 90, 110 and 130.
        AddSection(nrwReport, nrwHeader, static_cast<Word>(ScaleToScreen(50)), QString());
        AddSection(nrwPage, nrwHeader, static_cast<Word>(ScaleToScreen(20)), QString());
        AddSection(nrwDetail, nrwHeader, static_cast<Word>(ScaleToScreen(20)), QString());
        AddSection(nrwPage, nrwFooter, static_cast<Word>(ScaleToScreen(20)), QString());
        AddSection(nrwReport, nrwFooter, static_cast<Word>(ScaleToScreen(20)), QString());
    }
    IsResetting = false;
    IsChanged = false;
}

// Section lines and horizontal guides must span the new page width and vertical guides its height,
// otherwise they would end short of the edge after the page grows.
void TnrwLayout::ResizePage() {
    TnrwFrame::ResizePage();
    TPanel* P = PagePanel();
    for (int i = 0; i < P->ControlCount(); ++i) {
        TControl* C = P->Controls(i);
        const auto* G = dynamic_cast<TnrwGuide*>(C);
        if (dynamic_cast<TnrwSection*>(C) != nullptr || (G != nullptr && G->Mode() == nrwGuideHorizontal)) {
            C->SetWidth(P->Width());
        } else if (G != nullptr) {
            C->SetHeight(P->Height());
        }
    }
}

// ---- Selection

void TnrwLayout::FreeControl(TnrwControl* Control) {
    // The designer form is told to let go of the control first, because it would otherwise hold a
    // pointer to deleted memory.
    if (fDesignerForm != nullptr && fDesignerForm->SelectedObject() == Control) {
        fDesignerForm->SetSelectedObject(nullptr);
    }
    // The count is lowered here since the control's destructor looks only after the reference, the
    // name and the cached list.
    if (Control->Selected() != nrwSelectedNone) {
        --fSelectedCount;
    }
    delete Control;
}

void TnrwLayout::ChangeMode(TnrwSelectedMode From, TnrwSelectedMode To) {
    for (TnrwControl* C : ItemControls()) {
        if (C->Selected() == From) {
            C->SetSelected(To);
        }
    }
}

// Applies one action to the page's items. It works on a snapshot, so the deleting actions can free
// controls while the loop runs. The moving actions read fOffsetMouse and the frame selection reads
// fRect, which the caller must have set.
void TnrwLayout::ScanControls(TObject* /*Sender*/, TnrwScanControls vAction) {
    std::vector<TnrwControl*> Items = ItemControls();
    std::reverse(Items.begin(), Items.end());  // last child first
    switch (vAction) {
        case nrwScanSelectNone:
            for (TnrwControl* C : Items) {
                C->SetSelected(nrwSelectedNone);
            }
            fSelectedCount = 0;
            TellDesigner(nullptr);
            break;
        case nrwScanSelectFrame: {
            // The frame can be dragged in any direction, so its corners are put in order first.
            // Only items lying completely inside are taken, and those already selected are skipped
            // so that they are not counted twice.
            const TRect R(std::min(fRect.Left, fRect.Right), std::min(fRect.Top, fRect.Bottom),
                          std::max(fRect.Left, fRect.Right), std::max(fRect.Top, fRect.Bottom));
            for (TnrwControl* C : Items) {
                if (C->Selected() == nrwSelectedNone && C->Left() >= R.Left && C->Top() >= R.Top &&
                    C->Left() + C->Width() <= R.Right && C->Top() + C->Height() <= R.Bottom) {
                    JoinSelection(C);
                }
            }
            break;
        }
        case nrwScanSelectAll:
            for (TnrwControl* C : Items) {
                C->SetSelected(nrwSelectedMultiple);
            }
            fSelectedCount = static_cast<Integer>(Items.size());
            break;
        case nrwScanChangeToMultiple:
            ChangeMode(nrwSelectedSingle, nrwSelectedMultiple);
            break;
        case nrwScanChangeToSingle:
            ChangeMode(nrwSelectedMultiple, nrwSelectedSingle);
            break;
        case nrwScanMoveRectangle:
            // The page's painting draws these as the drag outline.
            fMoveRects.clear();
            for (TnrwControl* C : Items) {
                // The controls themselves stay put during the drag. Each outline is the original
                // position plus the whole distance since the press, so repeated calls do not add
                // up rounding errors from the grid.
                if (C->Selected() != nrwSelectedNone) {
                    TRect B = C->BoundsRect();
                    rtl::OffsetRect(B, fOffsetMouse.X, fOffsetMouse.Y);
                    SnapRectToGrid(B);
                    fMoveRects.push_back(B);
                    fRect = B;
                }
            }
            RefreshPage();
            break;
        case nrwScanMoveControls:
            for (TnrwControl* C : Items) {
                if (C->Selected() != nrwSelectedNone) {
                    // This is the same calculation as for the outlines, so each control lands
                    // exactly where its outline was last shown.
                    TRect B = C->BoundsRect();
                    rtl::OffsetRect(B, fOffsetMouse.X, fOffsetMouse.Y);
                    SnapRectToGrid(B);
                    C->Hide();
                    C->SetBoundsRect(B);
                    C->Show();
                }
            }
            fMoveRects.clear();
            ModifyReport();
            break;
        case nrwScanDeleteControls:
        case nrwScanCutControls: {
            if (vAction == nrwScanDeleteControls) {
                // Deleting does nothing when no item is selected, and asks first if
                // ShowAskDeleteSelectedObjects is set. Cutting does not ask, since a copy has been
                // kept.
                const bool Any = std::any_of(Items.begin(), Items.end(),
                                             [](const TnrwControl* C) { return C->Selected() != nrwSelectedNone; });
                if (!Any ||
                    (ShowAskDeleteSelectedObjects && !Confirm(QStringLiteral("Apagar objetos selecionados?")))) {
                    return;
                }
            }
            for (TnrwControl* C : Items) {
                if (C->Selected() != nrwSelectedNone) {
                    FreeControl(C);
                }
            }
            fSelectedCount = 0;
            ModifyReport();
            break;
        }
    }
}

bool TnrwLayout::SelectObject(const QString& vName) {
    for (TnrwControl* C : ItemControls()) {
        // Names match without case. The result says that the object exists, also when it was
        // selected before and nothing had to change.
        if (C->ObjectName().compare(vName, Qt::CaseInsensitive) == 0) {
            if (C->Selected() == nrwSelectedNone) {
                JoinSelection(C);
                TellDesigner(fSelectedFirst);
            }
            return true;
        }
    }
    return false;
}

TnrwControl* TnrwLayout::GetActiveControl() const {
    // The first selected item in child order is returned, so it is the rearmost one and not
    // necessarily the reference item.
    for (TnrwControl* C : ItemControls()) {
        if (C->Selected() != nrwSelectedNone) {
            return C;
        }
    }
    return nullptr;
}

// Keeps the reference item right as selections change. An item selected as single takes over the
// role, one that becomes multiple does not, and when the reference item is deselected the next
// selected one inherits it. The item concerned is repainted, because its marks show the role by
// colour.
void TnrwLayout::DoChangeSelected(TnrwControl* Sender, TnrwSelectedMode /*_AFrom*/, TnrwSelectedMode _ATo) {
    fSelectedListUpDate = true;
    if (_ATo == nrwSelectedSingle) {
        if (fSelectedFirst != nullptr && fSelectedFirst != Sender) {
            fSelectedFirst->Invalidate();
        }
        fSelectedFirst = Sender;
    } else if (_ATo == nrwSelectedNone && Sender == fSelectedFirst) {
        fSelectedFirst = GetActiveControl();
        if (fSelectedFirst != nullptr) {
            fSelectedFirst->Invalidate();
        }
    }
}

// The list is rebuilt only when something marked it stale. Code that reads fSelectedList must call
// this first, directly or through CanAlign.
void TnrwLayout::UpdateSelectedList() {
    if (!fSelectedListUpDate) {
        return;
    }
    fSelectedList.clear();
    for (TnrwControl* C : ItemControls()) {
        if (C->Selected() != nrwSelectedNone) {
            fSelectedList.push_back(C);
        }
    }
    fSelectedListUpDate = false;
}

// ---- Grid

bool TnrwLayout::GetGridSize(double& Width, double& Height) const {
    // Both sizes are filled in even when the grid is off; the result tells whether they apply.
    Width = fGridX;
    Height = fGridY;
    return fGrid == nrwGridCustom;
}

void TnrwLayout::SnapToGrid(Integer& X, Integer& Y) const {
    if (fGrid != nrwGridCustom || fGridX <= 0 || fGridY <= 0) {
        return;
    }
    X = nrwFrame::RoundEven(nrwFrame::RoundEven(X / fGridX) * fGridX);
    Y = nrwFrame::RoundEven(nrwFrame::RoundEven(Y / fGridY) * fGridY);
}

void TnrwLayout::SnapRectToGrid(TRect& Rect) const {
    Integer X = Rect.Left;
    Integer Y = Rect.Top;
    SnapToGrid(X, Y);
    // The rectangle moves as a whole so that its top left corner meets the grid and its size is
    // kept. SnapBoundsToGrid, in contrast, fits both corners and may change the size.
    rtl::OffsetRect(Rect, X - Rect.Left, Y - Rect.Top);
}

// ---- State

void TnrwLayout::ModifyReport() {
    if (IsResetting) {
        return;
    }
    IsChanged = true;
    OnModifyReport(this);
}

void TnrwLayout::RequestHelp(Integer iContext) {
    OnRequestHelp(iContext);
}

void TnrwLayout::LoadFields(QChar vMode, TListBox* vListBox) {
    OnRequestFields(vMode, vListBox);
}

void TnrwLayout::RefreshFrame() {
    FrameBox()->Invalidate();
}

void TnrwLayout::SetGrid(TnrwLayoutGrid Value) {
    if (Value == fGrid) {
        return;
    }
    fGrid = Value;
    RefreshPage();
    for (TnrwControl* C : ItemControls()) {
        C->Invalidate();  // labels draw on the character grid
    }
}

void TnrwLayout::SetDesigner(TnrwLayoutDesigner Value) {
    // Hiding works only on a designer that is showing. One that was closed stays closed and does
    // not turn into a hidden one, which ActiveDesigner would still treat as in use.
    if (Value == nrwDesignerHide && fDesigner != nrwDesignerShow) {
        return;
    }
    fDesigner = Value;
    if (Value == nrwDesignerShow) {
        // The form is created at the first showing and then kept. Its lists and boxes are filled
        // again each time, because the report may have changed since.
        if (fDesignerForm == nullptr) {
            SetDesignerForm(new TfrmnrwDesign(this));
        }
        TfrmnrwDesign* D = fDesignerForm;
        D->LoadLists();
        D->FillLayoutBoxes();
        D->Show();
    } else if (Value == nrwDesignerHide && fDesignerForm != nullptr) {
        fDesignerForm->Hide();
    }
}

void TnrwLayout::SetDesignerForm(TfrmnrwDesign* Value) {
    fDesignerForm = Value;
    if (Value != nullptr) {
        Value->SetLayout(this);
    }
}

void TnrwLayout::SetAlignCtrls(TnrwLayoutAlign Value) {
    // As with the designer, only a visible palette can be hidden. The palette is created on first
    // use, and its button clicks arrive in AlignEvent.
    if (Value == nrwAlignHide && fAlignCtrls != nrwAlignShow) {
        return;
    }
    fAlignCtrls = Value;
    if (Value == nrwAlignShow) {
        if (frmnrwAlign == nullptr) {
            frmnrwAlign = new TfrmnrwAlign(this);
            frmnrwAlign->OnAlign = MakeEvent(this, &TnrwLayout::AlignEvent);
        }
        frmnrwAlign->Show();
    } else if (Value == nrwAlignHide && frmnrwAlign != nullptr) {
        frmnrwAlign->Hide();
    }
}

double TnrwLayout::MarginTop() const {
    // Margins are in inches. Without a report the surface works with 0.3, so that it can still be
    // drawn and aligned on.
    return fReport != nullptr ? fReport->Page()->MarginTop() : 0.3;
}

double TnrwLayout::MarginBottom() const {
    return fReport != nullptr ? fReport->Page()->MarginBottom() : 0.3;
}

double TnrwLayout::MarginLeft() const {
    return fReport != nullptr ? fReport->Page()->MarginLeft() : 0.3;
}

double TnrwLayout::MarginRight() const {
    return fReport != nullptr ? fReport->Page()->MarginRight() : 0.3;
}

void TnrwLayout::SetMarginTop(double Value) {
    // A margin is written straight into the report's page, without waiting for SaveReport. With no
    // report there is nowhere to keep it, and the call has no effect.
    if (fReport != nullptr) {
        fReport->Page()->SetMarginTop(Value);
    }
}

void TnrwLayout::SetMarginBottom(double Value) {
    if (fReport != nullptr) {
        fReport->Page()->SetMarginBottom(Value);
    }
}

void TnrwLayout::SetMarginLeft(double Value) {
    if (fReport != nullptr) {
        fReport->Page()->SetMarginLeft(Value);
    }
}

void TnrwLayout::SetMarginRight(double Value) {
    if (fReport != nullptr) {
        fReport->Page()->SetMarginRight(Value);
    }
}

void TnrwLayout::SetChaveQuebraPagina(const QString& Value) {
    // Comparing first keeps the report from being marked as changed when the same value is set
    // again.
    if (Value != FChaveQuebraPagina) {
        FChaveQuebraPagina = Value;
        ModifyReport();
    }
}

void TnrwLayout::SetAtributosConfigRep(const QString& Value) {
    if (Value != FAtributosConfigRep) {
        FAtributosConfigRep = Value;
        ModifyReport();
    }
}

void TnrwLayout::SetTipoRelatorio(const QString& Value) {
    if (Value != FTipoRelatorio) {
        FTipoRelatorio = Value;
        ModifyReport();
    }
}

void TnrwLayout::SetAtividade(SmallInt Value) {
    if (Value != FAtividade) {
        FAtividade = Value;
        ModifyReport();
    }
}

// ---- Loading and saving

void TnrwLayout::SetReport(TnrwReport* Value) {
    // The free notification moves along with the pointer, so only the current report can clear it
    // when destroyed. Loading runs even when the same report is set again, which makes this a way
    // to reload it; null leaves an empty page.
    if (Value != fReport) {
        if (fReport != nullptr) {
            fReport->RemoveFreeNotification(this);
        }
        fReport = Value;
        if (fReport != nullptr) {
            fReport->FreeNotification(this);
        }
    }
    LoadReport();
}

void TnrwLayout::LoadItem(TnpqObject* Item) {
    const QString& N = Item->Name();
    const Integer L = Item->Left();
    const Integer T = Item->Top();
    const Integer H = Item->Height();
    const Integer W = Item->Width();
    // Cleared so that a kind that is skipped, or a control that could not be made, does not have
    // its data assigned to the item placed before it.
    fLastPlaced = nullptr;
    switch (Item->ObjectType()) {
        case npqObjectLabel:
            // A memo item also passes the cast to TnpqLabel, so it is excluded here and only plain
            // labels take this path.
            if (auto* S = dynamic_cast<TnpqLabel*>(Item); S != nullptr && dynamic_cast<TnpqMemo*>(Item) == nullptr) {
                PlaceLabel(N, S->Caption(), L, T, H, W, 255);
            }
            break;
        case npqObjectMemo:
            if (auto* S = dynamic_cast<TnpqMemo*>(Item)) {
                PlaceMemo(N, S->Memo(), L, T, H, W, 255);
            }
            break;
        case npqObjectRichText:
            if (dynamic_cast<TnpqRichText*>(Item) != nullptr) {
                PlaceRichEdit(N, QString(), L, T, H, W, 255);
            }
            break;
        case npqObjectRectangle:
        case npqObjectCircle:
        case npqObjectHorzLine:
        case npqObjectVertLine:
            if (dynamic_cast<TnpqShape*>(Item) != nullptr) {
                if (Item->ObjectType() == npqObjectRectangle) {
                    PlaceRectangle(N, L, T, H, W);
                } else if (Item->ObjectType() == npqObjectCircle) {
                    PlaceCircle(N, L, T, H, W);
                } else {
                    PlaceLine(N, L, T, H, W);
                }
            }
            break;
        case npqObjectImage:
            if (dynamic_cast<TnpqImage*>(Item) != nullptr) {
                // The marker keeps PlaceImage from opening its file dialog; the picture is copied
                // by the Assign below.
                PlaceImage(N, NoneFile, L, T, H, W);
            }
            break;
        case npqObjectBarcode:
            if (dynamic_cast<TnpqBarcode*>(Item) != nullptr) {
                PlaceBarcode(N, QString(), L, T, H, W);
            }
            break;
        case npqObjectGrafico:
            if (dynamic_cast<TnpqGrafico*>(Item) != nullptr) {
                PlaceGrafico(N, L, T, H, W);
            }
            break;
        default:
            break;  // kinds the surface does not know are left out
    }
    if (TnrwControl* C = fLastPlaced) {
        // Assigning comes after placing, because the placing methods have just filled in the
        // surface's defaults, which the report's own settings must replace.
        C->Assign(Item);
        // A negative size the control cannot take is kept for saving while it stays untouched.
        C->fStoredSize = TSize(W, H);
        C->fPlacedSize = TSize(C->Width(), C->Height());
    }
}

void TnrwLayout::LoadReport() {
    // The page is emptied first, also when there is no report to load afterwards.
    ResetLayout(false);
    if (fReport == nullptr) {
        return;
    }
    // The page gets its size before any section line is made, since NewSectionLine takes the
    // line's length from the panel.
    SetPageHeight(fReport->Page()->PageHeight());
    SetPageWidth(fReport->Page()->PageWidth());
    ResizePage();
    fLabelsActive = fReport->Labels()->Active;
    SetGrid(fReport->Grid);
    fGridX = fReport->GridX;
    fGridY = fReport->GridY;
    // The fields are set directly because their setters would report a change.
    FChaveQuebraPagina = fReport->ChaveQuebraPagina();
    FAtributosConfigRep = fReport->AtributosConfigRep();
    FTipoRelatorio = fReport->TipoRelatorio();
    FAtividade = fReport->Atividade;
    // Section i of the report corresponds to slot i of the surface, and inactive sections leave
    // their slot empty. The limit on both counts covers a report with fewer sections than slots.
    for (Integer i = 0; i < SlotCount && i < fReport->SectionCount(); ++i) {
        const TnpqSection* Sec = fReport->GetSections(i);
        if (Sec == nullptr || !Sec->IsActive) {
            continue;
        }
        TnrwSectionRecord& S = Sections[static_cast<std::size_t>(i)];
        S.GroupField = Sec->GroupField();
        S.KeepGroup = false;
        S.NewPage = Sec->StartPage;
        S.NewPageNo = Sec->StartNumber;
        S.PrintSection = Sec->IsPrinted;
        S.SectionColumn = Sec->ColumnCount;
        S.ColSectWidth = Sec->ColumnWidth;
        S.PrintOnEndText = Sec->PrintOnEndText;
        S.Section = NewSectionLine(Sec->Position());
    }
    // Names that are blank or taken are replaced without a message while loading, as the user
    // could do nothing about them at this point.
    ShowCheckNameError = false;
    for (Integer i = 0; i < fReport->ObjectCount(); ++i) {
        LoadItem(fReport->GetObjects(i));
    }
    fLastPlaced = nullptr;
    ShowCheckNameError = true;
    // With AutoSelect on, every loaded item has just been selected, so the selection is cleared.
    // The changed flag is cleared after that, since loading is not an edit.
    ScanControls(this, nrwScanSelectNone);
    IsChanged = false;
    RefreshFrame();
}

void TnrwLayout::SaveItem(TnrwControl* C) {
    // A control still at the size it had after loading is saved with the numbers from the report,
    // and one that was resized with its current size.
    const bool Untouched = C->Width() == C->fPlacedSize.cx && C->Height() == C->fPlacedSize.cy;
    const Integer W = Untouched ? C->fStoredSize.cx : C->Width();
    const Integer H = Untouched ? C->fStoredSize.cy : C->Height();
    const Integer L = C->Left();
    const Integer T = C->Top();
    const QString& N = C->ObjectName();
    const bool E = C->EnabledEx();
    TnrwReport& R = *fReport;
    // The Add methods answer with an index into the report's objects. This turns it into the new
    // item, so that settings they do not take as arguments can follow.
    const auto Added = [&R](Integer Index) { return R.GetObjects(Index); };
    switch (C->ObjectType()) {
        case nrwLayoutLabel:
        case nrwLayoutMemo: {
            auto* Text = dynamic_cast<TnrwCustomLabel*>(C);
            if (Text == nullptr) {
                return;
            }
            TnpqLabel* Item = nullptr;
            if (auto* M = dynamic_cast<TnrwMemo*>(C)) {
                Item = dynamic_cast<TnpqLabel*>(Added(R.AddMemo(N, M->Memo(), E, L, T, H, W)));
            } else {
                Item = dynamic_cast<TnpqLabel*>(Added(R.AddLabel(N, Text->Caption(), E, L, T, H, W)));
            }
            if (Item != nullptr) {
                Item->Alignment = Text->Alignment();
                Item->SetFont(Text->Font());
                Item->Color = Text->Color();
            }
            break;
        }
        case nrwLayoutRichText:
            if (auto* Rich = dynamic_cast<TnrwRichEdit*>(C)) {
                if (auto* Item = dynamic_cast<TnpqRichText*>(Added(R.AddRichText(N, Rich->Memo(), E, L, T, H, W)))) {
                    Item->SetRichEdit(Rich->RichEdit());
                }
            }
            break;
        case nrwLayoutRectangle:
        case nrwLayoutCircle:
        case nrwLayoutHorzLine:
        case nrwLayoutVertLine:
            if (auto* Shape = dynamic_cast<TnrwShape*>(C)) {
                Integer Index = -1;
                if (C->ObjectType() == nrwLayoutRectangle) {
                    Index = R.AddRectangle(N, E, L, T, H, W);
                } else if (C->ObjectType() == nrwLayoutCircle) {
                    Index = R.AddCircle(N, E, L, T, H, W);
                } else {
                    Index = R.AddLine(N, E, L, T, H, W);
                }
                if (auto* Item = dynamic_cast<TnpqShape*>(Added(Index))) {
                    Item->SetPen(Shape->Pen());
                    Item->SetBrush(Shape->Brush());
                }
            }
            break;
        case nrwLayoutImage:
            if (auto* Image = dynamic_cast<TnrwImage*>(C)) {
                // The item is created without a file name, and the picture itself is handed over
                // next.
                if (auto* Item = dynamic_cast<TnpqImage*>(Added(R.AddImage(N, NoneFile, E, L, T, H, W)))) {
                    Item->SetImage(Image->Bitmap());
                }
            }
            break;
        case nrwLayoutBarcode:
            if (auto* Bar = dynamic_cast<TnrwBarCode*>(C)) {
                if (auto* Item = dynamic_cast<TnpqBarcode*>(Added(R.AddBarcode(N, E, L, T, H, W)))) {
                    Item->SetBarCode(Bar->BarCode());
                }
            }
            break;
        case nrwLayoutGrafico:
            if (auto* Chart = dynamic_cast<TnrwGrafico*>(C)) {
                if (auto* Item = dynamic_cast<TnpqGrafico*>(Added(R.AddGrafico(N, E, L, T, H, W)))) {
                    Item->SetChart(Chart->Chart());
                }
            }
            break;
        default:
            break;
    }
}

void TnrwLayout::SaveReport() {
    if (fReport == nullptr) {
        return;
    }
    fReport->Labels()->Active = fLabelsActive;
    fReport->Grid = fGrid;
    fReport->GridX = fGridX;
    fReport->GridY = fGridY;
    fReport->SetChaveQuebraPagina(FChaveQuebraPagina);
    fReport->SetAtributosConfigRep(FAtributosConfigRep);
    fReport->SetTipoRelatorio(FTipoRelatorio);
    fReport->Atividade = FAtividade;
    // The report's sections are cleared first, and only the slots in use are written and made
    // active. A section deleted on the surface thus disappears from the report as well.
    fReport->ClearSections(false);
    for (Integer i = 0; i < SlotCount; ++i) {
        const TnrwSectionRecord& S = Sections[static_cast<std::size_t>(i)];
        TnpqSection* Sec = fReport->GetSections(i);
        if (S.Section == nullptr || Sec == nullptr) {
            continue;
        }
        Sec->SetPosition(S.Section->Top());
        Sec->SetGroupField(S.GroupField);
        Sec->StartPage = S.NewPage;
        Sec->StartNumber = S.NewPageNo;
        Sec->IsPrinted = S.PrintSection;
        Sec->ColumnCount = S.SectionColumn;
        Sec->ColumnWidth = S.ColSectWidth;
        Sec->PrintOnEndText = S.PrintOnEndText;
        Sec->IsActive = true;
    }
    // All objects are removed and added again in child order. The stacking on the page therefore
    // becomes the order of the objects in the report.
    fReport->ClearObjects();
    for (TnrwControl* C : ItemControls()) {
        SaveItem(C);
    }
    IsChanged = false;
}

// ---- Pointer editing

namespace {
bool IsSizeAction(TnrwLayoutAction A) {
    // This relies on the sizing actions standing next to each other in the enumeration, from top
    // left to right. An action added between them would be taken for sizing.
    return A >= nrwLayoutSizeTopLeft && A <= nrwLayoutSizeRight;
}

bool Within(Integer V, Integer Lo, Integer Hi) {
    return V >= Lo && V <= Hi;
}

bool IsTextItem(const TnrwControl* C) {
    // This covers labels and memos, which share that base class. Rich text boxes are not included,
    // so code that accepts them too tests for them separately.
    return dynamic_cast<const TnrwCustomLabel*>(C) != nullptr;
}

TRect Normalised(const TRect& R) {
    return TRect(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
                 std::max(R.Top, R.Bottom));
}
}  // namespace

void TnrwLayout::BindMouse(TControl* C) {
    // See PointToPage for the coordinates: each sender reports positions relative to itself.
    C->OnMouseDown = MakeEvent(this, &TnrwLayout::PageMouseDown);
    C->OnMouseMove = MakeEvent(this, &TnrwLayout::PageMouseMove);
    C->OnMouseUp = MakeEvent(this, &TnrwLayout::PageMouseUp);
}

TPoint TnrwLayout::PointToPage(TObject* Sender, Integer X, Integer Y) const {
    TPoint P(X, Y);
    // Adds up the offsets from the sender to the page panel. A press at 5, 6 inside an item placed
    // at 40, 30 becomes 45, 36 on the page.
    for (auto* C = dynamic_cast<TControl*>(Sender); C != nullptr && C != PagePanel(); C = C->Parent()) {
        P.X += C->Left();
        P.Y += C->Top();
    }
    return P;
}

void TnrwLayout::SnapBoundsToGrid(TRect& Rect) const {
    SnapToGrid(Rect.Left, Rect.Top);
    SnapToGrid(Rect.Right, Rect.Bottom);
}

// Switches the outline between shown and hidden, so the calls must come in pairs: one when a drag
// starts and one when it ends. The drawing itself is done by PagePaint.
void TnrwLayout::DrawOutline() {
    fOutlineShown = !fOutlineShown;
    if (!fOutlineShown) {
        fMoveRects.clear();
    }
    RefreshPage();
}

// Walks down the active sections, each reaching from the line above to its own line. A point
// exactly on a line belongs to the section ending there, and -1 means below the last section.
Integer TnrwLayout::SectionAt(Integer Y) const {
    Integer Above = 0;
    for (Integer i = 0; i < SlotCount; ++i) {
        if (const TnrwSection* L = Sections[static_cast<std::size_t>(i)].Section) {
            if (Y >= Above && Y <= L->Top()) {
                return i;
            }
            Above = L->Top();
        }
    }
    return -1;
}

// Decides what a press begins: the menu, placing an object, a selection frame, or dragging a line,
// guide, size mark or item. The hover before it has already put a sizing action into fAction when
// the pointer was on a mark, so that value is tested along the way.
void TnrwLayout::PageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    const TPoint P = PointToPage(Sender, X, Y);
    if (Button == mbRight) {
        const QPoint G = PagePanel()->Widget()->mapToGlobal(QPoint(P.X, P.Y));
        // A handler in OnPopupAt replaces the built-in menu. The point is converted to screen
        // coordinates for both.
        if (OnPopupAt) {
            OnPopupAt(this, TPoint(G.x(), G.y()));
        } else {
            popMenu->Popup(G.x(), G.y());
        }
        return;
    }
    // While a tool is chosen in the designer, a press places that object. The tool is then
    // released unless Shift is held, which allows several to be placed in a row. fIsMouseDown is
    // not set, so the release that follows does nothing.
    if (TfrmnrwDesign* D = ActiveDesigner(); D != nullptr && D->PlaceSender != nullptr) {
        ScanControls(this, nrwScanSelectNone);
        PlaceObject(D->PlaceSender, P.X, P.Y);
        if (!Shift.Contains(ssShift)) {
            PointerDown();
        }
        return;
    }
    fIsMouseDown = true;
    auto* Item = dynamic_cast<TnrwControl*>(Sender);
    if (Item == nullptr || fAction != nrwLayoutNone || Shift.Contains(ssShift)) {
        if (Sender == pntPage) {
            ScanControls(this, nrwScanSelectNone);
            if (TfrmnrwDesign* D = ActiveDesigner()) {
                D->SetSelectedObject(nullptr);
            }
        }
    } else if (fSelectedCount > 0 && Item->Selected() == nrwSelectedNone) {
        // Pressing an unselected item without Shift drops the old selection first. The code below
        // then finds a count of 0 and selects and drags the item in one go.
        ScanControls(this, nrwScanSelectNone);
    }
    // A press on the empty page starts a selection frame of zero size at the pointer, which the
    // moves then stretch.
    if (fAction == nrwLayoutNone && Sender == pntPage) {
        fAction = nrwLayoutFrame;
        fRect = TRect(P.X, P.Y, P.X, P.Y);
        DrawOutline();
        OnFontChange(this);
        return;
    }
    if (auto* Line = dynamic_cast<TnrwSection*>(Sender)) {
        fAction = nrwLayoutMoveSection;
        // The start is the line's own top and not the pointer's position, so that MoveSections
        // later shifts the line and everything below it by the true distance.
        fStartMouse.Y = Line->Top();
        fRect = TRect(0, Line->Top(), PagePanel()->Width(), Line->Top() + 2);
        DrawOutline();
        Integer Slot = -1;
        for (Integer i = 0; i < SlotCount; ++i) {
            if (Sections[static_cast<std::size_t>(i)].Section == Line) {
                Slot = i;
            }
        }
        // Looks for how far up the line may go: to the line above, or to the lowest bottom edge of
        // the controls that lie wholly within the section. The dragged line cannot cut through
        // them.
        const Integer Floor = Slot >= 0 ? BottomAbove(Slot) : 0;
        Integer Min = Floor;
        TPanel* Pg = PagePanel();
        for (int i = 1; i < Pg->ControlCount(); ++i) {
            const TControl* C = Pg->Controls(i);
            if (dynamic_cast<const TnrwSection*>(C) == nullptr && C->Top() >= Floor &&
                C->Top() + C->Height() <= Line->Top()) {
                Min = std::max(Min, C->Top() + C->Height());
            }
        }
        // One less, because the move test asks for a greater value. With an item ending at 80 this
        // holds 79, and the line can be dragged up to 80.
        fSectionMin = Min - 1;
        return;
    }
    if (auto* G = dynamic_cast<TnrwGuide*>(Sender)) {
        fAction = nrwLayoutMoveGuide;
        fRect = G->Mode() == nrwGuideHorizontal ? TRect(0, P.Y, PagePanel()->Width(), P.Y + 2)
                                                : TRect(P.X, 0, P.X + 2, PagePanel()->Height());
        DrawOutline();
        return;
    }
    if (Item == nullptr) {
        return;
    }
    if (IsTextItem(Item)) {
        // The owner learns which text item was pressed, so it can show that item's font.
        OnFontChange(Item);
    }
    if (IsSizeAction(fAction)) {
        // Sizing starts from the present bounds; the moves then replace only the edges that belong
        // to the mark being dragged.
        fRect = Item->BoundsRect();
        DrawOutline();
        return;
    }
    auto PrepareSingle = [&] {
        fAction = nrwLayoutMoveSingle;
        fRect = Item->BoundsRect();
        DrawOutline();
        // Remembers where within the item the pointer went down. Without it the item's corner
        // would jump to the pointer at the first move.
        fOffsetMouse = TPoint(P.X - fRect.Left, P.Y - fRect.Top);
    };
    if (Item->Selected() == nrwSelectedSingle && fSelectedCount == 1) {
        PrepareSingle();
    } else if (Item->Selected() != nrwSelectedNone) {
        // Pressing an item that is already part of the selection with Shift takes it out again.
        // When only one is left, that one becomes a single selection and with it the reference
        // item.
        if (fSelectedCount == 1 || Shift.Contains(ssShift)) {
            Item->SetSelected(nrwSelectedNone);
            --fSelectedCount;
            if (fSelectedCount == 1) {
                ScanControls(this, nrwScanChangeToSingle);
            }
        } else {
            // Without Shift the whole selection is dragged. The offset starts at zero, so the
            // outlines first appear on the items' own places.
            fAction = nrwLayoutMoveMultiple;
            fStartMouse = P;
            fOffsetMouse = TPoint(0, 0);
            ScanControls(this, nrwScanMoveRectangle);
            fOutlineShown = true;
        }
    } else if (fSelectedCount > 0) {
        // Adding an item to an existing selection does not start a drag.
        fAction = nrwLayoutNone;
        if (fSelectedCount == 1 || Shift.Contains(ssShift)) {
            JoinSelection(Item);
        } else {
            ScanControls(this, nrwScanSelectNone);
            Item->SetSelected(nrwSelectedSingle);
            ++fSelectedCount;
        }
    } else {
        // With nothing selected, the press both selects the item and prepares to move it, so no
        // second press is needed.
        Item->SetSelected(nrwSelectedSingle);
        ++fSelectedCount;
        PrepareSingle();
    }
    TellDesigner(Item);
}

// Works out, while the pointer hovers, which mark it is on, and sets the action and cursor for a
// press that may follow. Marks work only on an item selected alone. In all other cases the action
// is reset, which also ends one left over from the last drag.
void TnrwLayout::HitTest(TnrwControl* Item, TPoint P) {
    fAction = nrwLayoutNone;
    fCursor = crDefault;
    if (Item == nullptr || Item->Selected() != nrwSelectedSingle || fSelectedCount != 1) {
        return;
    }
    const Integer L = Item->Left(), T = Item->Top(), R = L + Item->Width(), B = T + Item->Height();
    const Integer W2 = (R - L) / 2, H2 = (B - T) / 2;
    // Points more than 4 pixels outside the item cannot meet a mark, so the zones need not be
    // tried.
    if (!Within(P.X, L - 4, R + 4) || !Within(P.Y, T - 4, B + 4)) {
        return;
    }
    struct TZone {
        Integer X0, X1, Y0, Y1;
        TnrwLayoutAction Action;
        TCursor Cursor;
    };
    const TZone Zones[] = {
        {L - 4, L + 4, T - 4, T + 4, nrwLayoutSizeTopLeft, crSizeNWSE},
        {R - 4, R + 4, T - 4, T + 4, nrwLayoutSizeTopRight, crSizeNESW},
        {L - 4, L + 4, B - 4, B + 4, nrwLayoutSizeBottomLeft, crSizeNESW},
        {R - 4, R + 4, B - 4, B + 4, nrwLayoutSizeBottomRight, crSizeNWSE},
        {L - 4, L + 4, T + H2 - 6, T + H2 + 6, nrwLayoutSizeLeft, crSizeWE},
        {R - 4, R + 4, T + H2 - 6, T + H2 + 6, nrwLayoutSizeRight, crSizeWE},
        {L + W2 - 6, L + W2 + 6, T - 4, T + 1, nrwLayoutSizeTop, crSizeNS},
        {L + W2 - 6, L + W2 + 6, B - 4, B + 4, nrwLayoutSizeBottom, crSizeNS},
    };
    // The first matching zone wins, and the corners come first in the table. For an item at 40, 30
    // with size 60 x 20 the point 40, 34 lies in both the top left zone and the left one, and
    // sizes from the corner.
    for (const TZone& Z : Zones) {
        if (Within(P.X, Z.X0, Z.X1) && Within(P.Y, Z.Y0, Z.Y1)) {
            fAction = Z.Action;
            fCursor = Z.Cursor;
            return;
        }
    }
}

void TnrwLayout::PageMouseMove(TObject* Sender, TShiftState /*Shift*/, Integer X, Integer Y) {
    const TPoint P = PointToPage(Sender, X, Y);
    const bool OnLine = dynamic_cast<TnrwSection*>(Sender) != nullptr;
    // The section name is left blank while a section line is dragged, as the pointer then runs
    // through areas whose limits are about to change.
    const Integer Slot = OnLine && fIsMouseDown ? -1 : SectionAt(P.Y);
    MsgLabel()->SetCaption(Slot >= 0 ? GetSectionDesc(Slot) : QString());
    XLabel()->SetCaption(QStringLiteral("X: ") + QString::number(P.X));
    YLabel()->SetCaption(QStringLiteral("Y: ") + QString::number(P.Y));
    // During a drag only fRect, or the outlines of a multiple selection, follow the pointer. The
    // controls change on release.
    if (fIsMouseDown) {
        switch (fAction) {
            case nrwLayoutNone:
                break;
            case nrwLayoutFrame:
                fRect.Right = P.X;
                fRect.Bottom = P.Y;
                RefreshPage();
                break;
            case nrwLayoutMoveSingle: {
                // Subtracting the press offset gives the item's corner: with an offset of 5, 6 and
                // the pointer at 65, 46 the corner is 60, 40 before it snaps to the grid. The size
                // stays the same.
                Integer NX = P.X - fOffsetMouse.X, NY = P.Y - fOffsetMouse.Y;
                SnapToGrid(NX, NY);
                fRect = rtl::Bounds(NX, NY, fRect.Width(), fRect.Height());
                RefreshPage();
                break;
            }
            case nrwLayoutMoveMultiple:
                // The offset always counts from the press, and ScanControls adds it to the
                // original positions.
                fOffsetMouse = TPoint(P.X - fStartMouse.X, P.Y - fStartMouse.Y);
                ScanControls(this, nrwScanMoveRectangle);
                break;
            case nrwLayoutMoveSection:
                // Above the limit fRect is not updated, so the line stops at the last allowed
                // position while the pointer goes on.
                if (P.Y > fSectionMin) {
                    fRect = TRect(0, P.Y, PagePanel()->Width(), P.Y + 2);
                    RefreshPage();
                }
                break;
            case nrwLayoutMoveGuide:
                // The pressed guide gets the moves while the button is held.
                if (const auto* G = dynamic_cast<const TnrwGuide*>(Sender)) {
                    fRect = G->Mode() == nrwGuideVerticle ? TRect(P.X, 0, P.X + 2, PagePanel()->Height())
                                                          : TRect(0, P.Y, PagePanel()->Width(), P.Y + 2);
                    RefreshPage();
                }
                break;
            default: {
                // Each action moves the one or two edges named by its mark, and the opposite edges
                // stay. An edge may be dragged past the other; the painting puts the corners in
                // order.
                Integer SX = P.X, SY = P.Y;
                SnapToGrid(SX, SY);
                const TnrwLayoutAction A = fAction;
                if (A == nrwLayoutSizeTopLeft || A == nrwLayoutSizeTopRight || A == nrwLayoutSizeTop) {
                    fRect.Top = SY;
                }
                if (A == nrwLayoutSizeBottomLeft || A == nrwLayoutSizeBottomRight || A == nrwLayoutSizeBottom) {
                    fRect.Bottom = SY;
                }
                if (A == nrwLayoutSizeTopLeft || A == nrwLayoutSizeBottomLeft || A == nrwLayoutSizeLeft) {
                    fRect.Left = SX;
                }
                if (A == nrwLayoutSizeTopRight || A == nrwLayoutSizeBottomRight || A == nrwLayoutSizeRight) {
                    fRect.Right = SX;
                }
                RefreshPage();
                break;
            }
        }
        return;
    }
    auto* Item = dynamic_cast<TnrwControl*>(Sender);
    if (auto* C = dynamic_cast<TControl*>(Sender)) {
        fRect = C->BoundsRect();
        fHeight = C->Height();
        fWidth = C->Width();
    }
    // Anything but an item passes nullptr here, which resets the action and the cursor when the
    // pointer leaves a mark.
    HitTest(Item, P);
    PagePanel()->SetCursor(fCursor);
}

// After a move, pulls selected items to guides within 7 pixels. With a guide at 100, an item from
// 70 to 95 moves to 75 so that it ends at the guide, and one starting at 104 moves to 101, just
// past it. An item already ending at the guide stays. Guides are handled in turn, each using the
// positions the earlier ones left.
void TnrwLayout::SnapToGuides() {
    constexpr Integer Snap = 7;
    TPanel* Pg = PagePanel();
    for (int i = 1; i < Pg->ControlCount(); ++i) {
        const auto* G = dynamic_cast<const TnrwGuide*>(Pg->Controls(i));
        if (G == nullptr) {
            continue;
        }
        const bool Horz = G->Mode() == nrwGuideHorizontal;
        const Integer g = Horz ? G->Top() : G->Left();
        for (TnrwControl* C : ItemControls()) {
            if (C->Selected() == nrwSelectedNone) {
                continue;
            }
            const Integer t = Horz ? C->Top() : C->Left();
            const Integer Size = Horz ? C->Height() : C->Width();
            const Integer b = t + Size;
            Integer NewT = t;
            // The lower or right edge is tested first and may lie on either side of the guide, so
            // an item reaching a few pixels over it is drawn back.
            if ((b < g && g - b <= Snap) || (g < b && b - g <= Snap)) {
                NewT = g - Size;
            } else if (g < t && t - g <= Snap) {
                NewT = g + 1;
            } else {
                continue;
            }
            if (Horz) {
                C->SetTop(NewT);
            } else {
                C->SetLeft(NewT);
            }
            ModifyReport();
        }
    }
}

void TnrwLayout::PageMouseUp(TObject* Sender, TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/,
                             Integer /*Y*/) {
    // Releases without a drag are ignored, such as after the right button or after placing an
    // object with a tool.
    if (!fIsMouseDown) {
        return;
    }
    bool Moved = false;
    switch (fAction) {
        case nrwLayoutNone:
            break;
        case nrwLayoutFrame:
            DrawOutline();
            // The selection reads the final frame from fRect, so this must come before another
            // drag changes it.
            ScanControls(this, nrwScanSelectFrame);
            break;
        case nrwLayoutMoveSingle:
            DrawOutline();
            if (auto* Item = dynamic_cast<TnrwControl*>(Sender)) {
                Item->Hide();
                Item->SetBoundsRect(fRect);
                Item->Show();
                if (IsTextItem(Item)) {
                    Item->BringToFront();
                }
                TellDesigner(Item);
                ModifyReport();
            }
            // Only moved items are pulled to the guides; a selection frame, a section line or a
            // guide leaves them alone.
            Moved = true;
            break;
        case nrwLayoutMoveMultiple:
            DrawOutline();
            ScanControls(this, nrwScanMoveControls);
            Moved = true;
            break;
        case nrwLayoutMoveSection:
            DrawOutline();
            // fStartMouse.Y still holds the line's old position and fRect.Top the new one, which
            // is exactly what MoveSections needs.
            MoveSections();
            FramePaint(this);
            break;
        case nrwLayoutMoveGuide:
            DrawOutline();
            if (auto* G = dynamic_cast<TnrwGuide*>(Sender)) {
                const Integer Pos = G->Mode() == nrwGuideHorizontal ? fRect.Top : fRect.Left;
                // A guide dragged to the edge of the page, position 0 or less, is removed.
                if (Pos > 0) {
                    if (G->Mode() == nrwGuideHorizontal) {
                        G->SetTop(Pos);
                    } else {
                        G->SetLeft(Pos);
                    }
                } else {
                    // Freed once the event that reported the release is over.
                    G->Hide();
                    G->SetParent(nullptr);
                    // The page's widget is the context of the timer, so the deletion does not run
                    // if that widget is gone by then.
                    QTimer::singleShot(0, PagePanel()->Widget(), [G] { delete G; });
                }
                ModifyReport();
            }
            break;
        default:
            if (auto* Item = dynamic_cast<TnrwControl*>(Sender)) {
                const TnrwLayoutAction A = fAction;
                const bool Corner = A == nrwLayoutSizeTopLeft || A == nrwLayoutSizeTopRight ||
                                    A == nrwLayoutSizeBottomLeft || A == nrwLayoutSizeBottomRight;
                // The references point at the edges that the mark moves. For the left mark these
                // are Left and Bottom, but only the horizontal one is written back below, so the
                // bottom edge is not snapped by accident.
                Integer& EX = (A == nrwLayoutSizeTopLeft || A == nrwLayoutSizeBottomLeft || A == nrwLayoutSizeLeft)
                                  ? fRect.Left
                                  : fRect.Right;
                Integer& EY = (A == nrwLayoutSizeTopLeft || A == nrwLayoutSizeTopRight || A == nrwLayoutSizeTop)
                                  ? fRect.Top
                                  : fRect.Bottom;
                Integer SX = EX, SY = EY;
                SnapToGrid(SX, SY);
                if (Corner || A == nrwLayoutSizeLeft || A == nrwLayoutSizeRight) {
                    EX = SX;
                }
                if (Corner || A == nrwLayoutSizeTop || A == nrwLayoutSizeBottom) {
                    EY = SY;
                }
                DrawOutline();
                Item->Hide();
                Item->SetBounds(fRect.Left, fRect.Top, fRect.Right - fRect.Left, fRect.Bottom - fRect.Top);
                Item->Show();
                TellDesigner(Item);
                ModifyReport();
            }
            // The sizing action is left in fAction. The next move without a button goes through
            // HitTest, which sets it anew.
            fIsMouseDown = false;
            return;
    }
    if (Moved) {
        SnapToGuides();
    }
    if (fOutlineShown) {
        DrawOutline();
    }
    fIsMouseDown = false;
    fAction = nrwLayoutNone;
}

void TnrwLayout::PageDragOver(TObject*, TObject*, Integer, Integer, TDragState, bool& Accept) {
    Accept = true;
}

void TnrwLayout::FrameDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
    Accept = dynamic_cast<TnrwGuide*>(Source) != nullptr;
}

void TnrwLayout::FrameMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    // The two strips of the frame beside the page offer guides: the upper one gives a horizontal
    // guide and the left one a vertical guide. Presses elsewhere on the frame start nothing.
    if (X > 51 && Y > 5 && Y <= 18) {
        GuideMode = nrwGuideHorizontal;
    } else if (X >= 32 && X <= 46 && Y > 25) {
        GuideMode = nrwGuideVerticle;
    } else {
        return;
    }
    fGuidePress = TPoint(X, Y);
    // The press alone creates no guide. It only arms the drag, which begins once the pointer has
    // moved far enough.
    fGuidePending = true;
}

void TnrwLayout::FrameMouseMove(TObject*, TShiftState, Integer X, Integer Y) {
    // Qt's own drag distance separates a click from a drag. The pending flag is cleared first, so
    // further moves do not begin a second one.
    if (fGuidePending &&
        (QPoint(X, Y) - QPoint(fGuidePress.X, fGuidePress.Y)).manhattanLength() >= QApplication::startDragDistance()) {
        fGuidePending = false;
        rtl::BeginDrag(pntFrame);
    }
}

void TnrwLayout::FrameMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
    fGuidePending = false;
}

TnrwGuide* TnrwLayout::PlaceGuide(TnrwGuideMode vMode, Integer vPos) {
    auto* G = new TnrwGuide(PagePanel());
    G->SetMode(vMode);
    G->SetParent(PagePanel());
    if (vMode == nrwGuideHorizontal) {
        G->SetCursor(crVSplit);
        G->SetBounds(0, vPos, PagePanel()->Width(), 1);
    } else {
        G->SetCursor(crHSplit);
        G->SetBounds(vPos, 0, 1, PagePanel()->Height());
    }
    BindMouse(G);
    // The guide goes behind all items and then the paint box behind the guide. This makes the
    // paint box child 0 again, which the loops starting at 1 depend on.
    G->SendToBack();
    pntPage->SendToBack();
    return G;
}

// ---- The Page Designer

TfrmnrwDesign* TnrwLayout::ActiveDesigner() const {
    // Once the designer is closed it counts as absent, even though its form still exists. A hidden
    // one is still returned and kept up to date.
    return fDesigner != nrwDesignerClose ? fDesignerForm : nullptr;
}

void TnrwLayout::TellDesigner(TnrwControl* Item) {
    if (TfrmnrwDesign* D = ActiveDesigner()) {
        D->SetSelectedCount(fSelectedCount);
        D->SetSelectedObject(Item);
    }
}

void TnrwLayout::PointerDown() {
    if (TfrmnrwDesign* D = ActiveDesigner()) {
        // Drops the chosen tool and shows the pointer button as pressed, so the next click on the
        // page selects instead of placing.
        D->PlaceSender = nullptr;
        D->cmdPointer->SetDown(true);
    }
}

// ---- Drops

namespace {
// The position in this table is the item index of cmbCalculate, with 0 for no function. The order
// must match the entries of that box.
const char* const CalcPrefix[] = {"", "@Sum", "@Count", "@Min", "@Max", "@Avg", "@Pct"};
}  // namespace

// Places one label for every selected entry of a designer list, one below the other. For fields, a
// caption label can come before each. dy grows by a scaled 20 per label, so two fields with
// captions give four labels at 0, 20, 40 and 60 before scaling.
void TnrwLayout::DropEntries(TfrmnrwDesign* D, TListBox* List, Integer X, Integer Y) {
    using npqUtil::ScaleToScreen;
    const bool Fields = List == D->lstFields;
    const TFont* F = List->Font();
    Integer dy = 0;
    for (Integer i = 0; i < List->Items()->Count(); ++i) {
        if (!List->Selected(i)) {
            continue;
        }
        const QString Entry = List->Items()->Strings(i);
        TnpqAlignment Align = static_cast<TnpqAlignment>(255);
        QString Caption = Entry;
        Integer Width = 30;
        Integer Alignment = 255;
        if (Fields) {
            // When the field is not found, the values set above remain: its own name as caption, a
            // width of 30 and the default alignment.
            if (GetACWByField(Entry, Align, Caption, Width)) {
                Alignment = Align;
            }
            if (D->chkCaption->Checked()) {
                EditDefaultFont(F->Name(), F->Size(), TFontStyles{fsBold}, F->Color());
                PlaceLabel(Entry + QStringLiteral(" Legenda"), Caption, X, Y + dy, ScaleToScreen(16),
                           ScaleToScreen(Width), Alignment);
                dy += ScaleToScreen(20);
            }
            // An empty choice has the index -1, which the clamp turns into 0 and so into no
            // function.
            const Integer Calc = std::clamp<Integer>(D->cmbCalculate->ItemIndex(), 0, 6);
            const QString Prefix = QString::fromLatin1(CalcPrefix[Calc]);
            // An entry Total becomes the text "[Total]", and with the function Sum
            // "@Sum([Total])".
            QString Text = QLatin1Char('[') + Entry + QLatin1Char(']');
            if (!Prefix.isEmpty()) {
                Text = Prefix + QLatin1Char('(') + Text + QLatin1Char(')');
            }
            EditDefaultFont(F->Name(), F->Size(), TFontStyles{}, F->Color());
            PlaceLabel(Entry, Text, X, Y + dy, ScaleToScreen(16), ScaleToScreen(Width), Alignment);
        } else {
            EditDefaultFont(F->Name(), F->Size(), TFontStyles{}, F->Color());
            PlaceLabel(Entry, QLatin1Char('[') + Entry + QLatin1Char(']'), X, Y + dy, ScaleToScreen(16),
                       ScaleToScreen(30), 255);
        }
        dy += ScaleToScreen(20);
    }
    // The designer is brought up to date once, after the last label, and not for every entry.
    D->LoadNames();
    D->SetSelectedCount(fSelectedCount);
    D->SetSelectedObject(GetActiveControl());
}

void TnrwLayout::PageDragDrop(TObject* /*Sender*/, TObject* Source, Integer X, Integer Y) {
    // A drag that began on the frame carries no object but a new guide, whose direction was chosen
    // at the press.
    if (Source == pntFrame) {
        PlaceGuide(GuideMode, GuideMode == nrwGuideHorizontal ? Y : X);
        return;
    }
    TfrmnrwDesign* D = ActiveDesigner();
    if (D == nullptr) {
        return;
    }
    ScanControls(this, nrwScanSelectNone);
    PointerDown();
    // Dropping a field twice is normal, so taken names are numbered silently. The flag must be
    // true again afterwards, which is why an exception resets it before going on.
    ShowCheckNameError = false;
    if (Source == D->lstFields || Source == D->lstParams || Source == D->lstVars) {
        try {
            DropEntries(D, static_cast<TListBox*>(Source), X, Y);
        } catch (...) {
            ShowCheckNameError = true;
            throw;
        }
    } else {
        PlaceObject(Source, X, Y);
    }
    ShowCheckNameError = true;
}

// ---- Placing by tool

QString TnrwLayout::PlaceObject(TObject* Tool, Integer X, Integer Y) {
    using npqUtil::ScaleToScreen;
    auto* C = dynamic_cast<TComponent*>(Tool);
    if (C == nullptr) {
        return QString();
    }
    const QString N = C->Name();
    ShowCheckNameError = false;
    const Integer Def = 255;
    auto S = [](Integer V) { return ScaleToScreen(V); };
    QString Result;
    if (N == QLatin1String("cmdLabel")) {
        Result = PlaceLabel(QString(), QStringLiteral("Etiqueta"), X, Y, S(16), S(130), Def);
    } else if (N == QLatin1String("cmdMemo")) {
        Result = PlaceMemo(QString(), nullptr, X, Y, S(100), S(200), Def);
    } else if (N == QLatin1String("cmdRichEditor")) {
        Result = PlaceRichEdit(QString(), QStringLiteral("Etiqueta"), X, Y, S(100), S(200), Def);
    } else if (N == QLatin1String("cmdDate")) {
        // The name is used as it is while it is free, and numbered after that: the first date
        // label is "Data", the next "Data1".
        Result = PlaceLabel(QStringLiteral("Data"), QStringLiteral("@Date"), X, Y, S(16), S(130), Def);
    } else if (N == QLatin1String("cmdTime")) {
        Result = PlaceLabel(QStringLiteral("Tempo"), QStringLiteral("@Time"), X, Y, S(16), S(130), Def);
    } else if (N == QLatin1String("cmdPageNo")) {
        Result = PlaceLabel(QStringLiteral("Página Inválida"), QStringLiteral("@PageNo"), X, Y, S(16), S(130), Def);
    } else if (N == QLatin1String("cmdPageCount")) {
        Result = PlaceLabel(QStringLiteral("Contador de Página"), QStringLiteral("@PageCount"), X, Y, S(16), S(130),
                            Def);
    } else if (N == QLatin1String("cmdRectangle")) {
        Result = PlaceRectangle(QString(), X, Y, S(80), S(180));
    } else if (N == QLatin1String("cmdCircle")) {
        Result = PlaceCircle(QString(), X, Y, S(80), S(80));
    } else if (N == QLatin1String("cmdHorzLine")) {
        Result = PlaceLine(QString(), X, Y, S(14), S(300));
    } else if (N == QLatin1String("cmdVertLine")) {
        Result = PlaceLine(QString(), X, Y, S(300), S(14));
    } else if (N == QLatin1String("cmdImage")) {
        // The designer steps aside while PlaceImage shows its file dialog, and returns only if it
        // was visible before.
        TfrmnrwDesign* D = ActiveDesigner();
        const bool Shown = D != nullptr && D->Visible();
        if (Shown) {
            D->Hide();
        }
        Result = PlaceImage(QString(), QString(), X, Y, S(118), S(180));
        if (Shown) {
            D->Show();
        }
    } else if (N == QLatin1String("cmdBarCode")) {
        Result = PlaceBarcode(QString(), QString(), X, Y, S(100), S(200));
    } else if (N == QLatin1String("cmdGrafico")) {
        Result = PlaceGrafico(QString(), X, Y, S(100), S(200));
    }
    ShowCheckNameError = true;
    if (TfrmnrwDesign* D = ActiveDesigner()) {
        D->LoadNames();
        D->SetSelectedCount(fSelectedCount);
        D->SetSelectedObject(GetActiveControl());
    }
    return Result;
}

// ---- Editing

bool TnrwLayout::EditObject(TnrwValueType vType, const void* vValue) {
    // Names, kinds and fonts are refused here; EditName and EditFont handle names and fonts.
    if (vType == nrwValueName || vType == nrwValueType || vType == nrwValueFont) {
        return false;
    }
    bool Result = false;
    // Every selected item that knows the property takes the value, and the others are passed over.
    // The result is true if at least one took it. vValue must point to exactly the type read in
    // the case for vType, since the cast cannot check it.
    for (TnrwControl* C : ItemControls()) {
        if (C->Selected() == nrwSelectedNone) {
            continue;
        }
        auto* Text = dynamic_cast<TnrwCustomLabel*>(C);
        auto* Memo = dynamic_cast<TnrwMemo*>(C);
        auto* Shape = dynamic_cast<TnrwShape*>(C);
        auto* Rich = dynamic_cast<TnrwRichEdit*>(C);
        auto* Image = dynamic_cast<TnrwImage*>(C);
        auto* Bar = dynamic_cast<TnrwBarCode*>(C);
        bool Took = false;
        switch (vType) {
            case nrwValueEnabled:
                C->SetEnabledEx(*static_cast<const bool*>(vValue));
                Took = true;
                break;
            case nrwValueTop:
                C->SetTop(*static_cast<const Integer*>(vValue));
                Took = true;
                break;
            case nrwValueLeft:
                C->SetLeft(*static_cast<const Integer*>(vValue));
                Took = true;
                break;
            case nrwValueHeight:
                C->SetHeight(*static_cast<const Integer*>(vValue));
                Took = true;
                break;
            case nrwValueWidth:
                C->SetWidth(*static_cast<const Integer*>(vValue));
                Took = true;
                break;
            case nrwValueBackground: {
                const TColor V = *static_cast<const TColor*>(vValue);
                if (Text != nullptr) {
                    Text->SetColor(V);
                    Took = true;
                } else if (Shape != nullptr) {
                    Shape->Brush()->SetColor(V);
                    Took = true;
                }
                break;
            }
            case nrwValueForeground: {
                const TColor V = *static_cast<const TColor*>(vValue);
                if (Text != nullptr) {
                    Text->Font()->SetColor(V);
                    Took = true;
                } else if (Shape != nullptr) {
                    Shape->Pen()->SetColor(V);
                    Took = true;
                }
                break;
            }
            case nrwValueAlignment:
                if (Text != nullptr) {
                    Text->SetAlignment(*static_cast<const TnpqAlignment*>(vValue));
                    Took = true;
                }
                break;
            case nrwValueCaption: {
                const QString& V = *static_cast<const QString*>(vValue);
                // A memo is also a custom label, but its text lives in its lines, so it is
                // excluded from the caption. A rich text box does use its caption.
                if ((Text != nullptr && Memo == nullptr) || Rich != nullptr) {
                    C->SetCaption(V);
                    Took = true;
                } else if (Bar != nullptr) {
                    Bar->BarCode()->Bar_Caption = V;  // does not count
                }
                break;
            }
            case nrwValueMemo:
                if (Memo != nullptr) {
                    // The value is the address of a TStrings pointer and not the list itself.
                    Memo->SetMemo(*static_cast<TStrings* const*>(vValue));
                    Took = true;
                }
                break;
            case nrwValueFileName:
                if (Image != nullptr) {
                    Image->SetFileName(*static_cast<const QString*>(vValue));
                    Took = true;
                }
                break;
            case nrwValueLineWidth:
                if (Shape != nullptr) {
                    Shape->Pen()->SetWidth(*static_cast<const Integer*>(vValue));
                    Took = true;
                }
                break;
            case nrwValueLineStyle:
                if (Shape != nullptr) {
                    Shape->Pen()->SetStyle(*static_cast<const TPenStyle*>(vValue));
                    Took = true;
                }
                break;
            case nrwValueBarcodeStyle:
                if (Bar != nullptr) {
                    Bar->BarCode()->Bar_CodeType = static_cast<TBarcodeType>(*static_cast<const Integer*>(vValue));
                }
                break;
            default:
                break;
        }
        C->Invalidate();
        Result = Result || Took;
    }
    ModifyReport();
    return Result;
}

bool TnrwLayout::EditAlignment(TnpqAlignment Value) {
    const bool Result = EditObject(nrwValueAlignment, &Value);
    // If no selected item has an alignment, the value becomes the default for items placed later.
    if (!Result) {
        DefaultAlignment = Value;
    }
    return Result;
}

bool TnrwLayout::EditFont(const QString& vFont, Integer vSize, TFontStyles vStyle, TColor vColor) {
    auto Apply = [&](TFont* F) {
        F->SetName(vFont);
        F->SetSize(vSize);
        F->SetStyle(vStyle);
        // A colour of -1 means that the present colour is kept.
        if (vColor != -1) {
            F->SetColor(vColor);
        }
    };
    bool Any = false;
    for (TnrwControl* C : ItemControls()) {
        if (C->Selected() == nrwSelectedNone) {
            continue;
        }
        // Any selected item counts, although only labels and memos take the font. With just a
        // shape selected, the defaults therefore stay as they are.
        Any = true;
        if (dynamic_cast<TnrwCustomLabel*>(C) != nullptr) {
            Apply(C->Font());
            C->Invalidate();
        }
    }
    if (Any) {
        ModifyReport();
        return true;
    }
    // With nothing selected the font becomes the default for new text. The surface's own font
    // follows, because CharsToPixels measures with it.
    Apply(DefaultFont.get());
    Font()->Assign(DefaultFont.get());
    return false;
}

bool TnrwLayout::EditDefaultFont(const QString& vFont, Integer vSize, TFontStyles vStyle, TColor vColor) {
    try {
        TFont* F = PagePanel()->Font();
        F->SetName(vFont);
        F->SetSize(vSize);
        F->SetStyle(vStyle);
        F->SetColor(vColor);
    } catch (const std::exception& E) {
        nDialogs::nShowException(E);
        return false;
    }
    ModifyReport();
    return true;
}

bool TnrwLayout::EditName(const QString& vName, const QString& vValue) {
    // The new name is checked against all names in use, the control's own included, and a refusal
    // is shown to the user.
    if (!CheckName(vValue, true)) {
        return false;
    }
    for (TnrwControl* C : ItemControls()) {
        if (C->ObjectName().compare(vName, Qt::CaseInsensitive) == 0) {
            C->SetObjectName(vValue);
            return true;
        }
    }
    return false;
}

bool TnrwLayout::EditCaptionByName(const QString& vName, const QString& vValue) {
    for (TnrwControl* C : ItemControls()) {
        // Only plain labels are found this way; a memo of that name is passed over.
        if (dynamic_cast<TnrwLabel*>(C) != nullptr && C->ObjectName().compare(vName, Qt::CaseInsensitive) == 0) {
            C->SetCaption(vValue);
            return true;
        }
    }
    return false;
}

namespace {
TnpqAlignment AlignmentOfField(TAlignment A, TFieldType T) {
    // Long texts and pictures are justified whatever alignment the field declares.
    if (T == ftMemo || T == ftGraphic || T == ftFmtMemo) {
        return npqaJustification;
    }
    switch (A) {
        case taRightJustify:
            return npqaRightJustify;
        case taCenter:
            return npqaCenter;
        default:
            return npqaLeftJustify;
    }
}
}  // namespace

// Looks up alignment, caption and width of a field, in the data model's tables or in the report's
// queries, depending on what the report uses. On false the three outputs are left as they were, so
// callers can fill in their fallback values beforehand.
bool TnrwLayout::GetACWByField(const QString& _AField, TnpqAlignment& _AAlignment, QString& _ACaption,
                               Integer& _AWidth) {
    if (fReport == nullptr) {
        return false;
    }
    if (fReport->UseTable() == nrwCursor) {
        TnpqModel* Model = fReport->DataModel();
        QString Tab, Fld;
        npqUtil::SplitTableField(_AField, Tab, Fld);
        // A cursor field has to be written with its table; without that part there is nothing to
        // look in.
        if (Model == nullptr || Tab.isEmpty()) {
            return false;
        }
        TnpqTable* T = nullptr;
        {
            // The inner block ends the life of the lookup guard right after the search, so it does
            // not cover the code that follows.
            TnpqQuietLookup Quiet(Model->ShowError);
            T = Model->TableByAlias(Tab);
        }
        TnpqField* F = T != nullptr ? T->FieldByAlias(Fld) : nullptr;
        if (F == nullptr) {
            return false;
        }
        _AAlignment = AlignmentOfField(F->Alignment(), F->DataType());
        _ACaption = F->GetCaption();
        _AWidth = CharsToPixels(F->DataSize());
        return true;
    }
    if (fReport->UseTable() == nrwQuery) {
        Integer Tab = -1, Fld = -1;
        {
            TnpqQuietLookup Quiet(fReport->ShowError);
            fReport->GetQueryValueIndex(_AField, Tab, Fld);
        }
        // Both indexes start at -1 and are checked against their ranges, so a failed search ends
        // in false and not in a read outside the lists.
        TnpqQuery* Q = Tab >= 0 && Tab < fReport->QueryCount() ? fReport->Queries(Tab) : nullptr;
        if (Q == nullptr || Fld < 0 || Fld >= Q->ValueCount()) {
            return false;
        }
        const TnpqQueryValue* V = Q->Values(Fld);
        _AAlignment = AlignmentOfField(V->Alignment(), V->DataType());
        _ACaption = V->GetCaption();
        _AWidth = CharsToPixels(V->Width());
        return true;
    }
    return false;
}

Integer TnrwLayout::CharsToPixels(Integer n) const {
    Integer Result;
    if (fGrid == nrwGridCustom) {
        // On the character grid a text of n characters takes n cells: 10 characters at 7.2 give 72
        // pixels. Without a grid the width of "0" in the surface's font is used, plus 14 pixels.
        Result = nrwFrame::RoundEven(n * fGridX);
    } else {
        TBitmap B;
        B.Canvas()->Font()->Assign(Font());
        Result = n * B.Canvas()->TextWidth(QStringLiteral("0")) + 14;  // the platform's overhang is 0
    }
    // An unknown or zero length would give a label that cannot be seen, so 60 pixels are used
    // instead.
    return Result <= 0 ? 60 : Result;
}

// ---- Painting

void TnrwLayout::PagePaint(TObject* /*Sender*/) {
    TCanvas* C = pntPage->Canvas();
    const Integer PPI = rtl::Screen().PixelsPerInch();
    const Integer W = PagePanel()->Width();
    const Integer H = PagePanel()->Height();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(pntPage->Color());
    C->FillRect(pntPage->ClientRect());
    C->Pen()->SetMode(pmCopy);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(clRed);
    C->Brush()->SetStyle(bsClear);
    // The far corner gets 1 added because a rectangle's right and bottom edges are exclusive. With
    // a width of 816 and a margin of 29 the last red column is 787, the same one AlignRightMargin
    // lines items up with.
    C->Rectangle(nrwFrame::RoundEven(MarginLeft() * PPI), nrwFrame::RoundEven(MarginTop() * PPI),
                 W - nrwFrame::RoundEven(MarginRight() * PPI) + 1, H - nrwFrame::RoundEven(MarginBottom() * PPI) + 1);
    if (fGrid == nrwGridCustom && fGridX > 0 && fGridY > 0) {
        C->Pen()->SetColor(clBlack);
        const Integer Rows = nrwFrame::RoundEven(H / fGridY);
        const Integer Cols = nrwFrame::RoundEven(W / fGridX);
        for (Integer i = 1; i < Rows; ++i) {
            // Each grid position is computed from its index, as in SnapToGrid, so the dots stay on
            // the places items snap to even with fractional spacing.
            const Integer y = nrwFrame::RoundEven(i * fGridY);
            for (Integer j = 1; j < Cols; ++j) {
                const Integer x = nrwFrame::RoundEven(j * fGridX);
                // Every tenth column gets a stroke of 3 pixels and every fifth one of 2, which
                // makes columns easier to count.
                const Integer Len = j % 10 == 0 ? 3 : j % 5 == 0 ? 2 : 1;
                C->MoveTo(x, y);
                C->LineTo(x, y + Len);
            }
        }
    }
    if (fOutlineShown) {
        // The drag outline inverts what lies under it.
        C->Pen()->SetMode(pmNot);
        C->Pen()->SetStyle(psDot);
        C->Brush()->SetStyle(bsClear);
        // Several moved items each have their own outline. All other drags share fRect, which may
        // have been dragged backwards and is put in order first.
        if (fAction == nrwLayoutMoveMultiple) {
            for (const TRect& R : fMoveRects) {
                C->Rectangle(R);
            }
        } else {
            C->Rectangle(Normalised(fRect));
        }
        // The pen goes back to normal so that the inverting mode does not leak into later drawing.
        C->Pen()->SetMode(pmCopy);
        C->Pen()->SetStyle(psSolid);
    }
}

namespace {
// A grey line with a white one just below it looks engraved and marks the end of a section on the
// strip.
void DrawSectionMark(TCanvas* C, Integer y) {
    C->Pen()->SetColor(static_cast<TColor>(0x808080));
    C->MoveTo(5, y);
    C->LineTo(25, y);
    C->Pen()->SetColor(clWhite);
    C->MoveTo(5, y + 1);
    C->LineTo(25, y + 1);
}
}  // namespace

QString TnrwLayout::SectionStripText(Integer i, TCanvas* C) const {
    // The text is written along the section's height, so its width is measured against that height
    // less 2 pixels. Sections with 9 pixels or less get no text.
    const Integer a = GetSectionHeight(i) - 2;
    if (a <= 9) {
        return QString();
    }
    QString Text = GetSectionDesc(i);
    // Tries the full name, then the short one with the group field, and last cuts characters off
    // the end until the rest fits with three dots. If nothing fits, the dots alone remain.
    if (C->TextWidth(Text) >= a) {
        Text = GetSectionAbbrev(i);
        const TnrwSectionRecord& S = Sections[static_cast<std::size_t>(i)];
        if (S.TypeCode == nrwGroup) {
            Text += QStringLiteral(": ") + S.GroupField;
        }
        if (C->TextWidth(Text) >= a) {
            while (!Text.isEmpty() && C->TextWidth(Text + QStringLiteral("...")) >= a) {
                Text.chop(1);
            }
            Text += QStringLiteral("...");
        }
    }
    return Text;
}

std::unique_ptr<TBitmap> TnrwLayout::SectionStrip() {
    using npqUtil::ScaleToScreen;
    auto B = std::make_unique<TBitmap>();
    Integer H = ClientHeight() - ScaleToScreen(44);
    // A window too low for the strip would give a bitmap without height, so a fixed height is
    // used.
    if (H <= 0) {
        H = ScaleToScreen(100);
    }
    B->SetSize(ScaleToScreen(30), H);
    TCanvas* C = B->Canvas();
    C->Brush()->SetColor(static_cast<TColor>(0xC0C0C0));
    C->FillRect(TRect(0, 0, B->Width(), H));
    C->Font()->SetName(QStringLiteral("Arial"));
    C->Font()->SetSize(8);
    C->Font()->SetStyle(TFontStyles{fsBold});
    C->Brush()->SetStyle(bsClear);
    const Integer Scroll = barPageVert->Position();
    const Integer PPI = rtl::Screen().PixelsPerInch();
    // Positions on the strip are page positions less the scrolling, plus the scaled gap of 10
    // above the page. The mark at y0 shows the top margin.
    const Integer y0 = ScaleToScreen(10) + nrwFrame::RoundEven(MarginTop() * PPI) - Scroll;
    DrawSectionMark(C, y0);
    // Labels have no sections to list, so one word at the top margin is enough.
    if (fLabelsActive) {
        const QString Word = QStringLiteral("Etiqueta");
        npqUtil::TextOutAngle(C, ScaleToScreen(8), C->TextWidth(Word) + y0 + ScaleToScreen(10), 900, Word);
        return B;
    }
    for (Integer i = 0; i < SlotCount; ++i) {
        if (Sections[static_cast<std::size_t>(i)].Section == nullptr) {
            continue;
        }
        const Integer y = ScaleToScreen(10) + GetSectionBottom(i) - Scroll;
        const QString Text = SectionStripText(i, C);
        if (!Text.isEmpty()) {
            const Integer a = GetSectionHeight(i) - 2;
            // The text is centred along its section: with 60 pixels of room and a text of 40, it
            // starts 10 above the section's line. Across the strip it is centred by its height.
            npqUtil::TextOutAngle(C, nrwFrame::RoundEven((30 - C->TextHeight(Text)) / 2.0),
                                  y - nrwFrame::RoundEven((a - C->TextWidth(Text)) / 2.0), 900, Text);
        }
        DrawSectionMark(C, y);
    }
    return B;
}

void TnrwLayout::FramePaint(TObject* Sender) {
    // Drawing happens only when the frame box itself is painting and its canvas is ready. Other
    // callers, such as a finished section drag, just ask for a repaint, which comes back here with
    // the right sender.
    if (Sender != pntFrame || !pntFrame->Canvas()->HandleAllocated()) {
        RefreshFrame();  // drawn by the frame box's next painting
        return;
    }
    const std::unique_ptr<TBitmap> B = SectionStrip();
    pntFrame->Canvas()->Draw(0, npqUtil::ScaleToScreen(26), B.get());
}

// ---- Popup menu

namespace {
TMenuItem* NewMenuItem(TComponent* Owner, TMenuItem* Parent, const char* Name, const QString& Caption,
                       TNotifyEvent Click = {}, Word Key = 0) {
    auto* M = new TMenuItem(Owner);
    // The name is how MenuItem finds the entry again, so it must be unique within the menu. A key
    // of 0 means no shortcut.
    M->SetName(QString::fromLatin1(Name));
    M->SetCaption(Caption);
    if (Key != 0) {
        M->SetShortCut(static_cast<TShortCut>(Key));
    }
    M->OnClick = std::move(Click);
    Parent->Add(M);
    return M;
}

TMenuItem* MenuItem(TPopupMenu* Menu, const char* Name) {
    // The search covers the components owned by the menu. All entries, also those of the submenu,
    // must therefore be created with popMenu as owner.
    return dynamic_cast<TMenuItem*>(Menu->FindComponent(QString::fromLatin1(Name)));
}
}  // namespace

void TnrwLayout::CreatePopupMenu() {
    popMenu = new TPopupMenu(PagePanel());
    popMenu->SetName(QStringLiteral("popMenu"));
    popMenu->OnPopup = MakeEvent(this, &TnrwLayout::popMenuPopup);
    TMenuItem* Root = popMenu->Items();
    auto E = [this](void (TnrwLayout::*H)(TObject*)) { return TNotifyEvent(MakeEvent(this, H)); };
    NewMenuItem(popMenu, Root, "popArrangeSections", QStringLiteral("Organizar Seções"),
                E(&TnrwLayout::popArrangeSectionsClick), VK_F5);
    NewMenuItem(popMenu, Root, "popPlaceObjects", QStringLiteral("Adicionar Objetos"),
                E(&TnrwLayout::popPlaceObjectsClick), VK_F6);
    NewMenuItem(popMenu, Root, "popCustomizeObjects", QStringLiteral("Personalizar Objetos"),
                E(&TnrwLayout::popCustomizeObjectsClick), VK_F7);
    NewMenuItem(popMenu, Root, "popEditCaption", QStringLiteral("Editar Legenda"), E(&TnrwLayout::popEditCaptionClick),
                VK_F8);
    NewMenuItem(popMenu, Root, "popLine1", QStringLiteral("-"));
    NewMenuItem(popMenu, Root, "popCut", QStringLiteral("Recortar"), E(&TnrwLayout::popCutClick));
    NewMenuItem(popMenu, Root, "popCopy", QStringLiteral("Copiar"), E(&TnrwLayout::popCopyClick));
    NewMenuItem(popMenu, Root, "popPaste", QStringLiteral("Colar"), E(&TnrwLayout::popPasteClick));
    NewMenuItem(popMenu, Root, "popClear", QStringLiteral("&Limpar"), E(&TnrwLayout::popClearClick));
    NewMenuItem(popMenu, Root, "popSelectAll", QStringLiteral("Selecionar Tudo"), E(&TnrwLayout::popSelectAllClick));
    NewMenuItem(popMenu, Root, "popLine2", QStringLiteral("-"));
    // The entries that follow hang below this one but still belong to popMenu, so popMenuPopup can
    // reach popAlignToGrid by name.
    TMenuItem* Align = NewMenuItem(popMenu, Root, "popAlign", QStringLiteral("Alinhar"));
    NewMenuItem(popMenu, Align, "popGridConfig", QStringLiteral("Configurar grade"),
                E(&TnrwLayout::popGridConfigClick));
    NewMenuItem(popMenu, Align, "popAlignLine", QStringLiteral("-"));
    NewMenuItem(popMenu, Align, "popAlignToGrid", QStringLiteral("Alinhar a grade"),
                E(&TnrwLayout::popAlignToGridClick));
    NewMenuItem(popMenu, Align, "popBringToFront", QStringLiteral("Trazer para frente"),
                E(&TnrwLayout::popBringToFrontClick));
    NewMenuItem(popMenu, Align, "popSendToBack", QStringLiteral("Enviar para atrás"),
                E(&TnrwLayout::popSendToBackClick));
    NewMenuItem(popMenu, Root, "popLine3", QStringLiteral("-"));
    NewMenuItem(popMenu, Root, "popReportSetup", QStringLiteral("Configuração do Relatório"),
                E(&TnrwLayout::popReportSetupClick));
}

void TnrwLayout::popMenuPopup(TObject* /*Sender*/) {
    TMenuItem* Customize = MenuItem(popMenu, "popCustomizeObjects");
    TMenuItem* Caption = MenuItem(popMenu, "popEditCaption");
    TMenuItem* Cut = MenuItem(popMenu, "popCut");
    TMenuItem* Copy = MenuItem(popMenu, "popCopy");
    // The state is worked out afresh at every opening: these four start disabled and are switched
    // on by what the selection contains.
    for (TMenuItem* M : {Customize, Caption, Cut, Copy}) {
        M->SetEnabled(false);
    }
    MenuItem(popMenu, "popPaste")->SetEnabled(fInternalClipboard->ControlCount() > 0);
    for (TnrwControl* C : ItemControls()) {
        if (C->Selected() == nrwSelectedNone) {
            continue;
        }
        Customize->SetEnabled(true);
        Cut->SetEnabled(true);
        Copy->SetEnabled(true);
        // The caption entry needs at least one selected item with a text to edit: a label, memo,
        // rich text box or barcode.
        if (IsTextItem(C) || dynamic_cast<TnrwRichEdit*>(C) != nullptr || dynamic_cast<TnrwBarCode*>(C) != nullptr) {
            Caption->SetEnabled(true);
        }
        // Once both are on, no further item can change anything, so the loop ends.
        if (Customize->Enabled() && Caption->Enabled()) {
            break;
        }
    }
    MenuItem(popMenu, "popAlignToGrid")->SetEnabled(fGrid == nrwGridCustom);
}

void TnrwLayout::ShowDesignerPage(Integer Page, bool Caption) {
    // Showing comes first because it creates the form when there is none yet. Page 0 holds the
    // sections, 1 the objects to place and 2 the settings of the selected objects.
    SetDesigner(nrwDesignerShow);
    if (fDesignerForm != nullptr) {
        fDesignerForm->ShowPage(Page, Caption);
    }
}

void TnrwLayout::popArrangeSectionsClick(TObject*) {
    ShowDesignerPage(0);
}
void TnrwLayout::popPlaceObjectsClick(TObject*) {
    ShowDesignerPage(1);
}
void TnrwLayout::popCustomizeObjectsClick(TObject*) {
    ShowDesignerPage(2);
}
void TnrwLayout::popEditCaptionClick(TObject*) {
    ShowDesignerPage(2, true);
}
void TnrwLayout::popCutClick(TObject*) {
    CutObjects();
}
void TnrwLayout::popCopyClick(TObject*) {
    CopyObjects();
}
void TnrwLayout::popPasteClick(TObject*) {
    PasteObjects();
}
void TnrwLayout::popClearClick(TObject*) {
    ScanControls(this, nrwScanDeleteControls);
}
void TnrwLayout::popSelectAllClick(TObject*) {
    ScanControls(this, nrwScanSelectAll);
}
void TnrwLayout::popAlignToGridClick(TObject*) {
    AlignToGrid();
}
void TnrwLayout::popBringToFrontClick(TObject*) {
    AlignBringToFront();
}
void TnrwLayout::popSendToBackClick(TObject*) {
    AlignSendToBack();
}
void TnrwLayout::popReportSetupClick(TObject* Sender) {
    OnReportSetup(Sender);
}

void TnrwLayout::popGridConfigClick(TObject*) {
    TfrmnrwCfgGrid Dialog(this);
    // The dialog shows the stored spacing even when the grid is off, so turning the grid on again
    // brings back the earlier values.
    Dialog.SetConfig(fGrid != nrwGridNone, fGridX, fGridY);
    if (Dialog.ShowModal() == mrOk) {
        bool Have = false;
        Dialog.GetConfig(Have, fGridX, fGridY);
        fGrid = Have ? nrwGridCustom : nrwGridNone;
        ModifyReport();
    }
    MenuItem(popMenu, "popAlignToGrid")->SetEnabled(fGrid == nrwGridCustom);
    RefreshPage();
}

// ---- Alignment

Integer TnrwLayout::MarginPixels(double Inches) const {
    // Converts inches to screen pixels: 0.3 at 96 pixels per inch is 28.8 and becomes 29.
    return nrwFrame::RoundEven(Inches * rtl::Screen().PixelsPerInch());
}

// Refreshes the cached list, so the alignment methods can use fSelectedList after it returns true.
// Min is 2 for aligning items with one another and 1 for aligning with the page or a section.
bool TnrwLayout::CanAlign(Integer Min) {
    UpdateSelectedList();
    return fSelectedCount >= Min && fSelectedFirst != nullptr;
}

void TnrwLayout::AlignEvent(TObject* Sender) {
    const auto* C = dynamic_cast<TComponent*>(Sender);
    if (C == nullptr) {
        return;
    }
    using TOp = void (TnrwLayout::*)();
    // The position in this table is the button's tag less 1, so the order must match the tags of
    // the palette. Tag 1 aligns left edges and tag 18 sends to the back; tags outside 1 to 18 do
    // nothing.
    static const TOp Ops[] = {&TnrwLayout::AlignLeftEdges,
                              &TnrwLayout::AlignHorizontalCenters,
                              &TnrwLayout::AlignCenterHorizontallyInWindow,
                              &TnrwLayout::AlignSpaceEquallyHorizontally,
                              &TnrwLayout::AlignRightEdges,
                              &TnrwLayout::AlignTops,
                              &TnrwLayout::AlignVerticalCenters,
                              &TnrwLayout::AlignCenterVerticallyInWindow,
                              &TnrwLayout::AlignSpaceEquallyVertically,
                              &TnrwLayout::AlignBottoms,
                              &TnrwLayout::AlignLeftMargin,
                              &TnrwLayout::AlignRightMargin,
                              &TnrwLayout::AlignTopsMargin,
                              &TnrwLayout::AlignBottomsMargin,
                              &TnrwLayout::AlignMarginTops,
                              &TnrwLayout::AlignMarginBottoms,
                              &TnrwLayout::AlignBringToFront,
                              &TnrwLayout::AlignSendToBack};
    const Int64 Tag = C->Tag();
    if (Tag >= 1 && Tag <= 18) {
        (this->*Ops[Tag - 1])();
    }
}

void TnrwLayout::AlignLeftEdges() {
    if (CanAlign(2)) {
        EditLeft(fSelectedFirst->Left());
    }
}

void TnrwLayout::AlignTops() {
    if (CanAlign(2)) {
        EditTop(fSelectedFirst->Top());
    }
}

void TnrwLayout::AlignHorizontalCenters() {
    if (!CanAlign(2)) {
        return;
    }
    const TnrwControl* R = fSelectedFirst;
    // The reference item gives the centre and stays where it is. At 40 with a width of 60 its
    // centre is 70, so an item 20 wide moves to 60.
    const Integer Mid = R->Left() + nrwFrame::RoundEven(R->Width() / 2.0);
    for (TnrwControl* C : fSelectedList) {
        C->SetLeft(Mid - nrwFrame::RoundEven(C->Width() / 2.0));
    }
    ModifyReport();
}

void TnrwLayout::AlignVerticalCenters() {
    if (!CanAlign(2)) {
        return;
    }
    const TnrwControl* R = fSelectedFirst;
    const Integer Mid = R->Top() + nrwFrame::RoundEven(R->Height() / 2.0);
    for (TnrwControl* C : fSelectedList) {
        C->SetTop(Mid - nrwFrame::RoundEven(C->Height() / 2.0));
    }
    ModifyReport();
}

void TnrwLayout::AlignRightEdges() {
    if (!CanAlign(2)) {
        return;
    }
    // Each item keeps its width and moves so that it ends where the reference item does. With the
    // reference ending at 100, an item 30 wide goes to 70.
    const Integer Right = fSelectedFirst->Left() + fSelectedFirst->Width();
    for (TnrwControl* C : fSelectedList) {
        C->SetLeft(Right - C->Width());
    }
    ModifyReport();
}

void TnrwLayout::AlignBottoms() {
    if (!CanAlign(2)) {
        return;
    }
    const Integer Bottom = fSelectedFirst->Top() + fSelectedFirst->Height();
    for (TnrwControl* C : fSelectedList) {
        C->SetTop(Bottom - C->Height());
    }
    ModifyReport();
}

void TnrwLayout::AlignCenterHorizontallyInWindow() {
    if (!CanAlign(1)) {
        return;
    }
    // The selection moves as one block, so the distances within it stay. Lo and Hi become the
    // outer edges of all selected items.
    Integer Lo = fSelectedList.front()->Left(), Hi = Lo + fSelectedList.front()->Width();
    for (const TnrwControl* C : fSelectedList) {
        Lo = std::min(Lo, C->Left());
        Hi = std::max(Hi, C->Left() + C->Width());
    }
    const Integer ML = MarginPixels(MarginLeft()), MR = MarginPixels(MarginRight());
    // The target is the middle between the two margins. With a page 801 wide, margins of 29 and a
    // block from 100 to 200, the middle is 401, the shift is 251 and the block ends up from 351 to
    // 451.
    const Integer Shift = ML + nrwFrame::RoundEven((PagePanel()->Width() - MR - ML + 1) / 2.0) - Lo -
                          nrwFrame::RoundEven((Hi - Lo) / 2.0);
    if (Shift != 0) {
        for (TnrwControl* C : fSelectedList) {
            C->SetLeft(C->Left() + Shift);
        }
    }
    ModifyReport();
}

void TnrwLayout::AlignCenterVerticallyInWindow() {
    if (!CanAlign(1)) {
        return;
    }
    Integer Lo = fSelectedList.front()->Top(), Hi = Lo + fSelectedList.front()->Height();
    for (const TnrwControl* C : fSelectedList) {
        Lo = std::min(Lo, C->Top());
        Hi = std::max(Hi, C->Top() + C->Height());
    }
    Integer a = 0, b = 0;
    // Vertically the items are centred within the section that holds the reference item, and
    // guides are not considered.
    GetTopBottom(fSelectedFirst->Top(), a, b, false);
    // The distance is the block's middle less the section's middle. A block from 120 to 140 in a
    // section from 100 to 200 gives 130 - 150 = -20, and subtracting it moves the items down by
    // 20.
    const Integer d = (nrwFrame::RoundEven((Hi - Lo) / 2.0) + Lo) - (nrwFrame::RoundEven((b - a) / 2.0) + a);
    if (d != 0) {
        for (TnrwControl* C : fSelectedList) {
            C->SetTop(C->Top() - d);
        }
    }
    ModifyReport();
}

// Spreads the left or top edges evenly between the first and last item, which stay in place. Edges
// at 10, 20 and 100 become 10, 55 and 100. Only the edges are spaced evenly, so items of different
// sizes still have different gaps. Fewer than three items leave nothing to spread.
void TnrwLayout::SpaceEqually(bool Horizontal) {
    UpdateSelectedList();
    fSelectedCount = static_cast<Integer>(fSelectedList.size());
    if (fSelectedCount < 3) {
        return;
    }
    // A copy is sorted so that the cached list keeps its child order; items at the same position
    // stay in that order as well.
    std::vector<TnrwControl*> Items = fSelectedList;
    auto Pos = [Horizontal](const TnrwControl* C) { return Horizontal ? C->Left() : C->Top(); };
    std::stable_sort(Items.begin(), Items.end(),
                     [&](const TnrwControl* A, const TnrwControl* B) { return Pos(A) < Pos(B); });
    const Integer First = Pos(Items.front()), Last = Pos(Items.back());
    const Integer n = static_cast<Integer>(Items.size());
    for (Integer k = 1; k <= n - 2; ++k) {
        // The cast makes the division work on fractions, and computing from the first edge each
        // time keeps rounding errors from adding up.
        const Integer V = First + nrwFrame::RoundEven(static_cast<double>(k) * (Last - First) / (n - 1));
        if (Horizontal) {
            Items[static_cast<std::size_t>(k)]->SetLeft(V);
        } else {
            Items[static_cast<std::size_t>(k)]->SetTop(V);
        }
    }
    ModifyReport();
}

void TnrwLayout::AlignSpaceEquallyHorizontally() {
    SpaceEqually(true);
}

void TnrwLayout::AlignSpaceEquallyVertically() {
    SpaceEqually(false);
}

void TnrwLayout::AlignLeftMargin() {
    if (fSelectedCount >= 1) {
        EditLeft(MarginPixels(MarginLeft()));
    }
}

// With a single item the reference moves alone; the report is told in every case (a move of
// one item is a change the close must not lose).
void TnrwLayout::AlignRightMargin() {
    if (!CanAlign(1)) {
        return;
    }
    // The added 1 puts the item's last column on the red margin line. The reference item goes
    // first, and the others then line up with its right edge.
    fSelectedFirst->SetLeft(PagePanel()->Width() - MarginPixels(MarginRight()) - fSelectedFirst->Width() + 1);
    if (fSelectedCount >= 2) {
        AlignRightEdges();
    } else {
        ModifyReport();
    }
}

void TnrwLayout::AlignTopsMargin() {
    if (!CanAlign(1)) {
        return;
    }
    Integer a = 0, b = 0;
    // The limit is the section's upper line or the closest guide between it and the item,
    // whichever is lower. Without a section above, the page margin takes its place.
    GetTopBottom(fSelectedFirst->Top(), a, b, true);
    fSelectedFirst->SetTop(a);
    if (fSelectedCount >= 2) {
        AlignTops();
    } else {
        ModifyReport();
    }
}

void TnrwLayout::AlignBottomsMargin() {
    if (!CanAlign(1)) {
        return;
    }
    Integer a = 0, b = 0;
    GetTopBottom(fSelectedFirst->Top(), a, b, true);
    // The limit is found from the item's top, so its section or the guide just below decides. The
    // item is then moved to end there.
    fSelectedFirst->SetTop(b - fSelectedFirst->Height());
    if (fSelectedCount >= 2) {
        AlignBottoms();
    } else {
        ModifyReport();
    }
}

// Closes the space above the reference item by moving the page content and not just the item. With
// the line above at 100 and the item at 130, everything from 130 down moves up by 30, later
// section lines included.
void TnrwLayout::AlignMarginTops() {
    if (!CanAlign(1)) {
        return;
    }
    Integer ITop = -1, IBottom = -1;
    GetTopBottomIndex(fSelectedFirst->Top(), ITop, IBottom);
    const Integer t = ITop >= 0 ? GetSectionBottom(ITop) : MarginPixels(MarginTop());
    // These two fields normally come from a mouse drag; here they tell MoveSections where to start
    // and where to go.
    fStartMouse.Y = fSelectedFirst->Top();
    fRect.Top = t;
    MoveSections();
    FramePaint(this);
}

// Fits the section to the reference item by moving its lower line to the item's bottom edge. With
// the item ending at 150 and the line at 190, the line and everything below it move up by 40.
// Without a line below the item nothing happens.
void TnrwLayout::AlignMarginBottoms() {
    if (!CanAlign(1)) {
        return;
    }
    Integer ITop = -1, IBottom = -1;
    GetTopBottomIndex(fSelectedFirst->Top(), ITop, IBottom);
    if (IBottom < 0) {
        return;
    }
    fStartMouse.Y = GetSectionBottom(IBottom);
    fRect.Top = fSelectedFirst->Top() + fSelectedFirst->Height();
    MoveSections();
    FramePaint(this);
}

void TnrwLayout::AlignBringToFront() {
    bool Any = false;
    for (TnrwControl* C : ItemControls()) {
        if (C->Selected() != nrwSelectedNone) {
            // The items are raised in child order, so they keep their order among themselves. That
            // order changes the child list, which is why the cached selection has to be rebuilt.
            C->BringToFront();
            Any = true;
        }
    }
    if (Any) {
        fSelectedListUpDate = true;
        ModifyReport();
    }
}

void TnrwLayout::AlignSendToBack() {
    std::vector<TnrwControl*> Items = ItemControls();
    bool Any = false;
    // Each goes behind the ones sent before it, so they are visited from the last.
    for (auto It = Items.rbegin(); It != Items.rend(); ++It) {
        if ((*It)->Selected() != nrwSelectedNone) {
            (*It)->SendToBack();
            Any = true;
        }
    }
    // The items were just sent behind the paint box, which would cover them and no longer be child
    // 0, so it goes to the back once more.
    pntPage->SendToBack();
    if (Any) {
        fSelectedListUpDate = true;
        ModifyReport();
    }
}

void TnrwLayout::AlignToGrid() {
    bool Any = false;
    for (TnrwControl* C : ItemControls()) {
        if (C->Selected() != nrwSelectedNone) {
            TRect B = C->BoundsRect();
            // Both corners are fitted to the grid, so an item may change its size as well as its
            // place. Without a custom grid the bounds come back unchanged.
            SnapBoundsToGrid(B);
            C->SetBoundsRect(B);
            Any = true;
        }
    }
    if (Any) {
        ModifyReport();
    }
}

// Finds the closest section line at or above a position and the closest one below it. A line
// exactly at the position counts as above. The lines are compared by position and not by slot, and
// -1 means that there is none on that side.
void TnrwLayout::GetTopBottomIndex(Integer _Pos, Integer& _AITop, Integer& _AIBottom) const {
    _AITop = -1;
    _AIBottom = -1;
    Integer BestTop = 0, BestBottom = 0;
    for (Integer i = 0; i < SlotCount; ++i) {
        const TnrwSection* L = Sections[static_cast<std::size_t>(i)].Section;
        if (L == nullptr) {
            continue;
        }
        const Integer B = L->Top();
        if (B > _Pos && (_AIBottom < 0 || B < BestBottom)) {
            _AIBottom = i;
            BestBottom = B;
        }
        if (B <= _Pos && (_AITop < 0 || B > BestTop)) {
            _AITop = i;
            BestTop = B;
        }
    }
}

// Gives the room around a position: the margins to begin with, then the neighbouring section lines
// where they exist, and on request the guides between them.
void TnrwLayout::GetTopBottom(Integer _Pos, Integer& _ATop, Integer& _ABottom, bool _AGuide) const {
    _ATop = MarginPixels(MarginTop());
    _ABottom = PagePanel()->Height() - MarginPixels(MarginBottom());
    Integer ITop = -1, IBottom = -1;
    GetTopBottomIndex(_Pos, ITop, IBottom);
    if (ITop >= 0) {
        _ATop = GetSectionBottom(ITop);
    }
    if (IBottom >= 0) {
        _ABottom = GetSectionBottom(IBottom);
    }
    if (!_AGuide) {
        return;
    }
    TPanel* Pg = PagePanel();
    for (int i = 1; i < Pg->ControlCount(); ++i) {
        if (const auto* G = dynamic_cast<const TnrwGuide*>(Pg->Controls(i))) {
            const Integer g = G->Top();
            // A guide only ever narrows the room, so after the loop the closest guide on each side
            // is left, in whatever order the guides come.
            if (_Pos < g && g < _ABottom) {
                _ABottom = g;
            } else if (_Pos >= g && g > _ATop) {
                _ATop = g;
            }
        }
    }
}

// ---- The private clipboard

namespace {
// StreamCopy passes this to the reader, which is to create only these classes. A new item class
// has to be listed here as well as in the registration above.
bool IsItemClass(TClass C) {
    for (TClass K : {TnrwLabel::StaticClass(), TnrwMemo::StaticClass(), TnrwRichEdit::StaticClass(),
                     TnrwShape::StaticClass(), TnrwImage::StaticClass(), TnrwGrafico::StaticClass(),
                     TnrwBarCode::StaticClass(), TnrwSection::StaticClass(), TnrwGuide::StaticClass()}) {
        if (C == K) {
            return true;
        }
    }
    return false;
}

// A new control of the item's class with its streamed properties, owned by and put on Parent.
TnrwControl* StreamCopy(TnrwControl* Item, TWinControl* Parent) {
    TMemoryStream Stream;
    rtl::WriteComponent(Stream, Item);
    // The stream stands at its end after writing, so it goes back to the start before reading.
    Stream.SetPosition(0);
    TReadOptions Options;
    Options.RootClass = TnrwControl::StaticClass();
    Options.AllowClass = IsItemClass;
    // The smart pointer frees the component if it turns out not to be an item. Only after the cast
    // succeeds is it released to its new owner.
    std::unique_ptr<TComponent> Read(rtl::ReadComponent(Stream, nullptr, Options));
    auto* C = dynamic_cast<TnrwControl*>(Read.get());
    if (C == nullptr) {
        return nullptr;
    }
    Read.release();
    // The copy leaves the owner it may have received while being read, since a component should
    // have just one. It is then owned by the panel it sits on and goes away with it.
    if (C->Owner() != nullptr) {
        C->Owner()->RemoveComponent(C);
    }
    Parent->InsertComponent(C);
    C->SetParent(Parent);
    return C;
}
}  // namespace

bool TnrwLayout::CopyObjects() {
    std::vector<TnrwControl*> Items;
    for (TnrwControl* C : ItemControls()) {
        if (C->Selected() != nrwSelectedNone) {
            Items.push_back(C);
        }
    }
    // With nothing selected the earlier contents of the clipboard are kept.
    if (Items.empty()) {
        return false;
    }
    for (int i = fInternalClipboard->ControlCount() - 1; i >= 0; --i) {
        delete fInternalClipboard->Controls(i);
    }
    // An item that cannot be copied is reported, and the others are still copied.
    for (TnrwControl* C : Items) {
        try {
            StreamCopy(C, fInternalClipboard);
        } catch (const std::exception& E) {
            nDialogs::nShowException(E);
        }
    }
    return true;
}

bool TnrwLayout::CutObjects() {
    // The copy has to come first, because the scan frees the selected items.
    const bool Result = CopyObjects();
    ScanControls(this, nrwScanCutControls);
    return Result;
}

bool TnrwLayout::PasteObjects() {
    // The pasted items are to be the only ones selected afterwards.
    ScanControls(this, nrwScanSelectNone);
    const int Count = fInternalClipboard->ControlCount();
    TnrwControl* Last = nullptr;
    for (int i = 0; i < Count; ++i) {
        auto* Copy = dynamic_cast<TnrwControl*>(fInternalClipboard->Controls(i));
        if (Copy == nullptr) {
            continue;
        }
        TnrwControl* C = nullptr;
        try {
            C = StreamCopy(Copy, PagePanel());
        } catch (const std::exception& E) {
            nDialogs::nShowException(E);
        }
        if (C == nullptr) {
            continue;
        }
        // The copy arrives with the name of its original, which may still be on the page, so it
        // gets a fresh one made from the word for its kind.
        C->SetObjectName(AutoName(QString(), C->ObjectType()));
        // The shift of 4 pixels keeps the copy from hiding its original. The clipboard keeps the
        // first position, so pasting twice puts both copies on the same place.
        C->SetBounds(C->Left() + 4, C->Top() + 4, C->Width(), C->Height());
        BindMouse(C);
        // The copy was streamed while its original was selected, so the state came along. It is
        // cleared directly, because otherwise SetSelected could see the same value, return early
        // and never make the copy the reference item.
        C->fSelected = nrwSelectedNone;
        C->OnChangeSelected = MakeEvent(this, &TnrwLayout::DoChangeSelected);
        JoinSelection(C);
        Last = C;
    }
    if (Last != nullptr) {
        ModifyReport();
        if (TfrmnrwDesign* D = ActiveDesigner()) {
            D->LoadNames();
            D->SetSelectedCount(fSelectedCount);
            D->SetSelectedObject(Last);
        }
    }
    // The result tells whether the clipboard held something, not whether every copy succeeded.
    return Count > 0;
}

// ---- Section editor

bool TnrwLayout::EditSection(Integer iSection) {
    if (iSection < 0 || iSection >= SlotCount || Sections[static_cast<std::size_t>(iSection)].Section == nullptr) {
        return false;
    }
    // The dialog is created at the first use and then kept; the layout owns it.
    if (frmnrwEditSection == nullptr) {
        frmnrwEditSection = new TfrmnrwEditSection(this);
    }
    const bool Ok = frmnrwEditSection->Execute(*this, iSection);
    if (Ok) {
        // After a confirmed edit an open or hidden designer reloads its section list, so that it
        // does not go on showing the old values.
        if (TfrmnrwDesign* D = ActiveDesigner()) {
            D->LoadSections();
        }
    }
    return Ok;
}
