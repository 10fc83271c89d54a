/*
 * Edits a key that points to a row of another dataset: the user types it, picks it in a search
 * form, or registers a missing row in a record form. A key may span several frames, so
 * TnChavesLink gathers the key frames and the lookup fields in two lists matched by position, the
 * last entry being the key this frame asks for. Construir fills the lists on demand and Limpar
 * drops them when a watched frame or the lookup dataset goes. Leaving the edit runs LinkExit,
 * which locates the row, fetches it if needed, and otherwise turns to TratarNaoEncontrado.
 */
#include "frames/nFraCtrlNDLink_U.h"

#include <algorithm>

#include "core/nUtil.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Textos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nSelecao_U.h"
#include "datamodules/nUtilInclusao.h"
#include "forms/nFrmCadastro_U.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilForm.h"
#include "frames/nBuscaRapidaLookup.h"
#include "frames/nFraCtrlDBMemoAnnotation_U.h"
#include "frames/nFraCtrlLink_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nActionList_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nSpeedButton_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDLink) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDLinkEdit) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDLinkAnnotation) {}
TARNEX_IMPLEMENT_CLASS(TnChavesLink) {}

namespace {

using nFraMemoAnnotation::Nomes;

// Null counts as no. The callers use the answer to decide whether non-digits may be stripped from
// a code.
bool EhInteiro(const TField* F) {
    return F != nullptr && (F->DataType() == ftInteger || F->DataType() == ftSmallint);
}

// One dot is enough here, so "1.5" goes the way of an interval in MontarFiltro, while
// EhSelecaoMultipla asks for two dots together.
bool EhIntervalo(const QString& ATexto) {
    return ATexto.contains(u'.') || ATexto.contains(u';') || ATexto.contains(u'(') || ATexto.contains(u')');
}

bool EhSelecaoMultipla(const QString& ATexto) {
    return ATexto.contains(u';') || ATexto.contains(QStringLiteral(".."));
}

// The dialog answers with the position of the button, so 0 stands for "Sim".
bool Sim(const QString& AMensagem) {
    return nDialogs::nMessageDlg(AMensagem, mtConfirmation, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0) == 0;
}

QString Pergunta(TnFraControle* AFrame, const QString& ATexto) {
    return QStringLiteral("Campo: ") + AFrame->FieldValido()->DisplayLabel() + QStringLiteral("\r\n") + ATexto;
}

// Null when there is no connection, no selection module or no selection in it; the callers test
// for that before they look for a parameter.
TParams* ParamsSelecao() {
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    auto* Sel = Conexao != nullptr ? dynamic_cast<TnDMSelecao*>(Conexao->DMSelecao()) : nullptr;
    return Sel != nullptr && Sel->nSelecao != nullptr ? Sel->nSelecao->Params() : nullptr;
}

// The quick search's view of an unbound frame: the context keys from the key frames' texts.
class TConfiBuscaRapidaNDLink : public TnConfiBuscaRapida {
public:
    explicit TConfiBuscaRapidaNDLink(TnFraCtrlNDLink* AFrame) : FFrame(AFrame) { FraControl = AFrame; }
    TFieldType GetFieldType() const override { return FFrame->FieldValido()->DataType(); }
    QVariant GetFieldValue(const QString& AFieldName) const override {
        // Asking for the list also builds it, so the search can read the sibling keys before
        // anything else has used them. A field without a matching frame gives an invalid variant.
        if (const auto* Frames = FFrame->KeyFieldControls()) {
            for (TnFraControle* F : *Frames) {
                if (F != nullptr && F->Field() != nullptr &&
                    F->Field()->FieldName().compare(AFieldName, Qt::CaseInsensitive) == 0) {
                    return F->Text();
                }
            }
        }
        return QVariant();
    }

private:
    TnFraCtrlNDLink* FFrame;
};

}  // namespace

TnFraCtrlNDLink::TnFraCtrlNDLink(TComponent* AOwner)
    : TnFraCtrlNDEdit(AOwner), FChaves(std::make_unique<TnChavesLink>(this)) {
    nSpeedButton = new TnSpeedButton(this);
    nSpeedButton->SetName(QStringLiteral("nSpeedButton"));
    nSpeedButton->SetParent(this);
    nSpeedButton->SetBounds(nMaskEdit->Left() + nMaskEdit->Width() + 2, 2, 19, 19);
    nSpeedButton->SetCaption(QStringLiteral("..."));
    nSpeedButton->Font()->SetStyle(TFontStyles{fsBold});
    nSpeedButton->Font()->SetSize(8);
    nSpeedButton->OnClick = MakeEvent(this, &TnFraCtrlNDLink::nSpeedButtonClick);
    // The edit's own exit handling runs first, then the lookup.
    TnFraCtrlNDEdit::SetControlOnExit(MakeEvent(this, &TnFraCtrlNDLink::LinkExit));
    // Takes over the edit's key handling; LinkKeyDown ends by calling ControlKeyDown, so the
    // frame's usual keys still work.
    nMaskEdit->OnKeyDown = MakeEvent(this, &TnFraCtrlNDLink::LinkKeyDown);
    // The quick search hears the keys the edit kept.
    nMaskEdit->OnKeyPress = [this, Tecla = nMaskEdit->OnKeyPress](TObject* Sender, QChar& Key) {
        Tecla(Sender, Key);
        if (FBuscaRapida != nullptr && !Key.isNull()) {
            FBuscaRapida->ControlKeyPress(Sender, Key);
        }
    };
}

TnFraCtrlNDLink::~TnFraCtrlNDLink() {
    // The quick search goes first because it hands the field and the edit their handlers back, and
    // both must still exist then. SetFieldLookup(nullptr) at the end also deletes a lookup field
    // that belongs to this frame.
    FBuscaRapida.reset();
    LimparListasChaves();
    SetReference(FClientDataSet, static_cast<TDataSet*>(nullptr));
    SetConsulta(nullptr);
    SetCadastro(nullptr);
    SetFieldLookup(nullptr);
}

