/*
 * Runs a parameterised process and shows its messages. ExecutarExterno either calls ExecutarPadrao
 * at once or, when separators split the run, queues one PassoSeparador per combination on the main
 * thread's event loop. ExecutarPadrao wraps the base class's run in notices, logs, a transaction
 * and closing message lines. Frames and parameters hold values separately, so frames are saved
 * into the parameters before a run and reloaded after the parameters change. Msg and MsgTree write
 * to views that may be the module's own or lent, and Notification clears those pointers when a
 * view dies. Tree messages can carry links, which AbrirLinkMensagem opens as temporary modal
 * modules.
 */
#include "runners/nDMPowerParam_U.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

#include "core/nUtil/Datas.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nUtilVariants.h"
#include "data/errors/nExcecoes.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB/Filtros.h"
#include "data/util/nUtilDB/ScriptsSQL.h"
#include "data/util/nUtilDB/Servidor.h"
#include "datamodules/nUtilInclusao.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraGrupo_U.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ListView.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"
#include "runners/nUtilMsgTree_U.h"
#include "runners/npqPowerParamExpressionExecutor_U.h"
#include "ui/nActionList_U.h"
#include "ui/nFraListaMensagemTree_U.h"
#include "ui/nFraListaMensagem_U.h"
#include "ui/nListView_U.h"
#include "ui/nSplitter_U.h"
#include "ui/nTreeView_U.h"
#include "users/nUtilAviso.h"

namespace {

// AbrirLinkMensagem creates and destroys the linked module under this same suffix; the two calls
// must agree, or the destroying call would look for another module.
const QString SufixoLink = QStringLiteral("ShowLink");

// True as soon as one parameter has a control on screen. The callers save frames into parameters
// only then, so a run without a form keeps the values that were set on the parameters directly.
bool TemFrames(TnpqPowerParam* P) {
    for (Integer I = 0; I < P->Count(); ++I) {
        if (P->Params(I)->Control() != nullptr) {
            return true;
        }
    }
    return false;
}

// A company list: numbers, ranges ("2-5" or "2..5"), ";" or "," between them, blanks.
bool ListaEmpresasValida(const QString& ATexto) {
    // Compiled once and kept for later calls. "1;3-5,7..9;" passes, since one closing separator is
    // allowed; an empty text, "5-" and "1;;2" fail because each separator and each range sign
    // needs a number after it.
    static const QRegularExpression Re(
        QStringLiteral(R"(^\s*\d+\s*((-|\.\.)\s*\d+\s*)?([;,]\s*\d+\s*((-|\.\.)\s*\d+\s*)?)*[;,]?\s*$)"));
    return Re.match(ATexto).hasMatch();
}

// Matches by dictionary name or by alias, ignoring case. The alias is upper-cased before the
// prefix test, so APrefixo must be passed in capitals: with "CODIGOEMPRESA", the alias
// "pCodigoEmpresa" matches through "PCODIGOEMPRESA". An alias containing "RESULT" is refused
// first, even when its dictionary name fits.
bool EhParamEmpresa(TnpqParamItem* P, const QString& ADic, const QString& APrefixo) {
    const QString Alias = P->Alias().toUpper();
    if (Alias.contains(QStringLiteral("RESULT"))) {
        return false;
    }
    return P->Dicionario().compare(ADic, Qt::CaseInsensitive) == 0 ||
           Alias.startsWith(QStringLiteral("P") + APrefixo) || Alias.startsWith(APrefixo);
}

// Without a data model the answer is an empty text, which RegistrarExecucaoSequencia treats like a
// variable that has no value.
QString VarExterna(TnpqPowerParam* P, const QString& ANome) {
    TnpqModel* Modelo = P->DataModel();
    return Modelo != nullptr ? Modelo->GetExternalVar(ANome) : QString();
}

// The I-th key value of a link (a single value for one key field).
QVariant ValorLink(const TnLinkFieldValues* L, int I) {
    // The key values are either a list, read by position, or one plain value that belongs to
    // position 0. A position past the end gives an invalid QVariant instead of an out-of-range
    // access.
    const QVariant& V = L->KeyValues();
    if (V.typeId() == QMetaType::QVariantList) {
        const QVariantList Lista = V.toList();
        return I < Lista.size() ? Lista[I] : QVariant();
    }
    return I == 0 ? V : QVariant();
}

// A lent view: the own one set aside once (a second loan keeps the first set aside).
template <class TVista>
void Emprestar(TVista*& AAtual, TVista*& AGuardada, TVista* ANova, TComponent* ADono) {
    // Only the first loan fills AGuardada; a second one would otherwise store the first lent view
    // there and the own view would be lost. A null ANova still sets the current view aside but
    // leaves it in use.
    if (AAtual != nullptr && AGuardada == nullptr) {
        AGuardada = AAtual;
    }
    if (ANova != nullptr) {
        AAtual = ANova;
        // Asks the lent view to report its destruction to ADono, whose Notification then clears
        // the pointer. The view stays owned by whoever lent it.
        ANova->FreeNotification(ADono);
    }
}

// Puts the view set aside back and empties the slot, so that the next loan can store again. When
// nothing was set aside, the current view is left as it is.
template <class TVista>
void Devolver(TVista*& AAtual, TVista*& AGuardada) {
    if (AGuardada != nullptr) {
        AAtual = AGuardada;
        AGuardada = nullptr;
    }
}

}  // namespace

// --- TnMsgTreeGerenciador -------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnMsgTreeGerenciador) {}

// The module is also the owner, so the manager is destroyed with it and FDMPowerParam stays valid
// for the manager's whole life.
TnMsgTreeGerenciador::TnMsgTreeGerenciador(TnDMPowerParam* _ADMPowerParam)
    : TComponent(_ADMPowerParam), FDMPowerParam(_ADMPowerParam) {}

TTreeNode* TnMsgTreeGerenciador::PegarParentNode(const QString& _AChave) const {
    return FDicTreeNodes.value(_AChave, nullptr);
}

// Groups messages under one parent node per key. The first message of a key creates the parent at
// the top level, and later ones find it in FDicTreeNodes. Line breaks are removed from both texts
// so that each node stays on one line.
TTreeNode* TnMsgTreeGerenciador::MsgTree(const QString& _AChave, TnTipoMensagem _ATipoMensagem,
                                         const QString& _ADescricao, TnTipoMensagem _ATipoMensagemParent,
                                         const QString& _ADescricaoParent) {
    QString Descricao = _ADescricao;
    Descricao.remove(u'\r').remove(u'\n');
    QString Parent = _ADescricaoParent;
    Parent.remove(u'\r').remove(u'\n');
    TTreeNode* Pai = PegarParentNode(_AChave);
    if (Pai == nullptr) {
        Pai = FDMPowerParam->MsgTree(_ATipoMensagemParent, Parent, nullptr);
        // With no active tree, the module's MsgTree hands back the null parent it was given.
        // Nothing is stored for the key then, so a later message can still create the parent.
        if (Pai == nullptr) {
            return nullptr;
        }
        FDicTreeNodes.insert(_AChave, Pai);
    }
    TTreeNode* No = FDMPowerParam->MsgTree(_ATipoMensagem, Descricao, Pai);
    // The count is taken after the child was added, so it includes the new message: "Erros:
    // {qtde}" becomes "Erros: 3" at the third child. The marker is 6 characters long, and only its
    // first occurrence is replaced. The text is rebuilt from the argument each time, because the
    // node's own text no longer holds the marker.
    const Integer Pos = Parent.indexOf(QStringLiteral("{qtde}"));
    if (Pos >= 0) {
        Parent.replace(Pos, 6, QString::number(Pai->Count()));
    }
    Pai->SetText(Parent);
    return No;
}

