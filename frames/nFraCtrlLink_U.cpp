/*
 * Edits a field that refers to a record of another dataset, with the code in one edit and usually
 * its description beside it. Leaving the edit searches the loaded lookup records, then the server,
 * and a code still missing is accepted, refused or taken to the record form. The button and
 * Alt+Down choose a record in the browse form; Alt+Up opens the record form, which can bring
 * another key back. These paths pair FKeyFields with FLookupKeyFields by position, the last pair
 * being the code, so CriarListasCampos must run before either list is read. The derived frames
 * change the lookup control or the way a chosen key is written.
 */
#include "frames/nFraCtrlLink_U.h"

#include <QWidget>
#include <algorithm>

#include "core/nUtil.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Textos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB/Registros.h"
#include "forms/nFrmCadastro_U.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilForm.h"
#include "frames/nBuscaRapidaLookup.h"
#include "frames/nFraCtrlDBMemoAnnotation_U.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nActionList_U.h"
#include "ui/nButton_U.h"
#include "ui/nDBEdit_U.h"
#include "ui/nDBLookupComboBox_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nSpeedButton_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlLink) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlLinkEdit) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlLinkLookupComboBox) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlLinkAnnotation) {}

namespace {

using nFraMemoAnnotation::Nomes;

// Other types, and a null field, count as not integer, and their values are then searched as text.
bool EhInteiro(const TField* F) {
    return F != nullptr && (F->DataType() == ftInteger || F->DataType() == ftSmallint);
}

// The frame's form runs its activation handling again.
void ReativarForm(TControl* AFrame) {
    if (TCustomForm* F = rtl::GetParentForm(AFrame)) {
        // The handler is called directly with the form as sender; a form without handler is left
        // alone.
        if (F->OnActivate) {
            F->OnActivate(F);
        }
    }
}

// Ignores case and answers the first match, or null when the name is not among the fields.
TField* CampoDeNome(const std::vector<TField*>& ACampos, const QString& ANome) {
    for (TField* F : ACampos) {
        if (F->FieldName().compare(ANome, Qt::CaseInsensitive) == 0) {
            return F;
        }
    }
    return nullptr;
}

QString Confirmar(const QString& ARotulo, const QString& APergunta) {
    return QStringLiteral("Campo: ") + ARotulo + QStringLiteral("\r\n") + APergunta;
}

// The result is compared with the position of "Sim" in the button list, so the order of the two
// captions matters.
bool Sim(const QString& AMensagem) {
    return nDialogs::nMessageDlg(AMensagem, mtConfirmation, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0) == 0;
}

// The value typed for lookup field F as it is searched: the number of its digits for an integer
// field; Null for nothing.
QVariant ValorBusca(const TField* F, QString V) {
    if (EhInteiro(F)) {
        // Digits beyond any integer match no record: nothing to search.
        bool Ok = false;
        // "1.234" is searched as 1234. A text without digits fails the conversion as well and
        // gives Null, so it is not searched as 0.
        const qlonglong N = nUtil::SomenteNumeros(V).toLongLong(&Ok);
        return Ok ? QVariant(N) : QVariant();
    }
    return V.isEmpty() ? QVariant() : QVariant(V);
}

// "ALIAS.NAME = literal" appended to W for a value that is not null.
void AdicionarCondicao(QString& W, const TField* ALookup, const QVariant& AValor, const QString& ASQL) {
    // A missing value adds no condition at all: a comparison with null in SQL would match no
    // record.
    if (rtl::VarIsNull(AValor) || !AValor.isValid()) {
        return;
    }
    QVariant V = AValor;
    // A key held as text, "12" for example, becomes the number 12, so that the literal suits the
    // integer column.
    if (EhInteiro(ALookup) && V.typeId() == QMetaType::QString) {
        V = V.toString().toLongLong();
    }
    nUtil::ConcatenarComSeparador(W,
                                  nUtil::PegarCampoComAlias(ALookup->FieldName(), ASQL) + QStringLiteral(" = ") +
                                      nUtil::ValorParaSQLPorTipo(V, ALookup->DataType()),
                                  QStringLiteral(" and "));
}

// The browse form back to its defaults when the scope ends (the form as it is then).
struct TVoltaPadrao {
    // A reference to the frame's own pointer, not a copy: when the form is destroyed meanwhile,
    // Notification sets that pointer to null and the destructor does nothing.
    TnFrmConsulta* const& C;
    ~TVoltaPadrao() {
        if (C != nullptr) {
            C->RetornarAoPadrao();
        }
    }
};

// A description edit reads its field again (the lookup fields recalculated).
void Recarregar(TWinControl* AControle) {
    // A null control is accepted. A TDBEdit has its data link reset; another kind of control is
    // just repainted.
    if (auto* E = dynamic_cast<TDBEdit*>(AControle)) {
        E->DataLink()->Reset();
    }
    if (AControle != nullptr && AControle->Widget() != nullptr) {
        AControle->Widget()->update();
    }
}

// The quick search's view of a bound frame: the context keys from the edited record.
class TConfiBuscaRapidaLink : public TnConfiBuscaRapida {
public:
    explicit TConfiBuscaRapidaLink(TnFraCtrlLink* AFrame) { FraControl = AFrame; }
    TFieldType GetFieldType() const override { return FraControl->FieldValido()->DataType(); }
    // Read from the dataset at each call, so a context key changed after Configurar counts in the
    // next search.
    QVariant GetFieldValue(const QString& AFieldName) const override {
        return FraControl->FieldValido()->DataSet()->FieldByName(AFieldName)->Value();
    }
};

}  // namespace

// ---- TnFraCtrlLink -----------------------------------------------------------------------------

TnFraCtrlLink::TnFraCtrlLink(TComponent* AOwner) : TnFraCtrlDBEdit(AOwner) {
    nSpeedButton = new TnSpeedButton(this);
    nSpeedButton->SetName(QStringLiteral("nSpeedButton"));
    nSpeedButton->SetParent(this);
    nSpeedButton->SetBounds(nDBEdit->Left() + nDBEdit->Width(), 2, 19, 19);
    nSpeedButton->SetCaption(QStringLiteral("..."));
    nSpeedButton->Font()->SetStyle(TFontStyles{fsBold});
    nSpeedButton->Font()->SetSize(8);
    nSpeedButton->OnClick = MakeEvent(this, &TnFraCtrlLink::nSpeedButtonClick);
    nDBEdit->OnExit = MakeEvent(this, &TnFraCtrlLink::nDBEditExit);
    nDBEdit->OnKeyDown = MakeEvent(this, &TnFraCtrlLink::LinkKeyDown);
    // The quick search hears the keys the edit kept.
    nDBEdit->OnKeyPress = [this, Tecla = nDBEdit->OnKeyPress](TObject* Sender, QChar& Key) {
        // Tecla is the handler the edit had before this assignment, copied while the lambda is
        // built. It runs first and can set Key to null, which keeps the character from the quick
        // search.
        Tecla(Sender, Key);
        if (FBuscaRapida != nullptr && !Key.isNull()) {
            FBuscaRapida->ControlKeyPress(Sender, Key);
        }
    };
}