// The first call settles the dataset and later ones reuse it: the definition's own dataset comes
// first, then the one found by its name, and with neither the call raises. The reference lets
// Notification forget the dataset when it is destroyed.
TDataSet* TnFraCtrlNDLink::ClientDataSet() {
    if (FClientDataSet != nullptr) {
        return FClientDataSet;
    }
    TDataSet* Achado = nullptr;
    if (TnFieldDefinicao* Def = FieldDefinicao()) {
        Achado = Def->DataSetLookup();
        if (Achado == nullptr && !Def->LinkLookupDataSetNome().isEmpty()) {
            Achado = nUtilDB::DataSetDoModulo(Def->LinkLookupDataSetNome());
        }
    }
    if (Achado == nullptr) {
        throw EnFraControle(this, QStringLiteral("falta a clientdataset"));
    }
    SetReference(FClientDataSet, Achado);
    return FClientDataSet;
}

void TnFraCtrlNDLink::SetClientDataSet(TDataSet* Value) {
    // The lookup fields in the lists belong to the old dataset, so a change drops them and the
    // next Construir reads them from the new one.
    if (SetReference(FClientDataSet, Value)) {
        LimparListasChaves();
    }
}

// Null unless the frames of all the keys were found, so callers must test the result before using
// it.
const std::vector<TnFraControle*>* TnFraCtrlNDLink::KeyFieldControls() {
    FChaves->Construir([this] { return ClientDataSet(); });
    return FChaves->KeyFieldControls();
}

const std::vector<TField*>& TnFraCtrlNDLink::LookupKeyFields() {
    FChaves->Construir([this] { return ClientDataSet(); });
    return FChaves->LookupKeyFields();
}

void TnFraCtrlNDLink::LimparListasChaves() {
    FChaves->Limpar();
}

void TnFraCtrlNDLink::PrepararConsulta() {
    TDataSet* DS = ClientDataSet();
    if (!DS->Active()) {
        nUtilDB::AbrirDataSet(DS);
    }
}

TnClientDataSet* TnFraCtrlNDLink::ConsultaDataSet() const {
    // Reads the member and not ClientDataSet(), so it neither searches nor raises; the result is
    // null until a dataset is settled, or when it is of another class.
    return dynamic_cast<TnClientDataSet*>(FClientDataSet);
}

QString TnFraCtrlNDLink::TextoDaConsulta() {
    FChaves->Construir([this] { return ClientDataSet(); });
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    QString Texto;
    // With multiple selection the search form composes the text from its chosen rows, by the
    // field's own KeyFields if it has them and else by the definition's lookup keys. Otherwise the
    // current row of the dataset gives it.
    if (Def->LinkLookupMultiSelecao() && FConsulta != nullptr) {
        const QString KeyFields = FieldValido()->KeyFields();
        Texto = FConsulta->MultiSelecaoValor(KeyFields.isEmpty() ? Def->LinkLookupKeyFields() : KeyFields, nullptr);
    } else {
        Texto = FChaves->TextoEscolhido(ClientDataSet());
    }
    // The text is read before the other key frames are written, so nothing their handlers do to
    // the dataset can alter it.
    FChaves->PreencherChaves();
    return Texto;
}

void TnFraCtrlNDLink::OkConsulta(bool AOk) {
    if (!AOk) {
        return;
    }
    const QString Texto = TextoDaConsulta();
    SetText(Texto);
    // Runs the change handler by hand, so a value picked in the search form is reported like a
    // typed one.
    if (nMaskEdit->OnChange) {
        nMaskEdit->OnChange(nMaskEdit);
    }
}

void TnFraCtrlNDLink::Notification(TComponent* AComponent, TOperation Operation) {
    TnFraCtrlNDEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FClientDataSet) {
        FClientDataSet = nullptr;
        LimparListasChaves();
    }
    if (AComponent == FConsulta) {
        FConsulta = nullptr;
    }
    if (AComponent == FCadastro) {
        FCadastro = nullptr;
    }
    // The field is already being destroyed, so the flag is lowered too; otherwise SetFieldLookup
    // could delete it a second time.
    if (AComponent == FFieldLookup) {
        FFieldLookup = nullptr;
        FFieldLookupCanFree = false;
    }
}

TnFrmConsulta* TnFraCtrlNDLink::Consulta() {
    return nFraMemoAnnotation::ConsultaOuNova(this, FConsulta, FConsultaClass, [this] { return ClientDataSet(); });
}

void TnFraCtrlNDLink::SetConsulta(TnFrmConsulta* Value) {
    nFraMemoAnnotation::TrocarConsulta(this, FConsulta, Value);
}

TnFrmCadastro* TnFraCtrlNDLink::Cadastro() {
    if (FCadastro != nullptr) {
        return FCadastro;
    }
    const QString Nome = FieldDefinicaoValido()->LinkLookupCadastro();
    // The definition holds the form's name without the leading "T" of its class. A name that gives
    // no form, or a form of another kind, ends in the error below.
    auto* C = dynamic_cast<TnFrmCadastro*>(nUtilForm::CriarFormPorNome(QStringLiteral("T") + Nome));
    if (C == nullptr) {
        throw EnFraControle(this, QStringLiteral("falta a LinkLookupCadastro"));
    }
    SetCadastro(C);
    return FCadastro;
}

void TnFraCtrlNDLink::SetCadastro(TnFrmCadastro* Value) {
    SetReference(FCadastro, Value);
}

void TnFraCtrlNDLink::SetFieldLookup(TField* Value) {
    if (FFieldLookup == Value) {
        return;
    }
    // The old field and its flag are put aside first and the field is deleted after the reference
    // has moved, so its removal no longer matches FFieldLookup. The flag always ends lowered here;
    // a caller that hands over an ownerless field raises it afterwards.
    TField* Antes = FFieldLookup;
    const bool Liberar = FFieldLookupCanFree;
    FFieldLookupCanFree = false;
    SetReference(FFieldLookup, Value);
    if (Liberar) {
        delete Antes;
    }
}

TField* TnFraCtrlNDLink::FieldValidoLookup() const {
    if (FFieldLookup == nullptr) {
        throw EnFraControle(this, QStringLiteral("FieldLookup é nil"));
    }
    return FFieldLookup;
}

void TnFraCtrlNDLink::SetLookupInicialWidth(Integer Value) {
    const Integer S = nSpeedButton->Left() + nSpeedButton->Width();
    const Integer C = nMaskEdit->Left();
    // The width is worked out for edit, button and description together. With the edit at 100, the
    // button ending at 221 and a Value of 150, 271 is asked for; if that comes back unchanged the
    // description gets 148, the 2 being the gap after the button.
    FLookupInicialWidth = nUtilForm::AjustarLarguraControle(nMaskEdit, Value + S - C) + C - S - 2;
}