// --- TnDMPowerParam -------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnDMPowerParam) {}
TARNEX_CLASS_OPERATIONS(TnDMPowerParam)

TnDMPowerParam::TnDMPowerParam(TComponent* AOwner, TComponent* AAction) : TnDMPower(AOwner, AAction) {
    npqPowerParam = new TnpqPowerParam(this);
    npqPowerParam->SetName(QStringLiteral("npqPowerParam"));
    npqPowerParam->SetSeparadoresUsar(false);
    FFieldExpression = new TParamExpressionExecutor();
    SetControlarProcessos(true);
}

// Empties the shared cell through which queued separator steps reach the module, so a step that is
// still waiting in the event loop finds null and does nothing.
TnDMPowerParam::~TnDMPowerParam() {
    *FVivoParam = nullptr;
    delete FFieldExpression;
    FFieldExpression = nullptr;
}

TTipoCon TnDMPowerParam::TipoConexao() const {
    return nDMConexao_U::TipoCon();
}

// False as well when the module has no action or one of another class. ExecutarPadrao uses it to
// show the timing lines outside internal use.
bool TnDMPowerParam::EhClasseDll() const {
    auto* Acao = dynamic_cast<TnActionPower*>(FAction);
    return Acao != nullptr && Acao->Tipo() == 255;
}

// A request to switch the control on takes effect only while the current module's number is 2; in
// the others the flag stays false and ExecutarPadrao skips RegistrarExecucaoSequencia.
void TnDMPowerParam::SetControlarProcessos(bool Value) {
    FControlarProcessos = Value && static_cast<int>(nUtilModulo::PegarModuloAtual()) == 2;
}

// --- Configuration --------------------------------------------------------------------------------

void TnDMPowerParam::AntesConfigurar(TCustomForm* _AForm) {
    TnDMPower::AntesConfigurar(_AForm);
    npqPowerParam->OnNotifyAbrirIniParams = [this](TMemIniFile*& AIni) {
        // release() gives up the smart pointer's ownership, so whoever raised the event receives
        // the raw pointer and has to free it. The pointer can be null when there is no such file.
        AIni = PegarIniParamsAviso().release();
    };
}

void TnDMPowerParam::DepoisConfigurar(TCustomForm* _AForm) {
    TnDMPower::DepoisConfigurar(_AForm);
    // A view is created only when it is switched on and none is there yet, so one lent before the
    // form was configured stays in use.
    if (FMsgExibir && FMsgLista == nullptr) {
        CriarMsgLista(_AForm, _AForm);
    }
    if (FMsgTreeExibir && FMsgTreeLista == nullptr) {
        CriarMsgTreeLista(_AForm, _AForm);
    }
    const QString Selecao = OperacoesClasse().PegarVerificaSelecao();
    // The names come separated by ";" and each stands for a parameter with "p" before it:
    // "Codigo;Ano" hides the fields of pCodigo and pAno. Names without such a parameter are
    // skipped.
    if (!Selecao.isEmpty()) {
        for (const QString& Nome : Selecao.split(u';', Qt::SkipEmptyParts)) {
            const QString Alias = QStringLiteral("p") + Nome;
            if (npqPowerParam->ParamExists(Alias)) {
                npqPowerParam->EdVisibleField(Alias, false);
            }
        }
    }
    // The event is connected after the fields were set up and then run once by hand, so that the
    // expressions are already applied when the form first appears.
    npqPowerParam->OnChangeExpressions = [this](TObject* Sender) { DoOnChangeExpression(Sender); };
    DoOnChangeExpression(this);
}

void TnDMPowerParam::DoOnChangeExpression(TObject* /*Sender*/) {
    // Expressions need a form to act on, and IgnorarExpressions lets code change several
    // parameters without running them after each change.
    if (FForm != nullptr && !npqPowerParam->IgnorarExpressions && FFieldExpression != nullptr) {
        FFieldExpression->ExecuteExpressions(npqPowerParam);
    }
}

void TnDMPowerParam::Refresh() {
    TnDMPower::Refresh();
    npqPowerParam->DisplayParamsLoad_Pad(nullptr);
    // Comes last so that the values of the notice's parameter file are laid over those loaded on
    // the line before.
    AbrirParamsAviso(false);
}

// Sizes the parameter box to its field frames and group separators plus a margin of 10; other
// controls inside it are not counted. Frames adding up to 300 give a height of 310, but on a form
// only 250 high the box falls back to 200.
void TnDMPowerParam::ConfigurarAlturaScroll(TCustomForm* _AForm) {
    TWinControl* Caixa = npqPowerParam->Control();
    if (_AForm == nullptr || Caixa == nullptr) {
        return;
    }
    Integer Altura = 0;
    for (int I = 0; I < Caixa->ControlCount(); ++I) {
        TControl* C = Caixa->Controls(I);
        if (dynamic_cast<TnFraCtrlND*>(C) != nullptr || dynamic_cast<TnFraGrupoSeparador*>(C) != nullptr) {
            Altura += C->Height();
        }
    }
    Caixa->SetAlign(alTop);
    Caixa->SetHeight(Altura + 10);
    if (_AForm->Height() < Altura + 10) {
        Caixa->SetHeight(200);
    }
}

void TnDMPowerParam::ClearControlsParams() {
    npqPowerParam->ClearAndDestroyControls();
    if (FForm == nullptr) {
        return;
    }
    // The separators are collected first and deleted afterwards, because deleting a component
    // takes it out of the form's list and would shift the indexes of a loop still walking it.
    std::vector<TComponent*> Separadores;
    for (int I = 0; I < FForm->ComponentCount(); ++I) {
        if (dynamic_cast<TnFraGrupoSeparador*>(FForm->Components(I)) != nullptr) {
            Separadores.push_back(FForm->Components(I));
        }
    }
    for (TComponent* C : Separadores) {
        delete C;
    }
}

// --- Runs -----------------------------------------------------------------------------------------

void TnDMPowerParam::ExecutarExterno() {
    // Without separators the run happens here and now, and its exceptions reach the caller. With
    // them this method returns before the first combination has run, and errors are handled in
    // PassoSeparador instead.
    if (!npqPowerParam->MontarSeparadores()) {
        ExecutarPadrao();
        return;
    }
    LimparMensagens();
    if (auto* Form = dynamic_cast<TnFrmVisPower*>(FForm)) {
        Form->DesabilitarControlsExecutarParalelo();
    }
    FSituacaoQuebra = nrqPrimeira;
    // The combinations counted from the separators' values: walking them with SeparadoresNext
    // would spend the set's one restore of the values from before the split.
    Integer Combinacoes = 1;
    for (Integer I = 0; I < npqPowerParam->SeparadoresCount(); ++I) {
        // A separator without values counts as one, so it does not turn the product into zero. Two
        // separators with 3 and 2 values give 6 combinations; N is then 5 and the loop from 0 to 5
        // queues 6 steps.
        Combinacoes *= std::max<Integer>(1, npqPowerParam->Separadores(I)->SeparadorValoresCount());
    }
    const Integer N = Combinacoes - 1;
    npqPowerParam->SeparadoresFirst();
    // One step per combination, queued to the main thread in order; a failing step ends the
    // split (the values from before it back) and the later steps do nothing.
    auto Falhou = std::make_shared<bool>(false);
    // The steps hold only a weak reference to the module's cell. They run later, when the form may
    // have been closed, so each one checks that the module still exists before calling it.
    std::weak_ptr<TnDMPowerParam*> Vivo = FVivoParam;
    for (Integer I = 0; I <= N; ++I) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [Vivo, Falhou]() {
                if (auto P = Vivo.lock(); P && *P != nullptr) {
                    (*P)->PassoSeparador(Falhou);
                }
            },
            Qt::QueuedConnection);
    }
}

