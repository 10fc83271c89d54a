// The report: construction, the item list (creators, lookups, removal, order), copies, streaming
// hooks and the registration of the report classes.
#include <QFileInfo>
#include <algorithm>

#include "core/nUtilArquivo/Caminhos.h"
#include "platform/classes/Filer.h"
#include "platform/rtl/Numbers.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqParams.h"
#include "ui/nFraListaMensagem_U.h"
#include "report/nrwClass.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwPreview.h"

namespace {

// Stands for an image without a file. AddImage accepts it without a dialog or an existence check,
// which AssignLayout uses when it recreates images.
const QString NoneFile = QStringLiteral("<none>");

Integer ScreenPixelsPerInch() {
    return rtl::Screen().PixelsPerInch();
}

}  // namespace

// Entries with a getter and a setter go through the setter when a value is read, while those
// naming a plain field, such as Grid or Atividade, store it directly. A property name is part of
// the saved form, so renaming one breaks the reading of existing reports.
TARNEX_IMPLEMENT_CLASS(TnrwReport) {
    P.Boolean("ReloadOnExecute", &TnrwReport::ReloadOnExecute).NoDefault();
    P.Object("Labels", &TnrwReport::Labels, &TnrwReport::SetLabels);
    P.Enum("UseTable", &TnrwReport::UseTable, &TnrwReport::SetUseTable).Default(nrwQuery);
    P.Component("Preview", &TnrwReport::Preview, &TnrwReport::SetPreview);
    P.Enum("Grid", &TnrwReport::Grid).Default(nrwGridCustom);
    P.Float("GridX", &TnrwReport::GridX).Stored(&TnrwReport::IsGridXStored);
    P.Float("GridY", &TnrwReport::GridY).Stored(&TnrwReport::IsGridYStored);
    P.String("ChaveQuebraPagina", &TnrwReport::ChaveQuebraPagina, &TnrwReport::SetChaveQuebraPagina);
    P.String("AtributosConfigRep", &TnrwReport::AtributosConfigRep, &TnrwReport::SetAtributosConfigRep);
    P.String("TipoRelatorio", &TnrwReport::TipoRelatorio, &TnrwReport::SetTipoRelatorio);
    P.Integer("Atividade", &TnrwReport::Atividade).Default(0);
    P.Event("OnBeforeReport", &TnrwReport::OnBeforeReport);
    P.Event("OnAfterReport", &TnrwReport::OnAfterReport);
    P.Event("OnBeforePage", &TnrwReport::OnBeforePage);
    P.Event("OnAfterPage", &TnrwReport::OnAfterPage);
    P.Event("OnBeforeSection", &TnrwReport::OnBeforeSection);
    P.Event("OnAfterSection", &TnrwReport::OnAfterSection);
}

// Creates one section for each slot and keeps the slots filled until destruction, which is why
// other methods can use FSections[Slot] without a null test.
TnrwReport::TnrwReport(TComponent* AOwner)
    : TnpqPowerQuery(AOwner),
      FReportForParam(std::make_unique<TnpqParamItem>()),
      FChaveQuebraPaginaListas(std::make_unique<TStringList>()),
      FLastFont(std::make_unique<TFont>()),
      FPicture(std::make_unique<TPicture>()),
      FInput(std::make_unique<TStringList>()),
      FOutput(std::make_unique<TStringList>()),
      FTempList(std::make_unique<TStringList>()),
      FPixelsPerInch(ScreenPixelsPerInch()) {
    IsReport = true;
    ResetLastFont();
    // A text that names the resolution reads back the margins it names, so it names all four.
    Page()->SetAllMarginsStored([this] { return FPixelsPerInch != ScreenPixelsPerInch(); });
    FSections.reserve(SlotCount);
    for (Integer Slot = 0; Slot < SlotCount; ++Slot) {
        // The section is created without an owner component; the report deletes it in its
        // destructor or when SetSections replaces it.
        auto* S = new TnpqSection();
        S->FParent = this;
        S->SectionIndex = Slot;
        S->SectionType = SlotType(Slot);
        S->SectionMode = SlotMode(Slot);
        S->IsPrinted = true;
        S->PrintOnEndText = Slot == 51;
        FSections.push_back(S);
    }
    ClearSections(false);
    // The input list starts with one empty line, so index 0 exists from the beginning.
    FInput->Add(QString());
}

