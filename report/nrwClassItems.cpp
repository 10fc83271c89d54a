// Report items and sections: defaults, copies and the read hooks that put them into a report.
#include <QStringList>

#include "platform/richtext/RichTextDocument.h"
#include "platform/widgets/Bitmap.h"
#include "query/npqClass/npqNames.h"
#include "report/nrwClass.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"

namespace {

// The last component of Class among those Owner owns, nullptr when none: what the reader put
// inside an item.
template <class T>
T* LastOwned(TComponent* Owner) {
    // Counts down so that the first match is the component added last. When a definition holds two
    // charts or barcodes inside one item, the later one is used.
    for (int I = Owner->ComponentCount() - 1; I >= 0; --I) {
        if (auto* C = dynamic_cast<T*>(Owner->Components(I))) {
            return C;
        }
    }
    return nullptr;
}

// Frees what Holder holds and gives it Value alone; errors become
// EnpqError "Erro: <cause>".
template <class T>
void Replace(std::unique_ptr<T>& Holder, T* Value) {
    // Null keeps the current object. The second test is needed because reset() on the pointer
    // already held would delete the object and leave Holder pointing at freed memory.
    if (Value == nullptr || Value == Holder.get()) {
        return;
    }
    try {
        // The owner has to let go before Holder takes over, otherwise both would delete Value. A
        // component without an owner passes straight to Holder.
        if (Value->Owner() != nullptr) {
            Value->Owner()->RemoveComponent(Value);
        }
        // The previous object is destroyed here, so a pointer obtained from the item's getter
        // before the call must not be used after it.
        Holder.reset(Value);
    } catch (const Exception& E) {
        throw EnpqError(QStringLiteral("Erro: %1").arg(E.Message()));
    }
}

}  // namespace

// ---- TnpqObject -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqObject) {
    P.String("Name", &TnpqObject::Name, &TnpqObject::SetName);
    P.Boolean("Enabled", &TnpqObject::Enabled, &TnpqObject::SetEnabled).Default(true);
    P.Integer("Top", &TnpqObject::Top, &TnpqObject::SetTop).NoDefault();
    P.Integer("Left", &TnpqObject::Left, &TnpqObject::SetLeft).NoDefault();
    P.Integer("Height", &TnpqObject::Height, &TnpqObject::SetHeight).NoDefault();
    P.Integer("Width", &TnpqObject::Width, &TnpqObject::SetWidth).NoDefault();
}

// The owner argument is ignored and the base gets nullptr, so passing an owner does not hand over
// the item's lifetime. Whoever creates an item must free it or give it to a report.
TnpqObject::TnpqObject(TComponent* /*AOwner*/) : TComponent(nullptr) {}

TnpqObject::~TnpqObject() {
    // An item inside a report tells it before going away, so FParent must be either null or a
    // report that is still alive.
    if (FParent != nullptr) {
        FParent->DetachObject(this);
    }
}

void TnpqObject::SetName(const QString& Value) {
    // The comparison uses the cut name, not the one passed in. Two long names that differ only in
    // the part Cut removes count as the same, and the report is not notified.
    const QString Cut = npqNames::Cut(Value);
    if (Cut == FItemName) {
        return;
    }
    // Stored before NamesChanged, so a report that looks at its items during that call finds the
    // new name.
    FItemName = Cut;
    if (FParent != nullptr) {
        FParent->NamesChanged();
    }
}

// A null source or one of another class leaves the item untouched, without an error. The parent
// and the object type are not copied: the target stays where it is and what it is.
void TnpqObject::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnpqObject*>(Source);
    if (S == nullptr) {
        return;
    }
    // Goes through the setter, unlike the other fields, so that the target's own report learns of
    // the new name.
    SetName(S->Name());
    FEnabled = S->FEnabled;
    FTop = S->FTop;
    FLeft = S->FLeft;
    FHeight = S->FHeight;
    FWidth = S->FWidth;
}

TComponent* TnpqObject::GetParentComponent() const {
    return FParent;
}

// Read hook: the reader names the parent and the report takes the item in through LoadObject. A
// parent that is no report is ignored, and the item then stays without one.
void TnpqObject::SetParentComponent(TComponent* Value) {
    if (auto* Report = dynamic_cast<TnrwReport*>(Value)) {
        Report->LoadObject(this);
    }
}