// The quick search goes first, because its end gives the field and the edit their handlers back
// and both must still exist. The other references are dropped through the setters, not by plain
// assignment, so that SetCadastro can withdraw this frame from the form's notifications.
TnFraCtrlLink::~TnFraCtrlLink() {
    FBuscaRapida.reset();
    SetReference(FClientDataSet, static_cast<TnClientDataSet*>(nullptr));
    SetReference(FFieldLookup, static_cast<TField*>(nullptr));
    SetConsulta(nullptr);
    SetCadastro(nullptr);
}

QString TnFraCtrlLink::MensagemCadastroIndisponivel() {
    return QStringLiteral(
        "O cadastro informado não existe, verifique.\r\nO cadastro deste link não encontra-se disponível!\r\n"
        "Utilize o módulo correspondente ao cadastro ou verifique os direitos de usuário.");
}

// Raises instead of answering null, for callers that cannot go on without the control. Where a
// frame may lack one, as in nDBEditExit, ControlLookup is used.
TWinControl* TnFraCtrlLink::ControlValidoLookup() const {
    TWinControl* C = ControlLookup();
    if (C == nullptr) {
        throw EnFraControle(this, QStringLiteral("ControlLookup é nil"));
    }
    return C;
}

void TnFraCtrlLink::SetFieldLookup(TField* Value) {
    SetReference(FFieldLookup, Value);
}

// Raises instead of answering null; the display texts built by CodigoEDescricao depend on it.
TField* TnFraCtrlLink::FieldValidoLookup() const {
    TField* F = FieldLookup();
    if (F == nullptr) {
        throw EnFraControle(this, QStringLiteral("FieldLookup é nil"));
    }
    return F;
}

// Found on first use and then kept: first the dataset of the lookup field, then the one of the
// data module named in the definition, which is opened here.
TnClientDataSet* TnFraCtrlLink::ClientDataSet() {
    // With a browse form and no dataset of its own the frame answers null here, and DataSetLookup
    // goes on to the form's dataset.
    if (FClientDataSet != nullptr || FConsulta != nullptr) {
        return FClientDataSet;
    }
    TnClientDataSet* Achado = nullptr;
    if (TField* L = FieldLookup()) {
        Achado = dynamic_cast<TnClientDataSet*>(L->LookupDataSet());
    }
    if (Achado == nullptr) {
        const QString Nome = FieldDefinicaoValido()->LinkLookupDataSetNome();
        if (!Nome.isEmpty()) {
            // The definition holds the name without the leading T: "nDMCliente" asks for the class
            // "TnDMCliente". A result of another kind leaves Achado null, which becomes an error
            // in DataSetLookup.
            if (auto* M = dynamic_cast<TnDMClientDataSet*>(nUtilForm::CriarDMSufixo(QStringLiteral("T") + Nome))) {
                Achado = M->nClientDataSet;
                nUtilDB::AbrirDataSet(Achado);
            }
        }
    }
    // A null result is not remembered as final: the next call searches again.
    SetReference(FClientDataSet, Achado);
    return FClientDataSet;
}

void TnFraCtrlLink::SetClientDataSet(TnClientDataSet* Value) {
    if (SetReference(FClientDataSet, Value)) {
        // FLookupKeyFields still points to fields of the previous dataset, so both lists must be
        // built again before use.
        FListasCriadas = false;
    }
}

// The frame's own dataset comes before the browse form's. Raises when there is neither, so callers
// get a dataset or an exception.
TDataSet* TnFraCtrlLink::DataSetLookup() {
    TnClientDataSet* D = ClientDataSet();
    if (D == nullptr && FConsulta != nullptr) {
        D = FConsulta->GetClientDataSet();
    }
    if (D == nullptr) {
        throw EnFraControle(this, QStringLiteral("falta a clientdataset"));
    }
    return D;
}

TnFrmConsulta* TnFraCtrlLink::Consulta() {
    // The dataset is handed over as a function, so ClientDataSet, which may create and open a data
    // module, runs only if ConsultaOuNova calls it.
    return nFraMemoAnnotation::ConsultaOuNova(this, FConsulta, FConsultaClass, [this] { return ClientDataSet(); });
}

void TnFraCtrlLink::SetConsulta(TnFrmConsulta* Value) {
    nFraMemoAnnotation::TrocarConsulta(this, FConsulta, Value);
}

TnFrmCadastro* TnFraCtrlLink::Cadastro() {
    if (FCadastro != nullptr) {
        return FCadastro;
    }
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    // The "~" written below after a failed creation is kept in the definition, not in the frame,
    // so later calls give up here without another attempt.
    if (Def->LinkLookupCadastro() == QStringLiteral("~")) {
        return nullptr;
    }
    TCustomForm* Form = nullptr;
    try {
        Form = nUtilForm::CriarFormPorNome(QStringLiteral("T") + Def->LinkLookupCadastro());
    } catch (...) {
        // Unknown class, no right, refused selection: unavailable from now on.
        Def->SetLinkLookupCadastro(QStringLiteral("~"));
        return nullptr;
    }
    auto* C = dynamic_cast<TnFrmCadastro*>(Form);
    // A form that was created but is no record form is an error in the definition: it is raised,
    // not marked as unavailable.
    if (C == nullptr) {
        throw EnFraControle(this, QStringLiteral("falta a LinkLookupCadastro"));
    }
    SetCadastro(C);
    return FCadastro;
}

// The frame refers to the form without deleting it. FreeNotification makes the form report its
// destruction to Notification, which clears the pointer; the old form is released from this first.
void TnFraCtrlLink::SetCadastro(TnFrmCadastro* Value) {
    if (FCadastro == Value) {
        return;
    }
    if (FCadastro != nullptr) {
        FCadastro->RemoveFreeNotification(this);
    }
    FCadastro = Value;
    if (Value != nullptr) {
        Value->FreeNotification(this);
    }
}

