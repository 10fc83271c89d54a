// The table module's side of applying: the provider flags, the collected apply errors and the
// automatic keys of new rows.
#include "data/datasets/nDMClientDataSet_U.h"

#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/Modos.h"
#include "data/commands/nUtilSequence.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nDialogosDados.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/util/nUtilDB/Codigos.h"
#include "data/util/nUtilDB/ErrosBanco.h"
#include "data/util/nUtilDB/Filtros.h"
#include "data/util/nUtilDB/Registros.h"
#include "platform/db/Fields.h"
#include "platform/db/Provider.h"
#include "platform/rtl/Exceptions.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Variant.h"
#include "core/nUtilSQLToken_U.h"

// ---- Provider flags ----------------------------------------------------------------------------

void TnDMClientDataSet::nSQLDataSetAfterOpen(TDataSet*) {
    // The flags are built in three steps whose order matters: query fields take over the flags of
    // the client field of the same name, then blobs (or all fields under nmfDemanda) leave the
    // WHERE clause, and last the primary key fields are put back into it.
    const bool Demanda = FPerfCadNaoTrazNada == nmfDemanda;
    for (Integer I = 0; I < nSQLDataSet->FieldCount(); ++I) {
        TField* F = nSQLDataSet->Fields()->Fields(I);
        try {
            F->SetReadOnly(false);
            // A query field without a client field of that name keeps its own flags.
            if (TField* Cliente = nClientDataSet->FindField(F->FieldName())) {
                F->SetProviderFlags(Cliente->ProviderFlags());
                TnFieldDefinicao* DefCliente = nClientDataSet_U::DefinicaoDe(Cliente);
                TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
                if (DefCliente != nullptr && Def != nullptr) {
                    Def->SetCriptografar(DefCliente->Criptografar());
                }
            }
            if (Demanda || F->IsBlob()) {
                // Flags is a copy of the set, so the change takes effect only when it is written
                // back.
                TProviderFlags Flags = F->ProviderFlags();
                Flags.Exclude(pfInWhere);
                F->SetProviderFlags(Flags);
            }
        } catch (const std::exception& E) {
            // The failure is shown and the loop goes on, so one bad field does not keep the others
            // from being configured.
            nDialogosDados::MostrarExcecao(Exception(QStringLiteral("Configurando ") + F->FieldName() +
                                                     QStringLiteral(".ProviderFlags do nClientDataSet\r\n") +
                                                     rtl::ExceptionMessage(E)));
        }
    }
    const QString Chave = ChavePrimaria();
    // A key text of "~" ends the method here, so no field is marked as key.
    if (Chave == u"~") {
        return;
    }
    // Must follow the loop above, which strips pfInWhere. Under nmfDemanda the key fields are the
    // only ones that get it back: with the key "A;B", rows are located by A and B alone.
    for (const QString& Nome : Chave.split(u';', Qt::SkipEmptyParts)) {
        try {
            TField* F = nSQLDataSet->FieldByName(Nome.trimmed());
            TProviderFlags Flags = F->ProviderFlags();
            Flags.Include(pfInWhere);
            Flags.Include(pfInKey);
            F->SetProviderFlags(Flags);
        } catch (const std::exception& E) {
            nDialogosDados::MostrarExcecao(Exception(QStringLiteral("Configurando ") + Nome.trimmed() +
                                                     QStringLiteral(".ProviderFlags da ChavePrimaria\r\n") +
                                                     rtl::ExceptionMessage(E)));
        }
    }
}

// ---- Apply errors ------------------------------------------------------------------------------

void TnDMClientDataSet::nClientDataSetBeforeApplyUpdates(TObject*, QVariant&) {
    // Starts the message anew for each apply; DoReconcileError then appends one line for each
    // rejected row.
    FMsgReconcileError = QStringLiteral("Erro ao postar registros em ") + Name();
    FMsgReconcileErrorErr = neDesconhecido;
    FMsgReconcileErrorObject.clear();
}

void TnDMClientDataSet::nDataSetProviderUpdateError(TObject*, TClientDataSet*, EUpdateError*, TUpdateKind,
                                                    TResolverResponse& Response) {
    // A master that fails after its details were deleted ends the apply, rolled back whole, so
    // no detail stays deleted without its master whatever the tolerance.
    Response = FCascata ? rrAbort : rrSkip;
    // Cleared once used, so a later failing row that had no cascade is skipped instead of ending
    // the apply.
    FCascata = false;
}