void TnDMPowerParam::PassoSeparador(std::shared_ptr<bool> AFalhou) {
    if (*AFalhou) {
        return;
    }
    // The step is called from Qt's event loop, through which no exception may pass. A failure is
    // therefore dealt with here and shown in the tree, else in the list, else by the application's
    // handler.
    try {
        ExecutarParalelo();
    } catch (std::exception& E) {
        *AFalhou = true;
        npqPowerParam->RetornarSeparadores();
        FSituacaoQuebra = nrqUltima;
        // The controls that ExecutarExterno disabled are enabled here only when no parallel run is
        // still counted.
        if (auto* Form = dynamic_cast<TnFrmVisPower*>(FForm); Form != nullptr && ExecucoesParalelas() <= 0) {
            Form->HabilitarControlsDepoisExecutarParalelo();
        }
        if (TreeAtiva()) {
            MsgTree(ntMsgErro, QString::fromUtf8(E.what()));
        } else if (ListaAtiva()) {
            Msg(ntMsgErro, QString::fromUtf8(E.what()));
        } else {
            rtl::Application().HandleException(E, this);
        }
        return;
    }
    // Moves to the next combination only after the current one was started with its values. With
    // three combinations the first step runs as nrqPrimeira and the other two as nrqOutras;
    // nrqUltima is set when SeparadoresNext finds no more.
    FSituacaoQuebra = npqPowerParam->SeparadoresNext() ? nrqOutras : nrqUltima;
}

// 1. frames saved into the parameters with validation; 2. the own views emptied and put in a
// batch update; 3. the run notices ("Parar": a silent end); 4. logs, stopwatch, statistics;
// 5. the automatic transaction (id 1, nested, read-write) unless Oracle, NaoCriarTrans or the
// marker "ProcNaoTrans"; 6. the run wrapper, then Commit(1), or RollBack(1) when it raised;
// 7. the sequence control, the statistics text, the end log line; always: the batch updates
// ended, error nodes expanded, the transaction and timing lines.
void TnDMPowerParam::ExecutarPadrao() {
    if (TemFrames(npqPowerParam)) {
        npqPowerParam->DisplayParamsSave(nullptr, true);
    }
    LimparMsgLista();
    LimparMsgTreeLista();
    TListView* Lista = FMsgLista != nullptr ? MsgListView() : nullptr;
    TTreeView* Arvore = FMsgTreeExibir && FMsgTreeLista != nullptr ? MsgTreeView() : nullptr;
    if (Lista != nullptr) {
        Lista->Items()->BeginUpdate();
    }
    if (Arvore != nullptr) {
        Arvore->Items()->BeginUpdate();
    }
    bool Executou = false;
    bool Trans = false;
    QString Estatisticas;
    TnTempo Tempo{};
    // Shared ending of every way out: a stop at the notices, an exception and a normal end. Each
    // BeginUpdate above needs its EndUpdate here, or the view would stay frozen. The pointers were
    // taken before the run, so the same views are released even if the current ones were exchanged
    // meanwhile.
    auto Fim = [&]() {
        if (Lista != nullptr) {
            Lista->Items()->EndUpdate();
        }
        if (Arvore != nullptr) {
            if (FExpandirNodesErro) {
                ExpandirErros();
            }
            Arvore->Items()->EndUpdate();
        }
        // Executou is still false when the user stopped at the notices or the notice check raised;
        // no process ran then, so there is nothing to report.
        if (!Executou) {
            return;
        }
        AvisarTransacaoAutomatica(Trans);
        if (nUtil::EhUsoInterno() || EhClasseDll()) {
            AvisarTempo(nUtil::TempoDecorrido(Tempo), Estatisticas);
        }
    };
    try {
        const TnAvisos Avisos = PegarAviso(u'2');
        if (!Avisos.isEmpty()) {
            TnUtilAviso* Servico = nUtilAviso::PegarUtilAviso();
            // The answer is the position of the chosen button: 0 is "Continuar" and goes on,
            // anything else ends the call without an error.
            if (Servico != nullptr &&
                Servico->ShowAvisos(Avisos, {QStringLiteral("Continuar"), QStringLiteral("Parar")}, 0) != 0) {
                Fim();
                return;
            }
        }
        Executou = true;
        const bool Logar = nUtil::EhLogar() || nUtil::EhLogarTempo();
        TnTempo TempoLog{};
        if (Logar) {
            const QString Linha = QStringLiteral(".E: ") + GetPowerParamToStr();
            nUtil::Logar(this, Linha);
            nUtil::LogarTempo(this, Linha);
            nUtil::IniciarTempo(TempoLog);
        }
        nUtil::RetirarTempoDialogo();
        nUtil::IniciarTempo(Tempo);
        // The statistics are read before the run, so that the description after it has a starting
        // point to work from.
        nUtilDB::TnEstatisticasBanco Antes;
        nUtilDB::PegarEstatisticasBanco(Antes);
        TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
        Trans = Conexao != nullptr && TipoConexao() != TTipoCon::Oracle && !NaoCriarTrans() &&
                !nUtilConfig::nConfig().ProcNaoTrans();
        // Called on success and on failure, so that each ".E:" line in the log gets its ".E. fim"
        // line with the time spent.
        auto LogFim = [&]() {
            if (Logar) {
                const QString Linha = QStringLiteral(".E. fim ") + nUtil::TempoDecorrido(TempoLog);
                nUtil::Logar(this, Linha);
                nUtil::LogarTempo(this, Linha);
            }
        };
        try {
            if (Trans) {
                Conexao->StartTransaction(1, true, false);
            }
            try {
                // The base class is named explicitly. An unqualified call would enter this class's
                // ExecutarExterno, which leads back to ExecutarPadrao without end.
                TnDMPower::ExecutarExterno();
            } catch (...) {
                if (Trans) {
                    Conexao->RollBack(1);
                }
                throw;
            }
            if (Trans) {
                Conexao->Commit(1);
            }
            // Runs after the commit, outside the inner try block: an error raised here, such as an
            // invalid company list, still reaches the caller but no longer rolls back the work of
            // the process.
            if (FControlarProcessos) {
                RegistrarExecucaoSequencia();
            }
            Estatisticas = nUtilDB::DescreverEstatisticasBanco(Antes);
        } catch (...) {
            LogFim();
            throw;
        }
        LogFim();
    } catch (...) {
        Fim();
        throw;
    }
    Fim();
}