// The limit is applied to the whole stretch from the code edit's left side to the lookup control's
// right side, then turned back into the lookup control's share. With the edit at 100, the button
// ending at 180 and Value 120, a width of 200 is requested; if 200 is granted, 200 + 100 - 180 - 2
// = 118 is kept. The 2 is the gap AlinharLookup leaves after the button.
void TnFraCtrlLink::SetLookupInicialWidth(Integer Value) {
    const Integer S = nSpeedButton->Left() + nSpeedButton->Width();
    const Integer C = nDBEdit->Left();
    FLookupInicialWidth = nUtilForm::AjustarLarguraControle(nDBEdit, Value + S - C) + C - S - 2;
}

void TnFraCtrlLink::Notification(TComponent* AComponent, TOperation Operation) {
    TnFraCtrlDBEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FConsulta) {
        FConsulta = nullptr;
    }
    if (AComponent == FCadastro) {
        FCadastro = nullptr;
    }
    if (AComponent == FClientDataSet) {
        FClientDataSet = nullptr;
        // The lookup fields go away with their dataset: the list is emptied and marked for
        // rebuilding so that no pointer to them is used.
        FListasCriadas = false;
        FLookupKeyFields.clear();
    }
    if (AComponent == FFieldLookup) {
        FFieldLookup = nullptr;
    }
}

// Pairs are made by position in the two definition lists. With lookup keys EMPRESA and CODIGO and
// record keys EMPRESA and CLIENTE, index 1 joins CODIGO to CLIENTE. The last pair is the code the
// user types; those before it give its context.
void TnFraCtrlLink::CriarListasCampos() {
    if (FListasCriadas) {
        return;
    }
    FKeyFields.clear();
    FLookupKeyFields.clear();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    TDataSet* Lookup = DataSetLookup();
    for (const QString& N : Nomes(Def->LinkLookupKeyFields())) {
        FLookupKeyFields.push_back(Lookup->FieldByName(N));
    }
    TDataSet* Dados = FieldValido()->DataSet();
    for (const QString& N : Nomes(Def->LinkKeyFields())) {
        FKeyFields.push_back(Dados->FieldByName(N));
    }
    // Set at the very end: when a name is not found and an exception leaves this method, the next
    // call starts over with cleared lists.
    FListasCriadas = true;
}

const std::vector<TField*>& TnFraCtrlLink::KeyFields() {
    CriarListasCampos();
    return FKeyFields;
}

const std::vector<TField*>& TnFraCtrlLink::LookupKeyFields() {
    CriarListasCampos();
    return FLookupKeyFields;
}

// Answers whether the lookup dataset now stands on the record, searching the records it already
// holds. W returns the matching server condition, and stays empty when there is nothing to search;
// nDBEditExit uses it to fetch and then calls this again.
bool TnFraCtrlLink::BuscarChave(QString& W) {
    CriarListasCampos();
    W.clear();
    auto* D = dynamic_cast<TClientDataSet*>(DataSetLookup());
    // The shorter list decides, so an index is valid in both. N is unsigned: without the return at
    // 0, N - 1 below would wrap to a huge index.
    const std::size_t N = std::min(FKeyFields.size(), FLookupKeyFields.size());
    if (D == nullptr || N == 0) {
        return false;
    }
    const QString SQL = TnDataSetHelper::GetCommandText(D);
    QVariantList Valores;
    for (std::size_t I = 0; I + 1 < N; ++I) {
        const QVariant V = FKeyFields[I]->Value();
        Valores << V;
        // A null leading key adds nothing to W but stays in Valores, so Locate still compares it.
        AdicionarCondicao(W, FLookupKeyFields[I], V, SQL);
    }
    // The last key is taken as text and converted by ValorBusca, while the leading ones are taken
    // as field values.
    const QVariant Ultimo = ValorBusca(FLookupKeyFields[N - 1], FKeyFields[N - 1]->Text());
    Valores << Ultimo;
    AdicionarCondicao(W, FLookupKeyFields[N - 1], Ultimo, SQL);
    // Without the code the leading keys alone would bring the whole company.
    if (Ultimo.isNull()) {
        W.clear();
    }
    bool Achou = false;
    if (!Ultimo.isNull()) {
        // By the lookup keys, without re-sorting the lookup dataset on every exit.
        QStringList Nomes;
        QVariantList Chaves;
        bool Valido = true;
        for (std::size_t I = 0; I < N && Valido; ++I) {
            Nomes << FLookupKeyFields[I]->FieldName();
            QVariant V = Valores[static_cast<qsizetype>(I)];
            // Locate gets numbers for integer lookup fields even where the record keeps the key as
            // text: "25" is searched as 25.
            if (EhInteiro(FLookupKeyFields[I]) && V.typeId() == QMetaType::QString) {
                bool Ok = false;
                const qlonglong Numero = V.toString().toLongLong(&Ok);
                // Digits beyond the integer range match no record.
                Valido = Ok;
                V = Numero;
            }
            Chaves << V;
        }
        // A single key is passed as a plain value, several as a list in the order of the names.
        Achou = Valido && D->Locate(Nomes.join(u';'), Chaves.size() == 1 ? Chaves.first() : QVariant(Chaves), {});
    }
    if (!Achou && !FieldsPesquisar.trimmed().isEmpty()) {
        auto* CDS = dynamic_cast<TnClientDataSet*>(D);
        // The server is asked for a record of either search.
        QString WAlternativa;
        Achou = CDS != nullptr && BuscarAlternativa(CDS, WAlternativa);
        if (!WAlternativa.isEmpty()) {
            // The parentheses keep the two "and" chains apart: "A = 1 and B = 25" with the
            // alternative "C = 25" gives "(A = 1 and B = 25) or (C = 25)".
            W = W.isEmpty() ? WAlternativa : u'(' + W + QStringLiteral(") or (") + WAlternativa + u')';
        }
    }
    return Achou;
}