void TnFraCtrlNDLink::Configurar() {
    TnFraCtrlNDEdit::Configurar();
    // The old search first gives the field and the edit their handlers back.
    FBuscaRapida.reset();
    // Goes after the search, which was built on a pointer to this configuration.
    FConfiBuscaRapida.reset();
    if (TnFieldDefinicao* D = FieldDefinicao();
        D != nullptr && !D->LinkLookupDescFindField().trimmed().isEmpty()) {
        // Built in a local and moved to the member once it is valid, so an error in between leaves
        // the frame without a quick search and not with a half-made one.
        auto Config = std::make_unique<TConfiBuscaRapidaNDLink>(this);
        Config->Configurar(D);
        Config->Validar(FieldValido()->FieldName());
        FConfiBuscaRapida = std::move(Config);
        FBuscaRapida = std::make_unique<TnBuscaRapidaLookup>(FConfiBuscaRapida.get());
    }
    // Done before the early return below, so a definition that no longer names a lookup does not
    // keep the field of the earlier one.
    SetFieldLookup(nullptr);
    TnFieldDefinicao* Def = FieldDefinicao();
    if (Def == nullptr || Def->LinkLookupDataSetNome().isEmpty() || Def->LinkLookupResultField().isEmpty()) {
        return;
    }
    const TnFieldArray Campos =
        nUtilDB::AddFieldLookup(nullptr, Def->LinkKeyFields(), Def->LinkLookupDataSetNome(), Def->LinkLookupKeyFields(),
                                Def->LinkLookupResultField(), Def->onFormatLookupResult);
    TField* Primeiro = nullptr;
    for (TField* F : Campos) {
        if (F == nullptr) {
            continue;
        }
        if (Primeiro == nullptr) {
            Primeiro = F;
        } else if (F->Owner() == nullptr) {
            // Only the first is kept: the others would be nobody's.
            delete F;
        }
    }
    if (Primeiro == nullptr) {
        return;
    }
    SetFieldLookup(Primeiro);
    // Must follow SetFieldLookup, which lowers the flag. A field without an owner is deleted by
    // this frame; one with an owner is left to it.
    FFieldLookupCanFree = Primeiro->Owner() == nullptr;
    if (TDataSet* D = Primeiro->LookupDataSet()) {
        // From here on ClientDataSet() finds the same dataset through the definition, and it is
        // opened at once so that the first lookup has rows.
        Def->SetDataSetLookup(D);
        if (!D->Active()) {
            nUtilDB::AbrirDataSet(D);
        }
    }
}

void TnFraCtrlNDLink::Alinhar(Integer ALabelWidth) {
    TnFraCtrlNDEdit::Alinhar(ALabelWidth);
    nSpeedButton->SetLeft(nMaskEdit->Left() + nMaskEdit->Width() + 2);
}

void TnFraCtrlNDLink::FrameResize() {
    TnFraCtrlNDEdit::FrameResize();
    if (nSpeedButton == nullptr) {
        return;
    }
    const bool Clique = nBtnClique->Visible();
    // Keeps room for the buttons at the right. With a client width of 300, the edit at 100, a
    // visible button of 20 and the 19 of the "..." button this is 41, so the edit gets at most 159
    // and the last button ends exactly at 300.
    const Integer R = (Clique ? nBtnClique->Width() : 0) + nSpeedButton->Width() + 2;
    nMaskEdit->SetWidth(std::max<Integer>(0, std::min<Integer>(InicialWidth(), ClientWidth() - nMaskEdit->Left() - R)));
    if (Clique) {
        nBtnClique->SetLeft(nMaskEdit->Left() + nMaskEdit->Width());
        nSpeedButton->SetLeft(nBtnClique->Left() + nBtnClique->Width() + 2);
    } else {
        nSpeedButton->SetLeft(nMaskEdit->Left() + nMaskEdit->Width() + 2);
    }
}

// Takes the earlier keys from their frames and the last one from ACodigo, and positions D on the
// matching row. W comes back with the same keys as an SQL condition for a fetch, or empty when
// there is no usable code. Integer keys 1 and 25 give a condition of the form "A = 1 and B = 25".
bool TnFraCtrlNDLink::BuscarCodigo(TDataSet* D, const QString& ACodigo, bool ADigitos, QString& W) {
    W.clear();
    FChaves->Construir([this] { return ClientDataSet(); });
    const std::vector<TnFraControle*>* Chaves = FChaves->KeyFieldControls();
    const std::vector<TField*>& Lookup = FChaves->LookupKeyFields();
    if (Chaves == nullptr || Lookup.empty() || D == nullptr) {
        return false;
    }
    const std::size_t N = std::min(Chaves->size(), Lookup.size());
    const QString SQL = TnDataSetHelper::GetCommandText(D);
    TParams* Params = TnDataSetHelper::GetParams(D);
    QStringList Campos;
    QVariantList Valores;
    auto Condicao = [&](const TField* F, const QVariant& V) {
        // A key without a value adds no condition to W, although Locate still receives the null
        // for it.
        if (!V.isNull()) {
            nUtil::ConcatenarComSeparador(W,
                                          nUtil::PegarCampoComAlias(F->FieldName(), SQL) + QStringLiteral(" = ") +
                                              nUtil::ValorParaSQLPorTipo(V, F->DataType()),
                                          QStringLiteral(" and "));
        }
    };
    for (std::size_t I = 0; I + 1 < N; ++I) {
        const QString T = (*Chaves)[I]->Text();
        // Only a value of the key's type reaches the search and the statement.
        const QVariant V = T.isEmpty() ? QVariant() : nUtilFrame::ValorDoTexto(T, Lookup[I]->DataType());
        // A parameter named like the key gets the value before the dataset is opened or refreshed,
        // so that its query runs for the current keys.
        if (TParam* P = Params != nullptr ? Params->FindParam(Lookup[I]->FieldName()) : nullptr) {
            P->SetValue(T);
        }
        Campos << Lookup[I]->FieldName();
        Valores << V;
        Condicao(Lookup[I], V);
    }
    TField* Ultimo = Lookup[N - 1];
    // LinkExit asks for digits only, which turns "12-3" into "123" for an integer key; CheckLink
    // takes the text as it was typed.
    const QString Codigo = ADigitos && EhInteiro(Ultimo) ? nUtil::SomenteNumeros(ACodigo) : ACodigo;
    const QVariant V = Codigo.isEmpty() ? QVariant() : nUtilFrame::ValorDoTexto(Codigo, Ultimo->DataType());
    // The emptied W tells BuscarComFetch that there is nothing worth fetching.
    if (V.isNull()) {
        W.clear();
        return false;
    }
    Campos << Ultimo->FieldName();
    Valores << V;
    Condicao(Ultimo, V);
    if (!D->Active()) {
        nUtilDB::AbrirDataSet(D);
    }
    // Locate takes the bare value for a single field and a list of values for several.
    return D->Locate(Campos.join(u';'), Valores.size() == 1 ? Valores.first() : QVariant(Valores), {});
}

