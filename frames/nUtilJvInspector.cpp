/*
 * Presents the properties of an object as rows of name and value, and turns an edited value into a
 * write to the property. Inspecionar starts the work: CriarItens goes through the sorted
 * properties, NovoItem chooses an item for each one accepted, and the item's CreateMembers calls
 * CriarItens again for a nested object. The way back runs from the tree's itemChanged signal
 * through Editado and ItemDaLinha to SetDisplayValue. FAtualizando is shared by both directions
 * and must be set whenever the code changes row text. The register of item factories is private to
 * this source file and serves all TnJvInspector objects.
 */
#include "frames/nUtilJvInspector.h"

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

TARNEX_IMPLEMENT_CLASS(TnJvInspector) {}

namespace {

constexpr Integer AlturaLinha = 16;

// The position in the vector matters as well as the content: NovoItem tries the entries from last
// to first.
struct TRegistro {
    TClass Classe;
    TnJvInspectorItemFactory Fabrica;
};

// Being built on the first call, the vector is ready even for registrations made during static
// initialisation.
std::vector<TRegistro>& Registro() {
    static std::vector<TRegistro> R;
    return R;
}

// Guards Registro. It is held during the factory call in NovoItem, so registering from within a
// factory would lock the same mutex twice.
std::mutex& TravaRegistro() {
    static std::mutex M;
    return M;
}

}  // namespace

// ---- TnJvInspectorItem -------------------------------------------------------------------------

TnJvInspectorItem::TnJvInspectorItem(TnJvInspector* AInspector, TnJvInspectorItem* AParent, TnPropInfo* AProp)
    : FInspector(AInspector), FParent(AParent), FProp(AProp) {
    FRow = new QTreeWidgetItem;
    // The flag covers the whole row, both columns; Editado sorts out which column was edited.
    FRow->setFlags(FRow->flags() | Qt::ItemIsEditable);
    FRow->setSizeHint(0, QSize(0, AlturaLinha));
}

TnJvInspectorItem::~TnJvInspectorItem() {
    // Each child deletes its own row, which takes itself out of this one. Were FRow deleted first,
    // Qt would delete the child rows with it and the children would be left with dangling
    // pointers.
    FChildren.clear();
    delete FRow;
}

QString TnJvInspectorItem::Name() const {
    return FProp != nullptr ? FProp->Name() : QString();
}

QString TnJvInspectorItem::FullName() const {
    // Worked out anew on each call from the chain of parents, so a root item gives just its own
    // name.
    return FParent != nullptr ? FParent->FullName() + u'.' + Name() : Name();
}

QString TnJvInspectorItem::DisplayValue() const {
    return FProp != nullptr ? FProp->AsString() : QString();
}

void TnJvInspectorItem::SetDisplayValue(const QString& Value) {
    // Objects are changed through their child rows or a specialised item, not by text here. The
    // refresh removes the typed text from the row.
    if (FProp == nullptr || !FProp->HasSetProc() || FProp->Kind() == tkClass) {
        RefreshRow();
        return;
    }
    try {
        FProp->SetAsString(Value);
    } catch (...) {
        // A failed write must not leave the rejected text on screen; the exception still reaches
        // the caller.
        RefreshRow();
        throw;
    }
    RefreshRow();
    // Reached only after a write that did not throw, so OnValueChanged is not called for refused
    // input.
    ValueChanged();
}

QStringList TnJvInspectorItem::ValueList() const {
    QStringList L;
    if (auto* E = dynamic_cast<TnEnumerationPropInfo*>(FProp)) {
        for (const QString& N : E->RangeNames()) {
            L << N;
        }
    }
    return L;
}

void TnJvInspectorItem::CreateMembers() {
    auto* Classe = dynamic_cast<TnClassPropInfo*>(FProp);
    if (Classe == nullptr || Classe->Value() == nullptr) {
        return;
    }
    // Nested objects are expanded into items at once, not when the user opens the row.
    FInspector->CriarItens(this, Classe->nClassInfo());
}

void TnJvInspectorItem::DeleteMembers() {
    ClearChildren();
}

bool TnJvInspectorItem::Hidden() const {
    return FRow->isHidden();
}

void TnJvInspectorItem::SetHidden(bool Value) {
    FRow->setHidden(Value);
}

void TnJvInspectorItem::SetMultiLine(bool Value) {
    FMultiLine = Value;
    SetRowSizing(FMinHeight);
}

