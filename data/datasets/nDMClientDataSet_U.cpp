/*
 * Builds the table data module around a client dataset that reads through a provider from a query,
 * and takes it from creation to an open, configured form. The constructor wires components and
 * events, AfterConstruction adds the steps that need the concrete class, and CriarForm finds or
 * makes the form, opens the data and runs the configuration hooks. The direct SQL methods use the
 * same pair of datasets: a SELECT opens the client dataset, other statements run on the query.
 * Form creation goes through hooks in nFrmDataSetIntf and raises an exception until a factory is
 * installed.
 */
#include "data/datasets/nDMClientDataSet_U.h"

#include <QRegularExpression>

#include "core/nFieldExpressions_U.h"
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Modos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nDialogosDados.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "data/datasets/nDefAdic_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB/Codigos.h"
#include "data/util/nUtilDB/Consultas.h"
#include "data/util/nUtilDB/Parametros.h"
#include "data/util/nUtilDB/ScriptsSQL.h"
#include "data/util/nUtilDB_Fields.h"
#include "data/util/nUtilDicionario.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

TARNEX_IMPLEMENT_CLASS(TnDMClientDataSet) {
    P.Object("DefAdic", &TnDMClientDataSet::DefAdic);
}

namespace nDMClientDataSet_U {

QString TextoTipoForm(TnTipoForm ATipo) {
    switch (ATipo) {
        case ntfCadScrollBox: return QStringLiteral("Cadastro");
        case ntfCadGrid: return QStringLiteral("Grade");
        case ntfConGrid: return QStringLiteral("Consulta");
        case ntfCadPersonalizado: return QStringLiteral("Cadastro Personalizado");
        case ntfConPersonalizado: return QStringLiteral("Consulta Personalizado");
        case ntfCadPage: return QStringLiteral("Cadastro Paginado");
        case ntfCadCxGrid: return QStringLiteral("Grade DevExpress");
    }
    // Reached for a value without a case above; the failure message of CriarFormNovo then simply
    // has no kind before its colon.
    return QString();
}

}  // namespace nDMClientDataSet_U

namespace nFrmDataSetIntf {

TComponent* CriarFormDataSet(TnClientDataSet* ADataSet, TComponent* AAction, const QString& ASufixo) {
    if (!GanchoCriarFormDataSet.Atribuido()) {
        throw Exception(QStringLiteral("CriarFormDataSet: nenhuma fábrica de formulários instalada."));
    }
    return GanchoCriarFormDataSet(ADataSet, AAction, ASufixo);
}

TComponent* CriarFormPorNome(const QString& AClasse) {
    if (!GanchoCriarFormPorNome.Atribuido()) {
        throw Exception(QStringLiteral("CriarFormPorNome: nenhuma fábrica de formulários instalada."));
    }
    return GanchoCriarFormPorNome(AClasse);
}

TComponent* AcharForm(const QString& ANome) {
    return GanchoAcharForm(ANome);
}

// An installed hook replaces the class registry entirely: when it finds nothing, GetClass is not
// tried as a second source.
TClass AcharClasse(const QString& ANome) {
    if (GanchoAcharClasse.Atribuido()) {
        return GanchoAcharClasse(ANome);
    }
    return GetClass(ANome);
}

}  // namespace nFrmDataSetIntf

namespace {

bool EhConsulta(TnTipoForm ATipo) {
    return ATipo == ntfConGrid || ATipo == ntfConPersonalizado;
}

// ";" + name + ";" inside ";" + list + ";"; case ignored, as SQL names are.
bool ConstaNaLista(const QString& ALista, const QString& ANome) {
    // The added separators make only whole names match: in "CODIGO;NOME", "nome" is found but
    // "COD" is not, because ";COD;" does not occur in ";CODIGO;NOME;". An empty list becomes ";;"
    // and matches no real name.
    return (u';' + ALista + u';').contains(u';' + ANome + u';', Qt::CaseInsensitive);
}

// The published boolean of a control or column, when it has one.
void SetarBooleano(TObject* AObjeto, const QString& APropriedade, bool AValor) {
    // A nil object or one without the property is skipped silently, so callers can pass whatever
    // control or column they have without testing it first.
    if (AObjeto != nullptr && rtl::GetPropInfo(AObjeto, APropriedade) != nullptr) {
        rtl::SetPropValue(AObjeto, APropriedade, AValor);
    }
}

}  // namespace