// ---- TnpqLabel ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqLabel) {
    P.Enum("Alignment", &TnpqLabel::Alignment).Default(npqaLeftJustify);
    P.String("Caption", &TnpqLabel::Caption, &TnpqLabel::SetCaption);
    P.Integer("Color", &TnpqLabel::Color).Default(clWhite).TypeName("TColor");
    // The font is written only when it differs from the default label font, as IsFontStored
    // decides.
    P.Object("Font", &TnpqLabel::Font, &TnpqLabel::SetFont).Stored(&TnpqLabel::IsFontStored);
}

TnpqLabel::TnpqLabel(TComponent* AOwner) : TnpqLabel(npqObjectLabel) {
    (void)AOwner;
}

// Shared by plain labels and memos, which differ here only in the Kind they pass.
TnpqLabel::TnpqLabel(TnpqObjectType Kind) : TnpqObject(nullptr), FFont(std::make_unique<TFont>()) {
    SetObjectTypeValue(Kind);
    // The size 8 must match the one in IsFontStored. If only one changes, untouched labels count
    // as having a font of their own.
    npqUtil::SetDefaultLabelFont(FFont.get(), 8);
}

TnpqLabel::~TnpqLabel() = default;

void TnpqLabel::SetFont(TFont* Value) {
    if (Value != nullptr) {
        // Copies the settings into the label's own font, so the caller keeps Value and FFont is
        // never null.
        FFont->Assign(Value);
    }
}

bool TnpqLabel::IsFontStored() const {
    return !npqUtil::IsDefaultLabelFont(FFont.get(), 8);
}

// A memo is also a label, so a label can be assigned from a memo and takes its caption, colour and
// font while remaining a label. The reverse does nothing, since TnpqMemo::Assign accepts memos
// alone.
void TnpqLabel::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnpqLabel*>(Source);
    if (S == nullptr) {
        return;
    }
    TnpqObject::Assign(S);
    Alignment = S->Alignment;
    FCaption = S->FCaption;
    Color = S->Color;
    FFont->Assign(S->FFont.get());
}

// ---- TnpqMemo -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqMemo) {
    P.Strings("Memo", &TnpqMemo::Memo, &TnpqMemo::SetMemo);
}

TnpqMemo::TnpqMemo(TComponent* /*AOwner*/) : TnpqLabel(npqObjectMemo), FMemo(std::make_unique<TStringList>()) {
    // A new memo has one empty line: Count() is 1, yet GetText returns an empty string.
    FMemo->Add(QString());
}

TnpqMemo::~TnpqMemo() = default;

void TnpqMemo::SetMemo(TStrings* Value) {
    if (Value != nullptr) {
        FMemo->Assign(*Value);
    }
}

QString TnpqMemo::GetText() const {
    QStringList Lines;
    Lines.reserve(FMemo->Count());
    for (int I = 0; I < FMemo->Count(); ++I) {
        Lines.append(FMemo->Strings(I));
    }
    // The break goes between lines only: "A" and "B" give "A\r\nB", with none at the end. A
    // trailing empty line therefore shows up as a final break.
    return Lines.join(QStringLiteral("\r\n"));
}

void TnpqMemo::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnpqMemo*>(Source);
    if (S == nullptr) {
        return;
    }
    TnpqLabel::Assign(S);
    FMemo->Assign(*S->FMemo);
}

// ---- TnpqRichText ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqRichText) {
    P.Strings("Memo", &TnpqRichText::Memo, &TnpqRichText::SetMemo);
}

TnpqRichText::TnpqRichText(TComponent* /*AOwner*/)
    : TnpqObject(nullptr), FMemo(std::make_unique<TStringList>()), FRichEdit(std::make_unique<TRichTextDocument>()) {
    SetObjectTypeValue(npqObjectRichText);
    FMemo->Add(QString());
}

TnpqRichText::~TnpqRichText() = default;

void TnpqRichText::SetMemo(TStrings* Value) {
    if (Value != nullptr) {
        FMemo->Assign(*Value);
    }
}

// Copies the document's content into the item's own one, so Value may be freed afterwards. Null
// keeps the present content.
void TnpqRichText::SetRichEdit(const TRichTextDocument* Value) {
    if (Value != nullptr) {
        FRichEdit->CopyFrom(*Value);
    }
}

void TnpqRichText::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnpqRichText*>(Source);
    if (S == nullptr) {
        return;
    }
    TnpqObject::Assign(S);
    SetRichEdit(S->FRichEdit.get());
}

