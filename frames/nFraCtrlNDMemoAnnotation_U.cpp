#include "frames/nFraCtrlNDMemoAnnotation_U.h"

#include <algorithm>

#include "core/nUtil.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nSelecao_U.h"
#include "datamodules/nUtilInclusao.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraCtrlDBMemoAnnotation_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/os/Keys.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "ui/nButton_U.h"
#include "ui/nMemo_U.h"
#include "ui/nSpeedButton_U.h"

namespace {

using nFraMemoAnnotation::Nomes;

bool EhIntervalo(const QString& ATexto) {
    return ATexto.contains(u'.') || ATexto.contains(u';') || ATexto.contains(u'(') || ATexto.contains(u')');
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDMemoAnnotation) {}

TnFraCtrlNDMemoAnnotation::TnFraCtrlNDMemoAnnotation(TComponent* AOwner)
    : TnFraCtrlNDMemo(AOwner), FChaves(std::make_unique<TnChavesLink>(this)) {
    nSpeedButton =
        nFraMemoAnnotation::CriarBotao(this, MakeEvent(this, &TnFraCtrlNDMemoAnnotation::nSpeedButtonClick));
    nMemo->OnKeyDown = MakeEvent(this, &TnFraCtrlNDMemoAnnotation::nMemoKeyDown);
    FrameResize();
}

TnFraCtrlNDMemoAnnotation::~TnFraCtrlNDMemoAnnotation() {
    FChaves.reset();
    SetReference(FClientDataSet, static_cast<TDataSet*>(nullptr));
    SetConsulta(nullptr);
    SetFieldLookup(nullptr);
}

TDataSet* TnFraCtrlNDMemoAnnotation::ClientDataSet() {
    if (FClientDataSet != nullptr) {
        return FClientDataSet;
    }
    if (FConsulta != nullptr) {
        return FConsulta->ClientDataSet();
    }
    TnFrmConsulta* C = CriarConsultaPorNome();
    if (C == nullptr || C->ClientDataSet() == nullptr) {
        throw EnFraControle(this, QStringLiteral("falta a clientdataset"));
    }
    SetConsulta(C);
    SetReference(FClientDataSet, C->ClientDataSet());
    return FClientDataSet;
}

void TnFraCtrlNDMemoAnnotation::SetClientDataSet(TDataSet* Value) {
    if (SetReference(FClientDataSet, Value)) {
        FChaves->Limpar();
    }
}

TnFrmConsulta* TnFraCtrlNDMemoAnnotation::CriarConsultaPorNome() {
    const QString Nome = FieldDefinicaoValido()->LinkLookupDataSetNome();
    if (Nome.isEmpty()) {
        return nullptr;
    }
    if (nUtilForm::MainForm() != nullptr) {
        TnAction* Acao = nUtilForm::MainAction(QStringLiteral("actT") + Nome);
        TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
        auto* Sel = Conexao != nullptr ? dynamic_cast<TnDMSelecao*>(Conexao->DMSelecao()) : nullptr;
        if (Sel != nullptr && !Sel->ChecarSelecao(static_cast<TObject*>(Acao))) {
            rtl::Abort();
        }
    }
    return dynamic_cast<TnFrmConsulta*>(nUtilForm::CriarFormPorNome(QStringLiteral("T") + Nome));
}

TnFrmConsulta* TnFraCtrlNDMemoAnnotation::Consulta() {
    if (FConsulta != nullptr) {
        return FConsulta;
    }
    if (FClientDataSet == nullptr) {
        ClientDataSet();
        return FConsulta;
    }
    SetConsulta(nFraMemoAnnotation::CriarConsulta(this, FConsultaClass, FClientDataSet, true));
    return FConsulta;
}

void TnFraCtrlNDMemoAnnotation::SetConsulta(TnFrmConsulta* Value) {
    nFraMemoAnnotation::TrocarConsulta(this, FConsulta, Value);
}

void TnFraCtrlNDMemoAnnotation::SetFieldLookup(TField* Value) {
    if (FFieldLookupCanFree && FFieldLookup != Value) {
        delete FFieldLookup;
    }
    FFieldLookupCanFree = false;
    FFieldLookup = Value;
}

void TnFraCtrlNDMemoAnnotation::Notification(TComponent* AComponent, TOperation Operation) {
    TnFraCtrlNDMemo::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FConsulta) {
        FConsulta = nullptr;
    }
    if (AComponent == FClientDataSet) {
        FClientDataSet = nullptr;
        if (FChaves != nullptr) {
            FChaves->Limpar();
        }
    }
}

void TnFraCtrlNDMemoAnnotation::CriarListasCampos() {
    // The lookup fields are taken again on every use: a dataset opened again has new fields.
    FChaves->Limpar();
    FChaves->Construir([this] { return ClientDataSet(); });
}