void TnDMClientDataSet::DoReconcileError(TClientDataSet*, EReconcileError* E, TUpdateKind,
                                         TReconcileAction& Action) {
    // A skipped row keeps its changes pending in the client dataset, so the user can correct it
    // and apply again.
    Action = raSkip;
    if (E == nullptr) {
        return;
    }
    const QString Texto = nUtilDB::TraduzirErroBanco(*E, FMsgReconcileErrorErr, FMsgReconcileErrorObject);
    FMsgReconcileError += QStringLiteral("\r\n") + Texto;
}

void TnDMClientDataSet::nDataSetProviderAfterUpdateRecord(TObject*, TDataSet*, TClientDataSet* DeltaDS,
                                                          TUpdateKind UpdateKind) {
    // The master row went through, so its cascade is complete and must not influence how an error
    // in the next row is answered.
    FCascata = false;
    auto* Cad = dynamic_cast<InFrmCadastro*>(FForm);
    if (FAutoIncOldField == nullptr || DeltaDS == nullptr || (Cad != nullptr && Cad->NaoApplyUpdate())) {
        return;
    }
    // The group comes from the delta's row, because the client dataset may stand on another record
    // while the updates are applied.
    const QString Grupo = GrupoAutoInc(DeltaDS);
    if (UpdateKind == ukInsert) {
        TField* Valor = DeltaDS->FindField(FAutoIncOldField->FieldName());
        if (Valor != nullptr) {
            AutoIncGravado(Grupo, Valor->Value());
        }
    } else if (UpdateKind == ukDelete) {
        // Forgetting the group makes the next new row ask for a fresh number instead of continuing
        // from the one remembered before the delete.
        FAutoIncOld.remove(Grupo);
    }
}

// ---- Cascade delete of details ----------------------------------------------------------------

void TnDMClientDataSet::nDataSetProviderBeforeUpdateRecord(TObject*, TDataSet*, TClientDataSet* DeltaDS,
                                                           TUpdateKind UpdateKind, bool&) {
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(FForm);
    if (UpdateKind != ukDelete || DeltaDS == nullptr || Vis == nullptr ||
        dynamic_cast<InFrmCadastro*>(FForm) == nullptr) {
        return;
    }
    // Stays false while the details are being deleted and becomes true only after all of them
    // succeeded, so an exception from ExcluirDetalhe leaves it false.
    FCascata = false;
    for (Integer I = 0; I < Vis->DetalheCount(); ++I) {
        ExcluirDetalhe(Vis->GetDetalhes(I), DeltaDS);
    }
    // Without details nothing was cascaded, so a failing master row is merely skipped.
    FCascata = Vis->DetalheCount() > 0;
}