// Opens the top-level nodes that have a collapsed error or warning directly below them, so the
// user sees these without searching. The kind of a message is recognised by its image index. The
// first such child is enough, since Expand(true) opens the whole branch.
void TnDMPowerParam::ExpandirErros() {
    TTreeView* Arvore = MsgTreeView();
    const Integer ImgErro = nListView_U::ImagemTipoMensagem(ntMsgErro);
    const Integer ImgAviso = nListView_U::ImagemTipoMensagem(ntMsgAviso);
    for (TTreeNode* No = Arvore->Items()->GetFirstNode(); No != nullptr; No = No->getNextSibling()) {
        if (No->Count() == 0 || No->Expanded()) {
            continue;
        }
        for (TTreeNode* F = No->getFirstChild(); F != nullptr; F = F->getNextSibling()) {
            if ((F->ImageIndex() == ImgErro || F->ImageIndex() == ImgAviso) && !F->Expanded()) {
                No->Expand(true);
                break;
            }
        }
    }
}

// Only a transaction that was used is reported (not one the marker or the kind left out).
void TnDMPowerParam::AvisarTransacaoAutomatica(bool AUsada) {
    if (!AUsada || NaoCriarTrans() || !nUtil::EhUsoInterno()) {
        return;
    }
    const QString Texto = QStringLiteral("Processo executado com transação automática");
    if (FMsgLista != nullptr) {
        Msg(80, Texto);
    } else if (FMsgTreeLista != nullptr) {
        MsgTree(80, Texto, nullptr);
    } else {
        CriarMsgLista(FForm, dynamic_cast<TWinControl*>(FForm));
        // The switch has to be set as well as the view created, because Msg drops its text while
        // FMsgExibir is false.
        FMsgExibir = true;
        Msg(80, Texto);
    }
}

// Creates a list only when neither view exists; AvisarTransacaoAutomatica runs earlier and may
// already have made one. If both views exist, both get the lines.
void TnDMPowerParam::AvisarTempo(const QString& ATempo, const QString& AEstatisticas) {
    const QString Linha = QStringLiteral("Tempo gasto: ") + ATempo;
    if (FMsgLista == nullptr && FMsgTreeLista == nullptr) {
        CriarMsgLista(FForm, dynamic_cast<TWinControl*>(FForm));
        FMsgExibir = true;
    }
    if (FMsgLista != nullptr) {
        Msg(80, Linha);
        Msg(80, AEstatisticas);
    }
    if (FMsgTreeLista != nullptr) {
        MsgTree(80, Linha, nullptr);
        MsgTree(80, AEstatisticas, nullptr);
    }
}

void TnDMPowerParam::Executar() {
    TnDMPower::Executar();
    // Both hooks serve a single run: they are called around the return to the first page, once the
    // base class's Executar has ended, and are then emptied so that the next run does not repeat
    // them.
    if (AntesProximaExecucao) {
        AntesProximaExecucao(this);
    }
    if (npqPowerParam->FindAction(QStringLiteral("ActFocusFirstPage")) != nullptr) {
        npqPowerParam->ExecutarAction(QStringLiteral("ActFocusFirstPage"));
    }
    if (DepoisProximaExecucao) {
        DepoisProximaExecucao(this);
    }
    AntesProximaExecucao = nullptr;
    DepoisProximaExecucao = nullptr;
}

void TnDMPowerParam::AntesExecutareAbrirTransacao() {
    TnDMPower::AntesExecutareAbrirTransacao();
    if (TemFrames(npqPowerParam)) {
        npqPowerParam->DisplayParamsSave(nullptr, true);
    }
}

// Acts on transaction 1, the same number ExecutarPadrao opens, so a long process can have its work
// committed in portions. Without a connection it does nothing.
void TnDMPowerParam::onCommitAutoTransaction() {
    if (nDMConexao_U::nDMConexao != nullptr) {
        nDMConexao_U::nDMConexao->ForceCommitStartTransactionPorTempo(1);
    }
}

// Marks the process as executed for its companies and period. The companies come from the
// parameters, are replaced by those of a process group if one is given, and fall back to the
// active company. The checked list becomes a condition inside the SQL, while period and process
// name are bound as values.
void TnDMPowerParam::RegistrarExecucaoSequencia() {
    QString Empresas;
    QString Grupo;
    bool AchouEmpresa = false;
    // Walks from the last parameter to the first. For the company the last filled parameter wins
    // and blank ones are passed over; for the group every match overwrites the previous one, so
    // the match with the lowest index decides.
    for (Integer I = npqPowerParam->Count() - 1; I >= 0; --I) {
        TnpqParamItem* P = npqPowerParam->Params(I);
        if (!AchouEmpresa &&
            EhParamEmpresa(P, QStringLiteral("CODIGOEMPRESA"), QStringLiteral("CODIGOEMPRESA")) &&
            !P->Value().trimmed().isEmpty()) {
            Empresas = P->Value().trimmed();
            AchouEmpresa = true;
        }
        if (EhParamEmpresa(P, QStringLiteral("CODIGOGRUPOPROC"), QStringLiteral("CODIGOGRUPOPROC"))) {
            Grupo = P->Value().trimmed();
        }
    }
    bool Ok = false;
    const Integer CodigoGrupo = Grupo.toInt(&Ok);
    // A blank, non-numeric or zero group leaves the company list as it was.
    if (Ok && CodigoGrupo != 0) {
        Empresas = nUtilDB::PegarEmpresasGrupoProc(CodigoGrupo, Empresas, true);
    }
    if (Empresas.isEmpty()) {
        Empresas = VarExterna(npqPowerParam, QStringLiteral("gCodigoEmpresaAtiva")).trimmed();
    }
    // only numbers and ranges reach the SQL
    if (!ListaEmpresasValida(Empresas)) {
        throw Exception(
            QStringLiteral("Lista de empresas inválida para o controle de processos: \"%1\".").arg(Empresas));
    }
    QDate Competencia = QDate::fromString(
        VarExterna(npqPowerParam, QStringLiteral("gCompetCalculo")).trimmed(), QStringLiteral("dd/MM/yyyy"));
    // Without a valid period variable the first day of the current month is used: on 17/03/2024
    // that is 01/03/2024.
    if (!Competencia.isValid()) {
        const QDate Hoje = rtl::DateTimeToQDate(nUtil::DataHoraAtual());
        Competencia = QDate(Hoje.year(), Hoje.month(), 1);
    }
    QString Faixas = Empresas;
    // Only a hyphen between two digits is rewritten, so "1;3-5" becomes "1;3..5" and the filter
    // receives a single notation for ranges.
    Faixas.replace(QRegularExpression(QStringLiteral(R"((\d)\s*-\s*(\d))")), QStringLiteral("\\1..\\2"));
    const QString Condicao = nUtilInclusao::FilterIntervalIdent(
        {QStringLiteral("SequenciaProcessosExec.CodigoEmpresa")}, Faixas, {tiNumeric}, false, 0);
    QString SQL = nUtilDB::CarregarSQL(QStringLiteral("SequenciaProcessosUpd"));
    const Integer Pos = SQL.indexOf(QStringLiteral("%s"));
    // The condition takes the place of the first "%s" only; 2 is the length of that marker.
    if (Pos >= 0) {
        SQL.replace(Pos, 2, Condicao);
    }
    nUtilDB::ExecutarSQL(SQL,
                         QVariantList{QVariant(QDateTime(Competencia, QTime(0, 0))), PegarNomeProcesso()});
}

// --- Parameters -----------------------------------------------------------------------------------

