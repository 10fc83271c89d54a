/*
 * Turns the edit of a lookup frame into a search box that lists matching records and writes the
 * key of the one picked. The typed text collects in the shared configuration's TextoBusca; a
 * timer, leaving the edit or setting the field's text then leads to MostrarCat. That tries each
 * description field in turn, has the lookup module fetch or filter its rows, turns them into
 * suggestion items and hands them to the grid display. A picked item writes its key through the
 * frame and calls back to hide the list. The configuration is held by raw pointer, so it must
 * outlive the search, and its frame must be set before construction because the hooks are
 * installed only there.
 */
#include "frames/nBuscaRapidaLookup.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "core/nTimerThread_U.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilLogar.h"
#include "core/nUtilSQLToken_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/util/nUtilDB/Filtros.h"
#include "datamodules/nUtilInclusao.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "platform/db/DataSet.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DBCtrls.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nStringGridDisplayer_U.h"

namespace {

// Parts the entries of a join list. It differs from ";" because a single entry may itself be a ";"
// list of key fields.
const QString Separador = QStringLiteral("{__Separador__}");
const QString Sufixo = QStringLiteral("BuscaRapida");
// Used as the display's size, the server's fetch limit and the cap of the loop that builds the
// items. The last one matters for local filtering, which has no limit of its own.
constexpr Integer MaximoSugestoes = 10;

QString Crc(const QString& Texto) {
    return nUtilArquivo::CRC16Texto(Texto);
}

// A number the field takes as its key: an integer other than -1.
bool EhNumero(const QString& Texto) {
    // "12" counts as a key, while "-1" and "12/3" do not and are searched as text.
    Integer N = 0;
    return rtl::TryStrToInt(Texto, N) && N != -1;
}

// The caller says whether this is the first entry instead of the list being tested for emptiness:
// an entry may be an empty text and must still hold its position.
void Mais(QString& Lista, bool Primeira, const QString& Item) {
    Lista = Primeira ? Item : Lista + Separador + Item;
}

// The LIKE pattern of the typed text with "%", "_" and "\" taken as they are: a backslash
// escapes in dataset filters and in PostgreSQL's LIKE; elsewhere only with an ESCAPE clause,
// added when the text needs one.
QString PadraoLike(QString Valor, bool AModoSQL, QString& AEscape) {
    const bool BarraEscapa = !AModoSQL || nTipos::TipoConAtual() == TTipoCon::PostgreSQL;
    const bool Coringas = Valor.contains(u'%') || Valor.contains(u'_');
    AEscape.clear();
    // With neither condition met, a text such as "A\B" stays as typed, since without an ESCAPE
    // clause the backslash is an ordinary character there.
    if (BarraEscapa || Coringas) {
        // The backslash is doubled first. Done last, it would also double the ones inserted before
        // "%" and "_". For example, "A_1" becomes "A\_1".
        Valor.replace(u'\\', QStringLiteral("\\\\"));
        Valor.replace(u'%', QStringLiteral("\\%"));
        Valor.replace(u'_', QStringLiteral("\\_"));
        if (!BarraEscapa) {
            AEscape = QStringLiteral(" escape '\\'");
        }
    }
    return Valor;
}

}  // namespace

// A data-bound edit takes Esc for itself while its text is modified (the record's value back),
// before its key-down handler: the search hears that Esc here, first.
class TnBuscaRapidaLookup::TEscape : public QObject {
public:
    TEscape(TnBuscaRapidaLookup* ABusca, TDBEdit* AEdit)
        : FBusca(ABusca), FEdit(AEdit), FWidget(AEdit->Widget()) {
        if (FWidget != nullptr) {
            // The widget is watched through a QPointer, which turns null if the widget dies first,
            // so the destructor then has nothing to unhook.
            FWidget->installEventFilter(this);
        }
    }
    ~TEscape() override {
        if (FWidget != nullptr) {
            FWidget->removeEventFilter(this);
        }
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress) {
            const auto* K = static_cast<QKeyEvent*>(Event);
            // An unmodified edit is left alone here, as its Esc reaches ControlKeyDown by the
            // usual way. Esc with a modifier is not a cancel in either place.
            if (K->key() == Qt::Key_Escape && K->modifiers() == Qt::NoModifier && FEdit->Modified()) {
                rtl::GuardEvent(FEdit, [this] { FBusca->Escape(FEdit); });
            }
        }
        // The key is not consumed: the base filter returns false, so the edit still gets the Esc
        // and restores the record's value.
        return QObject::eventFilter(Watched, Event);
    }