TnrwReport::~TnrwReport() {
    for (TnpqSection* S : FSections) {
        // The link back is cut before the deletion, so a section being destroyed has no
        // half-destroyed report to turn to.
        S->FParent = nullptr;
        delete S;
    }
    FSections.clear();
    npqNames::FreeAll(FObjects);
    SetPreview(nullptr);
    // Notification answers the removal of this item by creating a new one, so the notification is
    // withdrawn before the item is deleted. The reset also empties the pointer before it deletes.
    RemoveFreeNotification(FReportForParam.get());
    FReportForParam.reset();
}

// A GridX of 6 is left out when the report is saved, so this number has to agree with the value a
// new report starts with; otherwise a saved 6 would come back as something else. The same holds
// for the 16 of GridY.
bool TnrwReport::IsGridXStored() const {
    return GridX != 6.0;
}

bool TnrwReport::IsGridYStored() const {
    return GridY != 16.0;
}

// Clears the pointers to components that can be freed from outside, so that none is left dangling.
// The parameter item is the exception: it is replaced, because other methods use it without a null
// test.
void TnrwReport::Notification(TComponent* AComponent, TOperation Operation) {
    TnpqPowerQuery::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPreview) {
        FPreview = nullptr;
    }
    if (Operation == opRemove && AComponent == FnFraListaMensagem) {
        FnFraListaMensagem = nullptr;
    }
    // A print-mode parameter freed elsewhere (one whose read failed) leaves a new one.
    if (Operation == opRemove && FReportForParam != nullptr && AComponent == FReportForParam.get()) {
        (void)FReportForParam.release();
        // The old item is already being destroyed by someone else, so the pointer was released
        // above. Assigning over a held pointer would delete the item a second time.
        FReportForParam = std::make_unique<TnpqParamItem>();
    }
}

Integer TnrwReport::InchesToPixels(double Inches) {
    // Uses the resolution of the current screen, not the FPixelsPerInch of the report: at 96
    // pixels per inch, 0.26 inches is 24.96 and becomes 25.
    return static_cast<Integer>(rtl::Round(Inches * ScreenPixelsPerInch()));
}

// ---- Item list ----------------------------------------------------------------------------------

TnpqObject* TnrwReport::GetObjects(Integer Index) const {
    // An index outside the list gives null here, while code that reads FObjects directly has to
    // check the range itself.
    return Index >= 0 && Index < ObjectCount() ? FObjects[Index] : nullptr;
}

// Replaces the item at Index and deletes the old one. The report takes over ownership of Value;
// when a check fails, nothing changes and Value stays with the caller.
void TnrwReport::SetObjects(Integer Index, TnpqObject* Value) {
    // An item listed here already would be listed twice.
    if (Index < 0 || Index >= ObjectCount() || Value == nullptr || Value->Parent() == this) {
        return;
    }
    // The former report has to let go first, or the item would be listed, and later deleted, by
    // two reports.
    if (Value->Parent() != nullptr) {
        Value->Parent()->DetachObject(Value);
    }
    // An owner component would delete the item too, so it is taken off the owner's list before the
    // report becomes responsible for it.
    if (Value->Owner() != nullptr) {
        Value->Owner()->RemoveComponent(Value);
    }
    TnpqObject* Old = FObjects[Index];
    // The old item loses its parent while still alive and is deleted only when the list holds its
    // successor, so its destruction cannot reach back into the list.
    Old->SetParent(nullptr);
    FObjects[Index] = Value;
    Value->SetParent(this);
    NamesChanged();
    delete Old;
}

TnpqSection* TnrwReport::GetSections(Integer Index) const {
    return Index >= 0 && Index < SlotCount ? FSections[Index] : nullptr;
}