// Searches by the fields named in FieldsPesquisar instead of the lookup keys. A record found this
// way is duplicated in the lookup dataset with the frame's key, so that a lookup by key finds it
// from then on. Reads FKeyFields and FLookupKeyFields, which BuscarChave has filled.
bool TnFraCtrlLink::BuscarAlternativa(TnClientDataSet* D, QString& W) {
    const QStringList N = Nomes(FieldsPesquisar);
    const QString SQL = TnDataSetHelper::GetCommandText(D);
    QStringList Usados;
    QVariantList L;
    for (qsizetype I = 0; I < N.size(); ++I) {
        TField* F = D->FindField(N[I]);
        if (F == nullptr) {
            continue;
        }
        TField* Chave = CampoDeNome(FKeyFields, N[I]);
        QVariant V;
        // The last name takes the text typed, the earlier ones the record's values. Both come from
        // the record key of the same name; without such a key the value is null and adds no
        // condition.
        if (I + 1 < N.size()) {
            V = Chave != nullptr ? Chave->Value() : QVariant();
        } else {
            V = ValorBusca(F, Chave != nullptr ? Chave->Text() : QString());
        }
        Usados << F->FieldName();
        // Locate receives the last key as its text, while W receives the value ValorBusca made of
        // it.
        L << (Chave != nullptr && I + 1 == N.size() ? QVariant(Chave->Text()) : V);
        AdicionarCondicao(W, F, V, SQL);
    }
    if (Usados.isEmpty()) {
        return false;
    }
    const QVariant Chaves = L.size() == 1 ? L.first() : QVariant(L);
    if (!D->Locate(Usados.join(u';'), Chaves, {})) {
        return false;
    }
    // The record found by the other fields is copied under the frame's key.
    const bool NaoCancelarAntes = FConsulta != nullptr && FConsulta->NaoCancelar();
    if (FConsulta != nullptr) {
        FConsulta->SetNaoCancelar(true);
    }
    struct TVolta {
        TnFrmConsulta* C;
        bool Antes;
        ~TVolta() {
            if (C != nullptr) {
                C->SetNaoCancelar(Antes);
            }
        }
    } Volta{FConsulta, NaoCancelarAntes};
    QVariant Valores;
    // The values must be read before Append, which leaves the found record for a new one.
    nUtilDB::PegarValoresCampos(D, Valores, QString());
    D->Append();
    try {
        nUtilDB::SetarValoresCampos(D, Valores, QString());
        const QString Pesquisar = FieldsPesquisar.toUpper();
        TDataSet* Dados = FieldValido()->DataSet();
        for (TField* F : FLookupKeyFields) {
            if (Pesquisar.contains(F->FieldName().toUpper())) {
                // A key that FieldsPesquisar names keeps the value copied from the found record;
                // the others take the value of the equally named field of the edited record.
                continue;
            }
            if (TField* Origem = Dados->FindField(F->FieldName())) {
                F->SetValue(Origem->Value());
            }
        }
        D->Post();
    } catch (...) {
        // A copy that fails is withdrawn, so the lookup dataset does not stay in insert state, and
        // the error goes on to the caller.
        D->Cancel();
        throw;
    }
    return true;
}

void TnFraCtrlLink::nDBEditExit(TObject* Sender) {
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    // The work below can move the focus back and open forms, which may fire this event again; the
    // flag stops such a nested call. With multiple selection the text can hold several codes, so
    // it is not searched as one.
    if (FEmnDBEditExit || Def->LinkLookupMultiSelecao()) {
        return;
    }
    FEmnDBEditExit = true;
    // Not found is reported by exceptions here, so the flag is cleared by a destructor; otherwise
    // one unknown code would switch the check off for good.
    struct TGuarda {
        bool& F;
        ~TGuarda() { F = false; }
    } Guarda{FEmnDBEditExit};
    TDataSet* Dados = FieldValido()->DataSet();
    // In other states there is no typed key to check, but FControlOnExit below still runs.
    if (Dados->State() == dsEdit || Dados->State() == dsInsert) {
        const QString T = Text();
        if (T.isEmpty()) {
            // Without a code the description edit is emptied directly; a combo is not touched.
            if (auto* E = dynamic_cast<TDBEdit*>(ControlLookup())) {
                E->SetText(QString());
            }
        } else {
            CriarListasCampos();
            auto* D = dynamic_cast<TClientDataSet*>(DataSetLookup());
            if (D == nullptr) {
                throw EnFraControle(this, QStringLiteral("falta a clientdataset"));
            }
            auto* Modulo = dynamic_cast<TnDMClientDataSet*>(D->Owner());
            // The browse form already attached to the data module is adopted, so that Consulta has
            // no need to create another.
            if (FConsulta == nullptr && Modulo != nullptr) {
                if (auto* C = dynamic_cast<TnFrmConsulta*>(Modulo->FForm)) {
                    SetConsulta(C);
                }
            }
            {
                QString W;
                bool Achou = BuscarChave(W);
                // Nothing to search (no code, no other field): no statement.
                if (!Achou && !W.isEmpty()) {
                    // With a data module just the records meeting W are requested; without one the
                    // dataset is refreshed as a whole.
                    if (Modulo != nullptr) {
                        Modulo->FetchRegistros(W, QString(), QString(), QString(), QString(), QString(), QString(),
                                               0, 0);
                    } else {
                        D->Refresh();
                    }
                    // The second search positions the dataset on the record just brought, and
                    // decides whether the code exists.
                    Achou = BuscarChave(W);
                }
                if (!Achou && !PermitirRegNaoEncontrado) {
                    TratarNaoEncontrado(Sender);
                }
            }
            // The key written again: the lookup fields of the record recalculate.
            if (FConsulta != nullptr) {
                FConsulta->RetornarAoPadrao();
            }
            // Rewriting the same code is no change by the user: OnChange is emptied for the
            // rewrite and put back by VoltaMudanca even when an exception passes.
            TNotifyEvent Mudanca = nDBEdit->OnChange;
            nDBEdit->OnChange = {};
            struct TMudanca {
                TnDBEdit* E;
                TNotifyEvent Ev;
                ~TMudanca() { E->OnChange = Ev; }
            } VoltaMudanca{nDBEdit, Mudanca};
            TField* K = FKeyFields.back();
            const QString T2 = Text();
            QString V;
            // When edit and field agree, the field is cleared first so that writing the same code
            // again counts as a change. When they differ, the field's own text is written back.
            if (T2 == K->Text()) {
                V = T2;
                try {
                    K->Clear();
                } catch (...) {
                }
                if (EhInteiro(K)) {
                    // An integer shown with separators, such as "1.234", is reduced to "1234"
                    // before it is written to the field.
                    V = nUtil::SomenteNumeros(V);
                }
            } else {
                V = K->Text();
            }
            try {
                K->SetAsString(V);
            } catch (...) {
            }
            Recarregar(ControlLookup());
        }
        if (TCustomForm* F = rtl::GetParentForm(this)) {
            // This is the edit active on the form at this moment, which may be the one the user
            // moved to and not this frame's.
            if (auto* E = dynamic_cast<TEdit*>(F->ActiveControl())) {
                E->SelectAll();
            }
        }
    }
    // Comes last, so the form's handler sees the key checked and rewritten. It does not run when
    // the code was refused with an exception.
    if (FControlOnExit) {
        FControlOnExit(Sender);
    }
}