// Looks among the loaded rows first. On a miss the owning module fetches the rows that meet W, or
// a dataset without such a module is refreshed, and the search runs once more.
bool TnFraCtrlNDLink::BuscarComFetch(TDataSet* D, const QString& ACodigo, bool ADigitos) {
    QString W;
    if (BuscarCodigo(D, ACodigo, ADigitos, W)) {
        return true;
    }
    if (W.isEmpty()) {
        return false;
    }
    if (auto* Modulo = dynamic_cast<TnDMClientDataSet*>(D->Owner())) {
        Modulo->FetchRegistros(W, QString(), QString(), QString(), QString(), QString(), QString(), 0, 0);
    } else {
        D->Refresh();
    }
    return BuscarCodigo(D, ACodigo, ADigitos, W);
}

void TnFraCtrlNDLink::CheckLink() {
    const QString T = Text();
    if (T.isEmpty()) {
        return;
    }
    FChaves->Construir([this] { return ClientDataSet(); });
    // Nothing is checked when a key frame is missing, when the text may hold several keys, or when
    // there is no lookup field.
    if (FChaves->KeyFieldControls() == nullptr || FieldDefinicaoValido()->LinkLookupMultiSelecao() ||
        FFieldLookup == nullptr) {
        return;
    }
    if (!BuscarComFetch(ClientDataSet(), T, false)) {
        // The focus goes back to the edit before the error is raised, so the user is on the field
        // the message is about.
        if (nMaskEdit->CanFocus()) {
            nMaskEdit->SetFocus();
        }
        throw EnFraControle(this, QStringLiteral("Registro não encontrado."));
    }
}

void TnFraCtrlNDLink::LinkExit(TObject* Sender) {
    // The messages, forms and focus changes below can make the edit lose the focus again; the flag
    // stops that second exit. Its guard lowers it also when an error or an abort leaves the
    // method.
    if (FEmnDBEditExit) {
        return;
    }
    FEmnDBEditExit = true;
    struct TGuarda {
        bool& F;
        ~TGuarda() { F = false; }
    } Guarda{FEmnDBEditExit};
    const bool Editando = DataSetUsarComoDB != nullptr &&
                          (DataSetUsarComoDB->State() == dsEdit || DataSetUsarComoDB->State() == dsInsert);
    TnFieldDefinicao* Def = FieldDefinicao();
    // The lookup on exit is for frames that act as a bound link or serve a dataset in edit or
    // insert. Elsewhere just the caller's own exit handler runs.
    if ((UsarComoLinkDB || Editando) && Def != nullptr && !Def->LinkLookupMultiSelecao()) {
        const QString T = Text();
        FChaves->Construir([this] { return ClientDataSet(); });
        if (T.isEmpty()) {
            if (auto* E = dynamic_cast<TEdit*>(ControlLookup())) {
                E->SetText(QString());
            }
        } else if (FChaves->KeyFieldControls() != nullptr) {
            // Without the frames of all keys nothing is looked up, as CheckLink does.
            TDataSet* D = ClientDataSet();
            // If no search form is set, the one the lookup dataset's module already holds is used,
            // provided it is a search form.
            if (FConsulta == nullptr) {
                if (auto* M = dynamic_cast<TnDMClientDataSet*>(D->Owner())) {
                    if (auto* C = dynamic_cast<TnFrmConsulta*>(M->FForm)) {
                        SetConsulta(C);
                    }
                }
            }
            if (FConsulta != nullptr) {
                FConsulta->RetornarAoPadrao();
            }
            // TratarNaoEncontrado either raises, which skips all that follows, or returns after
            // the record form was shown; the last key is then written again as after a hit.
            if (!BuscarComFetch(D, T, true)) {
                TratarNaoEncontrado(Sender);
            }
            // The edit's change handler is unhooked while the key is cleared and written again, so
            // the rewrite does not count as a change by the user. The destructor hooks it up again
            // however the block ends.
            TNotifyEvent Mudanca = nMaskEdit->OnChange;
            nMaskEdit->OnChange = {};
            struct TMudanca {
                TnMaskEdit* E;
                TNotifyEvent Ev;
                ~TMudanca() { E->OnChange = Ev; }
            } VoltaMudanca{nMaskEdit, Mudanca};
            TnFraControle* UltimaChave = FChaves->KeyFieldControls()->back();
            // Read before the Clear below, since the last key frame may be this very frame and its
            // text would be gone.
            QString V = Text();
            try {
                UltimaChave->Clear();
            } catch (...) {
            }
            if (EhInteiro(UltimaChave->Field())) {
                V = nUtil::SomenteNumeros(V);
            }
            // A refused value is ignored here and the frame stays as it is. In TnFraCtrlNDLinkEdit
            // writing the text also refreshes the description.
            try {
                UltimaChave->SetText(V);
            } catch (...) {
            }
        }
        // The focus may have moved on by now; if it is on an edit, its text is selected so that
        // typing replaces it.
        if (TCustomForm* F = rtl::GetParentForm(this)) {
            if (auto* E = dynamic_cast<TEdit*>(F->ActiveControl())) {
                E->SelectAll();
            }
        }
    }
    // Runs last, so the caller's handler sees the key after the lookup; an error or abort above
    // keeps it from running.
    if (FControlOnExit) {
        FControlOnExit(Sender);
    }
}