// ---- TnpqShape ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqShape) {
    P.Object("Pen", &TnpqShape::Pen, &TnpqShape::SetPen);
    P.Object("Brush", &TnpqShape::Brush, &TnpqShape::SetBrush);
    P.Enum("ObjectType", &TnpqShape::ObjectType, &TnpqShape::SetObjectType).NoDefault();
}

TnpqShape::TnpqShape(TComponent* /*AOwner*/)
    : TnpqObject(nullptr), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    SetObjectTypeValue(npqObjectRectangle);
    // The colour first: setting it makes a clear brush solid.
    FBrush->SetColor(clWhite);
    FBrush->SetStyle(bsClear);
}

TnpqShape::~TnpqShape() = default;

void TnpqShape::SetPen(TPen* Value) {
    if (Value != nullptr) {
        FPen->Assign(Value);
    }
}

void TnpqShape::SetBrush(TBrush* Value) {
    if (Value != nullptr) {
        FBrush->Assign(Value);
    }
}

void TnpqShape::SetObjectType(TnpqObjectType Value) {
    // Relies on the enum order: the shape kinds must stay contiguous from npqObjectRectangle to
    // npqObjectVertLine. A kind outside that range is dropped silently, so a new shape given
    // npqObjectLabel remains a rectangle.
    if (Value >= npqObjectRectangle && Value <= npqObjectVertLine) {
        SetObjectTypeValue(Value);
    }
}

void TnpqShape::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnpqShape*>(Source);
    if (S == nullptr) {
        return;
    }
    TnpqObject::Assign(S);
    FPen->Assign(S->FPen.get());
    FBrush->Assign(S->FBrush.get());
    // The kind is copied here, unlike in the other items, because one class covers several shapes.
    SetObjectTypeValue(S->ObjectType());
}

// ---- TnpqImage ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqImage) {
    P.Object("Image", &TnpqImage::Image, &TnpqImage::SetImage);
}

TnpqImage::TnpqImage(TComponent* /*AOwner*/) : TnpqObject(nullptr), FImage(std::make_unique<TBitmap>()) {
    SetObjectTypeValue(npqObjectImage);
}

TnpqImage::~TnpqImage() = default;

void TnpqImage::SetImage(TBitmap* Value) {
    // Assigning the bitmap to itself is skipped. Null is not filtered as it is for pens and
    // brushes, but passed on to the bitmap's Assign.
    if (Value != FImage.get()) {
        FImage->Assign(Value);
    }
}

void TnpqImage::SetFileName(const QString& Value) {
    if (Value == FFileName || Value == QLatin1String("<none>")) {
        return;
    }
    try {
        FImage->LoadFromFile(Value);
    } catch (const Exception& E) {
        // A failed load is shown to the user rather than thrown. FFileName keeps its old value, so
        // the same name can be tried again.
        npqUtil::ShowMessageDlg(E.Message(), mtError, TMsgDlgButtons{mbOK});
        return;
    }
    // The item takes the picture's size, replacing whatever height and width it had. A caller that
    // wants another size must set it after the file name.
    SetHeight(FImage->Height());
    SetWidth(FImage->Width());
    FFileName = Value;
}

void TnpqImage::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnpqImage*>(Source);
    if (S == nullptr) {
        return;
    }
    TnpqObject::Assign(S);
    FImage->Assign(S->FImage.get());
}

// ---- TnpqGrafico ----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqGrafico) {}

TnpqGrafico::TnpqGrafico(TComponent* /*AOwner*/) : TnpqObject(nullptr), FChart(std::make_unique<TnrwDBChart>()) {
    SetObjectTypeValue(npqObjectGrafico);
}

TnpqGrafico::~TnpqGrafico() {
    // A chart read inside the item and not taken yet is owned as a component.
    DestroyComponents();
}

// Copies into the chart already held and leaves Value with the caller, whereas LoadGrafico takes
// ownership of the object passed.
void TnpqGrafico::SetChart(TnrwDBChart* Value) {
    if (Value != nullptr && Value != FChart.get()) {
        FChart->Assign(Value);
    }
}

void TnpqGrafico::LoadGrafico(TnrwDBChart* Value) {
    Replace(FChart, Value);
}

void TnpqGrafico::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnpqGrafico*>(Source);
    if (S == nullptr) {
        return;
    }
    TnpqObject::Assign(S);
    SetChart(S->FChart.get());
}