void TnrwReport::SetSections(Integer Index, TnpqSection* Value) {
    // A slot is never empty, and a section is held by one slot of one report.
    if (Index < 0 || Index >= SlotCount || Value == nullptr || (Value->FParent != nullptr && Value->FParent != this) ||
        std::find(FSections.begin(), FSections.end(), Value) != FSections.end()) {
        return;
    }
    // As with the items, removal from the owner leaves the report as the only one to delete the
    // section.
    if (Value->Owner() != nullptr) {
        Value->Owner()->RemoveComponent(Value);
    }
    TnpqSection* Old = FSections[Index];
    // The new section is in place before the old one is deleted, so the slot does not hold a
    // dangling pointer in between.
    FSections[Index] = Value;
    Value->FParent = this;
    Old->FParent = nullptr;
    delete Old;
}

void TnrwReport::BuildNames() const {
    FNames.clear();
    FNames.reserve(static_cast<qsizetype>(FObjects.size()));
    // Backwards, so that the first item of a name is the one kept.
    for (Integer I = ObjectCount() - 1; I >= 0; --I) {
        // Inserting an existing key replaces its value: for the names A, B, A the entry for A is
        // first 2 and ends as 0.
        FNames.insert(npqNames::Key(FObjects[I]->Name()), I);
    }
    FNamesValid = true;
}

// Finds an item through the name index, which is rebuilt at the first lookup after a change, so a
// series of changes costs one rebuild. For an unknown name ShowError decides between an exception
// and -1; callers have to be ready for both.
Integer TnrwReport::GetObjectNameIndex(const QString& sName) const {
    const QString Name = npqNames::Cut(sName);
    if (!FNamesValid) {
        BuildNames();
    }
    const auto It = FNames.constFind(npqNames::Key(Name));
    if (It != FNames.constEnd()) {
        return It.value();
    }
    if (ShowError) {
        throw EnpqError(QStringLiteral("Erro: Nome de objeto [%1] não existe").arg(Name));
    }
    return -1;
}

// Unlike GetObjectNameIndex, this does not consult ShowError, so an unknown name gives false and
// no exception.
bool TnrwReport::ObjectNameExists(const QString& sName) const {
    if (!FNamesValid) {
        BuildNames();
    }
    return FNames.contains(npqNames::Key(npqNames::Cut(sName)));
}

// Shared by the typed lookups below. An unknown name follows ShowError and gives an exception or
// null, but an item of another class raises Message whatever ShowError says. Message is UTF-8 text
// with a %1 for the name.
template <class T>
T* TnrwReport::ItemByName(const QString& sName, const char* Message) const {
    const Integer Index = GetObjectNameIndex(sName);
    if (Index < 0) {
        return nullptr;
    }
    auto* Item = dynamic_cast<T*>(FObjects[Index]);
    if (Item == nullptr) {
        throw EnpqError(QString::fromUtf8(Message).arg(npqNames::Cut(sName)));
    }
    return Item;
}

TnpqLabel* TnrwReport::LabelByName(const QString& sName) const {
    return ItemByName<TnpqLabel>(sName, "Erro: Nome de objeto [%1] is não um objeto de Etiqueta");
}

TnpqMemo* TnrwReport::MemoByName(const QString& sName) const {
    return ItemByName<TnpqMemo>(sName, "Erro: Nome de objeto [%1] não é um objeto de Memorando");
}

TnpqShape* TnrwReport::ShapeByName(const QString& sName) const {
    return ItemByName<TnpqShape>(sName, "Erro: Nome de objeto [%1] não é um objeto de Forma");
}

TnpqImage* TnrwReport::ImageByName(const QString& sName) const {
    return ItemByName<TnpqImage>(sName, "Erro: Nome de objeto [%1] não é um objeto de Imagem");
}

TnpqGrafico* TnrwReport::GraficoByName(const QString& sName) const {
    return ItemByName<TnpqGrafico>(sName, "Erro: Nome de objeto [%1] não é um objeto de Gráfico");
}

TnpqBarcode* TnrwReport::BarcodeByName(const QString& sName) const {
    return ItemByName<TnpqBarcode>(sName, "Erro: Nome de objeto [%1] não é um objeto de BarCode");
}

// ---- Creators -----------------------------------------------------------------------------------