QString TnDMPowerParam::Param(const QString& _ANome) {
    return npqPowerParam->Param(_ANome)->Value();
}

QString TnDMPowerParam::Param(Integer _AIndex) {
    return npqPowerParam->Params(_AIndex)->Value();
}

Integer TnDMPowerParam::ParamCount() const {
    return npqPowerParam->Count();
}

// The base class is asked first and the parameters serve as the second source, so a field known to
// the base hides a parameter of the same name. SetarValor keeps the same order, so that reading
// and writing reach the same place.
bool TnDMPowerParam::PegarValor(const QString& _ACampo, QVariant& _AValor) {
    if (TnDMPower::PegarValor(_ACampo, _AValor)) {
        return true;
    }
    TnpqParamItem* P = nDMPowerParam_U::ParamDoCampo(npqPowerParam, _ACampo);
    if (P == nullptr) {
        return false;
    }
    _AValor = P->Value();
    return true;
}

bool TnDMPowerParam::SetarValor(const QString& _ACampo, QVariant& _AValor) {
    if (TnDMPower::SetarValor(_ACampo, _AValor)) {
        return true;
    }
    TnpqParamItem* P = nDMPowerParam_U::ParamDoCampo(npqPowerParam, _ACampo);
    if (P == nullptr) {
        return false;
    }
    P->SetValue(_AValor.toString());
    return true;
}

// The list alternates name and value. A last name without a value is ignored: "A", "1", "B" sets
// only A.
void TnDMPowerParam::AssignParamsValues(const QStringList& _AParamsNomeValor) {
    for (qsizetype I = 0; I + 1 < _AParamsNomeValor.size(); I += 2) {
        const QString& Nome = _AParamsNomeValor[I];
        const QString& Valor = _AParamsNomeValor[I + 1];
        TnpqParamItem* P = npqPowerParam->ParamUnCheck(Nome);
        TnFraCtrlND* Frame = P != nullptr ? TnpqPowerParam::EdFindFieldControl(P) : nullptr;
        // The frame is updated along with the parameter. Otherwise the next save of the frames,
        // which comes before a run, would write the old screen value back over the new one.
        if (Frame != nullptr) {
            npqPowerParam->SetControlValue(Nome, Valor);
        }
        npqPowerParam->SetValues(Nome, Valor);
        if (Frame == nullptr && Nome.compare(QStringLiteral("IDREQUEST"), Qt::CaseInsensitive) == 0) {
            bool Ok = false;
            const qlonglong Id = Valor.trimmed().toLongLong(&Ok);
            // A request number that cannot be read as an integer is stored as 0.
            SetIDRequest(Ok ? Id : 0);
        }
    }
}

// Fills the parameters of ADMPower, not those of this object, from a map of names and values.
// Names without a parameter are skipped. Check box options are gathered first and written at the
// end, after the plain values.
void TnDMPowerParam::CarregarParamsValuesPowerParam(TnDMPowerParam* ADMPower, const QVariantMap& _AParams) {
    TnpqPowerParam* PP = ADMPower->npqPowerParam;
    QStringList Ordem;
    QHash<QString, QStringList> Opcoes;
    auto Definir = [PP](const QString& Alias, const QString& Texto) {
        if (TnpqPowerParam::EdFindFieldControl(PP->ParamUnCheck(Alias)) != nullptr) {
            PP->SetControlValue(Alias, Texto);
        }
        PP->ParamUnCheck(Alias)->SetValue(Texto);
    };
    for (auto It = _AParams.cbegin(); It != _AParams.cend(); ++It) {
        const QString& Nome = It.key();
        const Integer PosCheck = Nome.indexOf(QStringLiteral("_CHECKBOX_"));
        if (PosCheck >= 0) {
            const QString Alias = Nome.left(PosCheck);
            // The name is cut around "_CHECKBOX_", which has 10 characters: "pTipo_CHECKBOX_A"
            // gives the parameter pTipo and the option A. With A and B "true" and C "false", pTipo
            // ends as "A;B".
            const QString Opcao = Nome.mid(PosCheck + 10);
            if (PP->ParamUnCheck(Alias) == nullptr || It.value().toString() != u"true") {
                continue;
            }
            // The first ticked option empties the parameter, so that its earlier value does not
            // survive, and records the alias for the final pass. An alias without any ticked
            // option is never touched.
            if (!Opcoes.contains(Alias)) {
                Definir(Alias, QString());
                Ordem << Alias;
            }
            QStringList& Lista = Opcoes[Alias];
            if (!Lista.contains(Opcao, Qt::CaseInsensitive)) {
                Lista << Opcao;
            }
            continue;
        }
        if (PP->ParamUnCheck(Nome) == nullptr) {
            continue;
        }
        QString Texto = nUtilVariants::VariantParaTextoParam(It.value());
        if (Nome.compare(QStringLiteral("IDREQUEST"), Qt::CaseInsensitive) == 0) {
            bool Ok = false;
            const qlonglong Id = Texto.trimmed().toLongLong(&Ok);
            ADMPower->SetIDRequest(Ok ? Id : 0);
        }
        // Some values are markers that ask for a new temporary path. "DICARQUIVOSALVAR.pdf" is
        // recognised by its name without the suffix and yields a temporary file name with the
        // suffix "pdf"; the two folder markers must match the whole text and yield a new folder.
        const QFileInfo Info(Texto);
        const QString Base = Info.completeBaseName();
        const bool Arquivo = Base.compare(QStringLiteral("DICARQUIVOSALVAR"), Qt::CaseInsensitive) == 0;
        const bool Pasta = Texto.compare(QStringLiteral("DICDIRETORIO"), Qt::CaseInsensitive) == 0 ||
                           Texto.compare(QStringLiteral("DICDIRETORIOABRIR"), Qt::CaseInsensitive) == 0;
        if (Arquivo || Pasta) {
            const QString Temp = nUtil::PegarDirTemp();
            QDir().mkpath(Temp);
            const QString Novo = Arquivo ? nUtil::GerarNomeArquivoTemp(Temp, Nome, Info.suffix())
                                         : nUtil::CriarDiretorioTemp(Temp, Nome);
            // a name that could not be made must not become a path
            if (Novo == u"failed") {
                throw Exception(
                    QStringLiteral("Não foi possível criar %1 temporário para o parâmetro \"%2\" em \"%3\".")
                        .arg(Arquivo ? QStringLiteral("o arquivo") : QStringLiteral("a pasta"), Nome, Temp));
            }
            // The parts are joined without adding a separator, so it has to be contained in one of
            // them already.
            Texto = Temp + Novo;
        }
        Definir(Nome, Texto);
    }
    for (const QString& Alias : Ordem) {
        Definir(Alias, Opcoes.value(Alias).join(u';'));
    }
}

QString TnDMPowerParam::GetPowerParamToStr() {
    return nDMPowerParam_U::ParamsParaTexto(npqPowerParam);
}