private:
    TnBuscaRapidaLookup* FBusca;
    TDBEdit* FEdit;
    QPointer<QWidget> FWidget;
};

// ---- TnConfiBuscaRapida ------------------------------------------------------------------------

void TnConfiBuscaRapida::Configurar(const TnFieldDefinicao* ADef) {
    const QString S = QStringLiteral(";");
    LookupDatasetNome = ADef->LinkLookupDataSetNome();
    KeyFields = nUtil::StrToStrArray(ADef->LinkKeyFields(), S);
    LookupKeyField = nUtil::StrToStrArray(ADef->LinkLookupKeyFields(), S);
    LookupDescFindField = nUtil::StrToStrArray(ADef->LinkLookupDescFindField(), S);
    LookupDescShowFields = nUtil::StrToStrArray(ADef->LinkLookupDescShowFields(), S);
}

void TnConfiBuscaRapida::Validar(const QString& ANomeCampo) const {
    // The last lookup key needs no partner because it is the one a suggestion writes. With three
    // lookup keys, two KeyFields are enough, and one raises (1 < 2).
    if (KeyFields.size() < LookupKeyField.size() - 1) {
        throw Exception(QStringLiteral("Busca rápida: campos chave insuficientes para ") + ANomeCampo);
    }
}

// ---- TLookupItemSugestao -----------------------------------------------------------------------

TLookupItemSugestao::TLookupItemSugestao(const QString& ANomeDisplay, const QString& AValue,
                                         const TNotifyEvent& onClose, TnConfiBuscaRapida* AConfig)
    : FNomeDesplay(ANomeDisplay), FValue(AValue), FonClose(onClose), FCOnfig(AConfig) {}

std::shared_ptr<TLookupItemSugestao> TLookupItemSugestao::New(const QString& ANomeDisplay,
                                                              const QString& AValue,
                                                              const TNotifyEvent& onClose,
                                                              TnConfiBuscaRapida* AConfig) {
    return std::make_shared<TLookupItemSugestao>(ANomeDisplay, AValue, onClose, AConfig);
}

void TLookupItemSugestao::Executar() {
    TnFraControle* Fra = FCOnfig->FraControl;
    // The close event may release this item with its category: what it needs is copied.
    const TNotifyEvent Fechar = FonClose;
    const QString Valor = FValue;
    Fra->SetText(Valor);
    // Without a field attached to a dataset only the frame's text changes.
    if (TField* F = Fra->Field(); F != nullptr && F->DataSet() != nullptr) {
        F->SetValue(QVariant(Valor));
    }
    // Emptied before the focus moves: if an exit event then runs MostrarCat, it finds no text and
    // hides the list instead of searching for it again.
    FCOnfig->TextoBusca.clear();
    Fra->SetFocus();
    Fra->SelecionarTudo();
    if (Fechar) {
        Fechar(Fra);
    }
}

// ---- TnActionCategoriaSugestao -----------------------------------------------------------------

TnActionCategoriaSugestao::TnActionCategoriaSugestao(const QString& ATitulo, TItens AItensSugestao)
    : FItensSugestao(std::move(AItensSugestao)), FTitulo(ATitulo) {}

TnActionCategoriaSugestao::~TnActionCategoriaSugestao() {
    for (auto& Item : FItensSugestao) {
        Item.reset();
    }
}

// The pointer is borrowed. It stays valid only while the category, or another shared_ptr, holds
// the item, so Clear may end its life.
IItemSugestao* TnActionCategoriaSugestao::Item(Integer Index) const {
    return ItemSugestao(Index).get();
}

std::shared_ptr<IItemSugestao> TnActionCategoriaSugestao::ItemSugestao(Integer Index) const {
    if (Index < 0 || Index >= Count()) {
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    }
    return FItensSugestao[static_cast<size_t>(Index)];
}

void TnActionCategoriaSugestao::AddSugestao(std::shared_ptr<IItemSugestao> AItemSugestao) {
    FItensSugestao.push_back(std::move(AItemSugestao));
}

