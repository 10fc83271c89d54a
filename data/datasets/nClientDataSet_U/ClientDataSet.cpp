/*
 * Extends the platform's client dataset with a remembered change-log setting, command text
 * mirrored in a string list, declared indexes, persistent fields that adapt to the types the
 * provider returns, and objects mapped to fields. An opening runs through DoBeforeOpen,
 * OpenCursor, InternalOpen and DoAfterOpen; the first two may call ReCriarCampos, which replaces
 * field objects, and the last applies the log setting and creates the index. The overrides mostly
 * wrap the inherited call, so what they do before or after it depends on that order. Flags such as
 * FCopiandoSQL, FSuspenso and JaReCriarCampos stop these steps from re-entering or repeating.
 * Settings changed for the length of an operation are put back on the failure path too.
 */
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"

#include <algorithm>
#include <utility>

#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtil/Utilitarios.h"
#include "data/connection/nDialogosDados.h"
#include "data/connection/nFieldMapper_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "platform/db/Params.h"
#include "platform/rtl/Format.h"

namespace {

// Indexes that InternalRefresh neither deletes nor selects again; every other name in IndexDefs
// counts as secondary.
const QStringList IndicesFixos = {QStringLiteral("DEFAULT_ORDER"), QStringLiteral("PRIMARY_KEY"),
                                  QStringLiteral("CHANGEINDEX")};

// Letter case is ignored, so "default_order" is fixed as well.
bool IndiceFixo(const QString& Nome) {
    return IndicesFixos.contains(Nome, Qt::CaseInsensitive);
}

// The groups of types a persistent field may meet in a field definition.
Integer GrupoTipo(TFieldType Tipo) {
    // The numbers are only compared for equality. ftWord and ftInteger both give 1 and so match,
    // while ftFloat (2) and ftBCD (3) do not.
    switch (Tipo) {
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftShortint: case ftByte:
            return 1;
        case ftFloat: case ftCurrency:
            return 2;
        case ftBCD: case ftFMTBcd:
            return 3;
        case ftDate: case ftTime: case ftDateTime:
            return 4;
        case ftString: case ftFixedChar: case ftGuid:
            return 5;
        case ftWideString: case ftFixedWideChar:
            return 6;
        case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
        case ftTypedBinary: case ftOraBlob: case ftOraClob: case ftWideMemo:
            return 7;
        case ftUnknown: case ftCursor:
            return 8;
        case ftInterface: case ftIDispatch:
            return 9;
        default:
            // A type outside the groups matches only itself; the offset of 100 keeps its ordinal
            // clear of groups 1 to 9.
            return 100 + static_cast<Integer>(Tipo);
    }
}

// Narrower than groups 5 and 6 together: ftGuid is missing, so CheckFieldCompatibility never
// shrinks a GUID field.
bool EhTexto(TFieldType Tipo) {
    return Tipo == ftString || Tipo == ftFixedChar || Tipo == ftWideString || Tipo == ftFixedWideChar;
}

// Copies the published properties the new field also has, except those that make the field.
void CopiarPropriedades(const TField* Antigo, TField* Novo) {
    // Name has to wait until the old field is gone, because two components of one owner cannot
    // share it. The definition is left out because ReCriarCampos moves the object itself, with its
    // ownership, instead of copying a reference.
    static const QStringList Excluidas = {QStringLiteral("Name"),     QStringLiteral("DataSet"),
                                          QStringLiteral("DataType"), QStringLiteral("Index"),
                                          QStringLiteral("Size"),     QStringLiteral("Definicao"),
                                          QStringLiteral("DefinicaoConcreta")};
    // Walks the old field's properties and looks each one up by name in the new class, which may
    // differ: a property that is absent or read-only there is skipped without an error.
    for (const TPropInfo* P : Antigo->ClassType()->Properties()) {
        if (!P->Readable || Excluidas.contains(P->Name, Qt::CaseInsensitive)) {
            continue;
        }
        const TPropInfo* Q = Novo->ClassType()->FindProperty(P->Name);
        if (Q == nullptr || !Q->Writable) {
            continue;
        }
        // A value is copied only when both sides have a compatible kind. Objects are copied as
        // pointers and only for reference properties, so no owned subobject ends up shared; events
        // must also agree on their event type.
        if (P->IsOrdinal() && Q->IsOrdinal()) {
            Q->SetOrd(Novo, P->GetOrd(Antigo));
        } else if (P->Kind == tkFloat && Q->Kind == tkFloat) {
            Q->SetFloat(Novo, P->GetFloat(Antigo));
        } else if (P->IsString() && Q->IsString()) {
            Q->SetStr(Novo, P->GetStr(Antigo));
        } else if (P->Kind == tkClass && Q->Kind == tkClass && P->IsReference && Q->IsReference) {
            Q->SetObject(Novo, P->GetObject(Antigo));
        } else if (P->Kind == tkMethod && Q->Kind == tkMethod && P->EventType == Q->EventType) {
            Q->SetMethod(Novo, P->GetMethod(Antigo));
        } else if (P->Kind == tkVariant && Q->Kind == tkVariant) {
            Q->SetVariant(Novo, P->GetVariant(Antigo));
        }
    }
    Novo->SetValidChars(Antigo->ValidChars());
}

// "#,##0.00" -> "#,##0": the integer part of a display format.
QString SemDecimais(const QString& Formato) {
    // A format without a dot is returned whole.
    const qsizetype Ponto = Formato.indexOf(u'.');
    return Ponto < 0 ? Formato : Formato.left(Ponto);
}

}  // namespace