// ---- Creation and destruction ------------------------------------------------------------------

TnDMClientDataSet::TnDMClientDataSet(TComponent* AOwner) : TnDMDataSet(AOwner) {
    // Only steps that are the same for every subclass belong in this constructor. While it runs,
    // C++ resolves virtual calls to this class, so a subclass's GetFormClass would not be reached;
    // AfterConstruction does that part.
    nSQLDataSet->MaxBlobSize = -1;
    nSQLDataSet->AfterClose = MakeEvent(this, &TnDMClientDataSet::nSQLDataSetAfterClose);
    nClientDataSet = new TnClientDataSet(this);
    nClientDataSet->SetName(QStringLiteral("nClientDataSet"));
    nClientDataSet->SetProviderName(QStringLiteral("nDataSetProvider"));
    nClientDataSet->SetProvider(nDataSetProvider);
    // Rows come from the provider ten at a time, so just after an open the client dataset may hold
    // only part of the result.
    nClientDataSet->SetPacketRecords(10);
    nClientDataSet->SetFilterOptions(TFilterOptions{foCaseInsensitive});
    nClientDataSet->SetnLogChanges(true);
    nClientDataSet->GridSettings()->GridDetail()->SetOutsideGrid(false);
    nClientDataSet->GridSettings()->DataSettings()->SetDataSend(dsUpdated);
    nClientDataSet->GridSettings()->DataSettings()->SetActionName(QStringLiteral("ActSalvarProcesso"));
    nClientDataSet->OnDestruindo = MakeEvent(this, &TnDMClientDataSet::nClientDataSetDestruindo);
    FDefAdic = new TnDefAdic(this);
    FDefAdic->SetName(QStringLiteral("DefAdic"));
    // As a sub-object it is written through the published property registered at the top;
    // GetChildren keeps it out of the child list to match.
    FDefAdic->SetSubComponent(true);

    FDefaulCommandText.clear();
    FFieldExpression = std::make_unique<TnFieldExpressionExecutor>();
    nFieldExpressions_U::PegarFuncoes()->ClearCache();
    nClientDataSet->OnReconcileError = MakeEvent(this, &TnDMClientDataSet::DoReconcileError);

    // Each event is assigned, not added to: code that later sets one of them replaces the module's
    // handler, and must keep and call the old one if that behaviour is still wanted.
    TnClientDataSet* CDS = nClientDataSet;
    CDS->BeforeOpen = MakeEvent(this, &TnDMClientDataSet::nClientDataSetBeforeOpen);
    CDS->AfterOpen = MakeEvent(this, &TnDMClientDataSet::nClientDataSetAfterOpen);
    CDS->BeforeInsert = MakeEvent(this, &TnDMClientDataSet::nClientDataSetBeforeInsert);
    CDS->AfterInsert = MakeEvent(this, &TnDMClientDataSet::nClientDataSetAfterInsert);
    CDS->BeforeEdit = MakeEvent(this, &TnDMClientDataSet::nClientDataSetBeforeEdit);
    CDS->BeforePost = MakeEvent(this, &TnDMClientDataSet::nClientDataSetBeforePost);
    CDS->AfterPost = MakeEvent(this, &TnDMClientDataSet::nClientDataSetAfterPost);
    CDS->BeforeCancel = MakeEvent(this, &TnDMClientDataSet::nClientDataSetBeforeCancel);
    CDS->AfterCancel = MakeEvent(this, &TnDMClientDataSet::nClientDataSetAfterCancel);
    CDS->BeforeDelete = MakeEvent(this, &TnDMClientDataSet::nClientDataSetBeforeDelete);
    CDS->AfterDelete = MakeEvent(this, &TnDMClientDataSet::nClientDataSetAfterDelete);
    CDS->AfterScroll = MakeEvent(this, &TnDMClientDataSet::nClientDataSetAfterScroll);
    CDS->BeforeRefresh = MakeEvent(this, &TnDMClientDataSet::nClientDataSetBeforeRefresh);
    CDS->AfterRefresh = MakeEvent(this, &TnDMClientDataSet::nClientDataSetAfterRefresh);
    CDS->BeforeApplyUpdates = MakeEvent(this, &TnDMClientDataSet::nClientDataSetBeforeApplyUpdates);
    nSQLDataSet->AfterOpen = MakeEvent(this, &TnDMClientDataSet::nSQLDataSetAfterOpen);
    nDataSetProvider->OnUpdateError = MakeEvent(this, &TnDMClientDataSet::nDataSetProviderUpdateError);
    nDataSetProvider->BeforeUpdateRecord = MakeEvent(this, &TnDMClientDataSet::nDataSetProviderBeforeUpdateRecord);
    nDataSetProvider->AfterUpdateRecord = MakeEvent(this, &TnDMClientDataSet::nDataSetProviderAfterUpdateRecord);
}