void TnJvInspectorItem::SetRowSizing(Integer AMinHeight) {
    // Heights below one line are raised to 16, so passing 0 asks for the default. The stored value
    // excludes the extra height of multi-line text, which lets a row shrink again when lines are
    // removed: from 4 lines to 1 it goes from 64 back to 16.
    FMinHeight = std::max(AMinHeight, AlturaLinha);
    Integer H = FMinHeight;
    if (FMultiLine) {
        const Integer Linhas = static_cast<Integer>(DisplayValue().count(u'\n')) + 1;
        H = std::max(H, Linhas * AlturaLinha);
    }
    FRow->setSizeHint(0, QSize(0, H));
    FRow->setSizeHint(1, QSize(0, H));
}

Integer TnJvInspectorItem::RowHeight() const {
    return FRow->sizeHint(0).height();
}

void TnJvInspectorItem::Expand() {
    // Qt ignores this for a row outside a tree, so the row has to be attached first.
    FRow->setExpanded(true);
}

void TnJvInspectorItem::AddChild(std::unique_ptr<TnJvInspectorItem> Item) {
    // Two structures are kept in step here: the row tree for display and FChildren for ownership.
    // Item->FRow must be read before Item is moved from.
    FRow->addChild(Item->FRow);
    FChildren.push_back(std::move(Item));
}

void TnJvInspectorItem::ClearChildren() {
    // Same order as in Inspecionar: first the items, then the infos their properties may come
    // from.
    FChildren.clear();
    FInfos.clear();
}

void TnJvInspectorItem::ValueChanged() {
    if (OnValueChanged) {
        // The sender is the inspector, not the item that changed.
        OnValueChanged(FInspector);
    }
}

void TnJvInspectorItem::RefreshRow() {
    // Saving the flag makes this usable both alone and within CriarItens, where it has to remain
    // true afterwards.
    const bool Antes = FInspector->FAtualizando;
    FInspector->FAtualizando = true;
    FRow->setText(0, Name());
    FRow->setText(1, DisplayValue());
    FInspector->FAtualizando = Antes;
}

// ---- String lists ------------------------------------------------------------------------------

TStrings* TnJvInspectorTStringsItem::Strings() const {
    auto* C = dynamic_cast<TnClassPropInfo*>(FProp);
    // Gives nullptr for a property that is no object, holds none, or holds something other than a
    // string list.
    return C != nullptr ? dynamic_cast<TStrings*>(C->Value()) : nullptr;
}

QString TnJvInspectorTStringsItem::DisplayValue() const {
    TStrings* L = Strings();
    return L != nullptr ? L->ToStringList().join(u'\n') : QString();
}

void TnJvInspectorTStringsItem::SetDisplayValue(const QString& Value) {
    if (TStrings* L = Strings()) {
        // Works on a copy of the text, turning each line feed into CR LF before the list splits
        // it.
        L->SetText(QString(Value).replace(u'\n', QStringLiteral("\r\n")));
    }
    RefreshRow();
    if (FMultiLine) {
        SetRowSizing(FMinHeight);
    }
    ValueChanged();
}

// ---- Collections -------------------------------------------------------------------------------

TnJvInspectorCollectionItem::TnJvInspectorCollectionItem(TnJvInspector* AInspector, TnJvInspectorItem* AParent,
                                                         TnPropInfo* AProp)
    : TnJvInspectorItem(AInspector, AParent, AProp) {}

TCollection* TnJvInspectorCollectionItem::Collection() const {
    auto* C = dynamic_cast<TnClassPropInfo*>(FProp);
    return C != nullptr ? dynamic_cast<TCollection*>(C->Value()) : nullptr;
}

QStringList TnJvInspectorCollectionItem::ValueList() const {
    QStringList L = TnJvInspectorItem::ValueList();
    L << QStringLiteral("(ADD)") << QStringLiteral("(DEL)");
    const Integer N = Collection() != nullptr ? Collection()->Count() : 0;
    for (Integer I = 1; I <= N; ++I) {
        L << QStringLiteral("ix%1").arg(I);
    }
    return L;
}

QString TnJvInspectorCollectionItem::DisplayValue() const {
    TCollection* C = Collection();
    if (C == nullptr) {
        return QString();
    }
    // FIndex counts from 0 and the display from 1: FIndex 1 of 3 items ends in " : 2/3".
    return TnJvInspectorItem::DisplayValue() + QStringLiteral(" : ") + QString::number(FIndex + 1) + u'/' +
           QString::number(C->Count());
}