// --- Declared indexes -------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnIndexItem) {
    P.String("Name", &TnIndexItem::Name, &TnIndexItem::SetName);
    P.String("Fields", &TnIndexItem::Fields, &TnIndexItem::SetFields);
    P.Set("Options", &TnIndexItem::Options, &TnIndexItem::SetOptions).Default(TIndexOptions{});
    P.String("DescFields", &TnIndexItem::DescFields, &TnIndexItem::SetDescFields);
    P.String("CaseInsFields", &TnIndexItem::CaseInsFields, &TnIndexItem::SetCaseInsFields);
    P.Integer("GroupingLevel", &TnIndexItem::GroupingLevel, &TnIndexItem::SetGroupingLevel).Default(0);
}

// Copies the members directly, without going through the setters. Any other source, null included,
// is left to the base class.
void TnIndexItem::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnIndexItem*>(Source);
    if (S == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    FName = S->FName;
    FFields = S->FFields;
    FOptions = S->FOptions;
    FDescFields = S->FDescFields;
    FCaseInsFields = S->FCaseInsFields;
    FGroupingLevel = S->FGroupingLevel;
}

TARNEX_IMPLEMENT_CLASS(TnIndexs) {}

// The cast relies on the collection creating TnIndexItem objects. GroupingLevel is not a parameter
// and keeps the value a new item starts with.
TnIndexItem* TnIndexs::Add(const QString& Name, const QString& Fields, TIndexOptions Options,
                           const QString& DescFields, const QString& CaseInsFields) {
    auto* Item = static_cast<TnIndexItem*>(TCollection::Add());
    Item->SetName(Name);
    Item->SetFields(Fields);
    Item->SetOptions(Options);
    Item->SetDescFields(DescFields);
    Item->SetCaseInsFields(CaseInsFields);
    return Item;
}

// --- The dataset ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnClientDataSet) {
    P.Boolean("OnLine", &TnClientDataSet::OnLine).Default(false);
    P.Boolean("AbrirCadastroDiretoCloud", &TnClientDataSet::AbrirCadastroDiretoCloud).Default(false);
    P.Boolean("CarregarDetalhesDinamicamente", &TnClientDataSet::CarregarDetalhesDinamicamente,
              &TnClientDataSet::SetCarregarDetalhesDinamicamente)
        .Default(false);
    P.Enum("TipoForm", &TnClientDataSet::TipoForm, &TnClientDataSet::SetTipoForm).Default(ntfCadScrollBox);
    P.String("Caption", &TnClientDataSet::Caption);
    P.String("CadCons", &TnClientDataSet::CadCons);
    P.Collection("Indexs", &TnClientDataSet::Indexs, &TnClientDataSet::SetIndexs);
    P.String("OrdemCaption", &TnClientDataSet::OrdemCaption);
    P.Strings("Relatorios", &TnClientDataSet::Relatorios, &TnClientDataSet::SetRelatorios)
        .Stored(&TnClientDataSet::TemRelatorios);
    P.Strings("Acoes", &TnClientDataSet::Acoes, &TnClientDataSet::SetAcoes).Stored(&TnClientDataSet::TemAcoes);
    P.Boolean("PodeAlterarChave", &TnClientDataSet::PodeAlterarChave).Default(true);
    P.Boolean("PodeCriarIndexs", &TnClientDataSet::PodeCriarIndexs).Default(true);
    P.Boolean("AutoInsert", &TnClientDataSet::AutoInsert).Default(true);
    P.String("MsgDelete", &TnClientDataSet::MsgDelete);
    P.Boolean("MostrarHelp", &TnClientDataSet::MostrarHelp, &TnClientDataSet::SetMostrarHelp).Default(true);
    P.Strings("Help", &TnClientDataSet::Help, &TnClientDataSet::SetHelp);
    P.Boolean("SalvarDadosAutomatico", &TnClientDataSet::SalvarDadosAutomatico).Default(true);
    P.Integer("Colunas", &TnClientDataSet::Colunas).Default(0);
    P.Event("OnFetchLocate", &TnClientDataSet::OnFetchLocate);
    P.Event("OnNotFetchLocate", &TnClientDataSet::OnNotFetchLocate);
    P.Integer("DataRowHeight", &TnClientDataSet::DataRowHeight).NoDefault();
    P.Event("BeforeRefreshRecord", &TnClientDataSet::BeforeRefreshRecord);
    // SetTipoForm writes this value too, so of the two properties the one assigned last decides.
    P.Boolean("nLogChanges", &TnClientDataSet::nLogChanges, &TnClientDataSet::SetnLogChanges).NoDefault();
    P.Boolean("LookupMultIsText", &TnClientDataSet::LookupMultIsText).Default(false);
    P.Object("GridSettings", &TnClientDataSet::GridSettings, &TnClientDataSet::SetGridSettings);
    P.Event("AfterEmptyDataSet", &TnClientDataSet::AfterEmptyDataSet);
}