void TnFraCtrlNDLink::TratarNaoEncontrado(TObject* Sender) {
    if (auto* C = dynamic_cast<TWinControl*>(Sender); C != nullptr && C->CanFocus()) {
        C->SetFocus();
    }
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    // The definition uses "~" for a link whose record form is not available here, which has its
    // own message; an empty name means there is no form to offer.
    if (Def->LinkLookupCadastro() == QStringLiteral("~")) {
        throw EnFraControle(this, TnFraCtrlLink::MensagemCadastroIndisponivel());
    }
    if (Def->LinkLookupCadastro().isEmpty()) {
        throw EnFraControle(this, QStringLiteral("Registro não encontrado."));
    }
    TnFrmCadastro* C = Cadastro();
    if (!Sim(Pergunta(this, QStringLiteral("Registro não encontrado. Deseja cadastrar?")))) {
        // Abort ends the exit without a message, so LinkExit neither rewrites the key nor calls
        // the caller's handler.
        rtl::Abort();
    }
    // LinkExit calls this method only when the key frames were found, so the pointer is not null.
    const std::vector<TnFraControle*>& Chaves = *FChaves->KeyFieldControls();
    const std::vector<TField*>& Lookup = FChaves->LookupKeyFields();
    const std::size_t N = std::min(Chaves.size(), Lookup.size());
    C->actDataSetInsert()->Execute();
    TDataSet* CD = C->ClientDataSet();
    if (CD != nullptr) {
        // The new record starts with the keys already typed. A key that the form's dataset does
        // not have is skipped.
        for (std::size_t I = 0; I < N; ++I) {
            if (TField* F = CD->FindField(Lookup[I]->FieldName())) {
                F->SetAsString(Chaves[I]->Text());
            }
        }
    }
    // The module of the dataset being edited gets the form before it is shown, with the keys
    // already filled in.
    if (auto* M = DataSetUsarComoDB != nullptr ? dynamic_cast<TnDMClientDataSet*>(DataSetUsarComoDB->Owner()) : nullptr) {
        M->DepoisInserirLinkNaoEncontrado(this, C);
    }
    nUtilForm::ShowModalForm(C);
    // The user may have saved another key than the one typed, so the question comes after the form
    // is closed.
    PerguntarTrocarChave();
    if (TCustomForm* F = rtl::GetParentForm(this)) {
        if (F->OnActivate) {
            F->OnActivate(F);
        }
    }
    if (Chaves.back()->CanFocus()) {
        Chaves.back()->SetFocus();
    }
}

// Compares the record form's current row with the key frames, using the lists as they were last
// built. A single differing key is enough to ask, and on "Sim" every key the form's dataset has is
// written to its frame.
void TnFraCtrlNDLink::PerguntarTrocarChave() {
    TDataSet* CD = FCadastro != nullptr ? FCadastro->ClientDataSet() : nullptr;
    const std::vector<TnFraControle*>* Chaves = FChaves->KeyFieldControls();
    if (CD == nullptr || !CD->Active() || Chaves == nullptr) {
        return;
    }
    const std::vector<TField*>& Lookup = FChaves->LookupKeyFields();
    const std::size_t N = std::min(Chaves->size(), Lookup.size());
    bool Difere = false;
    for (std::size_t I = 0; I < N && !Difere; ++I) {
        TField* F = CD->FindField(Lookup[I]->FieldName());
        // Null keys do not count as a difference, and surrounding blanks are trimmed from both
        // sides before comparing.
        Difere = F != nullptr && !F->IsNull() && F->Text().trimmed() != (*Chaves)[I]->Text().trimmed();
    }
    if (!Difere ||
        !Sim(Pergunta(this, QStringLiteral("Você cadastrou/selecionou outro registro. Deseja alterar a chave?")))) {
        return;
    }
    for (std::size_t I = 0; I < N; ++I) {
        if (TField* F = CD->FindField(Lookup[I]->FieldName())) {
            (*Chaves)[I]->SetText(F->Text());
        }
    }
}

// Opens the record form on the row of the current key. It raises for a "~" link and does nothing
// when the definition does not direct to the form or names none.
void TnFraCtrlNDLink::AbrirCadastroLocalizarRegistro() {
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    if (!Def->LinkDirecionaCadastro()) {
        return;
    }
    if (Def->LinkLookupCadastro() == QStringLiteral("~")) {
        throw EnFraControle(this, TnFraCtrlLink::MensagemCadastroIndisponivel());
    }
    if (Def->LinkLookupCadastro().isEmpty()) {
        return;
    }
    TnFrmCadastro* C = Cadastro();
    FChaves->Construir([this] { return ClientDataSet(); });
    try {
        TDataSet* CD = C->ClientDataSet();
        const std::vector<TnFraControle*>* Chaves = FChaves->KeyFieldControls();
        TParams* Selecao = ParamsSelecao();
        QStringList Campos;
        QVariantList Valores;
        const std::vector<TField*>& Lookup = FChaves->LookupKeyFields();
        for (std::size_t I = 0; I < Lookup.size(); ++I) {
            // A key the form's dataset lacks is left out of both lists, so names and values keep
            // matching by position.
            if (CD == nullptr || CD->FindField(Lookup[I]->FieldName()) == nullptr) {
                continue;
            }
            QString T;
            // Each key's value comes from its frame, else from the selection's parameters, else,
            // for the last key, from this frame's own text.
            if (Chaves != nullptr && I < Chaves->size()) {
                T = (*Chaves)[I]->Text();
            } else if (TParam* P = Selecao != nullptr ? Selecao->FindParam(Lookup[I]->FieldName()) : nullptr) {
                T = P->AsString();
            } else if (I + 1 == Lookup.size()) {
                T = Text();
            }
            Campos << Lookup[I]->FieldName();
            Valores << nUtilFrame::ValorDoTexto(T, Lookup[I]->DataType());
        }
        const QVariant Chave = Valores.size() == 1 ? Valores.first() : QVariant(Valores);
        // A module of this kind can fetch a row that is not loaded yet; a plain dataset is
        // searched among the rows it has.
        if (auto* M = dynamic_cast<TnDMClientDataSet*>(CD->Owner())) {
            M->LocateFetch(Campos.join(u';'), Chave);
        } else {
            CD->Locate(Campos.join(u';'), Chave, {});
        }
    } catch (const std::exception&) {
        // Not positioned: the form shows where it stands.
    }
    nUtilForm::ShowModalForm(C);
    if (TDataSet* CD = C->ClientDataSet(); CD != nullptr && !FChaves->LookupKeyFields().empty()) {
        // Unlike PerguntarTrocarChave this compares just the last key and writes it to this frame
        // alone.
        TField* F = CD->FindField(FChaves->LookupKeyFields().back()->FieldName());
        if (F != nullptr && !F->IsNull() && F->Text().trimmed() != Text().trimmed() &&
            Sim(Pergunta(this, QStringLiteral("Você cadastrou/selecionou outro registro. Deseja alterar a chave?")))) {
            SetText(F->AsString());
        }
    }
    if (TCustomForm* F = rtl::GetParentForm(this)) {
        if (F->OnActivate) {
            F->OnActivate(F);
        }
    }
}