namespace nDMPowerParam_U {

// Looks for the field name itself first, then for the same name with "p" before it:
// "CodigoEmpresa" also finds pCodigoEmpresa. Null when neither exists, which PegarValor and
// SetarValor turn into false.
TnpqParamItem* ParamDoCampo(TnpqPowerParam* AParams, const QString& ACampo) {
    TnpqParamItem* P = AParams->ParamUnCheck(ACampo);
    return P != nullptr ? P : AParams->ParamUnCheck(QStringLiteral("p") + ACampo);
}

QString ParamsParaTexto(TnpqPowerParam* AParams) {
    QStringList Linhas;
    for (Integer I = 0; I < AParams->Count(); ++I) {
        TnpqParamItem* P = AParams->Params(I);
        // Parameters whose text is blank are left out, so the log line written at the start of a
        // run lists only what was filled in.
        if (!P->Text().trimmed().isEmpty()) {
            Linhas << P->Alias() + u'=' + P->Text();
        }
    }
    return Linhas.join(QStringLiteral("\r\n"));
}

}  // namespace nDMPowerParam_U

TnStringArray TnDMPowerParam::PegarParamRelatorios(const QString& /*_ARelatorio*/) {
    QString Texto;
    for (Integer I = 0; I < npqPowerParam->Count(); ++I) {
        TnpqParamItem* P = npqPowerParam->Params(I);
        Texto += P->Alias() + u';' + P->Value() + u';';
    }
    TnStringArray R;
    // The text ends with ";", so splitting it leaves one empty entry at the end, which is removed:
    // "pA;1;pB;2;" gives four entries. Empty values in between keep their place, and without
    // parameters the result is empty.
    QStringList Partes = Texto.split(u';');
    if (!Partes.isEmpty()) {
        Partes.removeLast();
    }
    for (const QString& S : Partes) {
        R.push_back(S);
    }
    return R;
}

QString TnDMPowerParam::PegarTextParams() {
    // The frames are saved first, with validation, so the text holds what the form shows at this
    // moment and not the values of the last run.
    npqPowerParam->DisplayParamsSave(nullptr, true);
    return npqPowerParam->GetParamsToIni(npqPowerParam->PegarNomeSection(QString()));
}

// --- Parameter files and notices ------------------------------------------------------------------

QString TnDMPowerParam::AbrirParam(const QString& _AFileName) {
    const QString Nome = TnDMPower::AbrirParam(_AFileName);
    // An empty name from the base class means that there is no file to read; the parameters stay
    // unchanged.
    if (Nome.isEmpty()) {
        return Nome;
    }
    const QString Secao = npqPowerParam->PegarNomeSection(QString());
    npqPowerParam->LoadParamFromFile(Nome, Secao, false, QString());
    npqPowerParam->DisplayParamsLoad(nullptr);
    // With a "PathLog" argument on the command line, the change event is raised for every
    // parameter as if each had been edited. Its handlers may alter other parameters, so the file
    // is loaded a second time to make its values the final ones.
    if (!nUtilArquivo::GetCmdLineArg(QStringLiteral("PathLog"), QString(), u':').isEmpty() &&
        npqPowerParam->OnParamChange) {
        for (Integer I = 0; I < npqPowerParam->Count(); ++I) {
            npqPowerParam->OnParamChange(this, npqPowerParam->Params(I));
        }
        npqPowerParam->LoadParamFromFile(Nome, Secao, false, QString());
        npqPowerParam->DisplayParamsLoad(nullptr);
    }
    return Nome;
}

QString TnDMPowerParam::SalvarParam(const QString& _AFileName, bool _ASalvarComo) {
    const QString Nome = TnDMPower::SalvarParam(_AFileName, _ASalvarComo);
    if (Nome.isEmpty()) {
        return Nome;
    }
    npqPowerParam->DisplayParamsSave(nullptr, true);
    npqPowerParam->SaveParamToFile(Nome, npqPowerParam->PegarNomeSection(QString()), false);
    return Nome;
}

void TnDMPowerParam::AbrirParamsAviso(bool _AValidar) {
    TnDMPower::AbrirParamsAviso(_AValidar);
    // The notice's file may be absent, and the parameters then keep their values. _AValidar
    // concerns only the base class.
    if (auto Ini = PegarIniParamsAviso()) {
        npqPowerParam->LoadParamFromIni(*Ini, npqPowerParam->PegarNomeSection(QString()), QString());
        npqPowerParam->DisplayParamsLoad(nullptr);
    }
}

// --- Messages -------------------------------------------------------------------------------------

bool TnDMPowerParam::ListaAtiva() const {
    return FMsgExibir && FMsgLista != nullptr;
}

bool TnDMPowerParam::TreeAtiva() const {
    return FMsgTreeExibir && FMsgTreeLista != nullptr;
}

// The list belongs to _AOwner, usually the form, while the splitter belongs to this module.
// Because the form can destroy the list first, FreeNotification is needed for Notification to
// clear FMsgLista.
void TnDMPowerParam::CriarMsgLista(TComponent* _AOwner, TWinControl* _AParent) {
    auto* Lista = new TnFraListaMensagem(_AOwner);
    Lista->SetParent(_AParent);
    Lista->Configurar({QStringLiteral("Mensagem")});
    auto* Divisor = new TnSplitter(this);
    Divisor->SetParent(_AParent);
    Divisor->SetAlign(alBottom);
    Lista->SetSplitter(Divisor);
    FMsgLista = Lista;
    Lista->FreeNotification(this);
}

void TnDMPowerParam::CriarMsgTreeLista(TComponent* _AOwner, TWinControl* _AParent) {
    auto* Arvore = new TnFraListaMensagemTree(_AOwner);
    Arvore->SetParent(_AParent);
    Arvore->OnClickLink = [this](TnTreeLink* L) { AbrirLinkMensagem(L); };
    auto* Divisor = new TnSplitter(this);
    Divisor->SetParent(_AParent);
    Divisor->SetAlign(alBottom);
    Arvore->SetSplitter(Divisor);
    FMsgTreeLista = Arvore;
    Arvore->FreeNotification(this);
}

void TnDMPowerParam::LimparMsgLista() {
    // Only a list owned by this module's own form is emptied. A list lent by another module holds
    // that module's messages, which must survive a run started from here.
    if (FMsgExibir && FMsgLista != nullptr && FForm != nullptr && FMsgLista->Owner() == FForm) {
        FMsgLista->LimparListaMensagem();
    }
}

void TnDMPowerParam::LimparMsgTreeLista() {
    if (FMsgTreeExibir && FMsgTreeLista != nullptr && FForm != nullptr && FMsgTreeLista->Owner() == FForm) {
        FMsgTreeLista->LimparListaMensagem();
    }
}

// Clears one view only, the tree having precedence over the list, whereas ExecutarPadrao calls
// both clearing methods.
void TnDMPowerParam::LimparMensagens() {
    if (FMsgTreeExibir) {
        LimparMsgTreeLista();
    } else if (FMsgExibir) {
        LimparMsgLista();
    }
}

void TnDMPowerParam::ExtrasErro(const std::function<void(TnTipoMensagem, const QString&)>& AAdd) {
    if (!nUtil::EhUsoInterno()) {
        return;
    }
    // There is a current exception only while a catch block is being handled. Throwing it again is
    // the way to learn its type: the library's Exception must be caught before std::exception to
    // give its own message and class name. Outside a catch block only the stack text is added.
    if (std::exception_ptr Atual = std::current_exception()) {
        try {
            std::rethrow_exception(Atual);
        } catch (const Exception& E) {
            AAdd(ntMsgErro, E.Message());
            AAdd(ntMsgErro, QString::fromLatin1(E.ClassName()));
        } catch (const std::exception& E) {
            AAdd(ntMsgErro, QString::fromUtf8(E.what()));
            AAdd(ntMsgErro, QStringLiteral("std::exception"));
        } catch (...) {
        }
    }
    AAdd(ntMsgInformacao, nUtil::PegarPilhaExcecao());
}