// Returns normally only after the record form was shown. The other outcomes leave by exception, so
// nDBEditExit does not go on to rewrite the key.
void TnFraCtrlLink::TratarNaoEncontrado(TObject* Sender) {
    // The focus goes back before anything is raised or asked, so the user ends up at the code in
    // question.
    if (auto* C = dynamic_cast<TWinControl*>(Sender); C != nullptr && C->CanFocus()) {
        C->SetFocus();
    }
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    if (Def->LinkLookupCadastro() == QStringLiteral("~")) {
        throw EnFraControle(this, MensagemCadastroIndisponivel());
    }
    if (Def->LinkLookupCadastro().isEmpty() || !Def->LinkDirecionaCadastro()) {
        throw EnFraControle(this, QStringLiteral("Registro não encontrado."));
    }
    TnFrmCadastro* C = Cadastro();
    if (C == nullptr) {
        throw EnFraControle(this, MensagemCadastroIndisponivel());
    }
    if (!Sim(Confirmar(FieldValido()->DisplayLabel(), QStringLiteral("Registro não encontrado. Deseja cadastrar?")))) {
        // Abort ends the exit with a silent exception: the user has already answered and needs no
        // further message.
        rtl::Abort();
    }
    C->actDataSetInsert()->Execute();
    if (TDataSet* CD = C->ClientDataSet()) {
        const std::size_t N = std::min(FKeyFields.size(), FLookupKeyFields.size());
        for (std::size_t I = 0; I < N; ++I) {
            if (TField* F = CD->FindField(FLookupKeyFields[I]->FieldName())) {
                // The new record starts with the key the user was looking for: the context keys as
                // values, the code converted from its text for the type of the target field. Keys
                // the record form's dataset lacks are skipped.
                F->SetValue(I + 1 == N ? ValorBusca(F, FKeyFields[I]->Text()) : FKeyFields[I]->Value());
            }
        }
    }
    // The data module of the edited record can complete the new one here, after the keys are
    // filled and before the form is shown.
    if (auto* M = dynamic_cast<TnDMClientDataSet*>(FieldValido()->DataSet()->Owner())) {
        M->DepoisInserirLinkNaoEncontrado(this, C);
    }
    nUtilForm::ShowModalForm(C);
    // Here a key left null in the record form counts as different, unlike after
    // AbrirCadastroLocalizarRegistro.
    PerguntarTrocarChave(true);
    VoltarAoForm();
}

// Compares the record form's current keys with the frame's and, at the first difference, asks
// whether to take them over. From 1/25 to 1/30 the first pair is equal, the second differs, and on
// "Sim" both are copied. ANuloDifere tells whether a null key in the form is a difference or is
// passed over.
void TnFraCtrlLink::PerguntarTrocarChave(bool ANuloDifere) {
    if (FCadastro == nullptr) {
        return;
    }
    TDataSet* CD = FCadastro->ClientDataSet();
    if (CD == nullptr || !CD->Active()) {
        return;
    }
    const std::size_t N = std::min(FKeyFields.size(), FLookupKeyFields.size());
    for (std::size_t I = 0; I < N; ++I) {
        TField* F = CD->FindField(FLookupKeyFields[I]->FieldName());
        if (F == nullptr || (!ANuloDifere && F->IsNull())) {
            continue;
        }
        const bool Difere = F->IsNull() || F->AsString() != FKeyFields[I]->AsString();
        if (!Difere) {
            continue;
        }
        if (Sim(Confirmar(FieldValido()->DisplayLabel(),
                          QStringLiteral("Você cadastrou/selecionou outro registro. Deseja alterar a chave?")))) {
            TDataSet* Dados = FieldValido()->DataSet();
            // The record may only be browsed when Alt+Up was pressed, and its fields accept values
            // only in an editing state.
            if (Dados->State() == dsBrowse) {
                Dados->Edit();
            }
            for (std::size_t J = 0; J < N; ++J) {
                if (TField* Origem = CD->FindField(FLookupKeyFields[J]->FieldName())) {
                    FKeyFields[J]->SetValue(Origem->Value());
                }
            }
        }
        // Leaves after the first difference whatever the answer, so the question comes once even
        // when several keys differ.
        return;
    }
}

void TnFraCtrlLink::VoltarAoForm() {
    ReativarForm(this);
    if (FKeyFields.empty()) {
        return;
    }
    // The code may belong to another control than this frame; the focus then goes to the control
    // of that field.
    TField* Ultimo = FKeyFields.back();
    if (Ultimo == FieldValido()) {
        CheckSetFocus();
    } else {
        Ultimo->FocusControl();
    }
}

// Limits the browse form to the context of the record before it is shown. Must run before
// MostrarConsulta, which shows the form with the filter set here.
void TnFraCtrlLink::PrepararConsulta() {
    CriarListasCampos();
    TnFrmConsulta* C = Consulta();
    const bool Demanda = nFraMemoAnnotation::PorDemanda(C);
    const QString SQL = Demanda ? TnDataSetHelper::GetCommandText(C->ClientDataSet()) : QString();
    QString F;
    // The names as the definition writes them (the server may answer them in lower case).
    const QStringList NomesLookup = Nomes(FieldDefinicaoValido()->LinkLookupKeyFields());
    const std::size_t N = std::min(FKeyFields.size(), FLookupKeyFields.size());
    // The last key is left out on purpose: with EMPRESA 1 and code 25 the filter is "(EMPRESA =
    // 1)", so the other codes of that company can be chosen. A null context key does not limit the
    // list.
    for (std::size_t I = 0; I + 1 < N; ++I) {
        TField* K = FKeyFields[I];
        if (K->IsNull()) {
            continue;
        }
        // When the definition lists fewer names than needed, the dataset's own field name is used.
        const QString Nome = NomesLookup.value(static_cast<qsizetype>(I), FLookupKeyFields[I]->FieldName());
        nUtil::ConcatenarComSeparador(F,
                                      u'(' + (Demanda ? nUtil::PegarCampoComAlias(Nome, SQL) : Nome) +
                                          QStringLiteral(" = ") + nUtil::CampoParaFiltro(K, QString(), false) + u')',
                                      QStringLiteral(" and "));
    }
    // The handler receives the finished filter before it is set, even when no key contributed and
    // it is empty.
    if (DepoisCriarFiltro) {
        DepoisCriarFiltro(this, F);
    }
    C->SetarFiltroPadrao(F, true);
}