void TnActionCategoriaSugestao::Clear() {
    while (!FItensSugestao.empty()) {
        FItensSugestao.pop_back();
    }
}

// An item that does not implement IAtivavel counts as inactive, and so does a null entry, since
// the cast of null gives null.
Integer TnActionCategoriaSugestao::QuantidadeAtivos() const {
    return static_cast<Integer>(
        std::count_if(FItensSugestao.begin(), FItensSugestao.end(), [](const auto& Item) {
            const auto* A = dynamic_cast<const IAtivavel*>(Item.get());
            return A != nullptr && A->Ativo();
        }));
}

void TnActionCategoriaSugestao::FiltrarSelecao(const QString& ATextoDigitado,
                                               ISeletorSugestao* ASeletorSugestao) {
    if (ASeletorSugestao != nullptr) {
        ASeletorSugestao->Filtrar(ATextoDigitado, FItensSugestao);
    }
    // Recomputed even without a selector, so a category with no items turns inactive here whatever
    // Ativar set before.
    FAtivo = QuantidadeAtivos() > 0;
}

void TnActionCategoriaSugestao::Execute(IItemSugestao* AItemSugestao) {
    // A null item fails the cast as well and is ignored.
    if (auto* E = dynamic_cast<IExecutavel*>(AItemSugestao)) {
        E->Executar();
    }
}

// ---- TnMasterLookupJoinBuilder -----------------------------------------------------------------

void TnMasterLookupJoinBuilder::PegarMasterLookup(TnMontarJoin& AJoin, const QString& AFldName,
                                                  QString AResultFld, TField* AField, const QString& AALias) {
    // Each call that finds a lookup dataset appends one entry to each of five parallel lists
    // (tables, master fields, index fields, joining alias, own alias), then recurses for nested
    // lookups. The entries belong together by position, so a change must add to all five or to
    // none.
    TDataSet* L = AField != nullptr ? AField->LookupDataSet() : nullptr;
    if (L == nullptr) {
        return;
    }
    const QString S = nUtilDB::ComandoDoDataSet(L);
    auto* DM = dynamic_cast<TnDMClientDataSet*>(L->Owner());
    // The owning module's primary key is preferred; the field's own lookup keys serve when the
    // dataset's owner is not such a module.
    const QString K = DM != nullptr ? DM->ChavePrimaria() : AField->LookupKeyFields();
    QString Mestres;
    QString Indices;
    if (!S.toLower().contains(QStringLiteral("t_t."))) {
        Mestres = K;
        Indices = AField->KeyFields();
    } else {
        // When the command uses the alias "t_t.", only key columns belonging to that alias take
        // part in the join. For example, with key "EMPRESA;CODIGO", own fields "EMP;COD" and
        // aliased columns "x.EMPRESA;t_t.CODIGO", the result is the pair "CODIGO" and "COD". Key
        // and own field are matched by position, so both are added or skipped together.
        const QStringList Chave = K.split(u';');
        const QStringList Proprios = AField->KeyFields().split(u';');
        const QStringList ComAlias = nUtil::PegarCamposComAlias(K, S).split(u';');
        QStringList M;
        QStringList I;
        for (qsizetype P = 0; P < Chave.size(); ++P) {
            if (ComAlias.value(P).left(4).compare(QStringLiteral("t_t."), Qt::CaseInsensitive) == 0) {
                M << Chave[P];
                I << Proprios.value(P);
            }
        }
        Mestres = M.join(u';');
        Indices = I.join(u';');
    }
    // Aliases take the first free "_2", "_3"... suffix, so the text is the same on every run
    // and no two entries share one.
    const QStringList Tomados = AJoin.AliasMaster.split(Separador, Qt::SkipEmptyParts);
    // ABase itself when free (unless ASufixo), else the first free ABase + "_N", N from 2.
    const auto Livre = [&Tomados](const QString& ABase, bool ASufixo) {
        QString A = ABase;
        // ASufixo forces one pass, then is cleared, and the loop goes on only while the name is
        // taken. With "X_2" taken, a forced call gives "X_3"; an unforced call gives "X" if that
        // is free.
        for (int N = 2; ASufixo || Tomados.contains(A, Qt::CaseInsensitive); ++N) {
            A = ABase + u'_' + QString::number(N);
            ASufixo = false;
        }
        return A;
    };
    // MontarFiltro builds the same "t_m_" plus CRC text to name the joined table in its condition,
    // so the two must change together. Upper-casing makes the alias independent of the case of the
    // name.
    const QString Base = QStringLiteral("t_m_") + Crc(AFldName.toUpper());
    // Every entry has an alias: an empty alias list means no entry yet.
    const bool Primeira = AJoin.AliasMaster.isEmpty();
    Mais(AJoin.MasterTables, Primeira, nUtilSQLToken_U::PegarTabelaSQL(S));
    Mais(AJoin.MasterFields, Primeira, Mestres);
    Mais(AJoin.IndexFieldNames, Primeira, Indices);
    Mais(AJoin.Alias, Primeira, AALias.trimmed().isEmpty() ? QStringLiteral("t_t") : AALias);

    TField* Aninhado = L->FindField(AFldName);
    const bool TemAninhado = Aninhado != nullptr && Aninhado->Lookup();
    if (!TemAninhado) {
        Mais(AJoin.AliasMaster, Primeira, Livre(Base, false));
    } else {
        // This entry takes a suffixed alias; the nested entry joined to it the plain one when free.
        const QString Novo = Livre(Base, true);
        // Added before the recursion so that the nested call sees this alias as taken and can join
        // to it. With two nested levels the outer entry gets "_2", the middle one "_3" and the
        // innermost the plain alias, which is the one the search condition refers to.
        Mais(AJoin.AliasMaster, Primeira, Novo);
        PegarMasterLookup(AJoin, AFldName, AResultFld, Aninhado, Novo);
    }
    const QString Resultado = AField->LookupResultField().toUpper().replace(u';', u'_');
    // AResultFld is this call's own copy, and each pass takes one name off its front, which is
    // what ends the loop.
    while (!AResultFld.isEmpty()) {
        const QString Nome = nUtil::RetirarToken(AResultFld, QStringLiteral(";"));
        // Empty, or the nested lookup joined above: one entry each.
        if (Nome.trimmed().isEmpty() || (TemAninhado && Nome.compare(AFldName, Qt::CaseInsensitive) == 0)) {
            continue;
        }
        TField* G = L->FindField(Nome);
        if (G != nullptr && G->Lookup()) {
            // The names not yet taken go on as the nested field's own list.
            PegarMasterLookup(AJoin, Nome, AResultFld, G, QStringLiteral("t_m_") + Crc(Resultado));
        } else if (nUtil::ContarCaracter(u';', AField->LookupResultField(), true) > 1) {
            PegarMasterLookup(AJoin, Nome, AResultFld, G, QString());
        }
    }
}