TnDMClientDataSet::~TnDMClientDataSet() {
    FFieldExpression.reset();
    FEnableDisableActions.clear();
    FRegistroNaoBuscarArray.clear();
    if (nClientDataSet != nullptr) {
        // The client dataset is owned by the module and is freed later, by the base destructor.
        // Its event must be detached here, or it would call a handler of an object whose derived
        // part is already gone.
        nClientDataSet->OnDestruindo = TNotifyEvent();
    }
    // Nil when the query was freed before the module, since Notification clears the pointer.
    if (nSQLDataSet != nullptr) {
        nSQLDataSet->Close();
        // Needed besides the handler that unprepares on close: after Prepare the query can be
        // prepared without being open.
        nSQLDataSet->SetPrepared(false);
    }
}

void TnDMClientDataSet::AfterConstruction() {
    // Three callers can reach this: the module factory, CriarForm and nClientDataSetOpen. The flag
    // is set before the work starts, so a call made from within these steps returns at once as
    // well.
    if (FConstruido) {
        return;
    }
    FConstruido = true;
    const QString Classe = GetFormClass();
    if (!Classe.isEmpty()) {
        // Skipped for an empty name, which is what the base GetFormClass returns, so the client
        // dataset keeps the ClassForm it already has.
        nClientDataSet->ClassForm = nFrmDataSetIntf::AcharClasse(Classe);
    }
    const bool Consulta = EhConsulta(nClientDataSet->TipoForm());
    if (Consulta) {
        nClientDataSet->OnFetchLocate = MakeEvent(this, &TnDMClientDataSet::nClientDataSetFetchLocate);
    }
    for (Integer I = 0; I < nClientDataSet->FieldCount(); ++I) {
        nClientDataSet->Fields()->Fields(I)->SetCustomConstraint(QString());
    }
    if (Consulta) {
        nTipos::TGridOptions Opcoes = nClientDataSet->GridSettings()->GridOptions();
        Opcoes.Exclude(nTipos::goTotalizarValores);
        nClientDataSet->GridSettings()->SetGridOptions(Opcoes);
    }
    const QString NomeClasse = QString::fromLatin1(ClassName());
    // Looks the concrete class up in CFGPERFORMANCE: a TdmCliente module is switched to on-demand
    // fetching when a row has that NOMEINTERNO. Modules of the plain base class are left out, as
    // they stand for no particular table, and without the shared SQL module there is nothing to
    // ask.
    if (nUtilConfig::nConfig().ConfigPerformance() && NomeClasse != u"TnDMClientDataSet" &&
        nDMSQLDataSet_U::nDMSQLDataSet != nullptr) {
        if (nDMSQLDataSet_U::nDMSQLDataSet->PegarTemRegistro(
                QStringLiteral("CFGPERFORMANCE"), QStringLiteral("NOMEINTERNO"),
                QStringLiteral("NOMEINTERNO = ") + nUtil::ValorParaSQL(NomeClasse))) {
            FPerfCadNaoTrazNadaManual = nmfDemanda;
        }
    }
}

void TnDMClientDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    // The base walks the children as usual and this wrapper drops FDefAdic on the way; passed on,
    // it would be written a second time, beside the property.
    TnDMDataSet::GetChildren(
        [&](TComponent* Child) {
            if (Child != FDefAdic) {
                Proc(Child);
            }
        },
        Root);
}

void TnDMClientDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TnDMDataSet::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent == nullptr) {
        return;
    }
    // Clearing the pointers here is what makes the nil tests elsewhere in this class meaningful;
    // without it they would pass on a freed object.
    if (AComponent == nClientDataSet) {
        nClientDataSet = nullptr;
        // A module that outlives its client dataset has lost its purpose, so it schedules its own
        // release. During its own destruction the dataset is expected to go, and nothing is
        // scheduled.
        if (!ComponentState().Contains(csDestroying)) {
            LiberarAposIntervalo(2000);
        }
    } else if (AComponent == nSQLDataSet) {
        nSQLDataSet = nullptr;
    }
}

void TnDMClientDataSet::nClientDataSetDestruindo(TObject*) {
    // Does nothing outside internal use. It runs only when the dataset is freed while the module
    // is alive, because the destructor detaches the event.
    if (ComponentState().Contains(csDestroying) || !nUtil::EhUsoInterno()) {
        return;
    }
    TnClientDataSet* CDS = nClientDataSet;
    TComponent* Dono = CDS->Owner();
    // Everything is read now, while the dataset still exists and the call stack still shows who is
    // freeing it. The text is only stored in FMsgFreeLife, and a dataset without an owner leaves
    // the two owner lines empty.
    FMsgFreeLife = QStringLiteral("Problema em Destruir cursor, esta sendo usado Free e não DestruirSQL:\r\n") +
                   QLatin1String(CDS->ClassName()) + QStringLiteral("\r\n") +
                   (Dono != nullptr ? Dono->Name() : QString()) + QStringLiteral("\r\n") +
                   (Dono != nullptr ? QLatin1String(Dono->ClassName()) : QLatin1String("")) +
                   QStringLiteral("\r\n") + CDS->Caption + QStringLiteral("\r\n") + CDS->CommandText() +
                   QStringLiteral("\r\n\r\n") + nUtil::PegarPilhaChamadas();
}

void TnDMClientDataSet::nSQLDataSetAfterClose(TDataSet*) {
    if (nSQLDataSet != nullptr) {
        nSQLDataSet->SetPrepared(false);
    }
}

// ---- Properties --------------------------------------------------------------------------------

void TnDMClientDataSet::SetVerificaSelecaoManual(const QString& Value) {
    FVerificaSelecaoManual = Value;
    if (!Value.isEmpty()) {
        // The later setting wins. Given after AfterConstruction, a text replaces the on-demand
        // mode found in CFGPERFORMANCE; given earlier, for instance in a subclass constructor, it
        // is itself replaced when the class is listed there. Clearing the text does not bring the
        // former mode back.
        FPerfCadNaoTrazNadaManual = nmfNormal;
    }
}

void TnDMClientDataSet::SetAtualizarDMOnShow(bool Value) {
    FAtualizarDMOnShow = Value;
    if (!Value) {
        return;
    }
    const TnTipoObjeto Tipo = OperacoesClasse().PegarTipoObjeto();
    bool Atualizar = Tipo == ntoConsulta;
    // For a record module the form must already exist: with FForm still nil the cast gives nil,
    // and the call only stores the flag. Without master fields nothing is refreshed either.
    if (!Atualizar && Tipo == ntoCadastro && dynamic_cast<InFrmCadastro*>(FForm) != nullptr) {
        Atualizar = !PegarMasterFields().isEmpty();
    }
    if (Atualizar) {
        DoAtualizarDM();
    }
}

void TnDMClientDataSet::SetIgnorarProgRadial(bool Value) {
    TnDMDataSet::SetIgnorarProgRadial(Value);
    if (nClientDataSet != nullptr) {
        nClientDataSet->IgnorarProgRadial = Value;
    }
}

// ---- Form --------------------------------------------------------------------------------------

