/*
 * Adds to a memo a button that opens a lookup form and brings the chosen row back into the record.
 * A click finds or creates the form, filters it by the record's key fields, shows it modally and,
 * on OK, copies the leading lookup values into those keys and puts the last one into the memo as
 * text. The functions in nFraMemoAnnotation take the frame and the form as arguments and hold no
 * state. The frame keeps plain pointers to the form, dataset and lookup field, which Notification
 * clears when one of them is destroyed.
 */
#include "frames/nFraCtrlDBMemoAnnotation_U.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

#include "core/nUtil.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB_Fields.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilForm.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "ui/nButton_U.h"
#include "ui/nDBMemo_U.h"
#include "ui/nLabel_U.h"
#include "ui/nSpeedButton_U.h"

namespace nFraMemoAnnotation {

// The frame owns the button, so nobody else has to free it. It starts 20 pixels from the right
// edge, and the frame's layout methods move it later.
TnSpeedButton* CriarBotao(TnFraControle* AFrame, const TNotifyEvent& AoClicar) {
    auto* B = new TnSpeedButton(AFrame);
    B->SetName(QStringLiteral("nSpeedButton"));
    B->SetParent(AFrame);
    B->SetBounds(AFrame->Width() - 20, 0, 19, 19);
    B->SetCaption(QStringLiteral("..."));
    B->Font()->SetStyle(TFontStyles{fsBold});
    B->OnClick = AoClicar;
    return B;
}

// Shows the form with the wanted selection mode and gives back its earlier mode afterwards, so a
// form shared with other callers comes out as it went in. True means it was closed with OK.
bool MostrarConsulta(TnFrmConsulta* AConsulta, bool AMultiSelecao) {
    const bool Antes = AConsulta->GetMultiSelecao();
    if (Antes != AMultiSelecao) {
        AConsulta->SetMultiSelecao(AMultiSelecao);
    }
    struct TVolta {
        TnFrmConsulta* C;
        bool Valor;
        ~TVolta() {
            if (C->GetMultiSelecao() != Valor) {
                // An exception leaving a destructor would end the program, so a failure to restore
                // the mode is swallowed.
                try {
                    C->SetMultiSelecao(Valor);
                } catch (...) {
                }
            }
        }
    } Volta{AConsulta, Antes};
    return AConsulta->ShowModal() == mrOk;
}

bool PorDemanda(TnFrmConsulta* AConsulta) {
    return AConsulta->PegarPerfCadNaoTrazNada() == nmfDemanda;
}

// Replaces the selection, or inserts at the caret when there is none. textCursor() returns a copy,
// so it has to be set again for the visible caret to end up after the new text.
void InserirNoCursor(TMemo* AMemo, const QString& ATexto) {
    QPlainTextEdit* E = AMemo->PlainTextEdit();
    QTextCursor C = E->textCursor();
    C.insertText(ATexto);
    E->setTextCursor(C);
}

// Splits a list of field names at ";" and trims each: "A; B;;C" gives A, B and C.
QStringList Nomes(const QString& ALista) {
    QStringList R;
    for (const QString& N : ALista.split(u';', Qt::SkipEmptyParts)) {
        R << N.trimmed();
    }
    return R;
}

// With a class, the form is created with the frame as owner, gets its dataset, has it opened if
// asked, and is configured last. Without one, the dataset must belong to a TnDMClientDataSet,
// whose CriarForm supplies the form; AAbrir has no effect on that path. ADataSet must not be null.
// Either path throws when the result is not a TnFrmConsulta.
TnFrmConsulta* CriarConsulta(TnFraControle* AFrame, TClass AClasse, TDataSet* ADataSet, bool AAbrir) {
    if (AClasse != nullptr) {
        std::unique_ptr<TObject> Objeto(AClasse->CreateInstance(AFrame));
        auto* C = dynamic_cast<TnFrmConsulta*>(Objeto.get());
        if (C == nullptr) {
            throw EnFraControle(AFrame, QStringLiteral("falta a FConsultaClass"));
        }
        // Until the cast has succeeded the pointer frees the object on a throw; from here on the
        // frame, as its owner, does.
        Objeto.release();
        C->AfterConstruction();
        if (auto* CDS = dynamic_cast<TnClientDataSet*>(ADataSet)) {
            C->SetClientDataSet(CDS);
        } else {
            C->SetDataSet(ADataSet);
        }
        if (AAbrir) {
            nUtilDB::AbrirDataSet(ADataSet);
        }
        C->Configurar();
        return C;
    }
    auto* Modulo = dynamic_cast<TnDMClientDataSet*>(ADataSet->Owner());
    auto* C = Modulo != nullptr ? dynamic_cast<TnFrmConsulta*>(Modulo->CriarForm()) : nullptr;
    if (C == nullptr) {
        throw EnFraControle(AFrame, QStringLiteral("falta a FConsultaClass"));
    }
    return C;
}

// Returns the form already kept, or makes one and keeps it in AConsulta. ADataSet is called just
// when a form has to be made, so a dataset is not looked up for nothing. The new form's dataset is
// left unopened here.
TnFrmConsulta* ConsultaOuNova(TnFraControle* AFrame, TnFrmConsulta*& AConsulta, TClass AClasse,
                              const std::function<TDataSet*()>& ADataSet) {
    if (AConsulta != nullptr) {
        return AConsulta;
    }
    TDataSet* DS = ADataSet();
    if (DS == nullptr) {
        throw EnFraControle(AFrame, QStringLiteral("falta a clientdataset"));
    }
    TrocarConsulta(AFrame, AConsulta, CriarConsulta(AFrame, AClasse, DS, false));
    return AConsulta;
}

// Swaps the kept pointer without freeing the old form. A form the frame owns already reports its
// destruction to its owner; one owned elsewhere needs FreeNotification, or the frame would keep a
// dangling pointer.
void TrocarConsulta(TnFraControle* AFrame, TnFrmConsulta*& AConsulta, TnFrmConsulta* AValue) {
    if (AConsulta == AValue) {
        return;
    }
    if (AConsulta != nullptr && AConsulta->Owner() != AFrame) {
        AConsulta->RemoveFreeNotification(AFrame);
    }
    AConsulta = AValue;
    if (AValue != nullptr && AValue->Owner() != AFrame) {
        AValue->FreeNotification(AFrame);
    }
}

}  // namespace nFraMemoAnnotation