// ---- TnBuscaRapidaLookup -----------------------------------------------------------------------

TnBuscaRapidaLookup::TnBuscaRapidaLookup(TnConfiBuscaRapida* AConfig) : FConfig(AConfig) {
    FStringGridDisplayer = std::make_unique<TnStringGridDisplayer>(MaximoSugestoes);
    FCat = std::make_shared<TnActionCategoriaSugestao>(QStringLiteral("Sugestões"));
    FCat->Ativar();
    FCategorias.push_back(FCat);
    FCat->Clear();
    FVisible = false;

    FTimerThread = std::make_unique<TnTimerThread>();
    // Off until the first key: ControlKeyDown starts the wait, and the 2000 ms count from there.
    FTimerThread->SetEnabled(false);
    FTimerThread->SetInterval(2000);
    FTimerThread->SetOnTimerEvent(MakeEvent(this, &TnBuscaRapidaLookup::TimerBusca));

    TnFraControle* Fra = FConfig->FraControl;
    // Without a frame nothing is hooked. FField and FControle stay null, which the destructor
    // tests before it restores anything.
    if (Fra == nullptr) {
        return;
    }
    if (TField* F = Fra->Field()) {
        FField = F;
        // The field's own character set would stop descriptions from being typed into, say, a
        // numeric key, so it is saved and replaced while the search lives.
        FValidCharsOriginal = F->ValidChars();
        TFieldChars Validos;
        for (char C : QByteArrayLiteral("-./0123456789")) {
            Validos.set(static_cast<unsigned char>(C));
        }
        for (char C = 'A'; C <= 'Z'; ++C) {
            Validos.set(static_cast<unsigned char>(C));
            Validos.set(static_cast<unsigned char>(C - 'A' + 'a'));
        }
        F->SetValidChars(Validos);
        // The earlier handler is kept because OnSetText still passes numbers and empty texts to
        // it.
        FFieldSetTextEventOriginal = F->OnSetText;
        F->OnSetText = MakeEvent(this, &TnBuscaRapidaLookup::OnSetText);
    }
    TWinControl* C = Fra->Control();
    auto* Edit = dynamic_cast<TDBEdit*>(C);
    // A data-bound edit is taken first, then a mask edit; another kind of control gets no exit
    // hook. The Esc filter goes only on the data-bound edit.
    TEdit* Alvo = Edit;
    if (Alvo == nullptr) {
        Alvo = dynamic_cast<TnMaskEdit*>(C);
    }
    if (Edit != nullptr) {
        FEscape = std::make_unique<TEscape>(this, Edit);
    }
    if (Alvo != nullptr) {
        FControle = Alvo;
        FOnExitOriginal = Alvo->OnExit;
        Alvo->OnExit = MakeEvent(this, &TnBuscaRapidaLookup::OnExit);
        Alvo->SetMaxLength(20);
    }
}