// Shows the browse form with the definition's selection mode, hands the answer to OkConsulta and
// then gives the form its earlier mode back, since it may be shared with others.
void TnFraCtrlLink::MostrarConsulta() {
    TnFrmConsulta* C = Consulta();
    const bool Multi = FieldDefinicaoValido()->LinkLookupMultiSelecao();
    const bool Antes = C->GetMultiSelecao();
    if (Antes != Multi) {
        C->SetMultiSelecao(Multi);
    }
    struct TVolta {
        TnFraCtrlLink* Fra;
        bool Antes;
        bool Feito = false;
        ~TVolta() {
            // Read again from the frame: the form may have been destroyed while it was shown, and
            // Notification has then cleared the pointer.
            TnFrmConsulta* C = Fra->FConsulta;
            if (C == nullptr) {
                return;
            }
            if (!Feito) {
                // Errors are held back because this destructor may run while another exception is
                // passing, and a second one would end the program.
                try {
                    C->RetornarAoPadrao();
                } catch (...) {
                }
            }
            if (C->GetMultiSelecao() != Antes) {
                try {
                    C->SetMultiSelecao(Antes);
                } catch (...) {
                }
            }
        }
    } Volta{this, Antes};
    const bool Ok = C->ShowModal() == mrOk;
    // From here OkConsulta returns the form to its defaults itself; the destructor does so just
    // when ShowModal raised.
    Volta.Feito = true;
    OkConsulta(Ok);
}

void TnFraCtrlLink::nSpeedButtonClick(TObject*) {
    if (nDBEdit->CanFocus()) {
        nDBEdit->SetFocus();
    }
    PrepararConsulta();
    MostrarConsulta();
    ReativarForm(this);
}

// Reads the keys of the record chosen in the lookup dataset and puts the edited record into edit.
// The values are copied before Edit, so handlers that run then cannot change what was chosen.
QVariantList TnFraCtrlLink::ValoresEscolhidos() {
    CriarListasCampos();
    QVariantList Valores;
    for (TField* F : FLookupKeyFields) {
        Valores << F->Value();
    }
    TDataSet* Dados = FieldValido()->DataSet();
    if (Dados->State() != dsEdit && Dados->State() != dsInsert) {
        Dados->Edit();
    }
    return Valores;
}

void TnFraCtrlLink::OkConsulta(bool AOk) {
    // The form returns to its defaults when this method ends, also on cancel. That must not happen
    // earlier, as the chosen record and the selection are still read below.
    const TVoltaPadrao Padrao{FConsulta};
    if (!AOk) {
        return;
    }
    const QVariantList Valores = ValoresEscolhidos();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    if (Def->LinkLookupMultiSelecao() && FConsulta != nullptr) {
        // The key names of the frame's own field come before those of the definition; the selected
        // records' values are then written as one text.
        const QString Nomes = FieldValido()->KeyFields().isEmpty() ? Def->LinkLookupKeyFields() : FieldValido()->KeyFields();
        SetText(FConsulta->MultiSelecaoValor(Nomes, nullptr));
        return;
    }
    const std::size_t N = std::min(FKeyFields.size(), static_cast<std::size_t>(Valores.size()));
    for (std::size_t I = 0; I < N; ++I) {
        // A read-only key, such as a fixed context key, keeps its value while the others are still
        // written.
        if (!FKeyFields[I]->ReadOnly()) {
            FKeyFields[I]->SetValue(Valores[static_cast<qsizetype>(I)]);
        }
    }
}

// Opens the record form on the record the code refers to and offers to take over another one found
// there. Without redirection or form name in the definition it does nothing; an unavailable form
// raises.
void TnFraCtrlLink::AbrirCadastroLocalizarRegistro() {
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    if (!Def->LinkDirecionaCadastro()) {
        return;
    }
    if (Def->LinkLookupCadastro() == QStringLiteral("~")) {
        throw EnFraControle(this, MensagemCadastroIndisponivel());
    }
    if (Def->LinkLookupCadastro().isEmpty()) {
        return;
    }
    TnFrmCadastro* C = Cadastro();
    if (C == nullptr) {
        throw EnFraControle(this, MensagemCadastroIndisponivel());
    }
    CriarListasCampos();
    try {
        // The referenced record: the frame's key values under the lookup names the record form's
        // dataset has.
        TDataSet* CD = C->ClientDataSet();
        QStringList Nomes;
        QVariantList Valores;
        const std::size_t N = std::min(FKeyFields.size(), FLookupKeyFields.size());
        for (std::size_t I = 0; I < N; ++I) {
            if (TField* F = CD->FindField(FLookupKeyFields[I]->FieldName())) {
                Nomes << F->FieldName();
                // The code is converted for the field it is compared with; the context keys go as
                // they are.
                Valores << (I + 1 == N ? ValorBusca(F, FKeyFields[I]->Text()) : FKeyFields[I]->Value());
            }
        }
        if (!Nomes.isEmpty()) {
            const QVariant V = Valores.size() == 1 ? Valores.first() : QVariant(Valores);
            if (auto* M = dynamic_cast<TnDMClientDataSet*>(CD->Owner())) {
                // LocateFetch of the data module is preferred; a plain Locate searches just the
                // records the dataset holds.
                M->LocateFetch(Nomes.join(u';'), V);
            } else {
                CD->Locate(Nomes.join(u';'), V, {});
            }
        }
    } catch (...) {
        // Opens where it is.
    }
    nUtilForm::ShowModalForm(C);
    // A key the form leaves null is no difference here, so closing it on an empty record does not
    // ask to clear the frame's key.
    PerguntarTrocarChave(false);
    VoltarAoForm();
}