TComponent* TnDMClientDataSet::CriarForm() {
    AfterConstruction();
    // A release scheduled earlier must not free the module underneath the form that is about to
    // use it.
    CancelarLiberacao();
    // For an unnamed TdmCliente at address 7F001234ABCD, the low 32 bits give
    // "frmdmCliente1234ABCD". The digits keep forms of several unnamed modules of one class apart,
    // which matters because the name is the key of the search below.
    const QString Nome = QStringLiteral("frm") +
                         (!Name().isEmpty() ? Name()
                                            : QString::fromLatin1(ClassName()).mid(1) +
                                                  QStringLiteral("%1").arg(reinterpret_cast<quintptr>(this) & 0xFFFFFFFFu,
                                                                           8, 16, QLatin1Char('0'))
                                                      .toUpper());
    // A form found by name is returned as it is: the dataset is not reopened and the configuration
    // hooks do not run again. Only the shortcut replication is repeated.
    TComponent* Result = nFrmDataSetIntf::AcharForm(Nome);
    if (Result == nullptr) {
        Result = CriarFormNovo(Nome);
    }
    ReplicarAtalhosMestre(Result);
    FForm = Result;
    return Result;
}

TComponent* TnDMClientDataSet::CriarFormNovo(const QString& ANome) {
    TComponent* Form = nFrmDataSetIntf::CriarFormDataSet(nClientDataSet, FAction, QString());
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(Form);
    if (Vis == nullptr) {
        // Nothing else refers to the form yet, so it is freed here before the exception leaves.
        delete Form;
        throw Exception(QStringLiteral("TnDMClientDataSet.CriarForm: o formulário não é um TnFrmVisDataSet."));
    }
    Form->SetName(ANome);
    // Set before the open so that code running during it can already reach the form; the failure
    // path below has to clear it again.
    FForm = Form;
    try {
        nClientDataSetOpen();
    } catch (const std::exception& E) {
        // The text is put together first because it needs the client dataset, which goes away with
        // the module a few statements later.
        const QString Msg = QStringLiteral("Ocorreu um problema desconhecido nesta ação, ") +
                            nDMClientDataSet_U::TextoTipoForm(nClientDataSet->TipoForm()) + QStringLiteral(": ") +
                            nClientDataSet->Caption + QStringLiteral(" foi cancelado(a)!\r\nMsg Original: \r\n") +
                            rtl::ExceptionMessage(E);
        nDialogosDados::MostrarOk(Msg, mtError);
        FForm = nullptr;
        delete Form;
        // The module frees itself, so it must have been created with new, and no member may be
        // touched after this point. Abort raises an exception that also skips the rest of
        // CriarForm; the caller's pointer to the module is invalid from here on.
        delete this;
        rtl::Abort();
    }
    Vis->SetHelpKeyword(QString::fromLatin1(ClassName()).mid(1));
    Vis->SetClientDataSet(nClientDataSet);
    // Runs before the form's own Configurar, so the user's CopiarValor and TabStop choices are
    // already in the field definitions when that runs.
    AntesConfigurar(Form);
    Vis->Configurar();
    if (nDMClientDataSet_U::GanchoFormConfigurado.Atribuido() && !nUtil::EhCloud() && !nUtil::EhServidorSemTela()) {
        nDMClientDataSet_U::GanchoFormConfigurado(this, Form);
    }
    // From here on the controls exist. It is set ahead of DepoisConfigurar, so the hooks called
    // there already see visual configuration as allowed.
    FPodeConfigurarVisual = true;
    if (!FManutencaoTela) {
        DepoisConfigurar(Form);
    }
    return Form;
}