TnBuscaRapidaLookup::~TnBuscaRapidaLookup() {
    // The event filter and the timer go first, as both call back into this object and must not
    // find it half destroyed.
    FEscape.reset();
    FTimerThread.reset();
    // The field outlives the frame: nothing of it may call into a freed search.
    if (FField != nullptr && FField->OnSetText == MakeEvent(this, &TnBuscaRapidaLookup::OnSetText)) {
        FField->OnSetText = FFieldSetTextEventOriginal;
        FField->SetValidChars(FValidCharsOriginal);
    }
    // As with the field, the handler is put back only if it is still this object's; one installed
    // later by other code is not overwritten.
    if (FControle != nullptr && FControle->OnExit == MakeEvent(this, &TnBuscaRapidaLookup::OnExit)) {
        FControle->OnExit = FOnExitOriginal;
    }
    FCategorias.clear();
    FCat.reset();
    FStringGridDisplayer.reset();
}

// Only the module's name is kept, and the module is looked up on each call, so this class stores
// no pointer to it that could go stale.
TnDMClientDataSet* TnBuscaRapidaLookup::Consulta() const {
    if (FNomeConsulta.isEmpty()) {
        return nullptr;
    }
    return dynamic_cast<TnDMClientDataSet*>(nUtilForm::AcharDM(FNomeConsulta));
}

void TnBuscaRapidaLookup::ControlKeyPress(TObject* Sender, QChar& Key) {
    (void)Sender;
    // TextoBusca grows key by key, apart from the edit's own text, until OnSetText replaces it
    // with the whole text. Letters of any script pass, but only the digits 0 to 9.
    if (Key.isLetter() || (Key >= u'0' && Key <= u'9') || Key == u'.' || Key == u'/') {
        FConfig->TextoBusca += Key;
    }
}

void TnBuscaRapidaLookup::ControlKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    // Each key cancels the pending wait, so a search comes only after a pause in the typing.
    FTimerThread->SetEnabled(false);
    if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        if (Key == VK_ESCAPE) {
            Escape(Sender);
            return;
        }
        // Keeps the search text in step with the edit; on an empty text the chop does nothing.
        if (Key == VK_BACK) {
            FConfig->TextoBusca.chop(1);
        }
    }
    // Enter picks a suggestion only from a list the user sees.
    if (Key != VK_RETURN || FVisible) {
        FStringGridDisplayer->KeyDown(Sender, Key, Shift);
    }
    // An emptied frame also drops the collected text, or the next letter would be added to the old
    // search.
    if (FConfig->FraControl != nullptr && FConfig->FraControl->Text().isEmpty()) {
        HideCat(Sender);
        FConfig->TextoBusca.clear();
    }
    // Moving and deleting keys leave the timer off, so a text shortened by Backspace is searched
    // only after another key, on exit or on set-text. Esc gets this far only with Shift, Ctrl or
    // Alt held, since a plain one has already returned.
    switch (Key) {
        case VK_DOWN:
        case VK_UP:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_DELETE:
        case VK_BACK:
        case VK_ESCAPE:
            break;
        default:
            FTimerThread->SetEnabled(true);
            break;
    }
}