Integer TnrwReport::Append(TnpqObject* Item, const QString& sName, bool bEnabled, Integer iLeft, Integer iTop,
                           Integer iHeight, Integer iWidth) {
    Item->SetName(sName);
    Item->SetEnabled(bEnabled);
    Item->SetTop(iTop);
    Item->SetLeft(iLeft);
    Item->SetHeight(iHeight);
    Item->SetWidth(iWidth);
    Item->SetParent(this);
    // From here on the report owns the item and deletes it when it is removed or the list is
    // cleared.
    FObjects.push_back(Item);
    // The new item is last: it can only be the first of its name when the name is new.
    if (FNamesValid) {
        // The key comes from the item and not from sName, so the index follows the name the item
        // really holds.
        const QString Key = npqNames::Key(Item->Name());
        // A second "Total" added at the end leaves the entry of the first one alone, which gives
        // the same result as a full rebuild without its cost.
        if (!FNames.contains(Key)) {
            FNames.insert(Key, ObjectCount() - 1);
        }
    }
    return ObjectCount() - 1;
}

Integer TnrwReport::AddLabel(const QString& sName, const QString& sCaption, bool bEnabled, Integer iLeft,
                             Integer iTop, Integer iHeight, Integer iWidth) {
    auto* Item = new TnpqLabel();
    Item->SetCaption(sCaption);
    return Append(Item, sName, bEnabled, iLeft, iTop, iHeight, iWidth);
}

Integer TnrwReport::AddMemo(const QString& sName, TStrings* cStrings, bool bEnabled, Integer iLeft, Integer iTop,
                            Integer iHeight, Integer iWidth) {
    auto* Item = new TnpqMemo();
    Item->SetMemo(cStrings);
    return Append(Item, sName, bEnabled, iLeft, iTop, iHeight, iWidth);
}

Integer TnrwReport::AddRichText(const QString& sName, TStrings* cStrings, bool bEnabled, Integer iLeft,
                                Integer iTop, Integer iHeight, Integer iWidth) {
    auto* Item = new TnpqRichText();
    Item->SetMemo(cStrings);
    return Append(Item, sName, bEnabled, iLeft, iTop, iHeight, iWidth);
}

Integer TnrwReport::AddShape(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                             Integer iWidth, TnpqObjectType eType) {
    auto* Item = new TnpqShape();
    Item->SetObjectType(eType);
    return Append(Item, sName, bEnabled, iLeft, iTop, iHeight, iWidth);
}

Integer TnrwReport::AddRectangle(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                                 Integer iWidth) {
    return AddShape(sName, bEnabled, iLeft, iTop, iHeight, iWidth, npqObjectRectangle);
}

Integer TnrwReport::AddCircle(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                              Integer iWidth) {
    return AddShape(sName, bEnabled, iLeft, iTop, iHeight, iWidth, npqObjectCircle);
}

Integer TnrwReport::AddLine(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                            Integer iWidth) {
    // The type follows from the size: 1 wide and 20 high is a vertical line, 20 wide and 1 high a
    // horizontal one. Equal sides count as horizontal.
    return AddShape(sName, bEnabled, iLeft, iTop, iHeight, iWidth,
                    iWidth < iHeight ? npqObjectVertLine : npqObjectHorzLine);
}