void TnDMClientDataSet::ReplicarAtalhosMestre(TComponent* AForm) {
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(AForm);
    if (Vis == nullptr) {
        return;
    }
    const auto TemAcao = [Vis](const QString& ANome) {
        for (TComponent* A : Vis->Acoes()) {
            if (A->Name().compare(ANome, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    };
    // The suffix comes from this module at every level of the chain: for a TdmItem module a
    // master's ActSalvar becomes "ActSalvarTdmItemReplicada". An action name met again further up
    // therefore gives the same replica name, and the nearest master wins.
    const QString Sufixo = QString::fromLatin1(ClassName()) + QStringLiteral("Replicada");
    TnDMClientDataSet* DM = this;
    // A chain of masters is short; the bound keeps a cycle of links from looping.
    for (int Nivel = 0; DM != nullptr && DM->nClientDataSet != nullptr && Nivel < 32; ++Nivel) {
        TDataSource* Mestre = DM->nClientDataSet->MasterSource();
        auto* FormMestre = Mestre != nullptr ? dynamic_cast<InFrmVisDataSet*>(Mestre->Owner()) : nullptr;
        // Ends the whole climb, not just this level: no master source, one that does not belong to
        // a data form, or one on the form being filled.
        if (FormMestre == nullptr || FormMestre == Vis) {
            return;
        }
        for (TComponent* Acao : FormMestre->Acoes()) {
            // The property is tested first because not every action has a ShortCut; a value of 0
            // means that none is assigned.
            if (rtl::GetPropInfo(Acao, QStringLiteral("ShortCut")) == nullptr ||
                rtl::GetPropValue(Acao, QStringLiteral("ShortCut")).toInt() == 0) {
                continue;
            }
            const QString Nome = Acao->Name() + Sufixo;
            // The form's own action of the same name takes precedence, and the second test keeps a
            // repeated CriarForm on an existing form from adding the replica twice.
            if (!TemAcao(Acao->Name()) && !TemAcao(Nome)) {
                Vis->CriarAcaoReplicada(Acao, Nome);
            }
        }
        // Climbs to the module that owns the master's dataset; any other kind of owner gives nil
        // and ends the loop.
        DM = Mestre->DataSet() != nullptr ? dynamic_cast<TnDMClientDataSet*>(Mestre->DataSet()->Owner()) : nullptr;
    }
}

void TnDMClientDataSet::AntesConfigurar(TComponent*) {
    ConfigurarOpcoesUsuario(nUtil::EhCloud());
}

void TnDMClientDataSet::DepoisConfigurar(TComponent* _AForm) {
    ChecarConfigurarTabela(nClientDataSet);
    ChecarConfigurarCampo(nClientDataSet);
    if (auto* Cad = dynamic_cast<InFrmCadastro*>(_AForm)) {
        if (auto* Vis = dynamic_cast<InFrmVisDataSet*>(_AForm)) {
            Vis->SetOnChangeExpressions(MakeEvent(this, &TnDMClientDataSet::DoOnChangeExpression));
        }
        // The action is only usable when the client dataset names a consultation in CadCons.
        SetarBooleano(Cad->ActConsultar(), QStringLiteral("Enabled"), !nClientDataSet->CadCons.isEmpty());
    }
    for (Integer I = 0; I < nClientDataSetFieldCount(); ++I) {
        TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(GetnClientDataSetField(I));
        if (Def != nullptr && Def->DepoisConfigurarDM) {
            Def->DepoisConfigurarDM(Def->Control());
        }
    }
    if (nDMClientDataSet_U::GanchoFimConfigurar.Atribuido()) {
        nDMClientDataSet_U::GanchoFimConfigurar(_AForm, nClientDataSet);
    }
    // Last, so that the expressions act on the state left by the table and field hooks and by each
    // definition's handler.
    DoOnChangeExpression(this);
}

void TnDMClientDataSet::ConfigurarOpcoesUsuario(bool _AForcaReconfiguracao) {
    try {
        std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniPrograma();
        const QString Secao = nUtilArquivo::PegarSecaoIni(QStringLiteral("frm") + Name());
        if (!_AForcaReconfiguracao && !Ini->SectionExists(Secao)) {
            return;
        }
        const QString CopiarValor = Ini->ReadString(Secao, QStringLiteral("CopiarValor"), QString());
        const QString TabStop = Ini->ReadString(Secao, QStringLiteral("TabStop"), QString());
        // Only an unforced call stops here. A forced one goes on with empty lists and so resets
        // the fields: CopiarValor off and TabStop on.
        if (!_AForcaReconfiguracao && CopiarValor.isEmpty() && TabStop.isEmpty()) {
            return;
        }
        for (Integer I = 0; I < nClientDataSetFieldCount(); ++I) {
            TField* F = GetnClientDataSetField(I);
            TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
            // Invisible and lookup fields keep their settings, even in a forced call.
            if (Def == nullptr || !F->Visible() || F->Lookup()) {
                continue;
            }
            Def->SetCopiarValor(ConstaNaLista(CopiarValor, F->FieldName()));
            // The two lists have opposite senses: CopiarValor names the fields that copy, TabStop
            // the fields that are not stops. With TabStop "OBS;CODIGO", CODIGO gets False and NOME
            // gets True.
            const bool Parada = !ConstaNaLista(TabStop, F->FieldName());
            Def->SetTabStop(Parada);
            if (_AForcaReconfiguracao) {
                // A field shown in a frame passes the setting to the frame's inner control;
                // otherwise its grid column takes it, if there is one. Unforced calls change the
                // definitions only.
                if (auto* Fra = dynamic_cast<InFraControle*>(Def->Control())) {
                    SetarBooleano(Fra->ControleInterno(), QStringLiteral("TabStop"), Parada);
                } else if (TCollectionItem* Coluna = Def->Column()) {
                    SetarBooleano(Coluna, QStringLiteral("TabStop"), Parada);
                }
            }
        }
    } catch (const std::exception&) {
        // The user's options are a convenience: a bad ini leaves the fields as they are.
    }
}

QString TnDMClientDataSet::GetFormClass() {
    return QString();
}

// ---- Fields and opening ------------------------------------------------------------------------

TField* TnDMClientDataSet::GetnClientDataSetField(Integer Index) {
    // ConfigurarOpcoesUsuario and DepoisConfigurar walk the fields through this method and
    // nClientDataSetFieldCount, from 0 to the count less one. A subclass that overrides one must
    // keep the other in step.
    return nClientDataSet->Fields()->Fields(Index);
}

Integer TnDMClientDataSet::nClientDataSetFieldCount() {
    return nClientDataSet->FieldCount();
}

TField* TnDMClientDataSet::nClientDataSetFieldByName(const QString& FieldName) {
    return nClientDataSet->FieldByName(FieldName);
}

TField* TnDMClientDataSet::nClientDataSetFindField(const QString& FieldName) {
    return nClientDataSet->FindField(FieldName);
}

void TnDMClientDataSet::nClientDataSetOpen() {
    TnDMDataSet::nClientDataSetOpen();
    AfterConstruction();
    // An open dataset returns before the connection and the field set-up are touched, so repeated
    // calls do not configure the fields again.
    if (nClientDataSet->Active()) {
        return;
    }
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao != nullptr) {
        Conexao->ControleConexao(false);
    }
    try {
        nClientDataSet->Open();
    } catch (...) {
        // Restores the idle control before passing the error on, otherwise a failed open would
        // leave it off for the whole connection module. With SemControleConexao it stays off on
        // both paths.
        if (Conexao != nullptr && !Conexao->SemControleConexao) {
            Conexao->ControleConexao(true);
        }
        throw;
    }
    if (Conexao != nullptr && !Conexao->SemControleConexao) {
        Conexao->ControleConexao(true);
    }
    // Reached only after a successful open, so a failure leaves the fields without this set-up.
    nUtilDicionario::FieldsClassInfo()->Configurar(nClientDataSet);
    nUtilDB::ConfigurarFields(nClientDataSet);
}

// ---- Values and notices ------------------------------------------------------------------------

bool TnDMClientDataSet::PegarValor(const QString& _ACampo, QVariant& _AValor) {
    if (TnDMDataSet::PegarValor(_ACampo, _AValor)) {
        return true;
    }
    TField* F = nClientDataSet != nullptr ? nClientDataSet->FindField(_ACampo) : nullptr;
    if (F == nullptr) {
        return false;
    }
    // A null field is still an answer: the result is True with a Null value, while False means
    // that no field of that name was found.
    _AValor = F->IsNull() ? rtl::Null() : F->Value();
    return true;
}

bool TnDMClientDataSet::SetarValor(const QString& _ACampo, QVariant& _AValor) {
    if (TnDMDataSet::SetarValor(_ACampo, _AValor)) {
        return true;
    }
    TField* F = nClientDataSet != nullptr ? nClientDataSet->FindField(_ACampo) : nullptr;
    if (F == nullptr) {
        return false;
    }
    // Nothing here puts the dataset into edit or insert; that state is up to the caller.
    F->SetValue(_AValor);
    return true;
}

QString TnDMClientDataSet::ListaAvisos() {
    // Being static, this asks for the object type of this class, not of a subclass; subclasses are
    // answered through ListaAvisosClasse, which passes their own type.
    return ListaAvisosDoTipo(PegarTipoObjeto());
}

QString TnDMClientDataSet::ListaAvisosDoTipo(TnTipoObjeto ATipo) {
    QString Lista = TnDMDataSet::ListaAvisos();
    if (ATipo == ntoCadastro) {
        // The character after the equals sign is the moment that PegarAviso receives, so this
        // entry and its test for '2' have to change together.
        Lista += QStringLiteral("\r\nAntes gravar=2");
    }
    return Lista;
}

TnAvisos TnDMClientDataSet::PegarAviso(QChar _AQuando) {
    if (_AQuando != u'2') {
        return TnDMDataSet::PegarAviso(_AQuando);
    }
    auto* Acao = dynamic_cast<InAction*>(FAction);
    TnUtilAviso* Servico = nUtilAviso::PegarUtilAviso();
    // Without an action there is no hash to look notices up by, so an empty set is returned rather
    // than an error.
    if (Acao == nullptr || Servico == nullptr) {
        return TnAvisos();
    }
    const TnValoresAviso Valores = Servico->PegarValoresDM(this);
    return Servico->PegarAvisos(Acao->GerarHash(), _AQuando, Valores.Codigo1, Valores.Codigo2, Valores.Inicio,
                                Valores.Fim);
}

// ---- Direct SQL --------------------------------------------------------------------------------

TDataSet* TnDMClientDataSet::Execute(TParams* _AParams) {
    // The client dataset's own command text decides the route, so the text must be in place
    // beforehand, for example through Prepare. Unlike ExecutarTexto, this does not close the
    // dataset first. The result belongs to the module and must not be freed by the caller.
    if (nUtilDB::EhSelect(nClientDataSet->CommandText())) {
        nUtilDB::CopiarParams(nClientDataSet->Params(), _AParams, QString());
        nClientDataSet->Open();
        return nClientDataSet;
    }
    nUtilDB::CopiarParamsFD(nSQLDataSet->Params(), _AParams, QString());
    nSQLDataSet->ExecSQL();
    return nSQLDataSet;
}

void TnDMClientDataSet::Prepare(const QString& _ASQL) {
    AtribuirTextos(nUtilDB::CarregarSQL(_ASQL));
    // Has to follow AtribuirTextos, which closes the query: the close handler unprepares it.
    nSQLDataSet->SetPrepared(true);
}

void TnDMClientDataSet::AtribuirTextos(const QString& ASQL) {
    // Both datasets are closed before their text changes, so rows still held by the client dataset
    // are dropped.
    nClientDataSet->Close();
    nClientDataSet->SetCommandText(ASQL);
    // The client dataset's parameters are the text's (the query makes its own from its SQL).
    nClientDataSet->Params()->Clear();
    nClientDataSet->Params()->ParseSQL(ASQL, true);
    nSQLDataSet->Close();
    nSQLDataSet->SetCommandText(ASQL);
}

TDataSet* TnDMClientDataSet::ExecDirect(const QString& _ASQL, TParams* _AParams) {
    // The values are handed over as functions because the parameters do not exist yet:
    // AtribuirTextos first rebuilds them from the new text, and values set earlier would be lost.
    return ExecutarTexto(
        _ASQL, [&] { nUtilDB::CopiarParams(nClientDataSet->Params(), _AParams, QString()); },
        [&] { nUtilDB::CopiarParamsFD(nSQLDataSet->Params(), _AParams, QString()); });
}

TDataSet* TnDMClientDataSet::ExecDirect(const QString& _ASQL, const QVariant& _AParams) {
    return ExecutarTexto(
        _ASQL, [&] { nUtilDB::SetarParamSQL(nClientDataSet->Params(), _AParams); },
        [&] { nUtilDB::SetarParamSQLFD(nSQLDataSet->Params(), _AParams); });
}

TDataSet* TnDMClientDataSet::ExecutarTexto(const QString& ASQL, const std::function<void()>& AParamsCliente,
                                            const std::function<void()>& AParamsQuery) {
    const QString SQL = nUtilDB::CarregarSQL(ASQL);
    AtribuirTextos(SQL);
    // Tests the resolved text, since ASQL may be just the name of a script. Only one of the two
    // parameter functions runs, the one for the dataset that is then used and returned.
    if (nUtilDB::EhSelect(SQL)) {
        AParamsCliente();
        nClientDataSet->Open();
        return nClientDataSet;
    }
    AParamsQuery();
    nSQLDataSet->ExecSQL();
    return nSQLDataSet;
}