void TnFraCtrlNDLink::nSpeedButtonClick(TObject*) {
    // Moving the focus here first makes the control that had it run its exit handling before the
    // search opens.
    if (Visible() && nMaskEdit->CanFocus()) {
        nMaskEdit->SetFocus();
    }
    FChaves->Construir([this] { return ClientDataSet(); });
    TnFrmConsulta* C = Consulta();
    TParams Salvos;
    bool Salvou = false;
    // Sets the search form back and returns the dataset's parameters when the method ends, also on
    // an error. C refers to the member FConsulta itself, so a form destroyed meanwhile is seen as
    // null. This runs after OkConsulta, which still reads the chosen row.
    struct TVolta {
        TnFrmConsulta* const& C;
        TParams& Salvos;
        bool& Salvou;
        ~TVolta() {
            if (C == nullptr) {
                return;
            }
            C->RetornarAoPadrao();
            if (Salvou) {
                if (TParams* P = TnDataSetHelper::GetParams(C->ClientDataSet())) {
                    P->AssignValues(&Salvos);
                }
            }
        }
    } Volta{FConsulta, Salvos, Salvou};
    QString Filtro = FChaves->MontarFiltro(C, &Salvos, Salvou);
    // The caller's hook gets the finished filter before it is applied to the search form.
    if (DepoisCriarFiltro) {
        DepoisCriarFiltro(this, Filtro);
    }
    C->SetarFiltroPadrao(Filtro, true);
    C->SetOrigem(toLookup);
    const bool Ok = nFraMemoAnnotation::MostrarConsulta(C, FieldDefinicaoValido()->LinkLookupMultiSelecao());
    OkConsulta(Ok);
}

void TnFraCtrlNDLink::LinkKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (nSpeedButton->Enabled() && Shift == TShiftState{ssAlt} && (Key == VK_DOWN || Key == VK_UP)) {
        const Word Tecla = Key;
        // The key is cleared before the form opens, so nothing else acts on it. With the "..."
        // button disabled, Alt and the arrows go on to the handlers below.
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
    ControlKeyDown(Sender, Key, Shift);
}

// ---- TnFraCtrlNDLinkEdit ------------------------------------------------------------------------

TnFraCtrlNDLinkEdit::TnFraCtrlNDLinkEdit(TComponent* AOwner) : TnFraCtrlNDLink(AOwner) {
    nMaskEditLookup = new TnMaskEdit(this);
    nMaskEditLookup->SetName(QStringLiteral("nMaskEditLookup"));
    nMaskEditLookup->SetParent(this);
    nMaskEditLookup->SetBounds(264, 2, 33, 21);
    nMaskEditLookup->SetReadOnly(true);
    nMaskEditLookup->SetTabStop(false);
    nMaskEditLookup->SetTabOrder(2);
    nMaskEditLookup->OnKeyPress = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDLinkEdit::ControlKeyPress);
}

TWinControl* TnFraCtrlNDLinkEdit::GetControlLookup() const {
    return nMaskEditLookup;
}

void TnFraCtrlNDLinkEdit::Alinhar(Integer ALabelWidth) {
    TnFraCtrlNDLink::Alinhar(ALabelWidth);
    nMaskEditLookup->SetLeft(nSpeedButton->Left() + nSpeedButton->Width() + 2);
    if (FieldLookup() == nullptr) {
        return;
    }
    const Integer W = FieldLookup()->DisplayWidth();
    // A little room is added to the field's width, and more to short ones: a display width of 3
    // asks for 6 characters, one of 30 for 31.
    SetLookupInicialWidth(nUtilForm::LarguraPorCaracteres(nMaskEditLookup, W < 5 ? W + 3 : W + 1));
    nMaskEditLookup->SetWidth(LookupInicialWidth());
}

void TnFraCtrlNDLinkEdit::FrameResize() {
    TnFraCtrlNDLink::FrameResize();
    // A zero width means Alinhar has not yet sized the description from a lookup field, so there
    // is nothing to limit.
    if (nMaskEditLookup == nullptr || LookupInicialWidth() == 0) {
        return;
    }
    nMaskEditLookup->SetWidth(
        std::max<Integer>(0, std::min<Integer>(LookupInicialWidth(), ClientWidth() - nMaskEditLookup->Left())));
}

void TnFraCtrlNDLinkEdit::Clear() {
    TnFraCtrlNDLink::Clear();
    nMaskEditLookup->SetText(QString());
}

void TnFraCtrlNDLinkEdit::SetFrameText(const QString& Value) {
    // The base stores the new text first, because Descricao reads the key back through Text().
    TnFraCtrlNDLink::SetFrameText(Value);
    if (nMaskEditLookup != nullptr) {
        nMaskEditLookup->SetText(Descricao());
    }
}

QString TnFraCtrlNDLinkEdit::GetDisplayText() const {
    const QString Codigo = Text();
    return nUtil::ConcatenarSeNaoVazio(QString(), Codigo, QStringLiteral(" - ") + nMaskEditLookup->Text());
}