Integer TnrwReport::AddImage(const QString& sName, const QString& sFileName, bool bEnabled, Integer iLeft,
                             Integer iTop, Integer iHeight, Integer iWidth) {
    QString FileName = sFileName;
    // A blank name asks the user for a file; cancelling returns -1 and adds no item. The copy
    // FileName is changed here, while the error message below still shows the name that was passed
    // in.
    if (npqUtil::IsBlank(FileName)) {
        if (!nUtilArquivo::SelecionarArquivo(FileName, QStringLiteral("Bitmap Images (*.BMP)|*.BMP|All Files (*.*)|*.*"),
                                             QStringLiteral("*.BMP"), QStringLiteral("Selecionar Imagem"), QString(),
                                             false)) {
            return -1;
        }
    } else if (FileName != NoneFile && !QFileInfo::exists(FileName)) {
        // A path that no longer exists is tried again by its file name alone, relative to the
        // current directory: "pics/logo.bmp" falls back to "logo.bmp". A path ending in a
        // separator has no file name and counts as not found.
        const QString Bare = QFileInfo(FileName).fileName();
        if (Bare.isEmpty() || !QFileInfo::exists(Bare)) {
            npqUtil::ShowMessageDlg(QStringLiteral("Erro: Não foi possível encontrar %1.").arg(sFileName), mtError,
                                    TMsgDlgButtons{mbOK});
            return -1;
        }
        FileName = Bare;
    }
    // Created only when the file is settled, so the early returns above have nothing to free.
    auto* Item = new TnpqImage();
    const Integer Index = Append(Item, sName, bEnabled, iLeft, iTop, iHeight, iWidth);
    Item->SetFileName(FileName);
    return Index;
}

Integer TnrwReport::AddGrafico(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                               Integer iWidth) {
    return Append(new TnpqGrafico(), sName, bEnabled, iLeft, iTop, iHeight, iWidth);
}

Integer TnrwReport::AddBarcode(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                               Integer iWidth) {
    return Append(new TnpqBarcode(), sName, bEnabled, iLeft, iTop, iHeight, iWidth);
}

// ---- Removal and order --------------------------------------------------------------------------

bool TnrwReport::RemoveObject(const QString& sName) {
    // With ShowError on, an unknown name raises the exception of the lookup. With it off, the -1
    // is passed on and the overload below returns false.
    return RemoveObject(GetObjectNameIndex(npqNames::Cut(sName)));
}

bool TnrwReport::RemoveObject(Integer _AIndex) {
    if (_AIndex < 0 || _AIndex >= ObjectCount()) {
        return false;
    }
    TnpqObject* Item = FObjects[_AIndex];
    // The item leaves the list and loses its parent before it is deleted, so neither the list nor
    // the name index can lead to a freed object. Later items move down by one, which makes indexes
    // held by callers stale.
    FObjects.erase(FObjects.begin() + _AIndex);
    NamesChanged();
    Item->SetParent(nullptr);
    delete Item;
    return true;
}

void TnrwReport::ExchangeObject(const QString& sName1, const QString& sName2) {
    const auto Find = [this](const QString& Name) {
        Integer Index = -1;
        {
            // The guard keeps the lookup from raising its own error, and its block ends before the
            // throw below. An unknown name therefore raises the same error here whether ShowError
            // is on or off.
            TnpqQuietLookup Quiet(ShowError);
            Index = GetObjectNameIndex(Name);
        }
        if (Index < 0) {
            throw EnpqError(QStringLiteral("Erro: Nome de objeto [%1] não existe").arg(npqNames::Cut(Name)));
        }
        return Index;
    };
    // Both names are resolved before anything moves, so an unknown second name leaves the order
    // unchanged.
    const Integer A = Find(sName1);
    const Integer B = Find(sName2);
    std::swap(FObjects[A], FObjects[B]);
    NamesChanged();
}

void TnrwReport::ClearObjects() {
    npqNames::FreeAll(FObjects);
    NamesChanged();
}

void TnrwReport::SortObjects() {
    // Orders from top to bottom, then from left to right: items at (top 10, left 50), (10, 5) and
    // (0, 90) end up as third, second, first. The stable sort keeps items at the same position in
    // their previous order.
    std::stable_sort(FObjects.begin(), FObjects.end(), [](const TnpqObject* A, const TnpqObject* B) {
        return A->Top() != B->Top() ? A->Top() < B->Top() : A->Left() < B->Left();
    });
    NamesChanged();
}

// Takes the item out of the list without deleting it. SetObjects and LoadObject call this on the
// former report and then use the item further.
void TnrwReport::DetachObject(const TnpqObject* Item) {
    npqNames::Detach(FObjects, Item);
    NamesChanged();
}