QString TnFraCtrlNDMemoAnnotation::FiltroSelecao() {
    TField* Campo = FieldValido();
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
    const QStringList Itens = Nomes(Verifica.toUpper());
    const QString SQL = TnDataSetHelper::GetCommandText(Consulta()->ClientDataSet());
    const bool Demanda = nFraMemoAnnotation::PorDemanda(FConsulta);
    QString Filtro;
    for (const QString& Nome : Nomes(FieldDefinicaoValido()->LinkKeyFields())) {
        if (!Itens.contains(Nome.toUpper())) {
            continue;
        }
        TParam* P = Params->FindParam(Nome);
        if (P == nullptr) {
            continue;
        }
        const QString Literal = Demanda ? nUtil::ValorParaSQLPorTipo(P->Value(), P->DataType())
                                        : nUtil::ValorParaFiltroPorTipo(P->Value(), P->DataType());
        nUtil::ConcatenarComSeparador(Filtro, u'(' + nUtil::PegarCampoComAlias(Nome, SQL) + QStringLiteral(" = ") + Literal + u')',
            QStringLiteral(" and "));
    }
    return Filtro;
}

QString TnFraCtrlNDMemoAnnotation::MontarFiltro(TParams* ASalvar, bool& ASalvou) {
    CriarListasCampos();
    TnFrmConsulta* C = Consulta();
    const std::vector<TnFraControle*>* Chaves = FChaves->KeyFieldControls();
    if (Chaves == nullptr) {
        try {
            return FiltroSelecao();
        } catch (const std::exception&) {
            return QString();
        }
    }
    const std::vector<TField*>& Lookup = FChaves->LookupKeyFields();
    TDataSet* DS = C->ClientDataSet();
    const QString SQL = TnDataSetHelper::GetCommandText(DS);
    TParams* Params = TnDataSetHelper::GetParams(DS);
    const bool Demanda = nFraMemoAnnotation::PorDemanda(C);
    QString Filtro;
    for (std::size_t I = 0; I + 1 < Lookup.size() && I < Chaves->size(); ++I) {
        TnFraControle* Irmao = (*Chaves)[I];
        const QString Texto = Irmao->Text();
        if (Texto.isEmpty()) {
            continue;
        }
        const QString Nome = Lookup[I]->FieldName();
        TnFieldDefinicao* DefIrmao = Irmao->FieldDefinicao();
        const TFieldType Tipo = DefIrmao != nullptr ? DefIrmao->TipoDadoOriginal() : ftString;
        QString Condicao;
        if (!EhIntervalo(Texto)) {
            const QVariant Valor = nUtilFrame::ValorDoTexto(Texto, Tipo);
            if (TParam* P = Params != nullptr ? Params->FindParam(Nome) : nullptr) {
                if (!ASalvou && ASalvar != nullptr) {
                    ASalvar->Assign(Params);
                    ASalvou = true;
                }
                P->SetValue(Texto);
                continue;
            }
            const QString Literal =
                Demanda ? nUtil::ValorParaSQLPorTipo(Valor, Tipo) : nUtil::ValorParaFiltroPorTipo(Valor, Tipo);
            Condicao = u'(' + nUtil::PegarCampoComAlias(Nome, SQL) + QStringLiteral(" = ") + Literal + u')';
        } else {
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

void TnFraCtrlNDMemoAnnotation::nSpeedButtonClick(TObject*) {
    if (Visible() && nMemo->CanFocus()) {
        nMemo->SetFocus();
    }
    TParams Salvos;
    bool Salvou = false;
    TnFrmConsulta* C = nullptr;
    struct TVolta {
        TnFraCtrlNDMemoAnnotation* F;
        TParams& Salvos;
        bool& Salvou;
        bool Padrao = false;
        ~TVolta() {
            TnFrmConsulta* C = F->FConsulta;
            if (Padrao && C != nullptr) {
                C->RetornarAoPadrao();
            }
            if (Salvou && C != nullptr) {
                if (TParams* P = TnDataSetHelper::GetParams(C->ClientDataSet())) {
                    P->AssignValues(&Salvos);
                }
            }
        }
    } Volta{this, Salvos, Salvou};
    const QString Filtro = MontarFiltro(&Salvos, Salvou);
    C = Consulta();
    Volta.Padrao = true;
    C->SetarFiltroPadrao(Filtro, true);
    C->SetOrigem(toLookup);
    const bool Ok = nFraMemoAnnotation::MostrarConsulta(C, FieldDefinicaoValido()->LinkLookupMultiSelecao());
    RetornarConsulta(Ok);
}

void TnFraCtrlNDMemoAnnotation::RetornarConsulta(bool AOk) {
    if (!AOk) {
        return;
    }
    const QString Texto = FChaves->TextoEscolhido(ClientDataSet());
    FChaves->PreencherChaves();
    nFraMemoAnnotation::InserirNoCursor(nMemo, Texto);
}

void TnFraCtrlNDMemoAnnotation::FrameResize() {
    if (nMemo == nullptr || nSpeedButton == nullptr) {
        TnFraCtrlNDMemo::FrameResize();
        return;
    }
    if (nBtnClique->Visible()) {
        nMemo->SetWidth(std::max<Integer>(0, Width() - nMemo->Left() - nBtnClique->Width() - 1));
        nBtnClique->SetLeft(nMemo->Left() + nMemo->Width());
    } else {
        nMemo->SetWidth(std::max<Integer>(0, Width() - nMemo->Left() - nSpeedButton->Width() - 4));
        nSpeedButton->SetLeft(nMemo->Left() + nMemo->Width() + 1);
    }
}

void TnFraCtrlNDMemoAnnotation::nMemoKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt} && nSpeedButton->Enabled()) {
        Key = 0;
        nSpeedButton->Click();
    }
    ControlKeyDown(Sender, Key, Shift);
}