// Finds the text shown beside the key. Several keys, an incomplete composite key and a key that is
// not found each give a fixed message, while a blank key, or a server without a screen, gives an
// empty text.
QString TnFraCtrlNDLinkEdit::Descricao() {
    const QString V = Text();
    if (EhSelecaoMultipla(V)) {
        return QStringLiteral("Seleção Múltipla");
    }
    if (V.trimmed().isEmpty() || nUtil::EhServidorSemTela()) {
        return QString();
    }
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    const QString Resultado =
        FieldLookup() != nullptr ? FieldLookup()->LookupResultField() : Def->LinkLookupResultField();
    if (Resultado.isEmpty()) {
        return QString();
    }
    FChaves->Construir([this] { return ClientDataSet(); });
    TDataSet* D = ClientDataSet();
    // A text that does not convert to the field's type becomes a null value, so the search finds
    // nothing and no error is raised while the frame is being written.
    auto Proprio = [this]() -> QVariant {
        try {
            return AsVariant();
        } catch (const std::exception&) {
            return QVariant();
        }
    };
    QString Nomes_;
    QVariantList Valores;
    if (const std::vector<TnFraControle*>* Chaves = FChaves->KeyFieldControls()) {
        // The loop stops before the last key, which is this frame's own value. Each earlier key
        // must hold exactly one value, or the row cannot be determined.
        for (std::size_t I = 0; I + 1 < Chaves->size(); ++I) {
            const QString T = (*Chaves)[I]->Text();
            if (EhSelecaoMultipla(T)) {
                return QStringLiteral("Seleção Múltipla");
            }
            if (T.isEmpty()) {
                return QStringLiteral("Valor composto não cadastrado");
            }
            Valores << (*Chaves)[I]->AsVariant();
        }
        Valores << Proprio();
        Nomes_ = Def->LinkLookupKeyFields();
    } else {
        const QStringList N = Nomes(Def->LinkLookupKeyFields());
        TParams* Selecao = ParamsSelecao();
        QStringList Usados;
        for (qsizetype I = 0; I + 1 < N.size(); ++I) {
            // Without the key frames the earlier keys come from the selection's parameters, and
            // one without a parameter is dropped from names and values alike: of "A;B;C" with a
            // parameter for A alone, "A;C" is searched.
            if (TParam* P = Selecao != nullptr ? Selecao->FindParam(N[I]) : nullptr) {
                Usados << N[I];
                Valores << P->Value();
            }
        }
        if (!N.isEmpty()) {
            Usados << N.last();
        }
        Valores << Proprio();
        Nomes_ = Usados.join(u';');
    }
    const QVariant Chave = Valores.size() == 1 ? Valores.first() : QVariant(Valores);
    QVariant R = D->Lookup(Nomes_, Chave, Resultado);
    if (R.isNull()) {
        // The row may have been added since the data was loaded, so a dataset with a provider is
        // refreshed once and searched again.
        if (auto* CDS = dynamic_cast<TClientDataSet*>(D); CDS != nullptr && CDS->HasProvider()) {
            CDS->Refresh();
            R = D->Lookup(Nomes_, Chave, Resultado);
        }
    }
    if (R.isNull() || !R.isValid()) {
        return QStringLiteral("Valor não cadastrado");
    }
    // The definition's formatter is meant for results of several fields, which arrive as a list;
    // other results, or a list without a formatter, become text with " | " between the values.
    if (Def->onFormatLookupResult && R.typeId() == QMetaType::QVariantList) {
        return Def->onFormatLookupResult(Def, R);
    }
    return nUtil::nVarToStr(R, QStringLiteral(" | "));
}

// ---- TnFraCtrlNDLinkAnnotation ------------------------------------------------------------------

void TnFraCtrlNDLinkAnnotation::OkConsulta(bool AOk) {
    if (!AOk) {
        return;
    }
    FChaves->Construir([this] { return ClientDataSet(); });
    const QString Texto = FChaves->TextoEscolhido(ClientDataSet());
    FChaves->PreencherChaves();
    // Appends the chosen key where the base class replaces the text: picking 10 with "5;" in the
    // edit gives "5;10".
    SetText(Text() + Texto);
    if (nMaskEdit->OnChange) {
        nMaskEdit->OnChange(nMaskEdit);
    }
}

// ---- TnChavesLink -------------------------------------------------------------------------------

TnChavesLink::TnChavesLink(TnFraControle* AFrame) : TComponent(nullptr), FFrame(AFrame) {}

// Withdraws the notifications asked of the sibling frames, which would otherwise keep a pointer to
// this object.
TnChavesLink::~TnChavesLink() {
    Limpar();
}

void TnChavesLink::Construir(const std::function<TDataSet*()>& ADataSet) {
    // A search that missed a key frame is made again next time.
    if (FConstruidas && FTemKeyFieldControls) {
        return;
    }
    Limpar();
    TnFieldDefinicao* Def = FFrame->FieldDefinicaoValido();
    // The result says whether the frames of all keys were found. With a partial list
    // KeyFieldControls must not be relied on, and the next call searches again.
    FTemKeyFieldControls =
        nUtilFrame::AcharControlesCampos(FKeyFieldControls, FFrame->Parent(), Def->LinkKeyFields(), FFrame);
    for (TnFraControle* Fra : FKeyFieldControls) {
        // The sibling frames are watched because they can be destroyed at any time. The own frame
        // is not, since TnFraCtrlNDLink holds this object and outlives it.
        if (Fra != FFrame) {
            Fra->FreeNotification(this);
        }
    }
    if (!Def->LinkLookupKeyFields().isEmpty()) {
        // The dataset is asked for only when there are lookup keys, since finding it may raise. An
        // unknown field name raises as well, and FConstruidas then stays false so that the next
        // call starts over.
        TDataSet* DS = ADataSet();
        for (const QString& Nome : Def->LinkLookupKeyFields().split(u';', Qt::SkipEmptyParts)) {
            FLookupKeyFields.push_back(DS->FieldByName(Nome.trimmed()));
        }
    }
    FConstruidas = true;
}

void TnChavesLink::Limpar() {
    for (TnFraControle* Fra : FKeyFieldControls) {
        // Leaves out the own frame just as Construir does, so notifications are withdrawn exactly
        // where they were asked for.
        if (Fra != FFrame) {
            Fra->RemoveFreeNotification(this);
        }
    }
    FKeyFieldControls.clear();
    FLookupKeyFields.clear();
    FTemKeyFieldControls = false;
    FConstruidas = false;
}

// Copies the chosen row's earlier keys to their frames. The last key is left to OkConsulta, which
// writes it to this frame.
void TnChavesLink::PreencherChaves() const {
    const std::vector<TnFraControle*>* Chaves = KeyFieldControls();
    if (Chaves == nullptr) {
        return;
    }
    for (std::size_t I = 0; I + 1 < Chaves->size() && I + 1 < FLookupKeyFields.size(); ++I) {
        auto* Chave = dynamic_cast<TnFraCtrlND*>((*Chaves)[I]);
        TnFieldDefinicao* Def = Chave != nullptr ? Chave->FieldDefinicao() : nullptr;
        // A frame that takes several keys is left alone, because one value would overwrite its
        // selection.
        if (Chave != nullptr && Chave != FFrame && (Def == nullptr || !Def->LinkLookupMultiSelecao())) {
            Chave->SetText(FLookupKeyFields[I]->Text());
        }
    }
}