TnClientDataSet::TnClientDataSet(TComponent* AOwner)
    : TClientDataSet(AOwner),
      FIndexs(std::make_unique<TnIndexs>(this)),
      FRelatorios(std::make_unique<TStringList>()),
      FAcoes(std::make_unique<TStringList>()),
      FSQL(std::make_unique<TStringList>()),
      FHelp(std::make_unique<TStringList>()),
      FGridSettings(std::make_unique<TnGridSettings>()) {
    // From here on, a change to the SQL lines, even one made directly on the list, reaches the
    // command text through SQLChanged.
    FSQL->SetOnChange(MakeEvent(this, &TnClientDataSet::SQLChanged));
    nUtil::RegistrarClientDataSetTeste(this);
}

TnClientDataSet::~TnClientDataSet() {
    // Called first, while the dataset is still whole and possibly open, so the handler can still
    // read it.
    if (OnDestruindo) {
        OnDestruindo(this);
    }
    nUtil::RemoverClientDataSetTeste(this);
    // Closing has to happen in this destructor: once the base destructor runs, the overrides of
    // this class are no longer reached and its members are gone.
    CloseForDestroy();
}

// --- Change log -------------------------------------------------------------------------------------

void TnClientDataSet::SetTipoForm(TnTipoForm Value) {
    // Overwrites any earlier nLogChanges: the two query kinds turn the log off, every other kind
    // turns it on.
    FTipoForm = Value;
    SetnLogChanges(Value != ntfConGrid && Value != ntfConPersonalizado);
}

// While closed the value is only remembered; DoAfterOpen applies it at each opening.
void TnClientDataSet::SetnLogChanges(bool Value) {
    FnLogChanges = Value;
    if (Active()) {
        TClientDataSet::SetLogChanges(Value);
    }
}

void TnClientDataSet::SetLogChanges(bool Value) {
    // Here the base goes first, so if it refuses the change, FnLogChanges keeps the former value.
    if (Active()) {
        TClientDataSet::SetLogChanges(Value);
    }
    FnLogChanges = Value;
}

// With the log off the user is warned, yet the base apply still runs. The result is then at least
// 1, so a caller testing for 0 does not take it for a full success: 0 becomes 1, while 3 stays 3.
Integer TnClientDataSet::ApplyUpdates(Integer MaxErrors) {
    bool Avisado = false;
    if (!LogChanges()) {
        QString Texto;
        if (Owner() != nullptr) {
            Texto = QString::fromLatin1(Owner()->ClassName()) + u'(' + Owner()->Name() + QStringLiteral(").");
        }
        Texto += QString::fromLatin1(ClassName()) + u'(' + Name() +
                 QStringLiteral(").ApplyUpdates Foi chamado com LogChanges desligado.\r\n"
                                "Isto significa que alguns dados podem não ser gravados.\r\n\r\n"
                                "Favor enviar esta mensagem para nosso suporte.");
        nDialogosDados::MostrarMensagem(Texto, mtError);
        Avisado = true;
    }
    const Integer Erros = TClientDataSet::ApplyUpdates(MaxErrors);
    // Changes made with the log off were never logged: the apply did not write them.
    return Avisado ? std::max(Erros, 1) : Erros;
}

void TnClientDataSet::CloneCursor(TClientDataSet* Source, bool Reset, bool KeepSettings) {
    // Taken before the base call because DoAfterOpen applies FnLogChanges: an opening during the
    // clone then already uses the source's setting. A source of another class leaves this
    // dataset's own value.
    if (auto* Nosso = dynamic_cast<TnClientDataSet*>(Source)) {
        FnLogChanges = Nosso->FnLogChanges;
    }
    TClientDataSet::CloneCursor(Source, Reset, KeepSettings);
}

// --- Command text -----------------------------------------------------------------------------------

void TnClientDataSet::SetSQL(TStrings* Value) {
    // An equal text returns before Close, so assigning the same SQL again leaves an open dataset
    // open.
    if (Value == nullptr || Value->Text() == FSQL->Text()) {
        return;
    }
    // The dataset is closed before the lines change, since Assign triggers SQLChanged and with it
    // a new command text.
    Close();
    FSQL->Assign(Value);
}

void TnClientDataSet::SQLChanged(TObject*) {
    // FCopiandoSQL means the text is coming from SetCommandText and is already in place. While the
    // component is loading, the lines are not passed on either.
    if (FCopiandoSQL || ComponentState().Contains(csLoading)) {
        return;
    }
    // Calls the base setter, not the override, which would write the same text back into FSQL.
    TClientDataSet::SetCommandText(FSQL->Text());
}

void TnClientDataSet::SetCommandText(const QString& Value) {
    TClientDataSet::SetCommandText(Value);
    // Filling FSQL fires SQLChanged; the flag makes it ignore that change. It must be cleared on
    // failure too, or later edits of the SQL lines would no longer reach the command text.
    FCopiandoSQL = true;
    try {
        FSQL->SetText(Value);
    } catch (...) {
        FCopiandoSQL = false;
        throw;
    }
    FCopiandoSQL = false;
}

