// Rows kept in step between modules of one table, rows handed to a consultation, the master
// module and its detail modules, and the lookup datasets of the fields.
#include <QStringList>
#include <functional>

#include "core/nUtil/TiposCampo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nDialogosDados.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_Interno.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace {
using nDMClientDataSet_U::interno::DefinicaoDe;
using nDMClientDataSet_U::interno::TFinal;
bool EhTipoTexto(TFieldType T) {
    return T == ftString || T == ftWideString || T == ftFixedChar || T == ftFixedWideChar || T == ftMemo ||
           T == ftWideMemo;
}

// These types get the date 01/01/1900 there, pure time fields included.
bool EhTipoData(TFieldType T) {
    return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp;
}

// The detail modules of the record form's detail record forms.
template <class F>
void ParaCadaDetalheCadastro(TComponent* AForm, F&& AFazer) {
    // Both the form and the detail must be visual forms and record forms; others are passed over,
    // and a null form ends it at once. One level is walked, so a routine that wants the deeper
    // details has to call itself for each module.
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(AForm);
    if (Vis == nullptr || dynamic_cast<InFrmCadastro*>(AForm) == nullptr) {
        return;
    }
    for (Integer I = 0; I < Vis->DetalheCount(); ++I) {
        TComponent* D = Vis->GetDetalhes(I);
        auto* DVis = dynamic_cast<InFrmVisDataSet*>(D);
        if (DVis == nullptr || dynamic_cast<InFrmCadastro*>(D) == nullptr) {
            continue;
        }
        // The module is found as the owner of the detail's client dataset; a detail without a
        // dataset, or with an owner of another kind, is skipped.
        TnClientDataSet* CDS = DVis->GetClientDataSet();
        if (auto* DM = CDS != nullptr ? dynamic_cast<TnDMClientDataSet*>(CDS->Owner()) : nullptr) {
            AFazer(DM);
        }
    }
}
}  // namespace

// ---- Synchronisation ---------------------------------------------------------------------------

void TnDMClientDataSet::SincroCopiarDados(TDataSet* _ADataSet) {
    // The destination's fields lead and are matched by name, so a field the source lacks keeps its
    // value. The dataset must already be in edit or insert, as both callers see to.
    const Integer N = nClientDataSet->FieldCount();
    for (Integer I = 0; I < N; ++I) {
        TField* Destino = nClientDataSet->Fields()->Fields(I);
        TField* Origem = _ADataSet->FindField(Destino->FieldName());
        if (Origem == nullptr) {
            continue;
        }
        const bool SoLeitura = Destino->ReadOnly();
        // Read-only fields are copied too; the lock is lifted for one field at a time and put back
        // even when the assignment throws.
        Destino->SetReadOnly(false);
        TFinal Volta{[&] { Destino->SetReadOnly(SoLeitura); }};
        TnFieldDefinicao* Def = DefinicaoDe(Origem);
        // The source field's definition decides. An encrypted field is copied through its Text,
        // while a null goes the ordinary way and so stays null instead of becoming empty text.
        if (Def != nullptr && Def->Criptografar() && !Origem->IsNull()) {
            Destino->SetValue(Origem->Text());
        } else {
            Destino->SetValue(Origem->Value());
        }
    }
}