void TnpqGrafico::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    TnpqObject::GetChildren(Proc, Root);
    // The chart is streamed as a child, not as a property, so it has to be handed to Proc here. On
    // reading it comes back as an owned component, which Loaded moves into FChart.
    Proc(FChart.get());
}

void TnpqGrafico::Loaded() {
    TnpqObject::Loaded();
    // Runs once reading is done. Without a chart in the definition, the one made by the
    // constructor stays; any further charts remain owned components until the destructor frees
    // them.
    if (auto* Read = LastOwned<TnrwDBChart>(this)) {
        LoadGrafico(Read);
    }
}

// ---- TnpqBarcode ----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqBarcode) {}

TnpqBarcode::TnpqBarcode(TComponent* /*AOwner*/) : TnpqObject(nullptr), FBarcode(std::make_unique<TnBarcode>()) {
    SetObjectTypeValue(npqObjectBarcode);
}

TnpqBarcode::~TnpqBarcode() {
    // Frees barcodes that were read but not taken. The one in FBarcode was removed from the
    // component list by Replace, so it is not deleted twice.
    DestroyComponents();
}

void TnpqBarcode::SetBarCode(TnBarcode* Value) {
    if (Value != nullptr && Value != FBarcode.get()) {
        FBarcode->Assign(Value);
    }
}

void TnpqBarcode::LoadBarCode(TnBarcode* Value) {
    // Ownership passes to the item, so Value must be on the heap and not held by another smart
    // pointer.
    Replace(FBarcode, Value);
}

void TnpqBarcode::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnpqBarcode*>(Source);
    if (S == nullptr) {
        return;
    }
    TnpqObject::Assign(S);
    SetBarCode(S->FBarcode.get());
}

void TnpqBarcode::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    TnpqObject::GetChildren(Proc, Root);
    Proc(FBarcode.get());
}

void TnpqBarcode::Loaded() {
    TnpqObject::Loaded();
    // Same handover as for the chart: the barcode read last replaces the constructor's one.
    if (auto* Read = LastOwned<TnBarcode>(this)) {
        LoadBarCode(Read);
    }
}

// ---- TnpqSection ----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqSection) {
    P.Integer("Position", &TnpqSection::Position, &TnpqSection::SetPosition).NoDefault();
    // Names the section's slot in the report. Loaded depends on it, so it must have been read by
    // then.
    P.Integer("SectionIndex", &TnpqSection::SectionIndex).NoDefault();
    P.String("GroupField", &TnpqSection::GroupField, &TnpqSection::SetGroupField);
    P.Boolean("StartPage", &TnpqSection::StartPage).Default(false);
    P.Boolean("StartNumber", &TnpqSection::StartNumber).Default(false);
    P.Boolean("IsPrinted", &TnpqSection::IsPrinted).Default(true);
    P.Integer("ColumnCount", &TnpqSection::ColumnCount).Default(0);
    P.Integer("ColumnWidth", &TnpqSection::ColumnWidth).Default(0);
    P.Boolean("PrintOnEndText", &TnpqSection::PrintOnEndText).Default(false);
}

TnpqSection::TnpqSection(TComponent* /*AOwner*/) : TComponent(nullptr) {}

// SectionIndex and the parent are left out, so the target keeps its own slot and report and takes
// over only the settings.
void TnpqSection::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnpqSection*>(Source);
    if (S == nullptr) {
        return;
    }
    SetPosition(S->FPosition);
    FGroupField = S->FGroupField;
    StartPage = S->StartPage;
    StartNumber = S->StartNumber;
    IsPrinted = S->IsPrinted;
    // Not among the properties declared above, so it passes between copies but is not part of the
    // definition text.
    IsActive = S->IsActive;
    ColumnCount = S->ColumnCount;
    ColumnWidth = S->ColumnWidth;
    PrintOnEndText = S->PrintOnEndText;
}

TComponent* TnpqSection::GetParentComponent() const {
    return FParent;
}

void TnpqSection::SetParentComponent(TComponent* Value) {
    // The reader's owner keeps the section until Loaded knows its slot.
    if (auto* Report = dynamic_cast<TnrwReport*>(Value)) {
        FParent = Report;
    }
}

void TnpqSection::Loaded() {
    TComponent::Loaded();
    // The slot is known only now that SectionIndex has been read. The comparison keeps a section
    // already in its slot from being loaded again, and a section read without a report is left
    // alone.
    if (FParent != nullptr && FParent->GetSections(SectionIndex) != this) {
        FParent->LoadSection(this);
    }
}
