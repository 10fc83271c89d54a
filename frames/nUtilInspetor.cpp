/*
 * Shows an object's properties as an editable two-column tree and writes typed text back to them.
 * Inspecionar wraps the object in a TnClassInfo; CriarItens then makes items for its readable
 * properties, attaches their rows and lets each item build its own children, so the tree fills
 * depth first. NovoItem picks the item class from a register, where an entry counts only for items
 * made after it was added. Edits return through Editado to the item's SetDisplayValue, while
 * FAtualizando marks text set by the code itself. Items point into a TnClassInfo, so they are
 * destroyed before it.
 */
#include "frames/nUtilInspetor.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <mutex>

#include "core/nTypInfo.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Application.h"
#include "ui/nInputDlg_U.h"

TARNEX_IMPLEMENT_CLASS(TnInspetor) {}

namespace {

constexpr Integer AlturaLinha = 16;

struct TRegistro {
    TClass Classe;
    TnInspetorItemFactory Fabrica;
};

// A function-local static is built on first use, so RegistrarItem also works from the initialiser
// of a global in another source file.
std::vector<TRegistro>& Registro() {
    static std::vector<TRegistro> R;
    return R;
}

// NovoItem holds this lock while a factory runs and std::mutex is not recursive, so a factory must
// not call RegistrarItem.
std::mutex& TravaRegistro() {
    static std::mutex M;
    return M;
}

}  // namespace

// ---- TnInspetorItem -------------------------------------------------------------------------

TnInspetorItem::TnInspetorItem(TnInspetor* AInspector, TnInspetorItem* AParent, TnPropInfo* AProp)
    : FInspector(AInspector), FParent(AParent), FProp(AProp) {
    // The row starts outside any tree and is attached by CriarItens or AddChild. The item stays
    // its owner.
    FRow = new QTreeWidgetItem;
    FRow->setFlags(FRow->flags() | Qt::ItemIsEditable);
    FRow->setSizeHint(0, QSize(0, AlturaLinha));
}

TnInspetorItem::~TnInspetorItem() {
    // Children go first: deleting a QTreeWidgetItem also deletes the rows below it, and the child
    // items would then delete them again. It also ends the children before FInfos, which may own
    // what their FProp points to.
    FChildren.clear();
    delete FRow;
}

QString TnInspetorItem::Name() const {
    return FProp != nullptr ? FProp->Name() : QString();
}

QString TnInspetorItem::FullName() const {
    return FParent != nullptr ? FParent->FullName() + u'.' + Name() : Name();
}

QString TnInspetorItem::DisplayValue() const {
    return FProp != nullptr ? FProp->AsString() : QString();
}

void TnInspetorItem::SetDisplayValue(const QString& Value) {
    // A property with no setter, or one holding an object, is not written from text; refreshing
    // the row drops what was typed.
    if (FProp == nullptr || !FProp->HasSetProc() || FProp->Kind() == tkClass) {
        RefreshRow();
        return;
    }
    try {
        FProp->SetAsString(Value);
    } catch (...) {
        // The row returns to the property's current value before the error goes on to the caller.
        RefreshRow();
        throw;
    }
    // Reading the value back shows the property's own text form instead of the typed one, and the
    // handler runs with the row already up to date.
    RefreshRow();
    ValueChanged();
}

QStringList TnInspetorItem::ValueList() const {
    QStringList L;
    if (auto* E = dynamic_cast<TnEnumerationPropInfo*>(FProp)) {
        for (const QString& N : E->RangeNames()) {
            L << N;
        }
    }
    return L;
}

void TnInspetorItem::CreateMembers() {
    auto* Classe = dynamic_cast<TnClassPropInfo*>(FProp);
    // The cast also gives nullptr for an item without a property. A property holding no object
    // simply gets no children.
    if (Classe == nullptr || Classe->Value() == nullptr) {
        return;
    }
    FInspector->CriarItens(this, Classe->nClassInfo());
}

void TnInspetorItem::DeleteMembers() {
    ClearChildren();
}

bool TnInspetorItem::Hidden() const {
    return FRow->isHidden();
}

void TnInspetorItem::SetHidden(bool Value) {
    FRow->setHidden(Value);
}

void TnInspetorItem::SetMultiLine(bool Value) {
    FMultiLine = Value;
    SetRowSizing(FMinHeight);
}

// The minimum is kept in FMinHeight so that later calls can recompute the height from it.
// Multi-line text with two line breaks counts as 3 lines and needs 3 * 16 = 48, which wins over a
// minimum of 20; a single line would leave 20.
void TnInspetorItem::SetRowSizing(Integer AMinHeight) {
    FMinHeight = std::max(AMinHeight, AlturaLinha);
    Integer H = FMinHeight;
    if (FMultiLine) {
        const Integer Linhas = static_cast<Integer>(DisplayValue().count(u'\n')) + 1;
        H = std::max(H, Linhas * AlturaLinha);
    }
    FRow->setSizeHint(0, QSize(0, H));
    FRow->setSizeHint(1, QSize(0, H));
}