void TnrwReport::LoadObject(TnpqObject* cObject) {
    npqNames::AttachStreamed(cObject, [&] {
        // An item that belongs to another report is taken off that report's list first, so that
        // only one list holds it.
        if (cObject->Parent() != nullptr && cObject->Parent() != this) {
            cObject->Parent()->DetachObject(cObject);
        }
        // An item that is already listed here is left alone; adding it again would list it twice
        // and lead to a second deletion.
        if (cObject->Parent() == this) {
            return;
        }
        FObjects.push_back(cObject);
        cObject->SetParent(this);
        NamesChanged();
    });
}

// ---- Copies -------------------------------------------------------------------------------------

void TnrwReport::Assign(TPersistent* Source) {
    // Any power query is accepted as a source. One that is not a report fills only the inherited
    // part, and the layout here stays as it is.
    auto* Query = dynamic_cast<TnpqPowerQuery*>(Source);
    if (Query == nullptr || Query == this) {
        return;
    }
    // The test reads the target's own UseTable, so it has to come before AssignLayout replaces
    // that value with the source's.
    if (PostType.Contains(npqpstQuery) && UseTable() == nrwCursor && GetQueryCount() > 0) {
        TnpqQuery* First = GetQueries(0);
        First->ClearValues();
        First->ClearJoins();
        First->ClearTables();
    }
    TnpqPowerQuery::Assign(Source);
    auto* Report = dynamic_cast<TnrwReport*>(Source);
    if (Report != nullptr && PostType.Contains(npqpstReport)) {
        // The parameter item is copied here and not in AssignLayout, so a direct call of
        // AssignLayout leaves the target's item unchanged.
        FReportForParam->Assign(Report->FReportForParam.get());
        AssignLayout(Report);
    }
}

void TnrwReport::AssignLayout(TPersistent* Source) {
    auto* S = dynamic_cast<TnrwReport*>(Source);
    // The test against itself is essential: the sections and items are cleared below before they
    // are copied, so a report assigned to itself would lose its layout.
    if (S == nullptr || S == this || !PostType.Contains(npqpstReport)) {
        return;
    }
    TnpqLabels* L = Labels();
    const TnpqLabels* From = S->Labels();
    L->Active = From->Active;
    L->LabelHeight = From->LabelHeight;
    L->LabelWidth = From->LabelWidth;
    L->GutterAcross = From->GutterAcross;
    L->GutterDown = From->GutterDown;
    L->NumberAcross = From->NumberAcross;
    L->NumberDown = From->NumberDown;
    SetUseTable(S->UseTable());
    FChaveQuebraPagina = S->FChaveQuebraPagina;
    FAtributosConfigRep = S->FAtributosConfigRep;
    FTipoRelatorio = S->FTipoRelatorio;
    Atividade = S->Atividade;
    Grid = S->Grid;
    GridX = S->GridX;
    GridY = S->GridY;

    // All slots are reset first and only the active ones are copied, so a slot that is inactive in
    // the source does not keep the target's old content.
    ClearSections(false);
    for (Integer Slot = 0; Slot < SlotCount; ++Slot) {
        if (S->FSections[Slot]->IsActive) {
            FSections[Slot]->Assign(S->FSections[Slot]);
        }
    }

    // Each item is rebuilt in two steps: the creator for its type makes an object of the right
    // class with name, state and bounds, then Assign copies the remaining properties. Going
    // through the source list in order keeps the item order.
    ClearObjects();
    for (TnpqObject* Item : S->FObjects) {
        const QString& N = Item->Name();
        const bool E = Item->Enabled();
        const Integer X = Item->Left();
        const Integer Y = Item->Top();
        const Integer H = Item->Height();
        const Integer W = Item->Width();
        Integer Index = -1;
        // The casts below rely on the object type naming the real class of the item.
        switch (Item->ObjectType()) {
            case npqObjectLabel:
                Index = AddLabel(N, static_cast<TnpqLabel*>(Item)->Caption(), E, X, Y, H, W);
                break;
            case npqObjectMemo:
                Index = AddMemo(N, static_cast<TnpqMemo*>(Item)->Memo(), E, X, Y, H, W);
                break;
            case npqObjectRichText:
                Index = AddRichText(N, static_cast<TnpqRichText*>(Item)->Memo(), E, X, Y, H, W);
                break;
            case npqObjectRectangle:
            case npqObjectCircle:
            case npqObjectHorzLine:
            case npqObjectVertLine:
                // Passes the source's type on instead of deriving it from the size as AddLine
                // does, so a vertical line stays vertical whatever its bounds are.
                Index = AddShape(N, E, X, Y, H, W, Item->ObjectType());
                break;
            case npqObjectImage:
                // A blank name would open the file dialog in the middle of the copy, and a missing
                // file would show an error and drop the image. The placeholder avoids both, and
                // Assign below copies the properties of the source image.
                Index = AddImage(N, NoneFile, E, X, Y, H, W);
                break;
            case npqObjectBarcode:
                Index = AddBarcode(N, E, X, Y, H, W);
                break;
            case npqObjectGrafico:
                Index = AddGrafico(N, E, X, Y, H, W);
                break;
        }
        // A type without a case above leaves the index at -1, and the item is skipped.
        if (Index >= 0) {
            FObjects[Index]->Assign(Item);
        }
    }
}