void TnFraCtrlLink::Configurar() {
    TnFraCtrlDBEdit::Configurar();
    // The old search first gives the field and the edit their handlers back.
    FBuscaRapida.reset();
    // Freed after the search, which holds a plain pointer to it.
    FConfiBuscaRapida.reset();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    // Without a field to find descriptions by there is no quick search, and the handlers test
    // FBuscaRapida for null.
    if (Def->LinkLookupDescFindField().trimmed().isEmpty()) {
        return;
    }
    auto Config = std::make_unique<TConfiBuscaRapidaLink>(this);
    Config->Configurar(Def);
    Config->Validar(FieldValido()->FieldName());
    // Stored only once configured and validated: if either step raises, the frame is left without
    // a quick search instead of a half-prepared one.
    FConfiBuscaRapida = std::move(Config);
    FBuscaRapida = std::make_unique<TnBuscaRapidaLookup>(FConfiBuscaRapida.get());
}

void TnFraCtrlLink::LinkKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    // The comparison is with Alt alone, so Ctrl+Alt+Down is not taken. With the button disabled
    // both shortcuts go on as ordinary keys.
    if (nSpeedButton->Enabled() && Shift == TShiftState{ssAlt} && (Key == VK_DOWN || Key == VK_UP)) {
        const Word Tecla = Key;
        // Taken here: the form's own Alt+Up must not open the record form a second time.
        Key = 0;
        if (Tecla == VK_DOWN) {
            nSpeedButton->Click();
        } else {
            AbrirCadastroLocalizarRegistro();
        }
        return;
    }
    // Alt+Down and Alt+Up are the search form's and the record form's, not the quick search's.
    if (FBuscaRapida != nullptr) {
        FBuscaRapida->ControlKeyDown(Sender, Key, Shift);
    }
    // The frame's own handling comes last and sees the key as the quick search left it.
    ControlKeyDown(Sender, Key, Shift);
}

void TnFraCtrlLink::Alinhar(Integer ALabelWidth) {
    TnFraCtrlDBEdit::Alinhar(ALabelWidth);
    // The base may have moved or resized the edit, so the button is placed after it.
    nSpeedButton->SetLeft(nDBEdit->Left() + nDBEdit->Width());
}

void TnFraCtrlLink::FrameResize() {
    TnFraCtrlDBEdit::FrameResize();
    // The button is null until the constructor has created it, and a resize may come before that.
    if (nSpeedButton == nullptr) {
        return;
    }
    const bool Clique = nBtnClique->Visible();
    const Integer R = (Clique ? nBtnClique->Width() : 0) + nSpeedButton->Width();
    // The edit gives way so that the buttons stay visible. With a client width of 150, the edit at
    // 100 and one button of 19, 31 remain of an initial 80; at a client width of 110 the result
    // would be -9 and becomes 0.
    nDBEdit->SetWidth(std::max<Integer>(0, std::min<Integer>(InicialWidth(), ClientWidth() - nDBEdit->Left() - R)));
    if (Clique) {
        nBtnClique->SetLeft(nDBEdit->Left() + nDBEdit->Width());
        nSpeedButton->SetLeft(nBtnClique->Left() + nBtnClique->Width());
    } else {
        nSpeedButton->SetLeft(nDBEdit->Left() + nDBEdit->Width());
    }
}

void TnFraCtrlLink::DoExit() {
    TnFraCtrlDBEdit::DoExit();
    // The description is read again after the base's exit handling, when the code may have
    // changed.
    Recarregar(ControlLookup());
}

// ---- TnFraCtrlLinkEdit -------------------------------------------------------------------------

namespace {

// The lookup control right of the search button, LookupInicialWidth wide: AColunas characters,
// 3 more under 5, 1 more otherwise.
void AlinharLookup(TnFraCtrlLink* Fra, TWinControl* Controle, Integer AColunas) {
    Controle->SetLeft(Fra->nSpeedButton->Left() + Fra->nSpeedButton->Width() + 2);
    // 4 columns are measured as 7 characters and 10 as 11: short fields get relatively more room.
    Fra->SetLookupInicialWidth(
        nUtilForm::LarguraPorCaracteres(Controle, AColunas < 5 ? AColunas + 3 : AColunas + 1));
    // The width is read back because SetLookupInicialWidth may have reduced the one requested.
    Controle->SetWidth(Fra->LookupInicialWidth());
}

QString CodigoEDescricao(const TnFraCtrlLink* Fra, const QString& ACodigo) {
    // Raises when the frame has no lookup field, so a display text cannot be asked of an unbound
    // frame.
    const QString Descricao = Fra->FieldValidoLookup()->Text();
    return nUtil::ConcatenarSeNaoVazio(QString(), ACodigo, QStringLiteral(" - ") + Descricao);
}

}  // namespace

TnFraCtrlLinkEdit::TnFraCtrlLinkEdit(TComponent* AOwner) : TnFraCtrlLink(AOwner) {
    nDBEditLookup = new TnDBEdit(this);
    nDBEditLookup->SetName(QStringLiteral("nDBEditLookup"));
    nDBEditLookup->SetParent(this);
    nDBEditLookup->SetBounds(168, 2, 121, 21);
    // Tab passes over the description, which follows from the code and is not meant to be a stop.
    nDBEditLookup->SetTabStop(false);
    nDBEditLookup->SetTabOrder(1);
    nBtnClique->SetTabOrder(2);
    nDBEditLookup->OnKeyPress = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlLinkEdit::ControlKeyPress);
}

void TnFraCtrlLinkEdit::SetDataSource(TDataSource* Value) {
    TnFraCtrlLink::SetDataSource(Value);
    // The description is a field of the same edited record, so both edits share the data source.
    nDBEditLookup->SetDataSource(Value);
}

TWinControl* TnFraCtrlLinkEdit::GetControlLookup() const {
    return nDBEditLookup;
}

TField* TnFraCtrlLinkEdit::GetFieldLookup() const {
    // Answers the field the description edit is bound to, not the reference the base keeps.
    return nDBEditLookup->Field();
}

void TnFraCtrlLinkEdit::SetFieldLookup(TField* Value) {
    TnFraCtrlLink::SetFieldLookup(Value);
    // The edit is bound by name; a null field gives an empty name, which unbinds it.
    nDBEditLookup->SetDataField(Value != nullptr ? Value->FieldName() : QString());
}