void TnClientDataSet::Execute() {
    // Done right before the parameters are used; OpenCursor and InternalRefresh do the same.
    nUtil::PrepararParametros(Params());
    TClientDataSet::Execute();
}

void TnClientDataSet::SetFilterText(const QString& Value) {
    // The base receives the converted text, so FilterText may read differently from what was
    // assigned.
    TClientDataSet::SetFilterText(nUtil::RemoverAliasCampos(Value));
}

// --- Opening ----------------------------------------------------------------------------------------

QString TnClientDataSet::Detalhes(bool ComClasse) const {
    // For a dataset cdsItens owned by DM1 of class TDM, the text ends in "TDM.DM1.cdsItens" with
    // ComClasse and in "DM1.cdsItens" without it. With no owner only the dataset's name follows.
    if (Owner() == nullptr) {
        return QStringLiteral("\r\nDetalhes: ") + Name();
    }
    QString Texto = QStringLiteral("\r\nDetalhes: ");
    if (ComClasse) {
        Texto += QString::fromLatin1(Owner()->ClassName()) + u'.';
    }
    return Texto + Owner()->Name() + u'.' + Name();
}

void TnClientDataSet::SetActive(bool Value) {
    try {
        TClientDataSet::SetActive(Value);
    } catch (Exception& E) {
        // Caught by reference and rethrown with a bare throw, so callers receive the same
        // exception object, class included, with the location added to its message.
        if (Owner() != nullptr) {
            E.SetMessage(E.Message() + Detalhes(false));
        }
        throw;
    }
}

void TnClientDataSet::DoBeforeOpen() {
    TClientDataSet::DoBeforeOpen();
    // Outside FireBird the field types are compared with the provider's before the first opening.
    // On FireBird that comparison waits until an opening fails, in OpenCursor.
    if (nTipos::TipoConAtual() != TTipoCon::FireBird) {
        ReCriarCampos(false);
    }
}

void TnClientDataSet::OpenCursor(bool InfoQuery) {
    nUtil::PrepararParametros(Params());
    // ReCriarCampos comes through here to read the definitions. Returning early keeps it away from
    // the retry below, which calls ReCriarCampos itself.
    if (InfoQuery) {
        TClientDataSet::OpenCursor(true);
        return;
    }
    // Lookup fields fetch one result field while the cursor opens.
    std::vector<std::pair<TField*, QString>> Cortados;
    for (TField* F : *Fields()) {
        if (F->FieldKind() == fkLookup && F->LookupResultField().contains(u';')) {
            // The full list is saved before it is cut: "NOME;CIDADE" opens as "NOME".
            Cortados.emplace_back(F, F->LookupResultField());
            F->SetLookupResultField(F->LookupResultField().section(u';', 0, 0));
        }
    }
    auto Restaurar = [&] {
        for (auto& [F, Lista] : Cortados) {
            F->SetLookupResultField(Lista);
        }
    };
    try {
        try {
            TClientDataSet::OpenCursor(false);
        } catch (const Exception& E) {
            // A first failure is not final: it is reported, the cursor is closed, the fields are
            // adapted and the opening is tried once more. A second failure goes to the caller. If
            // ReCriarCampos has already done its work, it returns at once and the retry is a plain
            // second attempt.
            const QString Pilha = nUtil::PegarPilhaChamadas();
            // The dialog appears only in internal use outside test mode; the event below is
            // notified in either case.
            if (nUtil::EhUsoInterno() && !nUtil::EhModoTeste()) {
                QString Texto = QStringLiteral("TnClientDataSet.InternalOpen\r\n") + E.Message() +
                                QStringLiteral("\r\n\r\n") + Pilha + QStringLiteral("\r\n\r\n");
                if (Owner() != nullptr) {
                    Texto += QStringLiteral("Owner: ") + QString::fromLatin1(Owner()->ClassName());
                }
                nDialogosDados::MostrarMensagem(Texto, mtError);
            }
            nUtil::NotificarEvento(Owner(), true, 1, E.Message() + QStringLiteral("\r\n") + Pilha,
                                   nUtil::teClientDataSet, 0);
            CloseCursor();
            ReCriarCampos(false);
            TClientDataSet::OpenCursor(false);
        }
    } catch (...) {
        Restaurar();
        throw;
    }
    Restaurar();
}

void TnClientDataSet::InternalOpen() {
    // Cleared at each opening, before the base opens, so a custom constraint set on a field
    // beforehand does not survive it.
    for (TField* F : *Fields()) {
        F->SetCustomConstraint(QString());
    }
    TClientDataSet::InternalOpen();
}