QString TnChavesLink::TextoEscolhido(TDataSet* ADataSet) const {
    if (FLookupKeyFields.empty()) {
        throw EnFraControle(FFrame, QStringLiteral("LinkLookupKeyFields esta nulo"));
    }
    const QString KeyFields = FFrame->FieldValido()->KeyFields();
    // The field named by the frame's own KeyFields wins if the dataset has it; otherwise the last
    // lookup key gives the text.
    TField* Proprio = !KeyFields.isEmpty() && ADataSet != nullptr ? ADataSet->FindField(KeyFields) : nullptr;
    return (Proprio != nullptr ? Proprio : FLookupKeyFields.back())->Text();
}

void TnChavesLink::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    for (TnFraControle* Fra : FKeyFieldControls) {
        if (Fra == AComponent) {
            // The dying frame leaves the list first, so that Limpar does not call it. Both calls
            // change the list being walked, hence the break right after them.
            std::erase(FKeyFieldControls, Fra);
            Limpar();
            break;
        }
    }
}

// Used when the key frames are not all there: limits the search to the current selection. Only
// link keys that the module lists for the selection check and that have a parameter give a
// condition; any missing link in the chain gives an empty filter.
QString TnChavesLink::FiltroSelecao(TnFrmConsulta* C) const {
    TField* Campo = FFrame->FieldValido();
    TDataSet* Dados = Campo->DataSet();
    auto* Modulo = Dados != nullptr ? dynamic_cast<TnDM*>(Dados->Owner()) : nullptr;
    if (Modulo == nullptr) {
        return QString();
    }
    const QString Verifica = Modulo->OperacoesClasse().PegarVerificaSelecao();
    if (Verifica.isEmpty()) {
        return QString();
    }
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    auto* Sel = Conexao != nullptr ? dynamic_cast<TnDMSelecao*>(Conexao->DMSelecao()) : nullptr;
    TParams* Params = Sel != nullptr && Sel->nSelecao != nullptr ? Sel->nSelecao->Params() : nullptr;
    if (Params == nullptr) {
        return QString();
    }
    // The list is put in upper case and each name is compared in upper case too, so the case used
    // in the definition does not matter.
    const QStringList Itens = Nomes(Verifica.toUpper());
    const QString SQL = TnDataSetHelper::GetCommandText(C->ClientDataSet());
    const bool Demanda = nFraMemoAnnotation::PorDemanda(C);
    QString Filtro;
    for (const QString& Nome : Nomes(FFrame->FieldDefinicaoValido()->LinkKeyFields())) {
        if (!Itens.contains(Nome.toUpper())) {
            continue;
        }
        TParam* P = Params->FindParam(Nome);
        if (P == nullptr) {
            continue;
        }
        // A search on demand needs the value as an SQL literal, the other kind as a literal of a
        // dataset filter.
        const QString Literal = Demanda ? nUtil::ValorParaSQLPorTipo(P->Value(), P->DataType())
                                        : nUtil::ValorParaFiltroPorTipo(P->Value(), P->DataType());
        nUtil::ConcatenarComSeparador(Filtro, u'(' + nUtil::PegarCampoComAlias(Nome, SQL) + QStringLiteral(" = ") + Literal + u')',
            QStringLiteral(" and "));
    }
    return Filtro;
}

// Restricts the search form by the earlier keys and leaves the last one open, as it is what the
// user is about to choose. A key goes into a parameter of the form's dataset if one has its name,
// else into the returned filter. ASalvou tells the caller that ASalvar holds the parameters to put
// back.
QString TnChavesLink::MontarFiltro(TnFrmConsulta* C, TParams* ASalvar, bool& ASalvou) const {
    const std::vector<TnFraControle*>* Chaves = KeyFieldControls();
    if (Chaves == nullptr) {
        // An error while building the selection's filter is not shown; the search form then opens
        // without one.
        try {
            return FiltroSelecao(C);
        } catch (const std::exception&) {
            return QString();
        }
    }
    const std::vector<TField*>& Lookup = FLookupKeyFields;
    TDataSet* DS = C->ClientDataSet();
    const QString SQL = TnDataSetHelper::GetCommandText(DS);
    TParams* Params = TnDataSetHelper::GetParams(DS);
    const bool Demanda = nFraMemoAnnotation::PorDemanda(C);
    QString Filtro;
    for (std::size_t I = 0; I + 1 < Lookup.size() && I < Chaves->size(); ++I) {
        TnFraControle* Irmao = (*Chaves)[I];
        const QString Texto = Irmao->Text();
        // An empty key sets no limit, so the search also shows rows for its other values.
        if (Texto.isEmpty()) {
            continue;
        }
        const QString Nome = Lookup[I]->FieldName();
        TnFieldDefinicao* DefIrmao = Irmao->FieldDefinicao();
        const TFieldType Tipo = DefIrmao != nullptr ? DefIrmao->TipoDadoOriginal() : ftString;
        QString Condicao;
        if (!EhIntervalo(Texto)) {
            const QVariant Valor = nUtilFrame::ValorDoTexto(Texto, Tipo);
            // A text frame over a typed key: the key's type must take the text too.
            (void)nUtilFrame::ValorDoTexto(Texto, Lookup[I]->DataType());
            if (TParam* P = Params != nullptr ? Params->FindParam(Nome) : nullptr) {
                // The whole set is saved once, just before the first change, so ASalvar holds the
                // original values even when several keys go into parameters.
                if (!ASalvou && ASalvar != nullptr) {
                    ASalvar->Assign(Params);
                    ASalvou = true;
                }
                // The parameter already limits the query, so the key gets no condition in the
                // filter.
                P->SetValue(Texto);
                continue;
            }
            const QString Literal =
                Demanda ? nUtil::ValorParaSQLPorTipo(Valor, Tipo) : nUtil::ValorParaFiltroPorTipo(Valor, Tipo);
            Condicao = u'(' + nUtil::PegarCampoComAlias(Nome, SQL) + QStringLiteral(" = ") + Literal + u')';
        } else {
            // Texts such as "1..5" or "1;3" become a condition built by FilterInterval, with the
            // last argument choosing between filter and SQL form. The parentheses keep its inner
            // parts together when further keys are joined with "and".
            Condicao = u'(' +
                       nUtilInclusao::FilterInterval({nUtil::PegarCampoComAlias(Nome, SQL)}, Texto,
                                                     {nUtilInclusao::FieldTypeToTypeInclusion(Tipo)}, false, 0, -1,
                                                     !Demanda) +
                       u')';
        }
        nUtil::ConcatenarComSeparador(Filtro, Condicao, QStringLiteral(" and "));
    }
    return Filtro;
}