void TnJvInspectorCollectionItem::SetDisplayValue(const QString& Value) {
    TCollection* C = Collection();
    const QString T = Value.trimmed();
    bool Mudou = false;
    if (C != nullptr) {
        bool Ok = false;
        // A lone "+" has to be caught here, as the next test needs a number after the sign.
        if (T.compare(QStringLiteral("(ADD)"), Qt::CaseInsensitive) == 0 || T == u"+") {
            FIndex = C->Add()->Index();
            Mudou = true;
        } else if (T.startsWith(u'+') && (T.mid(1).toInt(&Ok), Ok)) {
            // The limit is Count, not Count - 1, because inserting at Count appends. In a
            // collection of 2, "+0" puts the new item first and "+5" puts it third.
            const Integer K = std::clamp<Integer>(T.mid(1).toInt(), 0, C->Count());
            FIndex = C->Insert(K)->Index();
            Mudou = true;
        } else if (T.compare(QStringLiteral("(DEL)"), Qt::CaseInsensitive) == 0 || T == u"-") {
            QString Resposta = Value;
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
            // "ix3" selects FIndex 2. The range is checked later, in CreateMembers.
            FIndex = T.mid(2).toInt() - 1;
            Mudou = true;
        } else if (T.toInt(&Ok), Ok) {
            FIndex = T.toInt() - 1;
            Mudou = true;
        }
    }
    if (Mudou) {
        FInspector->BeginUpdate();
        // The old children go before new ones are made, or both sets would hang under the row. The
        // handler runs once the new children are in place.
        DeleteMembers();
        CreateMembers();
        FInspector->EndUpdate();
        ValueChanged();
    }
    RefreshRow();
}

void TnJvInspectorCollectionItem::Excluir(Integer ANumero) {
    TCollection* C = Collection();
    if (ANumero >= 1 && ANumero <= C->Count()) {
        // The child items and their info refer to the object shown, so they are dropped before
        // Delete can destroy it. C is taken as non-null, which SetDisplayValue has checked.
        DeleteMembers();
        C->Delete(ANumero - 1);
    }
    // If an earlier item is deleted, FIndex stays and the next item moves into view: with FIndex 1
    // of 3, deleting number 1 shows the former third. The inner max avoids an upper bound of -1
    // when nothing is left.
    FIndex = std::clamp<Integer>(FIndex, 0, std::max(0, C->Count() - 1));
}

void TnJvInspectorCollectionItem::CreateMembers() {
    TCollection* C = Collection();
    if (C == nullptr || FIndex < 0 || FIndex >= C->Count()) {
        FLastMemberInstance = nullptr;
        return;
    }
    FLastMemberInstance = C->Items(FIndex);
    // Unlike a plain object property, the collection's item needs an info made here, owned by
    // FInfos until ClearChildren.
    FInfos.push_back(std::make_unique<TnClassInfo>(FLastMemberInstance));
    FInspector->CriarItens(this, FInfos.back().get());
    Expand();
}

void TnJvInspectorCollectionItem::DeleteMembers() {
    ClearChildren();
    FLastMemberInstance = nullptr;
    FRow->setExpanded(false);
}

// ---- TnJvInspector -----------------------------------------------------------------------------

TnJvInspector::TnJvInspector(TComponent* AOwner) : TWinControl(AOwner) {
    FTree = new QTreeWidget;
    FTree->setColumnCount(2);
    FTree->setHeaderHidden(true);
    FTree->setUniformRowHeights(false);
    FTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    FTree->header()->setStretchLastSection(true);
    FTree->setColumnWidth(0, 110);
    // Connected once for the whole tree; the signal also fires for changes made by code, hence the
    // test in Editado.
    QObject::connect(FTree, &QTreeWidget::itemChanged, FTree,
                     rtl::EventSlot(this, [this](QTreeWidgetItem* Row, int Column) { Editado(Row, Column); }));
    SetWidget(FTree);
    SetTabStop(true);
}

TnJvInspector::~TnJvInspector() {
    FAtualizando = true;
    // Done here, while the tree is alive, because the items own rows that the tree would otherwise
    // delete itself.
    FItems.clear();
}

void TnJvInspector::RegistrarItem(TClass AClasse, TnJvInspectorItemFactory AFabrica) {
    std::lock_guard<std::mutex> Trava(TravaRegistro());
    auto& R = Registro();
    // Replaces an earlier entry for exactly this class; ancestors and descendants keep theirs.
    std::erase_if(R, [AClasse](const TRegistro& X) { return X.Classe == AClasse; });
    R.push_back({AClasse, std::move(AFabrica)});
}

Integer TnJvInspector::Divider() const {
    return FTree->columnWidth(0);
}

void TnJvInspector::SetDivider(Integer Value) {
    FTree->setColumnWidth(0, Value);
}

TObject* TnJvInspector::Inspecionado() const {
    return FInfo != nullptr ? FInfo->ClientInstance() : nullptr;
}

void TnJvInspector::Inspecionar(TObject* AObjeto) {
    BeginUpdate();
    // The items refer to properties of the old FInfo, so they are released before it. With nullptr
    // the tree just stays empty.
    FItems.clear();
    FInfo.reset();
    if (AObjeto != nullptr) {
        FInfo = std::make_unique<TnClassInfo>(AObjeto);
        CriarItens(nullptr, FInfo.get());
    }
    EndUpdate();
}