void TnClientDataSet::DoAfterOpen() {
    // Set before the inherited call, so an AfterOpen handler that changes data already works under
    // the chosen log setting.
    TClientDataSet::SetLogChanges(FnLogChanges);
    TClientDataSet::DoAfterOpen();
    CriarIndexs();
    // Read-only marks are lifted only now, after the opening: CheckFieldCompatibility still needs
    // them to decide whether a text field may shrink. A mark set by an AfterOpen handler is lifted
    // as well.
    for (TField* F : *Fields()) {
        F->SetReadOnly(false);
    }
    // The definitions lose the same mark. Attributes is read into a local set, changed and
    // assigned back.
    for (Integer i = 0; i < FieldDefs()->Count(); ++i) {
        TFieldDef* Def = FieldDefs()->Items(i);
        TFieldAttributes A = Def->Attributes();
        A.Exclude(faReadonly);
        Def->SetAttributes(A);
    }
}

void TnClientDataSet::CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef) {
    // Read through TField, so this is the platform's type and not the definition's
    // TipoDadoOriginal.
    const TFieldType Tipo = Field->DataType();
    if (GrupoTipo(Tipo) != GrupoTipo(FieldDef->DataType())) {
        rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldTypeMismatch,
                              {Field->DisplayName(), rtl::FieldTypeDisplayName(Tipo),
                               rtl::FieldTypeDisplayName(FieldDef->DataType())},
                              this);
    }
    // For these types the size must match exactly. ftFMTBcd is not among them, although it shares
    // a group with ftBCD.
    if ((Tipo == ftBCD || Tipo == ftBytes || Tipo == ftVarBytes || Tipo == ftReference) &&
        Field->Size() != FieldDef->Size()) {
        rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldSizeMismatch, {Field->DisplayName(), Field->Size(), FieldDef->Size()},
                              this);
    }
    // A text field of 50 over a definition of 30 becomes 30; one of 20 stays 20. Read-only fields
    // keep their size.
    if (EhTexto(Tipo) && Field->Size() > FieldDef->Size() && !Field->ReadOnly()) {
        Field->SetSize(FieldDef->Size());
    }
}

// --- Declared indexes -------------------------------------------------------------------------------

void TnClientDataSet::BuscarRestante() {
    // Only an on-demand dataset with a provider that still has records needs this. A pending edit
    // is settled first, then packets are requested until one brings no records.
    if (FetchOnDemand() && !ProviderEOF() && HasProvider()) {
        CheckBrowseMode();
        while (GetNextPacket() > 0) {
        }
    }
}

void TnClientDataSet::CriarIndexs() {
    if (!Active()) {
        return;
    }
    try {
        // The flag is cleared before the attempt, so one attempt is made for each time it is set
        // to true: an index that fails is not tried again at the next opening.
        if (PodeCriarIndexs) {
            PodeCriarIndexs = false;
            // Only the first declared item is created, and only if IndexDefs does not know its
            // name yet. The remaining records are fetched beforehand.
            if (FIndexs->Count() > 0) {
                const TnIndexItem* Item = FIndexs->Items(0);
                if (IndexDefs()->IndexOf(Item->Name()) < 0) {
                    BuscarRestante();
                    AddIndex(Item->Name(), Item->Fields(), Item->Options(), Item->DescFields(),
                             Item->CaseInsFields(), Item->GroupingLevel());
                }
            }
        }
        IndexDefs()->Update();
    } catch (const Exception& E) {
        // A failing index is shown and swallowed here, so it does not undo the opening that
        // DoAfterOpen is finishing.
        const QString Dono = Owner() != nullptr ? QString::fromLatin1(Owner()->ClassName()) : QString();
        nDialogosDados::MostrarMensagem(Dono + u'.' + Name() + QStringLiteral("\r\n") + CommandText() +
                                            QStringLiteral("\r\n\r\n") + E.Message(),
                                        mtError);
    }
}

// --- Field re-creation ------------------------------------------------------------------------------