void TnDMClientDataSet::ExcluirDetalhe(TComponent* ADetalhe, TClientDataSet* ADelta) {
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(ADetalhe);
    auto* Cad = dynamic_cast<InFrmCadastro*>(ADetalhe);
    TnClientDataSet* CDS = Vis != nullptr ? Vis->GetClientDataSet() : nullptr;
    if (CDS == nullptr || (Cad != nullptr && Cad->DMVirtual())) {
        return;
    }
    // Both flags are saved for Restaurar. While the rows are deleted below, the detail form must
    // neither apply each deletion by itself nor ask the user about it.
    const bool NaoAplicar = Cad != nullptr && Cad->NaoApplyUpdateDelete();
    const bool Perguntar = Cad != nullptr && Cad->PodePerguntar();
    TDataSource* Mestre = CDS->MasterSource();
    const QString CamposMestre = CDS->MasterFields();
    const QStringList Campos = CamposMestre.split(u';', Qt::SkipEmptyParts);
    const QString Caption = FForm != nullptr && rtl::GetPropInfo(FForm, QStringLiteral("Caption")) != nullptr
                                ? rtl::GetPropValue(FForm, QStringLiteral("Caption")).toString()
                                : QString();
    if (Cad != nullptr) {
        Cad->SetNaoApplyUpdateDelete(true);
        Cad->SetPodePerguntar(false);
    }
    // The master link is cut before the range is set, so the rows are chosen by the key of the
    // deleted master and not by the record the master dataset stands on.
    CDS->SetMasterSource(nullptr);
    CDS->SetMasterFields(QString());
    CDS->DisableControls();
    FModoDeletar = true;
    // Undoes the setup on the success path and on the failure path. MasterFields is set back
    // before MasterSource, so the link comes alive with its fields already in place.
    const auto Restaurar = [&] {
        CDS->CancelRange();
        CDS->EnableControls();
        FModoDeletar = false;
        if (Cad != nullptr) {
            Cad->SetNaoApplyUpdateDelete(NaoAplicar);
            Cad->SetPodePerguntar(Perguntar);
        }
        CDS->SetMasterFields(CamposMestre);
        CDS->SetMasterSource(Mestre);
    };
    try {
        QVariantList Valores;
        // Detail index fields and master fields are paired by position, and the shorter list ends
        // the pairing: for the index A;B and the master field X only A is bounded, by the value of
        // X.
        for (Integer I = 0; I < CDS->IndexFieldCount() && I < Campos.size(); ++I) {
            TField* F = ADelta->FieldByName(Campos[I].trimmed());
            // The old value is preferred because it is the key the details were stored under; the
            // current value serves when there is no old one.
            Valores << (F->OldValue().isValid() ? F->OldValue() : F->Value());
        }
        CDS->SetRange(Valores, Valores);
        CDS->First();
        // Deleting shrinks the range, so the loop keeps taking the current row until none is left,
        // without calling Next.
        while (!CDS->IsEmpty()) {
            const Integer Antes = CDS->RecordCount();
            if (Cad != nullptr) {
                Cad->ExecutarAcao(Cad->actDataSetDelete());
            } else {
                CDS->Delete();
            }
            // A delete action that removes nothing, for instance because the form refused it,
            // would otherwise keep this loop running forever.
            if (CDS->RecordCount() == Antes) {
                throw Exception(QStringLiteral("Não foi possível excluir o registro do detalhe (") + Caption +
                                QStringLiteral(")"));
            }
        }
    } catch (...) {
        Restaurar();
        throw;
    }
    Restaurar();
    // When the detail already had its deletions held back on entry, they stay pending in its
    // dataset and are not applied here.
    if (NaoAplicar) {
        return;
    }
    // Restaurar cleared the flag, so it is raised again for the time of the apply and lowered on
    // both ways out.
    FModoDeletar = true;
    Integer Erros = 0;
    try {
        // Zero tolerance: a single rejected detail row ends the apply.
        Erros = CDS->ApplyUpdates(0);
    } catch (...) {
        FModoDeletar = false;
        throw;
    }
    FModoDeletar = false;
    if (Erros > 0) {
        // Dropping the pending deletions brings the detail rows back locally; the exception then
        // keeps the master row from being deleted.
        CDS->CancelUpdates();
        throw Exception(FMsgReconcileError);
    }
}

// ---- Automatic keys ----------------------------------------------------------------------------

void TnDMClientDataSet::LimparAutoInc() {
    FAutoIncOld.clear();
}

QString TnDMClientDataSet::GrupoAutoInc(TDataSet* AOrigem) {
    if (FAutoIncOldField == nullptr) {
        return QString();
    }
    return nUtilDB::MontarTextoIndice(nClientDataSet, FAutoIncOldField->FieldName(), AOrigem);
}

Integer TnDMClientDataSet::AutoIncEstado() {
    // -1 tells the caller that the group has no remembered number; the other values are explained
    // in AutoIncGravado.
    const auto It = FAutoIncOld.constFind(GrupoAutoInc());
    return It != FAutoIncOld.constEnd() ? It->Estado : -1;
}

bool TnDMClientDataSet::LiberarAutoIncReservado() {
    // True only if a number was remembered; without it, the group's next new row fetches a fresh
    // one.
    return FAutoIncOldField != nullptr && FAutoIncOld.remove(GrupoAutoInc()) > 0;
}

void TnDMClientDataSet::AutoIncGravado(const QString& AGrupo, const QVariant& AValor) {
    auto It = FAutoIncOld.find(AGrupo);
    if (It == FAutoIncOld.end()) {
        return;
    }
    It->Valor = AValor;
    // Estado 0 is a regular number handed out but not yet saved, and 1 the same number once saved.
    // Estado 2 and 3 are the same pair for a vacant code. DMAutoIncrementarCheck offers an unsaved
    // number again and moves on from a saved one.
    if (It->Estado == 0) {
        It->Estado = 1;
    } else if (It->Estado == 2) {
        It->Estado = 3;
    }
}