Integer TnInspetorItem::RowHeight() const {
    return FRow->sizeHint(0).height();
}

void TnInspetorItem::Expand() {
    FRow->setExpanded(true);
}

void TnInspetorItem::AddChild(std::unique_ptr<TnInspetorItem> Item) {
    // The row is linked before the move, since Item is empty afterwards.
    FRow->addChild(Item->FRow);
    FChildren.push_back(std::move(Item));
}

void TnInspetorItem::ClearChildren() {
    // The children's FProp may point into the infos, so the infos go last.
    FChildren.clear();
    FInfos.clear();
}

void TnInspetorItem::ValueChanged() {
    if (OnValueChanged) {
        OnValueChanged(FInspector);
    }
}

void TnInspetorItem::RefreshRow() {
    // The old flag is restored, not cleared, because this also runs inside CriarItens, which needs
    // it to stay set. Without the flag, setText would raise itemChanged and Editado would take the
    // text for an edit.
    const bool Antes = FInspector->FAtualizando;
    FInspector->FAtualizando = true;
    FRow->setText(0, Name());
    FRow->setText(1, DisplayValue());
    FInspector->FAtualizando = Antes;
}

// ---- String lists ------------------------------------------------------------------------------

TStrings* TnInspetorTStringsItem::Strings() const {
    auto* C = dynamic_cast<TnClassPropInfo*>(FProp);
    return C != nullptr ? dynamic_cast<TStrings*>(C->Value()) : nullptr;
}

QString TnInspetorTStringsItem::DisplayValue() const {
    TStrings* L = Strings();
    return L != nullptr ? L->ToStringList().join(u'\n') : QString();
}

void TnInspetorTStringsItem::SetDisplayValue(const QString& Value) {
    if (TStrings* L = Strings()) {
        // The row separates lines with a bare line feed, while the list is given CR LF: "a\nb"
        // goes in as "a\r\nb". The list object itself is changed, so the property needs no setter.
        L->SetText(QString(Value).replace(u'\n', QStringLiteral("\r\n")));
    }
    RefreshRow();
    // The number of lines may have changed, and with it the height.
    if (FMultiLine) {
        SetRowSizing(FMinHeight);
    }
    ValueChanged();
}

// ---- Collections -------------------------------------------------------------------------------

TnInspetorCollectionItem::TnInspetorCollectionItem(TnInspetor* AInspector, TnInspetorItem* AParent,
                                                         TnPropInfo* AProp)
    : TnInspetorItem(AInspector, AParent, AProp) {}

TCollection* TnInspetorCollectionItem::Collection() const {
    auto* C = dynamic_cast<TnClassPropInfo*>(FProp);
    return C != nullptr ? dynamic_cast<TCollection*>(C->Value()) : nullptr;
}

QStringList TnInspetorCollectionItem::ValueList() const {
    QStringList L = TnInspetorItem::ValueList();
    L << QStringLiteral("(ADD)") << QStringLiteral("(DEL)");
    const Integer N = Collection() != nullptr ? Collection()->Count() : 0;
    for (Integer I = 1; I <= N; ++I) {
        // Entries count from 1, so two items give "ix1" and "ix2", which SetDisplayValue
        // understands.
        L << QStringLiteral("ix%1").arg(I);
    }
    return L;
}

QString TnInspetorCollectionItem::DisplayValue() const {
    TCollection* C = Collection();
    if (C == nullptr) {
        return QString();
    }
    return TnInspetorItem::DisplayValue() + QStringLiteral(" : ") + QString::number(FIndex + 1) + u'/' +
           QString::number(C->Count());
}