void TnDMClientDataSet::SincroInserirOuAlterar(TDataSet* _ADataSet) {
    // The copy below writes the key fields as well, so changing the key is allowed for its
    // duration and the old setting returns at the end.
    const bool PodeChave = nClientDataSet->PodeAlterarChave;
    nClientDataSet->PodeAlterarChave = true;
    TComponent* Form = FForm;
    // The form is not required to have this property: it is looked up by name at run time, and
    // without a form or the property this part does nothing.
    const TPropInfo* NaoCancelar =
        Form != nullptr ? rtl::GetPropInfo(Form, QStringLiteral("NaoCancelar")) : nullptr;
    const bool NaoCancelarAntes = NaoCancelar != nullptr && NaoCancelar->GetOrd(Form) != 0;
    if (NaoCancelar != nullptr && NaoCancelar->Writable) {
        NaoCancelar->SetOrd(Form, 1);
    }
    // Armed before the first step that can fail, so the key setting and the form's flag return on
    // each way out.
    TFinal Volta{[&] {
        nClientDataSet->PodeAlterarChave = PodeChave;
        if (NaoCancelar != nullptr && NaoCancelar->Writable) {
            NaoCancelar->SetOrd(Form, NaoCancelarAntes ? 1 : 0);
        }
    }};
    try {
        const QString Chaves = nClientDataSet->CamposIndice();
        QVariantList Valores;
        // The key is made of this dataset's index fields, with the values read from the source
        // row. A source without one of them raises an error, which ends in the message below.
        for (const QString& C : Chaves.split(u';', Qt::SkipEmptyParts)) {
            Valores << _ADataSet->FieldByName(C)->Value();
        }
        bool Achou = false;
        {
            const TOnFetchLocate Handler = nClientDataSet->OnFetchLocate;
            // With the handler off, the search is confined to loaded rows; otherwise a row not
            // loaded here could be fetched from the database merely to be overwritten.
            nClientDataSet->OnFetchLocate = {};
            TFinal VoltaHandler{[&] { nClientDataSet->OnFetchLocate = Handler; }};
            // Without index fields no row can be recognised, so the data goes in as a new one. A
            // single key is passed as a bare value, several as a list.
            Achou = !Chaves.isEmpty() &&
                    nClientDataSet->Locate(Chaves, Valores.size() == 1 ? Valores.first() : QVariant(Valores), {});
        }
        if (Achou) {
            nClientDataSet->Edit();
        } else {
            nClientDataSet->Append();
        }
        SincroCopiarDados(_ADataSet);
        const Integer N = nClientDataSet->FieldCount();
        for (Integer I = 0; I < N; ++I) {
            TField* F = nClientDataSet->Fields()->Fields(I);
            if (!F->Required() || !F->IsNull()) {
                continue;
            }
            if (nUtil::EhTipoNumerico(F->DataType())) {
                F->SetValue(0);
            } else if (EhTipoTexto(F->DataType())) {
                F->SetAsString(QStringLiteral("*"));
            } else if (EhTipoData(F->DataType())) {
                // Reads as the same date whether the day or the month comes first.
                F->SetAsDateTime(rtl::StrToDate(QStringLiteral("01/01/1900")));
            } else {
                F->SetAsString(QStringLiteral("0"));
            }
        }
        nClientDataSet->Post();
    } catch (const std::exception& E) {
        // The half-filled row is dropped and the user told; the error does not reach the caller.
        nClientDataSet->Cancel();
        nDialogosDados::MostrarMensagem(QStringLiteral("TnDMClientDataSet.SincroInserirOuAlterar\r\n") +
                                        rtl::ExceptionMessage(E));
    }
}

void TnDMClientDataSet::SincroDeletar(const QString& _AChavePrimariaCampos, const QVariant& _AChavePrimariaDados) {
    try {
        const TOnFetchLocate Handler = nClientDataSet->OnFetchLocate;
        // As in the insertion, the search stays within the loaded rows, so nothing is fetched just
        // to be deleted. A row that is not loaded is passed over silently.
        nClientDataSet->OnFetchLocate = {};
        TFinal Volta{[&] { nClientDataSet->OnFetchLocate = Handler; }};
        if (nClientDataSet->Locate(_AChavePrimariaCampos, _AChavePrimariaDados, {})) {
            nClientDataSet->Delete();
        }
    } catch (const std::exception& E) {
        nDialogosDados::MostrarMensagem(QStringLiteral("TnDMClientDataSet.SincroDeletar\r\n") +
                                        rtl::ExceptionMessage(E));
    }
}

// ---- The consultation --------------------------------------------------------------------------

bool TnDMClientDataSet::VerificarFieldFiltroExisteNaConsulta(TDataSet* _ACdsCadastro, TDataSet* _ACdsConsulta,
                                                             const QString& _AFiltro) {
    // With no filter there is nothing the consultation could lack.
    if (_AFiltro.isEmpty()) {
        return true;
    }
    _ACdsCadastro->DisableControls();
    TFinal Volta{[&] { _ACdsCadastro->EnableControls(); }};
    for (Integer I = 0; I < _ACdsCadastro->FieldCount(); ++I) {
        const QString Nome = _ACdsCadastro->Fields()->Fields(I)->FieldName();
        // Tests each field of the record dataset that the filter text mentions: with "CIDADE =
        // 'X'" and no CIDADE in the consultation, the answer is false.
        if (_AFiltro.contains(Nome, Qt::CaseInsensitive) && _ACdsConsulta->FindField(Nome) == nullptr) {
            return false;
        }
    }
    return true;
}

void TnDMClientDataSet::CopiarDadosFiltroCadastroParaConsulta(TnDMClientDataSet* _ACdsConsulta) {
    TnClientDataSet* Consulta = _ACdsConsulta->nClientDataSet;
    try {
        nClientDataSet->DisableControls();
        Consulta->DisableControls();
        // Both datasets go back to their first row before the controls wake up, so the screen does
        // not follow the copying.
        TFinal Volta{[&] {
            Consulta->First();
            nClientDataSet->First();
            Consulta->EnableControls();
            nClientDataSet->EnableControls();
        }};
        // The packets not read yet would bring the consultation's own rows back after emptying.
        while (!Consulta->ProviderEOF() && Consulta->GetNextPacket() > 0) {
        }
        // Clears the loaded rows from memory, leaving the table in the database as it is.
        Consulta->EmptyDataSet();
        // The walk meets the rows visible under the record dataset's current filter, and those are
        // the ones the consultation receives.
        for (nClientDataSet->First(); !nClientDataSet->Eof(); nClientDataSet->Next()) {
            // Cleared once appended: a browsing dataset has no fields to clear.
            Consulta->Append();
            Consulta->ClearFields();
            _ACdsConsulta->SincroCopiarDados(nClientDataSet);
            Consulta->Post();
        }
    } catch (const std::exception&) {
        // A row left half made by the failure is dropped, so the consultation is not stuck in
        // insert.
        if (Consulta->State() == dsInsert || Consulta->State() == dsEdit) {
            Consulta->Cancel();
        }
        throw Exception(
            QStringLiteral("Não foi possível filtrar a consulta com os campos selecioandos no Ctrl + Alt + O "));
    }
}