namespace {
using nFraMemoAnnotation::Nomes;

// The frame's form runs its activation handling again.
void ReativarForm(TControl* AFrame) {
    if (TCustomForm* F = rtl::GetParentForm(AFrame)) {
        if (F->OnActivate) {
            F->OnActivate(F);
        }
    }
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBMemoAnnotation) {}

TnFraCtrlDBMemoAnnotation::TnFraCtrlDBMemoAnnotation(TComponent* AOwner) : TnFraCtrlDBMemo(AOwner) {
    nSpeedButton =
        nFraMemoAnnotation::CriarBotao(this, MakeEvent(this, &TnFraCtrlDBMemoAnnotation::nSpeedButtonClick));
    nDBMemo->OnKeyDown = MakeEvent(this, &TnFraCtrlDBMemoAnnotation::nDBMemoKeyDown);
}

// Lets go of all three references, so that none of these objects later notifies a frame that is
// gone.
TnFraCtrlDBMemoAnnotation::~TnFraCtrlDBMemoAnnotation() {
    SetReference(FClientDataSet, static_cast<TnClientDataSet*>(nullptr));
    SetReference(FFieldLookup, static_cast<TField*>(nullptr));
    SetConsulta(nullptr);
}

// Takes the first source that answers: the dataset set or found earlier, the kept form's, the
// lookup field's, then the one named in the definition, which is also opened. The form's dataset
// is returned without being kept. The result may be null, which ConsultaOuNova turns into an
// exception.
TnClientDataSet* TnFraCtrlDBMemoAnnotation::ClientDataSet() {
    if (FClientDataSet != nullptr) {
        return FClientDataSet;
    }
    if (FConsulta != nullptr) {
        return FConsulta->GetClientDataSet();
    }
    TnClientDataSet* Achado = nullptr;
    if (FFieldLookup != nullptr) {
        Achado = dynamic_cast<TnClientDataSet*>(FFieldLookup->LookupDataSet());
    }
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    if (Achado == nullptr && !Def->LinkLookupDataSetNome().isEmpty()) {
        Achado = dynamic_cast<TnClientDataSet*>(nUtilDB::DataSetDoModulo(Def->LinkLookupDataSetNome()));
        if (Achado != nullptr) {
            nUtilDB::AbrirDataSet(Achado);
        }
    }
    SetReference(FClientDataSet, Achado);
    return FClientDataSet;
}

void TnFraCtrlDBMemoAnnotation::SetClientDataSet(TnClientDataSet* Value) {
    SetReference(FClientDataSet, Value);
}

TnFrmConsulta* TnFraCtrlDBMemoAnnotation::Consulta() {
    return nFraMemoAnnotation::ConsultaOuNova(this, FConsulta, FConsultaClass, [this] { return ClientDataSet(); });
}

void TnFraCtrlDBMemoAnnotation::SetConsulta(TnFrmConsulta* Value) {
    nFraMemoAnnotation::TrocarConsulta(this, FConsulta, Value);
}

void TnFraCtrlDBMemoAnnotation::SetFieldLookup(TField* Value) {
    SetReference(FFieldLookup, Value);
}

void TnFraCtrlDBMemoAnnotation::Notification(TComponent* AComponent, TOperation Operation) {
    TnFraCtrlDBMemo::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FConsulta) {
        FConsulta = nullptr;
    }
    if (AComponent == FClientDataSet) {
        FClientDataSet = nullptr;
        // These are plain pointers to fields of the removed dataset and would dangle.
        FLookupKeyFields.clear();
    }
    if (AComponent == FFieldLookup) {
        FFieldLookup = nullptr;
    }
}