void TnClientDataSet::ReCriarCampos(bool _AForcar) {
    // Runs once unless forced. Without a provider there are no types to ask for, and without
    // fields nothing to compare.
    if ((JaReCriarCampos && !_AForcar) || ProviderName().isEmpty() || FieldCount() == 0) {
        return;
    }
    const bool Ativo = Active();
    if (Ativo) {
        Close();
    }
    // The fetch settings are changed only while the definitions are read, and restored whether or
    // not that works, because later openings use them.
    const bool SobDemanda = FetchOnDemand();
    const Integer Pacote = PacketRecords();
    SetFetchOnDemand(true);
    SetPacketRecords(1);
    try {
        OpenCursor(true);
    } catch (...) {
        SetFetchOnDemand(SobDemanda);
        SetPacketRecords(Pacote);
        throw;
    }
    SetFetchOnDemand(SobDemanda);
    SetPacketRecords(Pacote);
    // Marked only after the definitions were read, so a failed query leaves the next call free to
    // try again.
    JaReCriarCampos = true;

    bool Mudou = false;
    for (TField* F : *Fields()) {
        if (F->FieldKind() != fkData) {
            continue;
        }
        const Integer i = FieldDefs()->IndexOf(F->FieldName());
        // Stricter than CheckFieldCompatibility: an ftSmallint field over an ftInteger definition
        // shares its group but still triggers the re-creation. Lookup and calculated fields, and
        // data fields with no definition, do not count.
        if (i >= 0 && FieldDefs()->Items(i)->DataType() != F->DataType()) {
            Mudou = true;
            break;
        }
    }
    if (!Mudou) {
        if (Ativo) {
            Open();
        }
        return;
    }

    // A copy is needed because detaching a field changes the dataset's own list while it is being
    // walked.
    std::vector<TField*> Antigos(Fields()->begin(), Fields()->end());
    // The names in their present order, used at the end to put the fields back in place.
    QStringList Ordem;
    for (TField* F : Antigos) {
        Ordem << F->FieldName();
    }
    for (auto It = Antigos.rbegin(); It != Antigos.rend(); ++It) {
        (*It)->SetDataSet(nullptr);
    }
    // Skips the empty slots of fields already replaced and deleted, so a freed field is never
    // returned.
    auto Lembrado = [&](const QString& Nome) -> TField* {
        for (TField* F : Antigos) {
            if (F != nullptr && F->FieldName().compare(Nome, Qt::CaseInsensitive) == 0) {
                return F;
            }
        }
        return nullptr;
    };
    for (Integer i = 0; i < FieldDefs()->Count(); ++i) {
        TFieldDef* Def = FieldDefs()->Items(i);
        if (Def->DataType() == ftUnknown || Def->Attributes().Contains(faHiddenCol)) {
            continue;
        }
        TField* Antigo = Lembrado(Def->Name());
        // The new field gets the owner of the one it replaces, often a form or data module; a
        // field nobody declared belongs to the dataset.
        TComponent* Dono = Antigo != nullptr ? Antigo->Owner() : static_cast<TComponent*>(this);
        TField* Novo = Def->CreateField(Dono);
        // A column without an old field is reported, but its new field stays; there are no
        // properties, definition or name to carry over.
        if (Antigo == nullptr) {
            QString Texto = QStringLiteral("TnClientDataSet.ReCriarCampos\r\nField não encontrado:") + Def->Name() +
                            QStringLiteral("\r\n");
            if (Owner() != nullptr) {
                Texto += Owner()->Name() + u'.';
            }
            nDialogosDados::MostrarMensagem(Texto + Name(), mtError);
            continue;
        }
        // Null for a field of a plain platform class, in which case no definition is moved.
        auto* CampoAntigo = dynamic_cast<ICampoDefinido*>(Antigo);
        auto* CampoNovo = dynamic_cast<ICampoDefinido*>(Novo);
        TnFieldDefinicao* Definicao = CampoAntigo != nullptr ? CampoAntigo->Definicao() : nullptr;
        TnFieldDefinicao* Propria = CampoNovo != nullptr ? CampoNovo->Definicao() : nullptr;
        CopiarPropriedades(Antigo, Novo);
        // Moves the definition from the old field to the new one. The old field lets go first,
        // since its destructor deletes a definition it still refers to and owns. The new field's
        // own definition is deleted before the insertion because both can be named "DefInt", and
        // one owner cannot hold two components of the same name.
        if (Definicao != nullptr && CampoNovo != nullptr) {
            CampoAntigo->SetDefinicao(nullptr);
            CampoNovo->SetDefinicao(Definicao);
            delete Propria;
            // Without this the definition would still be owned by the old field and be freed along
            // with it below.
            if (Definicao->Owner() != nullptr) {
                Definicao->Owner()->RemoveComponent(Definicao);
            }
            Novo->InsertComponent(Definicao);
            // Keeps the type of the replaced field: an ftInteger field that comes back as ftFMTBcd
            // still reports ftInteger through TnCampo::DataType.
            Definicao->SetTipoDadoOriginal(Antigo->DataType());
        }
        if (nTipos::TipoConAtual() == TTipoCon::Oracle && Definicao != nullptr) {
            const TFieldType Desenhado = Definicao->TipoDadoOriginal();
            // A field designed as an integer but returned as FMTBCD must not start showing decimal
            // places.
            if (auto* Fmt = dynamic_cast<TFMTBCDField*>(Novo);
                Fmt != nullptr && nUtil::EhTipoInteiro(Desenhado) && !Fmt->DisplayFormat().isEmpty()) {
                Fmt->SetDisplayFormat(SemDecimais(Fmt->DisplayFormat()));
            }
            if (auto* Bcd = dynamic_cast<TBCDField*>(Novo);
                Bcd != nullptr && nUtil::EhTipoDecimal(Desenhado) && Bcd->EditFormat() == QStringLiteral("#")) {
                QString Formato = QStringLiteral("#");
                const Integer Casas = Definicao->DadoPrecisao();
                // With a DadoPrecisao of 3, "#" becomes "#.###". With 0, or with 32, which means
                // not set, it stays "#".
                if (Casas > 0 && Casas < 32) {
                    Formato += u'.' + QString(Casas, u'#');
                }
                Bcd->SetEditFormat(Formato);
            }
        }
        const QString Nome = Antigo->Name();
        // The slot is emptied before the delete, so neither Lembrado nor the loop that reattaches
        // fields meets a dangling pointer.
        std::replace(Antigos.begin(), Antigos.end(), Antigo, static_cast<TField*>(nullptr));
        delete Antigo;
        // Possible only now that the old field, with the same owner and name, no longer exists.
        Novo->SetName(Nome);
        if (Owner() != nullptr && !Nome.isEmpty()) {
            // If the owner publishes a reference property with the field's name, it is pointed at
            // the new object, provided the new class fits the property's type.
            const TPropInfo* P = Owner()->ClassType()->FindProperty(Nome);
            if (P != nullptr && P->Kind == tkClass && P->IsReference && Novo->InheritsFrom(P->PropClass)) {
                P->SetObject(Owner(), Novo);
            }
        }
    }
    // What is left had no usable definition, such as lookup and calculated fields; these return to
    // the dataset unchanged.
    for (TField* F : Antigos) {
        if (F != nullptr) {
            F->SetDataSet(this);
        }
    }
    // Going upwards, each field moves into its final place without disturbing the ones already
    // set. Columns that had no old field end up behind them.
    for (Integer i = 0; i < Ordem.size(); ++i) {
        if (TField* F = FindField(Ordem[i])) {
            F->SetIndex(i);
        }
    }
    // The cache could still hold fields deleted above.
    FCampos.clear();
    if (Ativo) {
        Open();
    }
}