// Text matching no command changes nothing, and the final RefreshRow puts the position back. The
// signed forms are tested before the plain number because toInt accepts a sign too: "-2" would
// otherwise select an item instead of deleting one.
void TnInspetorCollectionItem::SetDisplayValue(const QString& Value) {
    TCollection* C = Collection();
    const QString T = Value.trimmed();
    bool Mudou = false;
    if (C != nullptr) {
        bool Ok = false;
        if (T.compare(QStringLiteral("(ADD)"), Qt::CaseInsensitive) == 0 || T == u"+") {
            FIndex = C->Add()->Index();
            Mudou = true;
        } else if (T.startsWith(u'+') && (T.mid(1).toInt(&Ok), Ok)) {
            // K is a zero-based position, clamped to the ends. With three items, "+1" inserts
            // after the first and shows 2/4; "+9" becomes 3, appends and shows 4/4.
            const Integer K = std::clamp<Integer>(T.mid(1).toInt(), 0, C->Count());
            FIndex = C->Insert(K)->Index();
            Mudou = true;
        } else if (T.compare(QStringLiteral("(DEL)"), Qt::CaseInsensitive) == 0 || T == u"-") {
            QString Resposta = Value;
            // Cancelling, or an answer that is no number, leaves the collection and its rows
            // alone.
            if (nDialogs::nInputQuery(DisplayValue() + QStringLiteral(": Deletar item:"),
                                      QStringLiteral("1..") + QString::number(C->Count()), Resposta)) {
                const Integer K = Resposta.trimmed().toInt(&Ok);
                if (Ok) {
                    Mudou = true;
                    Excluir(K);
                }
            }
        } else if (T.startsWith(u'-') && (T.mid(1).toInt(&Ok), Ok)) {
            Excluir(T.mid(1).toInt());
            Mudou = true;
        } else if (T.startsWith(QStringLiteral("ix"), Qt::CaseInsensitive) && (T.mid(2).toInt(&Ok), Ok)) {
            FIndex = T.mid(2).toInt() - 1;
            Mudou = true;
        } else if (T.toInt(&Ok), Ok) {
            FIndex = T.toInt() - 1;
            Mudou = true;
        }
    }
    if (Mudou) {
        // The children belong to the item shown before, so they are rebuilt for the new FIndex,
        // with repainting held back meanwhile.
        FInspector->BeginUpdate();
        DeleteMembers();
        CreateMembers();
        FInspector->EndUpdate();
        ValueChanged();
    }
    RefreshRow();
}

void TnInspetorCollectionItem::Excluir(Integer ANumero) {
    TCollection* C = Collection();
    if (ANumero >= 1 && ANumero <= C->Count()) {
        // The members describe the shown item, which may be the one deleted, so they must go
        // before it does.
        DeleteMembers();
        C->Delete(ANumero - 1);
    }
    // Keeps the position inside the shorter collection: with the last of 3 items shown, deleting
    // it moves FIndex from 2 to 1. An empty collection gives 0.
    FIndex = std::clamp<Integer>(FIndex, 0, std::max(0, C->Count() - 1));
}

void TnInspetorCollectionItem::CreateMembers() {
    TCollection* C = Collection();
    // SetDisplayValue takes "ix9" without a range check; here such an index leaves the item
    // without children.
    if (C == nullptr || FIndex < 0 || FIndex >= C->Count()) {
        FLastMemberInstance = nullptr;
        return;
    }
    FLastMemberInstance = C->Items(FIndex);
    // FInfos keeps the info alive for as long as the children use its properties.
    FInfos.push_back(std::make_unique<TnClassInfo>(FLastMemberInstance));
    FInspector->CriarItens(this, FInfos.back().get());
    Expand();
}

void TnInspetorCollectionItem::DeleteMembers() {
    ClearChildren();
    FLastMemberInstance = nullptr;
    FRow->setExpanded(false);
}

// ---- TnInspetor -----------------------------------------------------------------------------

TnInspetor::TnInspetor(TComponent* AOwner) : TWinControl(AOwner) {
    FTree = new QTreeWidget;
    FTree->setColumnCount(2);
    FTree->setHeaderHidden(true);
    // Multi-line rows are taller than the others, so the view can't assume one height.
    FTree->setUniformRowHeights(false);
    FTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    FTree->header()->setStretchLastSection(true);
    FTree->setColumnWidth(0, 110);
    QObject::connect(FTree, &QTreeWidget::itemChanged, FTree,
                     rtl::EventSlot(this, [this](QTreeWidgetItem* Row, int Column) { Editado(Row, Column); }));
    SetWidget(FTree);
    SetTabStop(true);
}

TnInspetor::~TnInspetor() {
    // The items must end while the tree still exists, or the tree would delete their rows first.
    // The flag keeps Editado quiet meanwhile.
    FAtualizando = true;
    FItems.clear();
}

void TnInspetor::RegistrarItem(TClass AClasse, TnInspetorItemFactory AFabrica) {
    std::lock_guard<std::mutex> Trava(TravaRegistro());
    auto& R = Registro();
    // Registering a class again moves it to the end: A, B, A leaves B, A. The search starts at the
    // end, so a descendant has to be registered after its ancestor to be found first.
    std::erase_if(R, [AClasse](const TRegistro& X) { return X.Classe == AClasse; });
    R.push_back({AClasse, std::move(AFabrica)});
}

Integer TnInspetor::Divider() const {
    return FTree->columnWidth(0);
}

void TnInspetor::SetDivider(Integer Value) {
    FTree->setColumnWidth(0, Value);
}

TObject* TnInspetor::Inspecionado() const {
    return FInfo != nullptr ? FInfo->ClientInstance() : nullptr;
}