void TnFraCtrlDBMemoAnnotation::CriarListasCampos() {
    // Made again on every use: a dataset opened again has new fields.
    FKeyFields.clear();
    FLookupKeyFields.clear();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    // The form's own dataset goes first, because the values read back must come from the row the
    // user chose there.
    TDataSet* Lookup = FConsulta != nullptr && FConsulta->ClientDataSet() != nullptr
                           ? FConsulta->ClientDataSet()
                           : static_cast<TDataSet*>(ClientDataSet());
    for (const QString& N : Nomes(Def->LinkLookupKeyFields())) {
        FLookupKeyFields.push_back(Lookup->FieldByName(N));
    }
    TDataSet* Dados = FieldValido()->DataSet();
    for (const QString& N : Nomes(Def->LinkKeyFields())) {
        FKeyFields.push_back(Dados->FieldByName(N));
    }
}

// Joins one equality per key field with "and". The last lookup field is left out, since it holds
// the text for the memo, and a null key sets no condition: with lookup fields A;B;T and keys
// X;Y;Z, a null Y leaves a condition on A alone. A form that loads on demand gets SQL literals and
// names qualified from its command text; another gets filter syntax.
QString TnFraCtrlDBMemoAnnotation::FiltroConsulta() {
    TnFrmConsulta* C = Consulta();
    CriarListasCampos();
    const bool Demanda = nFraMemoAnnotation::PorDemanda(C);
    const QString SQL = Demanda ? TnDataSetHelper::GetCommandText(C->ClientDataSet()) : QString();
    QString Filtro;
    for (std::size_t I = 0; I + 1 < FLookupKeyFields.size() && I < FKeyFields.size(); ++I) {
        TField* Chave = FKeyFields[I];
        if (Chave->IsNull()) {
            continue;
        }
        const QString Nome = FLookupKeyFields[I]->FieldName();
        const QString Literal = Demanda ? nUtil::CampoParaSQL(Chave, QString(), false)
                                        : nUtil::CampoParaFiltro(Chave, QString(), false);
        nUtil::ConcatenarComSeparador(Filtro, u'(' + (Demanda ? nUtil::PegarCampoComAlias(Nome, SQL) : Nome) + QStringLiteral(" = ") + Literal + u')',
            QStringLiteral(" and "));
    }
    return Filtro;
}

// FiltroConsulta has to run first: it creates the form if needed, which is why FConsulta can be
// used on the next line.
void TnFraCtrlDBMemoAnnotation::SetarFiltroConsulta() {
    const QString Filtro = FiltroConsulta();
    FConsulta->SetarFiltroPadrao(Filtro, true);
}