void TnDMPowerParam::Msg(const QString& _AMensagem) {
    if (ListaAtiva()) {
        FMsgLista->Mensagem(_AMensagem);
    }
}

void TnDMPowerParam::Msg(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem) {
    if (!ListaAtiva()) {
        return;
    }
    FMsgLista->Mensagem(_AnTipoMensagem, _AMensagem);
    if (_AnTipoMensagem == ntMsgErro) {
        // The extra lines go straight to the list and not through Msg; they are of the error kind
        // too and would otherwise call ExtrasErro again without end.
        ExtrasErro([this](TnTipoMensagem T, const QString& S) { FMsgLista->Mensagem(T, S); });
    }
}

void TnDMPowerParam::Msg(Integer _AImageIndex, const QString& _AMensagem) {
    if (ListaAtiva()) {
        FMsgLista->Mensagem(_AImageIndex, _AMensagem);
    }
}

TTreeNode* TnDMPowerParam::MsgTree(const QString& _AMensagem, TTreeNode* _AItem) {
    // While the tree is inactive the given parent is returned instead of a new node. Callers can
    // pass the result on as a parent, and the overloads below recognise by it that nothing was
    // added.
    return TreeAtiva() ? FMsgTreeLista->Mensagem(_AMensagem, _AItem) : _AItem;
}

TTreeNode* TnDMPowerParam::MsgTree(Integer _AImageIndex, const QString& _AMensagem, TTreeNode* _AItem) {
    return TreeAtiva() ? FMsgTreeLista->Mensagem(_AImageIndex, _AMensagem, _AItem) : _AItem;
}

TTreeNode* TnDMPowerParam::MsgTree(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem,
                                   TTreeNode* _AItem) {
    if (!TreeAtiva()) {
        return _AItem;
    }
    TTreeNode* No = FMsgTreeLista->Mensagem(_AnTipoMensagem, _AMensagem, _AItem);
    if (_AnTipoMensagem == ntMsgErro && No != nullptr) {
        ExtrasErro([this, No](TnTipoMensagem T, const QString& S) { FMsgTreeLista->Mensagem(T, S, No); });
    }
    return No;
}

TTreeNode* TnDMPowerParam::MsgTree(const QString& _AMensagem, const std::exception& _AException,
                                   TTreeNode* _AItem) {
    const auto* E = dynamic_cast<const Exception*>(&_AException);
    const QString Texto =
        _AMensagem.trimmed() + u' ' + (E != nullptr ? E->Message() : QString::fromUtf8(_AException.what()));
    TTreeNode* No = MsgTree(ntMsgErro, Texto, _AItem);
    auto* NoLink = dynamic_cast<TnTreeNode*>(No);
    // When the result equals the parent, no node was created; going on would attach the link to
    // the parent's message.
    if (NoLink == nullptr || No == _AItem) {
        return No;
    }
    // The exception's class decides the link: EnLinkDP gives a process link with its filter,
    // another EnLink a link of the other kind. Suggested values for new records exist only in
    // EnLinkDM, hence the further test.
    if (const auto* DP = dynamic_cast<const EnLinkDP*>(&_AException)) {
        NoLink->AddLinkDP(DP->ClassLink())->Filtrar(DP->Filtrar());
    } else if (const auto* Link = dynamic_cast<const EnLink*>(&_AException)) {
        TnTreeLinkDM* L = NoLink->AddLinkDM(Link->ClassLink());
        L->Filtrar(Link->Filtrar());
        if (const auto* DM = dynamic_cast<const EnLinkDM*>(Link)) {
            L->Sugerir(DM->Sugerir());
        }
    }
    return No;
}

TTreeNode* TnDMPowerParam::MsgTree(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem,
                                   const QString& _ALinkSite, TTreeNode* _AItem) {
    TTreeNode* No = MsgTree(_AnTipoMensagem, _AMensagem.trimmed(), _AItem);
    if (auto* NoLink = dynamic_cast<TnTreeNode*>(No);
        NoLink != nullptr && No != _AItem && !_ALinkSite.isEmpty()) {
        NoLink->AddLinkExterno(_ALinkSite);
    }
    return No;
}

TTreeNode* TnDMPowerParam::MsgTree(const QString& _AChave, TnTipoMensagem _ATipoMensagem,
                                   const QString& _ADescricao, TnTipoMensagem _ATipoMensagemParent,
                                   const QString& _ADescricaoParent) {
    // Unlike the other overloads, this one returns null while the tree is inactive, since it has
    // no parent node to hand back.
    if (!TreeAtiva()) {
        return nullptr;
    }
    if (FMsgTreeGerenciador == nullptr) {
        FMsgTreeGerenciador = new TnMsgTreeGerenciador(this);
    } else if (MsgTreeView()->Items()->Count() == 0) {
        FMsgTreeGerenciador->Clear();
    }
    return FMsgTreeGerenciador->MsgTree(_AChave, _ATipoMensagem, _ADescricao, _ATipoMensagemParent,
                                        _ADescricaoParent);
}

void TnDMPowerParam::GuardarMsgLista(TnFraListaMensagem* _AMsgLista) {
    Emprestar(FMsgLista, FOldMsgLista, _AMsgLista, this);
}

void TnDMPowerParam::RetornarMsgLista() {
    Devolver(FMsgLista, FOldMsgLista);
}

void TnDMPowerParam::GuardarMsgTreeLista(TnFraListaMensagemTree* _AMsgTreeLista) {
    Emprestar(FMsgTreeLista, FOldMsgTreeLista, _AMsgTreeLista, this);
}

void TnDMPowerParam::RetornarMsgTreeLista() {
    Devolver(FMsgTreeLista, FOldMsgTreeLista);
}

TTreeNode* TnDMPowerParam::GetLastMsgItem() const {
    return FMsgTreeLista != nullptr ? MsgTreeView()->Selected() : nullptr;
}

void TnDMPowerParam::MsgSelected(TTreeNode* _AItem) {
    if (FMsgTreeLista != nullptr) {
        MsgTreeView()->SetSelected(_AItem);
    }
}

QString TnDMPowerParam::GetLogSaida() {
    if (FMsgTreeLista == nullptr || MsgTreeView()->Items()->Count() == 0) {
        return QString();
    }
    return nUtilMsgTree_U::PegarTreeViewToXML()->GetTextoFormatado(MsgTreeView()) +
           QStringLiteral("\r\n\r\n\r\n");
}