void TnInspetor::Inspecionar(TObject* AObjeto) {
    BeginUpdate();
    // Items before FInfo, since their FProp points into it.
    FItems.clear();
    FInfo.reset();
    if (AObjeto != nullptr) {
        FInfo = std::make_unique<TnClassInfo>(AObjeto);
        CriarItens(nullptr, FInfo.get());
    }
    EndUpdate();
}

std::unique_ptr<TnInspetorItem> TnInspetor::NovoItem(TnInspetorItem* AParent, TnPropInfo* AProp) {
    if (auto* C = dynamic_cast<TnClassPropInfo*>(AProp); C != nullptr && C->Value() != nullptr) {
        // The object's run-time class decides, not the declared type of the property. A property
        // that is null at this moment gets the plain item.
        const TClass Classe = C->Value()->ClassType();
        std::lock_guard<std::mutex> Trava(TravaRegistro());
        const auto& R = Registro();
        for (auto It = R.rbegin(); It != R.rend(); ++It) {
            if (Classe->InheritsFrom(It->Classe)) {
                return It->Fabrica(this, AParent, AProp);
            }
        }
    }
    return std::make_unique<TnInspetorItem>(this, AParent, AProp);
}

void TnInspetor::CriarItens(TnInspetorItem* AParent, TnClassInfo* AInfo) {
    AInfo->SortProperties();
    const bool Antes = FAtualizando;
    FAtualizando = true;
    for (Integer I = 0; I < AInfo->PropertyCount(); ++I) {
        TnPropInfo* Prop = AInfo->Properties(I);
        if (Prop->Kind() == tkUnknown || Prop->Kind() == tkMethod || !Prop->HasGetProc()) {
            continue;
        }
        std::unique_ptr<TnInspetorItem> Item = NovoItem(AParent, Prop);
        // P stays valid after the move, as only ownership changes hands.
        TnInspetorItem* P = Item.get();
        if (AParent != nullptr) {
            AParent->AddChild(std::move(Item));
        } else {
            FTree->addTopLevelItem(P->FRow);
            FItems.push_back(std::move(Item));
        }
        P->RefreshRow();
        // The handler sees a row that is in the tree and filled in, but has no children yet.
        if (AfterItemCreate) {
            AfterItemCreate(this, P);
        }
        P->CreateMembers();
    }
    FAtualizando = Antes;
}

TnInspetorItem* TnInspetor::ItemPorNome(const QString& AFullName) const {
    std::function<TnInspetorItem*(TnInspetorItem*)> Achar = [&](TnInspetorItem* I) -> TnInspetorItem* {
        // Case is ignored, and the first match in depth-first order wins.
        if (I->FullName().compare(AFullName, Qt::CaseInsensitive) == 0) {
            return I;
        }
        for (const auto& C : I->FChildren) {
            if (TnInspetorItem* R = Achar(C.get())) {
                return R;
            }
        }
        return nullptr;
    };
    for (const auto& I : FItems) {
        if (TnInspetorItem* R = Achar(I.get())) {
            return R;
        }
    }
    return nullptr;
}

void TnInspetor::ExpandirTudo() {
    std::function<void(TnInspetorItem*)> Expandir = [&](TnInspetorItem* I) {
        if (I->ChildCount() > 0) {
            I->Expand();
        }
        for (const auto& C : I->FChildren) {
            Expandir(C.get());
        }
    };
    for (const auto& I : FItems) {
        Expandir(I.get());
    }
}

void TnInspetor::BeginUpdate() {
    // Calls nest: only the outermost pair switches repainting, so each BeginUpdate needs its
    // EndUpdate.
    if (FUpdate++ == 0) {
        FTree->setUpdatesEnabled(false);
    }
}

void TnInspetor::EndUpdate() {
    if (--FUpdate == 0) {
        FTree->setUpdatesEnabled(true);
    }
}

TnInspetorItem* TnInspetor::ItemDaLinha(const QTreeWidgetItem* Row) const {
    std::function<TnInspetorItem*(TnInspetorItem*)> Achar = [&](TnInspetorItem* I) -> TnInspetorItem* {
        // Rows carry no link back to their item, so the whole tree is searched by pointer.
        if (I->FRow == Row) {
            return I;
        }
        for (const auto& C : I->FChildren) {
            if (TnInspetorItem* R = Achar(C.get())) {
                return R;
            }
        }
        return nullptr;
    };
    for (const auto& I : FItems) {
        if (TnInspetorItem* R = Achar(I.get())) {
            return R;
        }
    }
    return nullptr;
}

void TnInspetor::Editado(QTreeWidgetItem* Row, int Column) {
    // Column 0 holds the name, and editing it writes nothing.
    if (FAtualizando || Column != 1) {
        return;
    }
    if (TnInspetorItem* I = ItemDaLinha(Row)) {
        I->SetDisplayValue(Row->text(1));
    }
}