void TnFraCtrlDBMemoAnnotation::nSpeedButtonClick(TObject*) {
    if (nDBMemo->CanFocus()) {
        nDBMemo->SetFocus();
    }
    TnFrmConsulta* C = Consulta();
    bool Ok = false;
    {
        // Covers a failure while filtering or showing the form. FConsulta is read again on exit
        // because Notification may have cleared it in the meantime.
        struct TPadrao {
            TnFraCtrlDBMemoAnnotation* F;
            bool Feito = false;
            ~TPadrao() {
                if (!Feito && F->FConsulta != nullptr) {
                    F->FConsulta->RetornarAoPadrao();
                }
            }
        } Padrao{this};
        SetarFiltroConsulta();
        Ok = nFraMemoAnnotation::MostrarConsulta(C, FieldDefinicaoValido()->LinkLookupMultiSelecao());
        // From here RetornarConsulta resets the form itself, so the guard steps aside and the
        // reset runs once.
        Padrao.Feito = true;
        RetornarConsulta(Ok);
    }
    ReativarForm(this);
}

// Copies the chosen row into the record. The form goes back to its defaults on every way out,
// cancelling and exceptions included.
void TnFraCtrlDBMemoAnnotation::RetornarConsulta(bool AOk) {
    struct TPadrao {
        TnFrmConsulta* C;
        ~TPadrao() {
            if (C != nullptr) {
                C->RetornarAoPadrao();
            }
        }
    } Padrao{FConsulta};
    if (!AOk) {
        return;
    }
    // The values are all read before the record is touched, so nothing set off by Edit or by a key
    // write can alter them.
    QVariantList Valores;
    for (TField* F : FLookupKeyFields) {
        Valores << F->Value();
    }
    TDataSet* Dados = FieldValido()->DataSet();
    if (Dados->State() != dsEdit && Dados->State() != dsInsert) {
        Dados->Edit();
    }
    // Fields pair up by position. With lookup fields A;B;T and keys X;Y;Z, X takes A, Y takes B,
    // and the text of T replaces the memo's selection; Z is just tested for being read-only. If
    // the key list is shorter than the lookup list, the last position is not reached and the memo
    // gets nothing.
    const std::size_t N = std::min(FKeyFields.size(), FLookupKeyFields.size());
    for (std::size_t I = 0; I < N; ++I) {
        TField* Chave = FKeyFields[I];
        if (Chave->ReadOnly()) {
            continue;
        }
        if (I + 1 == FLookupKeyFields.size()) {
            nDBMemo->SetSelText(rtl::VarToStr(Valores[static_cast<qsizetype>(I)]));
        } else {
            Chave->SetValue(Valores[static_cast<qsizetype>(I)]);
        }
    }
}

void TnFraCtrlDBMemoAnnotation::Alinhar(Integer ALabelWidth) {
    TnFraCtrlDBMemo::Alinhar(ALabelWidth);
    nSpeedButton->SetLeft(nLabel->Left() + nLabel->Width() + nDBMemo->Width() + (nBtnClique->Visible() ? 3 : 5));
}

// The memo takes the width the buttons leave: a client width of 400, a memo at 100 and a 19-pixel
// button give 280, less nBtnClique's width when it shows. The floor of 0 keeps a very narrow frame
// from asking for a negative width. The early return serves calls made before the button exists.
void TnFraCtrlDBMemoAnnotation::FrameResize() {
    TnFraCtrlDBMemo::FrameResize();
    if (nSpeedButton == nullptr) {
        return;
    }
    Integer Largura = ClientWidth() - nDBMemo->Left() - nSpeedButton->Width() - 1;
    if (nBtnClique->Visible()) {
        Largura -= nBtnClique->Width();
        nBtnClique->SetLeft(nDBMemo->Left() - nBtnClique->Width() - nSpeedButton->Width() - 3);
    }
    nDBMemo->SetWidth(std::max<Integer>(0, Largura));
    nSpeedButton->SetLeft(nLabel->Left() + nLabel->Width() + nDBMemo->Width() + 5);
}

// Key is zeroed before the click, so ControlKeyDown, which still runs afterwards, does not see the
// Down stroke that opened the form.
void TnFraCtrlDBMemoAnnotation::nDBMemoKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt} && nSpeedButton->Enabled()) {
        Key = 0;
        nSpeedButton->Click();
    }
    ControlKeyDown(Sender, Key, Shift);
}