// ---- Streaming ----------------------------------------------------------------------------------

void TnrwReport::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    TnpqPowerQuery::GetChildren(Proc, Root);
    // Without npqpstReport in PostType only the inherited query part is handed out.
    if (!PostType.Contains(npqpstReport)) {
        return;
    }
    for (TnpqSection* S : FSections) {
        // Inactive sections are not handed out, so a saved report holds only the slots in use.
        if (S->IsActive) {
            Proc(S);
        }
    }
    for (TnpqObject* Item : FObjects) {
        // The items go out in list order. LoadObject appends while reading, so the same order
        // comes back.
        Proc(Item);
    }
    Proc(FReportForParam.get());
}

void TnrwReport::AttachParamItem(TnpqParamItem* AItem) {
    LoadReportForParam(AItem);
}

void TnrwReport::DefineProperties(TFiler* Filer) {
    TnpqPowerQuery::DefineProperties(Filer);
    // The condition at the end decides whether the entry is written at all, and the value written
    // is the resolution of the current screen, not the one read. A report read with 120 on a 96
    // screen writes 96; one that already has 96 writes nothing.
    Filer->DefineProperty(
        QStringLiteral("PixelsPerInch"), [this](TReader& Reader) { FPixelsPerInch = Reader.ReadInteger(); },
        [](TWriter& Writer) { Writer.WriteInteger(ScreenPixelsPerInch()); },
        FPixelsPerInch != ScreenPixelsPerInch());
}

// ---- Registration -------------------------------------------------------------------------------

namespace nrwClass {

// The names match the classes registered in RegisterReportClasses one for one, so a class added to
// one list belongs in the other as well.
const QStringList& ReportClassNames() {
    static const QStringList Names{
        QStringLiteral("TnpqLabel"),   QStringLiteral("TnpqMemo"),    QStringLiteral("TnpqRichText"),
        QStringLiteral("TnpqShape"),   QStringLiteral("TnpqImage"),   QStringLiteral("TnpqGrafico"),
        QStringLiteral("TnrwDBChart"), QStringLiteral("TnBarcode"),   QStringLiteral("TnpqBarcode"),
        QStringLiteral("TnpqSection"), QStringLiteral("TnrwReport")};
    return Names;
}

void RegisterReportClasses() {
    RegisterClasses({TnpqLabel::StaticClass(), TnpqMemo::StaticClass(), TnpqRichText::StaticClass(),
                     TnpqShape::StaticClass(), TnpqImage::StaticClass(), TnpqGrafico::StaticClass(),
                     TnrwDBChart::StaticClass(), TnBarcode::StaticClass(), TnpqBarcode::StaticClass(),
                     TnpqSection::StaticClass(), TnrwReport::StaticClass()});
    // The series classes a chart read inside an item names.
    nrwDBChart::RegistrarClasses();
}

namespace {
// Runs the registration while the static objects are initialized, so the classes can be found by
// name without an explicit call. The value itself is not used.
const bool Registered = (RegisterReportClasses(), true);
}  // namespace

}  // namespace nrwClass