// One key press can bring two calls, from the event filter and then from ControlKeyDown; the
// second finds nothing left to change.
void TnBuscaRapidaLookup::Escape(TObject* Sender) {
    FTimerThread->SetEnabled(false);
    FConfig->TextoBusca.clear();
    HideCat(Sender);
}

void TnBuscaRapidaLookup::TimerBusca(TObject* Sender) {
    // Runs on the main thread. An error is shown and the timer goes on serving the next burst.
    rtl::GuardEvent(Sender, [this] { PassoBusca(); });
}

void TnBuscaRapidaLookup::PassoBusca() {
    // Switched off before the search, so one pause gives one search and no tick comes in while it
    // runs. The next key switches it on again.
    FTimerThread->SetEnabled(false);
    MostrarCat(this);
}

void TnBuscaRapidaLookup::EsquecerSugestoes() {
    // FExibiu, unlike FVisible, stays set after the list is hidden, because a hidden display may
    // still refer to the old rows. This is why MostrarCat calls here before it clears the
    // category.
    if (FExibiu && FConfig->FraControl != nullptr && FConfig->FraControl->Control() != nullptr) {
        FStringGridDisplayer->Display(FConfig->FraControl->Control(), {}, QString());
    }
}

void TnBuscaRapidaLookup::MostrarCat(TObject* Sender) {
    EsquecerSugestoes();
    FCat->Clear();
    // A reference, not a copy: it follows whatever the configuration holds during the search.
    const QString& Texto = FConfig->TextoBusca;
    if (Texto.isEmpty() || EhNumero(Texto)) {
        HideCat(Sender);
        return;
    }
    // The first field with a match ends the search, so results of two fields are never mixed. With
    // "NOME;SIGLA", SIGLA is tried only when NOME gives nothing.
    for (const QString& Campo : FConfig->LookupDescFindField) {
        FCampoAtual = Campo;
        CarregarSugestoes();
        if (FCat->Count() > 0) {
            break;
        }
    }
    TnFraControle* Fra = FConfig->FraControl;
    FStringGridDisplayer->Display(Fra->Control(), FCategorias, FConfig->TextoBusca);
    FExibiu = true;
    FVisible = true;
    Fra->SetFocus();
    // If the frame shows nothing, the searched text is put back so the user can see what the list
    // answers.
    if (Fra->Text().isEmpty()) {
        Fra->SetText(FConfig->TextoBusca);
    }
}