// --- Fetching and refreshing ------------------------------------------------------------------------

void TnClientDataSet::FetchRecords() {
    if (ProviderName().isEmpty()) {
        return;
    }
    DoBeforeRefresh();
    // Runs after success and failure alike, so the AfterRefresh event always pairs with a
    // completed BeforeRefresh and the view is brought in line with the records that did arrive.
    auto Depois = [this] {
        Resync();
        DoAfterRefresh();
    };
    try {
        CheckBrowseMode();
        // Reset for each call, so an earlier cancellation does not stop this one. Setting it to
        // true during the fetch makes the callback return false.
        CancelarFetchRecords = false;
        FetchPacket(-1, [this] { return !CancelarFetchRecords; });
    } catch (...) {
        Depois();
        throw;
    }
    Depois();
}

void TnClientDataSet::RefreshRecord() {
    if (BeforeRefreshRecord) {
        BeforeRefreshRecord(this);
    }
    if (Active() && !ProviderEOF()) {
        // Last brings in the records not fetched yet, but moves the cursor; the bookmark leads
        // back. An empty dataset has no position to save.
        const TBookmark Posicao = IsEmpty() ? TBookmark() : GetBookmark();
        Last();
        if (BookmarkValid(Posicao)) {
            GotoBookmark(Posicao);
        }
    }
    // Tested again after the fetch: with no current record there is nothing to refresh.
    if (!IsEmpty()) {
        TClientDataSet::RefreshRecord();
    }
}

void TnClientDataSet::InternalRefresh() {
    nUtil::PrepararParametros(Params());
    // Only the call that suspends the indexes resumes them; a nested refresh finds FSuspenso set
    // and goes straight to the base.
    const bool Suspender = !FSuspenso && Active();
    if (Suspender) {
        FSuspensoBookmark = GetBookmark();
        FSuspensoIndexFieldNames = IndexFieldNames();
        FSuspensoIndexName = IndexName();
        // The active order is saved above and switched off here, because an index in use cannot be
        // deleted.
        if (!FSuspensoIndexFieldNames.isEmpty()) {
            TClientDataSet::SetIndexFieldNames(QString());
        } else if (!FSuspensoIndexName.isEmpty()) {
            SetIndexName(QString());
        }
        IndexDefs()->Update();
        // The names are gathered first, since deleting while walking IndexDefs could change the
        // list under the loop.
        QStringList Secundarios;
        for (Integer i = 0; i < IndexDefs()->Count(); ++i) {
            if (!IndiceFixo(IndexDefs()->Items(i)->Name())) {
                Secundarios << IndexDefs()->Items(i)->Name();
            }
        }
        for (const QString& Nome : Secundarios) {
            DeleteIndex(Nome);
        }
        FSuspenso = true;
    }
    auto Retomar = [&] {
        if (!Suspender) {
            return;
        }
        FSuspenso = false;
        // Selects the secondary indexes the definitions still list, one after another. The steps
        // below then put back the saved order, so the last one selected here does not remain
        // active.
        for (Integer i = 0; i < IndexDefs()->Count(); ++i) {
            const QString Nome = IndexDefs()->Items(i)->Name();
            if (!IndiceFixo(Nome)) {
                SetIndexName(Nome);
            }
        }
        if (!FSuspensoIndexFieldNames.isEmpty()) {
            TClientDataSet::SetIndexFieldNames(FSuspensoIndexFieldNames);
        }
        if (!FSuspensoIndexName.isEmpty()) {
            SetIndexName(FSuspensoIndexName);
        }
        // No order was active before, so the selection left by the loop is cleared.
        if (FSuspensoIndexFieldNames.isEmpty() && FSuspensoIndexName.isEmpty()) {
            SetIndexName(QString());
        }
        // Comes last, once the former order is back, and only if the record still exists after the
        // refresh.
        if (BookmarkValid(FSuspensoBookmark)) {
            GotoBookmark(FSuspensoBookmark);
        }
        FSuspensoBookmark.clear();
    };
    try {
        TClientDataSet::InternalRefresh();
    } catch (...) {
        Retomar();
        throw;
    }
    Retomar();
}