bool TnDMClientDataSet::DMAutoIncrementarCheck(TField* _AField) {
    // Remembered because writing the key below would mark the new row as modified before the user
    // has typed anything; the flag is put back at the end.
    const bool Modificado = nClientDataSet->Modified();
    const bool Precisa = _AField != nullptr && nUtilDB::PrecisaAutoIncrementar(_AField);
    if (!Precisa || _AField->DataSet() != nClientDataSet) {
        return Precisa;
    }
    // The remembered numbers belong to a single field, so a second auto-increment field in the
    // same dataset is refused.
    if (FAutoIncOldField != nullptr && FAutoIncOldField != _AField) {
        throw Exception(QLatin1String(ClassName()) + QStringLiteral(": O campo \"") + _AField->FieldName() +
                        QStringLiteral("\" não pode ser usado como auto incremento pois o \"") +
                        FAutoIncOldField->FieldName() + QStringLiteral("\" já esta sendo usado."));
    }
    FAutoIncOldField = _AField;
    // In cloud mode, outside jobs and imports, nothing is remembered between calls, so each check
    // takes a fresh number.
    if (nUtil::EhCloud() && !nUtil::EhJob() && !FImportacao) {
        LimparAutoInc();
    }
    auto* Cad = dynamic_cast<InFrmCadastro*>(FForm);
    // Under nmfDemanda a row that was not inserted on purpose gets no number, so no sequence value
    // is used up for it.
    if (Cad != nullptr && FPerfCadNaoTrazNada == nmfDemanda && !Cad->InsertProposital()) {
        return Precisa;
    }
    TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(_AField);
    QString Sequencia = Def != nullptr ? Def->NomeSequence().trimmed() : QString();
    if (!Sequencia.isEmpty() && nDMConexao_U::TipoCon() == TTipoCon::FireBird &&
        nDMConexao_U::VerCon() < FireBirdODS11_2v2_5 &&
        (Sequencia.contains(QStringLiteral("GEN_CHAVELCTOCTB"), Qt::CaseInsensitive) ||
         Sequencia.contains(QStringLiteral("GEN_TRANSACAOCTB"), Qt::CaseInsensitive))) {
        // Below this Firebird version the two sequences are not used; with the name cleared, the
        // number comes from the table or from counting up.
        Sequencia.clear();
    }
    if (!Sequencia.isEmpty()) {
        Sequencia = nUtil::MontarNomeSequence(Sequencia, nClientDataSet);
    }
    const auto CodigoVago = [&](Int64 AAnterior) {
        const QString Tabela = nUtilSQLToken_U::PegarNomeTabelaSQL(nUtilDB::ComandoDoDataSet(nClientDataSet));
        return nDMSQLDataSet_U::nDMSQLDataSet->PegarCodigoVago(Tabela, _AField->FieldName(),
                                                               nUtilDB::MontarFiltroIndiceAnterior(_AField),
                                                               PegarAutoIncMaximo(_AField), 1, AAnterior);
    };
    const QString Grupo = GrupoAutoInc();
    auto It = FAutoIncOld.find(Grupo);
    Int64 Valor = 0;
    if (It == FAutoIncOld.end()) {
        It = FAutoIncOld.insert(Grupo, TGrupoAutoInc{rtl::Null(), 1});
        Valor = !Sequencia.isEmpty() ? nUtilSequence::PegarProximoValor(Sequencia)
                                     : nUtilDB::ProximoCodigoCampoSomente(_AField);
        // Past the field's maximum, numbering switches to vacant codes: with a maximum of 999 and
        // a next value of 1000, Estado becomes 2 and CodigoVago supplies the number, with -1 as
        // there is no earlier one.
        if (PegarAutoIncMaximo(_AField) < Valor) {
            It->Estado = 2;
            Valor = CodigoVago(-1);
        } else {
            It->Estado = 0;
        }
    } else {
        switch (It->Estado) {
            case 0:
            // The number was handed out but never saved, so it is offered again; cancelling and
            // inserting anew leaves no gap.
            case 2: Valor = It->Valor.toLongLong(); break;
            case 3:
                // The last vacant code has been saved, so the search continues from it.
                Valor = CodigoVago(It->Valor.toLongLong());
                It->Estado = 2;
                break;
            default:
                // The last number has been saved. Without a sequence the next one is counted up in
                // memory, so 41 is followed by 42 without reading the table.
                Valor = !Sequencia.isEmpty() ? nUtilSequence::PegarProximoValor(Sequencia)
                                             : It->Valor.toLongLong() + 1;
                It->Estado = 0;
                break;
        }
    }
    _AField->SetAsLargeInt(Valor);
    It->Valor = QVariant::fromValue<qlonglong>(Valor);
    if (nClientDataSet->Modified() != Modificado) {
        nClientDataSet->SetModified(Modificado);
    }
    return Precisa;
}