TnDMClientDataSet* TnBuscaRapidaLookup::PrepararConsulta() {
    bool Novo = false;
    TnDM* M = nUtilForm::CriarDM(QStringLiteral("T") + FConfig->LookupDatasetNome, Novo, nullptr, Sufixo);
    auto* DM = dynamic_cast<TnDMClientDataSet*>(M);
    // Raised here because CarregarSugestoes uses the returned module without a null test.
    if (DM == nullptr) {
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    // Set up once per search object: when the factory has just made the module, or when this
    // object meets an existing one for the first time. CarregarSugestoes reads the on-demand
    // setting back to choose between asking the server and filtering locally.
    if (Novo || FNomeConsulta.isEmpty()) {
        FNomeConsulta = DM->Name();
        DM->SetPerfCadNaoTrazNada(nmfDemanda);
        DM->SetPerfCadNaoTrazNadaManual(nmfDemanda);
        DM->SetVerificaSelecaoManual(QString());
        DM->CriarForm();
    }
    return DM;
}

TnMontarJoin TnBuscaRapidaLookup::MontarFiltro(TDataSet* D, const QString& ACampo, bool AModoSQL) const {
    TnMontarJoin Join;
    const QString SQL = nUtilDB::ComandoDoDataSet(D);
    const TnStringArray& Chaves = FConfig->LookupKeyField;
    // Stops before the last lookup key, which is the result and not a condition. With
    // "EMPRESA;FILIAL;CODIGO" only the first two are compared, each with the KeyFields entry at
    // the same position; an empty list skips the loop.
    for (qsizetype I = 0; I + 1 < Chaves.size(); ++I) {
        TField* F = D->FieldByName(Chaves[I]);
        if (F->FieldKind() == fkInternalCalc) {
            continue;
        }
        const QString Resultado = F->LookupResultField().toUpper();
        // The join is named after the result fields with ";" turned into "_", for example
        // "NOME_SIGLA", exactly the text hashed again below when the condition is written.
        if (F->Lookup()) {
            TnMasterLookupJoinBuilder::PegarMasterLookup(Join, QString(Resultado).replace(u';', u'_'),
                                                         Resultado, F, QString());
        }
        TnpqTypeInclusionExV Tipo = nUtilInclusao::FieldTypeToTypeInclusion(F->DataType());
        if (const TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
            Def != nullptr &&
            (Def->TipoControle() == ntcComboBox || Def->TipoControle() == ntcCheckListBox)) {
            // For combo and check-list controls the definition's data type overrides the column's
            // type, so that a year, for instance, is compared as a number.
            switch (Def->TipoData()) {
                case ntdDiaMes:
                    Tipo = tiDateDD_MM_ATUAL;
                    break;
                case ntdMesAno:
                    Tipo = tiDate01_MM_AAAA;
                    break;
                case ntdAno:
                case ntdMinutoParaHoras:
                case ntdMinutoPara2Horas:
                case ntdMinutoParaHorasCent:
                case ntdCodigoCFOP:
                    Tipo = tiNumeric;
                    break;
                default:
                    break;
            }
        }
        QString Expressao;
        if (!F->Lookup()) {
            // The table alias is added only for the server, as a dataset filter knows its fields
            // by plain name.
            Expressao = AModoSQL ? nUtil::PegarCampoComAlias(F->FieldName(), SQL) : F->FieldName();
        } else {
            TDataSet* L = F->LookupDataSet();
            const QString Todos = Crc(QString(Resultado).replace(u';', u'_'));
            QStringList Termos;
            // Each result field becomes one term, read from its own join if it is itself a lookup
            // and otherwise from the common one. "NOME;SIGLA" gives two coalesce terms joined by a
            // space; without coalesce a single null would make the whole concatenation null.
            for (const QString& T : Resultado.split(u';', Qt::SkipEmptyParts)) {
                TField* G = L != nullptr ? L->FindField(T) : nullptr;
                const QString H = G != nullptr && G->Lookup() ? Crc(T) : Todos;
                Termos << QStringLiteral("coalesce(t_m_") + H + u'.' + T + QStringLiteral(", '')");
            }
            Expressao = Termos.join(QStringLiteral(" || ' ' || "));
        }
        const QString Valor = rtl::VarToStr(FConfig->GetFieldValue(FConfig->KeyFields.value(I)));
        const QString Cond =
            nUtilInclusao::FilterInterval({Expressao}, Valor, {Tipo}, false, 0, -1, !AModoSQL).trimmed();
        // A context value that yields no condition is left out, so it does not narrow the search.
        if (!Cond.isEmpty()) {
            nUtil::ConcatenarComSeparador(Join.Filtro, Cond, QStringLiteral(" and "));
        }
    }
    QString Escape;
    // Both sides are upper-cased, so case does not matter: "ab" searches for "%AB%". In SQL mode
    // on a database other than PostgreSQL, "a_1" gives "%A\_1%" followed by the escape clause. In
    // filter mode Escape stays empty, which is why that branch does not append it.
    const QString Padrao = u'%' + PadraoLike(FConfig->TextoBusca.toUpper(), AModoSQL, Escape) + u'%';
    const QString Busca = AModoSQL ? QStringLiteral("{UCASE(") + ACampo + QStringLiteral(")} like ") +
                                         nUtil::ValorParaSQLPorTipo(QVariant(Padrao), ftString) + Escape
                                   : QStringLiteral("UPPER(") + ACampo + QStringLiteral(") like ") +
                                         nUtil::ValorParaFiltroPorTipo(QVariant(Padrao), ftString);
    nUtil::ConcatenarComSeparador(Join.Filtro, Busca, QStringLiteral(" and "));
    return Join;
}

void TnBuscaRapidaLookup::CarregarSugestoes() {
    TnDMClientDataSet* DM = PrepararConsulta();
    TnClientDataSet* D = DM->nClientDataSet;
    if (FConfig->TextoBusca.isEmpty()) {
        return;
    }
    // The fields are checked before anything is asked of the server.
    D->FieldByName(FCampoAtual);
    for (const QString& Nome : FConfig->LookupDescShowFields) {
        D->FieldByName(Nome);
    }
    const QString Chave = FConfig->LookupKeyField.isEmpty() ? QString() : FConfig->LookupKeyField.back();
    TField* CampoChave = D->FieldByName(Chave);
    // Also passed to MontarFiltro as its SQL mode, so the condition is written in the syntax of
    // whoever evaluates it, the server or the local filter.
    const bool Fetch = DM->PerfCadNaoTrazNada() != nmfNormal && !D->CommandText().isEmpty();
    if (!D->Active()) {
        DM->nClientDataSetOpen();
    }
    const TnMontarJoin Join = MontarFiltro(D, FCampoAtual, Fetch);
    if (Join.Filtro.isEmpty()) {
        return;
    }
    nUtil::EnviarDebug(QStringLiteral("Buscando: ") + Join.Filtro);
    if (Fetch) {
        // The last suggestions go; the server brings the new ones.
        D->SetFiltered(false);
        D->EmptyDataSet();
        DM->FetchRegistros(Join.Filtro, QString(), Join.MasterTables, Join.MasterFields, Join.IndexFieldNames,
                           Join.AliasMaster, Join.Alias, MaximoSugestoes, -1);
    } else {
        // The rows are all here: the filter narrows them.
        D->SetFilter(Join.Filtro);
        D->SetFiltered(true);
    }
    Integer Quantos = 0;
    // Counts rows up to the limit in both branches. The key field is fetched once before the loop
    // and gives the current row's value on each pass.
    for (D->First(); !D->Eof() && Quantos < MaximoSugestoes; D->Next(), ++Quantos) {
        QString Texto;
        for (qsizetype I = 0; I < FConfig->LookupDescShowFields.size(); ++I) {
            const QString Parte = D->FieldByName(FConfig->LookupDescShowFields[I])->AsString();
            // The index decides, not an empty Texto, so an empty first field keeps its place: ""
            // and "SP" give " - SP", while "ANA" and "SP" give "ANA - SP".
            Texto = I == 0 ? Parte : Texto + QStringLiteral(" - ") + Parte;
        }
        FCat->AddSugestao(TLookupItemSugestao::New(Texto, CampoChave->AsString(),
                                                   MakeEvent(this, &TnBuscaRapidaLookup::HideCat), FConfig));
    }
}

void TnBuscaRapidaLookup::HideCat(TObject* Sender) {
    (void)Sender;
    if (FVisible) {
        FStringGridDisplayer->Hide();
    }
    // The flag also decides whether Enter goes to the list and whether OnExit lets the focus
    // leave.
    FVisible = false;
}

void TnBuscaRapidaLookup::Focus() {
    if (FVisible) {
        FStringGridDisplayer->Focus(ddDown);
    }
}

void TnBuscaRapidaLookup::OnExit(TObject* Sender) {
    nUtil::EnviarDebug(QStringLiteral("Exit"));
    // The search runs right now, so a pending timer would only repeat it.
    FTimerThread->SetEnabled(false);
    MostrarCat(Sender);
    // A list still shown means the text has not become a key, so the focus returns and the earlier
    // exit handler does not run. That holds for a list without suggestions too; a number, an empty
    // text or Esc lets the user leave.
    if (FVisible) {
        if (FConfig->FraControl != nullptr) {
            FConfig->FraControl->SetFocus();
        }
    } else if (FOnExitOriginal) {
        FOnExitOriginal(Sender);
    }
}

void TnBuscaRapidaLookup::OnSetText(TField* Sender, const QString& Text) {
    FConfig->TextoBusca = Text;
    // An emptied edit clears the field: the list goes, the old path writes the empty text.
    if (!Text.isEmpty() && !EhNumero(Text)) {
        // Returns without writing, so the field keeps its value until a suggestion is picked.
        // "123" goes on to the field, while "abc" and "-1" end here.
        PassoBusca();
        return;
    }
    if (Text.isEmpty()) {
        HideCat(this);
    }
    // Without an earlier handler the text is written directly, since this hook has taken the place
    // of the field's default handling.
    if (FFieldSetTextEventOriginal) {
        FFieldSetTextEventOriginal(Sender, Text);
    } else {
        Sender->SetAsString(Text);
    }
}