// ---- Master and details ------------------------------------------------------------------------

TnDM* TnDMClientDataSet::DmMaster() const {
    // Follows the link from the client dataset to its master source, that source's dataset and the
    // dataset's owner. A gap in the chain, or an owner that is no data module, gives null.
    TDataSource* Mestre = nClientDataSet != nullptr ? nClientDataSet->MasterSource() : nullptr;
    TDataSet* D = Mestre != nullptr ? Mestre->DataSet() : nullptr;
    return D != nullptr ? dynamic_cast<TnDM*>(D->Owner()) : nullptr;
}

void TnDMClientDataSet::RefreshDetalhes() {
    ParaCadaDetalheCadastro(FForm, [](TnDMClientDataSet* DM) { DM->Refresh(); });
}

void TnDMClientDataSet::LocalizarDetalhesDemanda() {
    if (nClientDataSet == nullptr || !nClientDataSet->Active()) {
        return;
    }
    ParaCadaDetalheCadastro(FForm, [this](TnDMClientDataSet* DM) {
        // Only details loaded on demand need this. Both the effective and the manual mode must say
        // so, which is the state ConfigSobDemanda sets.
        if (DM->PerfCadNaoTrazNada() != nmfDemanda || DM->PerfCadNaoTrazNadaManual() != nmfDemanda) {
            return;
        }
        const QStringList Mestres = DM->nClientDataSet->MasterFields().split(u';', Qt::SkipEmptyParts);
        if (Mestres.isEmpty()) {
            return;
        }
        QVariantList Valores;
        for (const QString& M : Mestres) {
            // The detail's master field names are read in this dataset, at its current row, so
            // they must exist here.
            Valores << nClientDataSet->FieldByName(M)->Value();
        }
        // LocateFetch can bring the detail's rows from the database when they are not loaded yet.
        DM->LocateFetch(DM->PegarMasterFields(), Valores.size() == 1 ? Valores.first() : QVariant(Valores));
        // Only after the detail has found its place: its own details take their key from the row
        // it now stands on.
        DM->LocalizarDetalhesDemanda();
    });
}

// ---- Lookup datasets ---------------------------------------------------------------------------

TDataSet* TnDMClientDataSet::PegarLookupDataSet(TField* _AFieldName) {
    // Goes from the field's definition to its companion lookup field and on to that field's
    // dataset. A null field or one without a companion raises the error, whereas a companion
    // without a dataset gives null.
    TnFieldDefinicao* Def = DefinicaoDe(_AFieldName);
    TField* Companheiro = Def != nullptr ? Def->FieldLookup() : nullptr;
    if (Companheiro == nullptr) {
        throw Exception(QStringLiteral("O campo ") + (_AFieldName != nullptr ? _AFieldName->FieldName() : QString()) +
                        QStringLiteral(" não tem campo de lookup."));
    }
    TDataSet* D = Companheiro->LookupDataSet();
    if (D != nullptr) {
        // The dataset may still carry a filter from an earlier use; it is removed so the caller
        // starts with the full list.
        D->SetFiltered(false);
        D->SetFilter(QString());
    }
    return D;
}

void TnDMClientDataSet::AtualizarDCLookup() {
    if (nDMConexao_U::nDMConexao != nullptr && nDMConexao_U::nDMConexao->PerfConNaoAtualizarDCLookup) {
        return;
    }
    QList<TDataSet*> Lookups;
    for (Integer I = 0; I < nClientDataSet->FieldCount(); ++I) {
        TField* F = nClientDataSet->Fields()->Fields(I);
        if (F->Lookup() && F->LookupDataSet() != nullptr) {
            // The tag serves as the "already refreshed" mark. Two lookup fields on one dataset put
            // it in the list twice, and the mark lets it be refreshed once. A tag it held before
            // is lost.
            F->LookupDataSet()->SetTag(0);
            Lookups << F->LookupDataSet();
        }
    }
    // The marks are wiped even when a refresh throws, so the tags end at 0.
    TFinal Volta{[&] {
        for (TDataSet* D : Lookups) {
            D->SetTag(0);
        }
    }};
    for (TDataSet* D : Lookups) {
        if (D->Tag() != 0) {
            continue;
        }
        // A dataset owned by a table module is refreshed through it, which also clears that
        // module's caches and locates its details.
        if (auto* DM = dynamic_cast<TnDMClientDataSet*>(D->Owner())) {
            DM->Refresh();
        } else {
            D->Refresh();
        }
        D->SetTag(1);
    }
}