void TnDMPowerParam::AbrirLinkMensagem(TnTreeLink* _ALink) {
    // Links without a class name, such as those to a site, are not opened here.
    if (_ALink == nullptr || _ALink->ClassLink().isEmpty()) {
        return;
    }
    const QString Classe = _ALink->ClassLink();
    TnDM* DM = nUtilForm::CriarDMSufixo(Classe, nullptr, SufixoLink);
    // DestruirDM frees the module's form; a module its form does not take along goes too.
    auto Destruir = [this, &Classe, DM]() {
        FTreeLinkDM = nullptr;
        // Read before DestruirDM, because the module may be gone afterwards. Its address is then
        // only compared with the list of living modules and used again only if found there.
        const bool TinhaForm = DM != nullptr && DM->FForm != nullptr;
        nUtilForm::DestruirDM(Classe, SufixoLink);
        const auto Vivos = TnDM::ModulosVivos();
        if (DM != nullptr && std::find(Vivos.begin(), Vivos.end(), DM) != Vivos.end()) {
            if (TinhaForm) {
                // The form was already freed by DestruirDM, so the pointer is cleared before the
                // module's destructor can use it.
                DM->FForm = nullptr;
            }
            delete DM;
        }
    };
    try {
        // The class of the created module chooses the way it is shown. A module of neither kind is
        // destroyed without being displayed. Both methods show their form modally, so the module
        // is no longer in use when Destruir runs.
        if (dynamic_cast<TnDMClientDataSet*>(DM) != nullptr) {
            MostrarLinkCadastro(DM, _ALink);
        } else if (auto* DP = dynamic_cast<TnDMPowerParam*>(DM)) {
            MostrarLinkProcesso(DP, _ALink);
        }
    } catch (...) {
        Destruir();
        throw;
    }
    Destruir();
    DepoisMostrarLink();
}

void TnDMPowerParam::MostrarLinkCadastro(TnDM* _ADM, TnTreeLink* _ALink) {
    auto* Link = dynamic_cast<TnTreeLinkDM*>(_ALink);
    auto* DM = dynamic_cast<TnDMClientDataSet*>(_ADM);
    if (Link == nullptr || DM == nullptr) {
        return;
    }
    // Kept for LinkAfterInsert, which runs while the form is open and reads the suggested values
    // from this link. Destruir sets it back to null.
    FTreeLinkDM = Link;
    DM->ConfigSobDemanda();
    auto* Form = dynamic_cast<TCustomForm*>(DM->CriarForm());
    if (Form != nullptr) {
        Form->SetWindowState(wsNormal);
        Form->SetPosition(poScreenCenter);
    }
    TnClientDataSet* DS = DM->nClientDataSet;
    const TnLinkFieldValues* Filtro = Link->Filtrar();
    if (Filtro != nullptr && !Filtro->KeyFields().isEmpty()) {
        QStringList Partes;
        // Field names and values are paired by position: "CODIGO;ANO" becomes two comparisons
        // joined with "and", each value written by ValorParaSQL.
        const QStringList Campos = Filtro->KeyFields().split(u';');
        for (int I = 0; I < Campos.size(); ++I) {
            Partes << Campos[I] + QStringLiteral(" = ") + nUtil::ValorParaSQL(ValorLink(Filtro, I));
        }
        // EmptyDataSet needs an open dataset. Emptying it before the fetch leaves only the records
        // the link points to.
        if (!DS->Active()) {
            DS->Open();
        }
        DS->EmptyDataSet();
        DM->FetchRegistros(Partes.join(QStringLiteral(" and ")), QString(), QString(), QString(), QString(),
                           QString(), QString(), 0, 0);
    }
    const TnLinkFieldValues* Sugestao = Link->Sugerir();
    if (Sugestao != nullptr && !Sugestao->KeyFields().isEmpty()) {
        // The module's own handler is saved and called from LinkAfterInsert, so hooking in here
        // does not switch off its defaults.
        FAfterInsertDMLink = DS->AfterInsert;
        DS->AfterInsert = [this](TDataSet* D) { LinkAfterInsert(D); };
    }
    DM->RefreshDetalhes();
    if (Form != nullptr) {
        Form->ShowModal();
    }
}

void TnDMPowerParam::LinkAfterInsert(TDataSet* DataSet) {
    // The module's own handler runs first, so the link's suggestions are written over its
    // defaults. Suggested fields that the dataset lacks are skipped.
    if (FAfterInsertDMLink) {
        FAfterInsertDMLink(DataSet);
    }
    if (FTreeLinkDM == nullptr || FTreeLinkDM->Sugerir() == nullptr) {
        return;
    }
    const TnLinkFieldValues* S = FTreeLinkDM->Sugerir();
    const QStringList Campos = S->KeyFields().split(u';');
    for (int I = 0; I < Campos.size(); ++I) {
        if (TField* F = DataSet->FindField(Campos[I])) {
            F->SetValue(ValorLink(S, I));
        }
    }
}

void TnDMPowerParam::MostrarLinkProcesso(TnDMPowerParam* _ADM, TnTreeLink* _ALink) {
    _ADM->LimparParamsINI();
    auto* Form = dynamic_cast<TCustomForm*>(_ADM->CriarForm());
    const TnLinkFieldValues* Filtro = _ALink->Filtrar();
    if (Filtro != nullptr && !Filtro->KeyFields().isEmpty()) {
        const QStringList Campos = Filtro->KeyFields().split(u';');
        for (int I = 0; I < Campos.size(); ++I) {
            const QVariant V = ValorLink(Filtro, I);
            // Names without a parameter are skipped and a null value becomes an empty text. The
            // values are set on the parameters and reach the frames through DisplayParamsLoad
            // below, before the form opens; nothing here starts the process.
            if (TnpqParamItem* P = _ADM->npqPowerParam->ParamUnCheck(Campos[I])) {
                P->SetValue(V.isNull() ? QString() : V.toString());
            }
        }
    }
    _ADM->npqPowerParam->DisplayParamsLoad(nullptr);
    if (Form != nullptr) {
        Form->SetPosition(poMainFormCenter);
        Form->ShowModal();
    }
}

// --- IProcessoVisual ------------------------------------------------------------------------------

TListView* TnDMPowerParam::MsgListView() const {
    return FMsgLista != nullptr ? FMsgLista->nListView : nullptr;
}

TTreeView* TnDMPowerParam::MsgTreeView() const {
    return FMsgTreeLista != nullptr ? FMsgTreeLista->nTreeView : nullptr;
}

void TnDMPowerParam::AddMsgLista(const QString& ATexto, TnTipoMensagem ATipo, Integer AImagem) {
    // An image index of 0 or more takes precedence and ATipo is then ignored, which also means
    // that no exception details are added for errors. A negative index selects the message kind.
    if (AImagem >= 0) {
        Msg(AImagem, ATexto);
    } else {
        Msg(ATipo, ATexto);
    }
}

void TnDMPowerParam::AddMsgTree(const QString& ATexto, TnTipoMensagem ATipo, Integer AImagem) {
    if (AImagem >= 0) {
        MsgTree(AImagem, ATexto, nullptr);
    } else {
        MsgTree(ATipo, ATexto, nullptr);
    }
}

// Clears the pointers to views that are being destroyed. When a lent view goes, the own one stays
// in its slot and can still be returned; when the one set aside goes, its slot is emptied so that
// RetornarMsgLista or RetornarMsgTreeLista cannot bring back a dead view.
void TnDMPowerParam::Notification(TComponent* AComponent, TOperation Operation) {
    TnDMPower::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FForm) {
        FMsgLista = nullptr;
        FMsgTreeLista = nullptr;
        FOldMsgLista = nullptr;
        FOldMsgTreeLista = nullptr;
    }
    if (AComponent == FMsgLista) {
        FMsgLista = nullptr;
    }
    if (AComponent == FOldMsgLista) {
        FOldMsgLista = nullptr;
    }
    if (AComponent == FMsgTreeLista) {
        FMsgTreeLista = nullptr;
    }
    if (AComponent == FOldMsgTreeLista) {
        FOldMsgTreeLista = nullptr;
    }
}