// --- Emptying ---------------------------------------------------------------------------------------

void TnClientDataSet::EmptyDataSet() {
    // A closed dataset is left alone, and AfterEmptyDataSet does not fire.
    if (!Active()) {
        return;
    }
    if (LogChanges() || HasProvider()) {
        TClientDataSet::EmptyDataSet();
    } else {
        // The dataset is closed and created again below; handlers are detached meanwhile so they
        // do not see this as a real close and open.
        const TDataSetNotifyEvent AntesAbrir = BeforeOpen, DepoisAbrir = AfterOpen;
        const TDataSetNotifyEvent AntesFechar = BeforeClose, DepoisFechar = AfterClose;
        BeforeOpen = AfterOpen = BeforeClose = AfterClose = TDataSetNotifyEvent();
        DisableControls();
        auto Fim = [&] {
            // This branch is entered only with the log off, so turning it off restores the earlier
            // state even if the re-creation switched it on. The base call leaves FnLogChanges
            // untouched.
            TClientDataSet::SetLogChanges(false);
            BeforeOpen = AntesAbrir;
            AfterOpen = DepoisAbrir;
            BeforeClose = AntesFechar;
            AfterClose = DepoisFechar;
            EnableControls();
        };
        try {
            // Keeps Close from freeing fields that were created automatically.
            SetDefaultFields(false);
            Close();
            try {
                CreateDataSet();
            } catch (const Exception&) {
                // If the dataset cannot be created from its definitions, it is reopened and the
                // records are deleted one by one.
                Open();
                First();
                while (!IsEmpty()) {
                    Delete();
                }
            }
        } catch (...) {
            Fim();
            throw;
        }
        Fim();
    }
    if (AfterEmptyDataSet) {
        AfterEmptyDataSet(this);
    }
}

// --- Editing ----------------------------------------------------------------------------------------

void TnClientDataSet::DoBeforePost() {
    // When the key may not change, an edit silently puts back the old value of each field of the
    // current index; no error is raised. Insertions are exempt. This precedes the inherited call,
    // so a BeforePost handler sees the restored key.
    if (!PodeAlterarChave && State() == dsEdit) {
        for (Integer i = 0; i < IndexFieldCount(); ++i) {
            TField* F = IndexFields(i);
            const QVariant Antigo = F->OldValue();
            // Only a changed field is assigned, which spares the others needless change events.
            if (!(F->Value() == Antigo)) {
                F->SetValue(Antigo);
            }
        }
    }
    TClientDataSet::DoBeforePost();
}

Integer TnClientDataSet::InternalPost(TRecordValues& Values, bool Inserting, Integer Index) {
    try {
        return TClientDataSet::InternalPost(Values, Inserting, Index);
    } catch (Exception& E) {
        // Names the owner's class as well, unlike SetActive, and adds the dataset's name even
        // without an owner.
        E.SetMessage(E.Message() + Detalhes(true));
        throw;
    }
}

void TnClientDataSet::DoAfterScroll() {
    TClientDataSet::DoAfterScroll();
    // Read after the inherited call, so an AfterScroll handler can still set the flag for this
    // very scroll.
    if (!IgnorarProgRadial) {
        nUtil::AtualizarProgRadial(this);
    }
}

// --- Fields, mappers and streaming ------------------------------------------------------------------

// Also while closed: the fields a closing dataset frees must not stay cached.
void TnClientDataSet::FieldListChanged() {
    // Cleared before the base reacts, so nothing it calls finds a stale entry; the mappers follow
    // once the base is done.
    FCampos.clear();
    TClientDataSet::FieldListChanged();
    UpdateMappers();
}

void TnClientDataSet::UpdateMappers() {
    // Maps every registered object again, since the fields it was mapped to may have been
    // replaced.
    for (auto& [Classe, Objeto] : FMappers) {
        nFieldMapper_U::FieldMapper()->MapearFields(this, Objeto.get());
    }
}

void TnClientDataSet::RegistrarMapper(std::unique_ptr<TObject> Objeto) {
    if (Objeto == nullptr) {
        return;
    }
    // The plain pointer is kept because Objeto is empty after the move.
    TObject* O = Objeto.get();
    // One object is held per exact class: registering a second of the same class frees the first,
    // and pointers to it obtained from Mapper become invalid.
    FMappers[O->ClassType()] = std::move(Objeto);
    nFieldMapper_U::FieldMapper()->MapearFields(this, O);
}

TObject* TnClientDataSet::Mapper(TClass Classe) const {
    // Finds the exact class only, not descendants. The dataset keeps ownership of the result; an
    // unregistered class gives null.
    const auto It = FMappers.find(Classe);
    return It == FMappers.end() ? nullptr : It->second.get();
}

void TnClientDataSet::MapFree() {
    // Frees the registered objects along with their entries.
    FMappers.clear();
}

void TnClientDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    // While EmGravacao is on, the dataset itself takes the place of the root the caller passed.
    TClientDataSet::GetChildren(Proc, EmGravacao ? this : Root);
}