void TnFraCtrlLinkEdit::Alinhar(Integer ALabelWidth) {
    TnFraCtrlLink::Alinhar(ALabelWidth);
    TField* L = FieldLookup();
    if (L == nullptr) {
        nDBEditLookup->SetLeft(nSpeedButton->Left() + nSpeedButton->Width() + 2);
        return;
    }
    TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(L);
    // The definition's column width comes first; without definition, or with 0 there, the field's
    // display width is used.
    Integer W = Def != nullptr ? Def->ColumnWidthOriginal() : 0;
    if (W == 0) {
        W = L->DisplayWidth();
    }
    AlinharLookup(this, nDBEditLookup, W);
}

void TnFraCtrlLinkEdit::FrameResize() {
    TnFraCtrlLink::FrameResize();
    if (nDBEditLookup == nullptr) {
        return;
    }
    nDBEditLookup->SetWidth(
        std::max<Integer>(0, std::min<Integer>(LookupInicialWidth(), ClientWidth() - nDBEditLookup->Left())));
    if (nBtnClique->Visible()) {
        nBtnClique->SetLeft(nDBEdit->Left() + nDBEdit->Width());
        nSpeedButton->SetLeft(nBtnClique->Left() + nBtnClique->Width());
    }
    nDBEditLookup->SetLeft(nSpeedButton->Left() + nSpeedButton->Width());
}

QString TnFraCtrlLinkEdit::GetDisplayText() const {
    return CodigoEDescricao(this, TnFraCtrlLink::GetDisplayText());
}

// ---- TnFraCtrlLinkLookupComboBox ---------------------------------------------------------------

TnFraCtrlLinkLookupComboBox::TnFraCtrlLinkLookupComboBox(TComponent* AOwner) : TnFraCtrlLink(AOwner) {
    nDBLookupComboBox = new TnDBLookupComboBox(this);
    nDBLookupComboBox->SetName(QStringLiteral("nDBLookupComboBox"));
    nDBLookupComboBox->SetParent(this);
    nDBLookupComboBox->SetBounds(168, 2, 145, 21);
    nDBLookupComboBox->SetTabOrder(1);
    nDBLookupComboBox->OnKeyPress =
        MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlLinkLookupComboBox::ControlKeyPress);
}

void TnFraCtrlLinkLookupComboBox::SetDataSource(TDataSource* Value) {
    TnFraCtrlLink::SetDataSource(Value);
    nDBLookupComboBox->SetDataSource(Value);
}

TWinControl* TnFraCtrlLinkLookupComboBox::GetControlLookup() const {
    return nDBLookupComboBox;
}

TField* TnFraCtrlLinkLookupComboBox::GetFieldLookup() const {
    // The combo itself is bound to the code, so its own field would not be the description; the
    // reference kept by the base is answered instead.
    return FFieldLookup;
}

void TnFraCtrlLinkLookupComboBox::SetFieldLookup(TField* Value) {
    TnFraCtrlLink::SetFieldLookup(Value);
    // The combo lists the lookup dataset's descriptions and writes the code (the last key) of
    // the one picked.
    if (Value == nullptr || Value->LookupDataSet() == nullptr) {
        // Without lookup dataset both sides are unbound, so the combo does not go on listing an
        // earlier one.
        nDBLookupComboBox->SetListSource(nullptr);
        nDBLookupComboBox->SetDataField(QString());
        return;
    }
    if (FListSource == nullptr) {
        // Created once and owned by the frame; later calls just give it another dataset.
        FListSource = new TDataSource(this);
    }
    FListSource->SetDataSet(Value->LookupDataSet());
    nDBLookupComboBox->SetListSource(FListSource);
    // With keys EMPRESA and CODIGO the combo's key is CODIGO, the last one. An empty list asks for
    // index -1, for which value() answers an empty name.
    nDBLookupComboBox->SetKeyField(Nomes(Value->LookupKeyFields()).value(Nomes(Value->LookupKeyFields()).size() - 1));
    nDBLookupComboBox->SetListField(Value->LookupResultField());
    nDBLookupComboBox->SetDataField(Nomes(Value->KeyFields()).value(Nomes(Value->KeyFields()).size() - 1));
}

void TnFraCtrlLinkLookupComboBox::Alinhar(Integer ALabelWidth) {
    TnFraCtrlLink::Alinhar(ALabelWidth);
    if (TField* L = FieldLookup()) {
        AlinharLookup(this, nDBLookupComboBox, L->DisplayWidth());
    } else {
        // Without lookup field the combo keeps its width.
        nDBLookupComboBox->SetLeft(nSpeedButton->Left() + nSpeedButton->Width() + 2);
    }
}

void TnFraCtrlLinkLookupComboBox::FrameResize() {
    TnFraCtrlLink::FrameResize();
    // 0 means Alinhar has not set a width yet; going on would shrink the combo to nothing.
    if (nDBLookupComboBox == nullptr || LookupInicialWidth() == 0) {
        return;
    }
    nDBLookupComboBox->SetWidth(
        std::max<Integer>(0, std::min<Integer>(LookupInicialWidth(), ClientWidth() - nDBLookupComboBox->Left())));
}

// ---- TnFraCtrlLinkAnnotation -------------------------------------------------------------------

TnFraCtrlLinkAnnotation::TnFraCtrlLinkAnnotation(TComponent* AOwner) : TnFraCtrlLink(AOwner) {
    // The text may be free, so nDBEditExit accepts one that matches no record instead of calling
    // TratarNaoEncontrado.
    PermitirRegNaoEncontrado = true;
}

QString TnFraCtrlLinkAnnotation::GetDisplayText() const {
    return CodigoEDescricao(this, TnFraCtrlLink::GetDisplayText());
}

// Differs from the base in the last key, where the choice is added to the text already there, and
// has no branch for multiple selection. The context keys are replaced as usual.
void TnFraCtrlLinkAnnotation::OkConsulta(bool AOk) {
    const TVoltaPadrao Padrao{FConsulta};
    if (!AOk) {
        return;
    }
    const QVariantList Valores = ValoresEscolhidos();
    const std::size_t N = std::min(FKeyFields.size(), static_cast<std::size_t>(Valores.size()));
    for (std::size_t I = 0; I < N; ++I) {
        TField* K = FKeyFields[I];
        if (K->ReadOnly()) {
            continue;
        }
        if (I + 1 == N) {
            // With "12" in the edit and 7 chosen the field becomes "127": no separator is put
            // between them, so one must already end the text if it is wanted.
            K->SetAsString(Text() + rtl::VarToStr(Valores[static_cast<qsizetype>(I)]));
        } else {
            K->SetValue(Valores[static_cast<qsizetype>(I)]);
        }
    }
}