std::unique_ptr<TnJvInspectorItem> TnJvInspector::NovoItem(TnJvInspectorItem* AParent, TnPropInfo* AProp) {
    if (auto* C = dynamic_cast<TnClassPropInfo*>(AProp); C != nullptr && C->Value() != nullptr) {
        const TClass Classe = C->Value()->ClassType();
        std::lock_guard<std::mutex> Trava(TravaRegistro());
        const auto& R = Registro();
        for (auto It = R.rbegin(); It != R.rend(); ++It) {
            // The first hit from the end wins, so an ancestor registered after its descendant
            // takes over the descendant's objects too.
            if (Classe->InheritsFrom(It->Classe)) {
                return It->Fabrica(this, AParent, AProp);
            }
        }
    }
    return std::make_unique<TnJvInspectorItem>(this, AParent, AProp);
}

void TnJvInspector::CriarItens(TnJvInspectorItem* AParent, TnClassInfo* AInfo) {
    AInfo->SortProperties();
    const bool Antes = FAtualizando;
    FAtualizando = true;
    for (Integer I = 0; I < AInfo->PropertyCount(); ++I) {
        TnPropInfo* Prop = AInfo->Properties(I);
        // Events, unknown kinds and properties that can't be read get no row.
        if (Prop->Kind() == tkUnknown || Prop->Kind() == tkMethod || !Prop->HasGetProc()) {
            continue;
        }
        std::unique_ptr<TnJvInspectorItem> Item = NovoItem(AParent, Prop);
        TnJvInspectorItem* P = Item.get();
        if (AParent != nullptr) {
            AParent->AddChild(std::move(Item));
        } else {
            // The row enters the tree before CreateMembers, because a collection item expands its
            // row there.
            FTree->addTopLevelItem(P->FRow);
            FItems.push_back(std::move(Item));
        }
        P->RefreshRow();
        if (AfterItemCreate) {
            AfterItemCreate(this, P);
        }
        P->CreateMembers();
    }
    FAtualizando = Antes;
}

TnJvInspectorItem* TnJvInspector::ItemPorNome(const QString& AFullName) const {
    std::function<TnJvInspectorItem*(TnJvInspectorItem*)> Achar = [&](TnJvInspectorItem* I) -> TnJvInspectorItem* {
        // The full dotted path is compared, so a nested property is not found by its last part
        // alone.
        if (I->FullName().compare(AFullName, Qt::CaseInsensitive) == 0) {
            return I;
        }
        for (const auto& C : I->FChildren) {
            if (TnJvInspectorItem* R = Achar(C.get())) {
                return R;
            }
        }
        return nullptr;
    };
    for (const auto& I : FItems) {
        if (TnJvInspectorItem* R = Achar(I.get())) {
            return R;
        }
    }
    return nullptr;
}

void TnJvInspector::ExpandirTudo() {
    std::function<void(TnJvInspectorItem*)> Expandir = [&](TnJvInspectorItem* I) {
        // Rows without children are left as they are.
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

void TnJvInspector::BeginUpdate() {
    // A counter, not a flag: with two nested calls it goes 1, 2, 1, 0, and repainting resumes only
    // at 0.
    if (FUpdate++ == 0) {
        FTree->setUpdatesEnabled(false);
    }
}

void TnJvInspector::EndUpdate() {
    if (--FUpdate == 0) {
        FTree->setUpdatesEnabled(true);
    }
}

TnJvInspectorItem* TnJvInspector::ItemDaLinha(const QTreeWidgetItem* Row) const {
    std::function<TnJvInspectorItem*(TnJvInspectorItem*)> Achar = [&](TnJvInspectorItem* I) -> TnJvInspectorItem* {
        // Compares addresses, not text, so rows with equal names are told apart.
        if (I->FRow == Row) {
            return I;
        }
        for (const auto& C : I->FChildren) {
            if (TnJvInspectorItem* R = Achar(C.get())) {
                return R;
            }
        }
        return nullptr;
    };
    for (const auto& I : FItems) {
        if (TnJvInspectorItem* R = Achar(I.get())) {
            return R;
        }
    }
    return nullptr;
}

void TnJvInspector::Editado(QTreeWidgetItem* Row, int Column) {
    if (FAtualizando || Column != 1) {
        return;
    }
    if (TnJvInspectorItem* I = ItemDaLinha(Row)) {
        // text returns a copy, so the typed value survives the row being rewritten during the
        // call.
        I->SetDisplayValue(Row->text(1));
    }
}
