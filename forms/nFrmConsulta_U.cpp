/*
 * Searches and filters the records of a client dataset from typed parameters. Choosing an order
 * fills FIndexFieldNames and FDescFields, and CriarCampos turns those fields into parameter
 * frames. A change in a frame restarts a timer, whose tick filters locally, goes to the nearest
 * key, finds the first match or, on demand, fetches from the server with the filter as SQL.
 * FFiltroPadrao is the base filter that the typed criteria are added to. FBuscando, FCancelar and
 * FStatus link a running fetch with the events handled while it reads. Settings are read on show
 * and written on close, before the dataset goes back to its default order.
 */
#include "forms/nFrmConsulta_U.h"

#include <QCoreApplication>
#include <algorithm>
#include <QVariantList>
#include <functional>

#include "core/nOperacoesClasse.h"
#include "core/nTimer_U.h"
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB/Exportar.h"
#include "data/util/nUtilDB/Filtros.h"
#include "data/util/nUtilDB/Registros.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nUtilForm.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"
#include "platform/db/Params.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/ActnList.h"
#include "ui/nActionList_U.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Mdi.h"
#include "ui/nInputDlg_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nPanel_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nSplitter_U.h"

namespace {

// Name of the one temporary index that carries descending fields. DefinicoesProprias hides it from
// the order selector, and PegarOrdemDesc and GravarCfgIndice recognise a descending order by it,
// so the three depend on this same text.
const QString DescFieldIndex = QStringLiteral("ixDescField");
const QString OrdemPadrao = QStringLiteral("Ordem Padrão");
const QString OrdemPersonalizada = QStringLiteral("Ordem Personalizada");

// Null for a null control or one without the interface. The loops over FramesParametros use the
// result without testing it, so whatever is put in the parameter box has to implement
// InFraControle.
InFraControle* Ctrl(TControl* AFrame) {
    return dynamic_cast<InFraControle*>(AFrame);
}

InFraComboBox* Combo(TControl* AFrame) {
    return dynamic_cast<InFraComboBox*>(AFrame);
}

// A missing frame gives -1, the same as no item chosen. FiltrarSim and MetodoAproximada compare
// with 0, so both answer false in that case.
Integer ItemDe(TControl* AFrame) {
    InFraComboBox* C = Combo(AFrame);
    return C != nullptr ? C->ItemIndex() : -1;
}

// An index out of range, such as the -1 from ItemDe, gives an empty text instead of an error.
QString TextoItem(TControl* AFrame, Integer AIndice) {
    InFraComboBox* C = Combo(AFrame);
    if (C == nullptr) {
        return QString();
    }
    const QStringList L = C->Itens();
    return AIndice >= 0 && AIndice < L.size() ? L[AIndice] : QString();
}

// DEFAULT_ORDER and CHANGEINDEX are the orders a client dataset keeps for itself; they are listed
// among its definitions but are no choice for the user.
bool EhEmbutido(const QString& ANome) {
    return ANome.compare(QLatin1String("DEFAULT_ORDER"), Qt::CaseInsensitive) == 0 ||
           ANome.compare(QLatin1String("CHANGEINDEX"), Qt::CaseInsensitive) == 0;
}

// The definitions behind the order selector's items from 2 on: the dataset's own, in order,
// without the built-in orders and the form's temporary descending index.
std::vector<const TIndexDef*> DefinicoesProprias(TClientDataSet* C) {
    // Element K is item K + 2 of the order selector. The pointers are borrowed from IndexDefs, so
    // what is needed from them has to be copied before an index is deleted or the definitions are
    // updated.
    std::vector<const TIndexDef*> L;
    if (C == nullptr) {
        return L;
    }
    for (Integer I = 0; I < C->IndexDefs()->Count(); ++I) {
        const TIndexDef* D = C->IndexDefs()->Items(I);
        if (!EhEmbutido(D->Name()) && D->Name().compare(DescFieldIndex, Qt::CaseInsensitive) != 0) {
            L.push_back(D);
        }
    }
    return L;
}

// Splits a field list at the semicolons, trimming names and dropping blank ones: " NOME ; ;UF"
// gives NOME and UF.
QStringList Campos(const QString& ALista) {
    QStringList L;
    for (const QString& S : ALista.split(u';', Qt::SkipEmptyParts)) {
        if (!S.trimmed().isEmpty()) {
            L << S.trimmed();
        }
    }
    return L;
}

// Runs F when the scope ends, also when an exception leaves it. F must be set and must not throw,
// since an exception out of a destructor ends the program.
struct Final {
    std::function<void()> F;
    ~Final() { F(); }
};

// The library's own Exception carries its text as a QString; for other exceptions what() is read
// as UTF-8.
QString MensagemDe(const std::exception& E) {
    const auto* X = dynamic_cast<const Exception*>(&E);
    return X != nullptr ? X->Message() : QString::fromUtf8(E.what());
}

QString TextoDe(TControl* AFrame) {
    return TextoItem(AFrame, ItemDe(AFrame));
}

// Looks for the exact text. When it is not listed the selection stays as it was and the result is
// false, which lets the caller fall back to a default.
bool SelecionarTexto(TControl* AFrame, const QString& ATexto) {
    InFraComboBox* C = Combo(AFrame);
    const Integer I = C != nullptr ? static_cast<Integer>(C->Itens().indexOf(ATexto)) : -1;
    if (I >= 0) {
        C->SetItemIndex(I);
    }
    return I >= 0;
}

// Compares after Campos has cleaned both lists, so "nome; UF" equals "NOME;uf". The order of the
// names counts: "NOME;UF" differs from "UF;NOME".
bool MesmosCampos(const QString& A, const QString& B) {
    return Campos(A).join(u';').compare(Campos(B).join(u';'), Qt::CaseInsensitive) == 0;
}

// Both the typed text and the record's value go through here before they are compared, so "jose"
// finds "JOSÉ".
QString Normalizar(const QString& S) {
    return nUtil::RemoverAcentos(S).toLower();
}

// The text a date, time or time-stamp key field takes: the typed value formatted back; empty
// when it is no such value.
QString TextoChaveData(TFieldType ATipo, const QString& ATexto, bool& AValido) {
    // AValido tells an unreadable text from a good one, since the text returned is empty only as a
    // consequence. The default branch serves ftTimeStamp, the third type FindOnChangeAtivar sends
    // here.
    TDateTime V;
    AValido = false;
    switch (ATipo) {
        case ftDate:
            AValido = rtl::TryStrToDate(ATexto, V);
            return AValido ? rtl::DateToStr(V) : QString();
        case ftTime:
            AValido = rtl::TryStrToTime(ATexto, V);
            return AValido ? rtl::TimeToStr(V) : QString();
        default:
            AValido = rtl::TryStrToDateTime(ATexto, V);
            return AValido ? rtl::DateTimeToStr(V) : QString();
    }
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFrmConsulta) {
    P.Method("nFraCtrlNDComboBoxIndicenComboBoxClick", &TnFrmConsulta::nFraCtrlNDComboBoxIndicenComboBoxClick);
    P.Method("nFraCtrlNDComboBoxMetodonComboBoxChange", &TnFrmConsulta::nFraCtrlNDComboBoxMetodonComboBoxChange);
    P.Method("nFraCtrlNDComboBoxFiltrarnComboBoxChange", &TnFrmConsulta::nFraCtrlNDComboBoxFiltrarnComboBoxChange);
    P.Method("nScrollBoxParamDblClick", &TnFrmConsulta::nScrollBoxParamDblClick);
    P.Method("nTimerTimer", &TnFrmConsulta::nTimerTimer);
}

TARNEX_CLASS_OPERATIONS(TnFrmConsulta)

TnFrmConsulta::TnFrmConsulta(TComponent* AOwner, TnAction* _AAction) : TnFrmVisDataSet(AOwner, _AAction) {
    FPanel = new TnPanel(this);
    FPanel->SetName(QStringLiteral("nPanel"));
    FPanel->SetCaption(QString());
    FPanel->SetParent(this);
    FPanel->SetAlign(alTop);
    FPanel->SetHeight(111);
    FSplitter = new TnSplitter(this);
    FSplitter->SetName(QStringLiteral("nSplitter"));
    FSplitter->SetParent(this);
    FSplitter->SetAlign(alTop);
    // Controls aligned to the top stack by their Top, so the splitter is placed at the panel's
    // lower edge to end up under it and not above.
    FSplitter->SetTop(FPanel->Top() + FPanel->Height());
    FPanelConfig = new TnPanel(this);
    FPanelConfig->SetName(QStringLiteral("nPanelConfig"));
    FPanelConfig->SetCaption(QString());
    FPanelConfig->SetParent(FPanel);
    FPanelConfig->SetAlign(alLeft);
    FPanelConfig->SetWidth(200);
    FScrollBoxParam = new TnScrollBox(this);
    FScrollBoxParam->SetName(QStringLiteral("nScrollBoxParam"));
    FScrollBoxParam->SetParent(FPanel);
    FScrollBoxParam->SetAlign(alClient);
    FScrollBoxParam->OnDblClick = MakeEvent(this, &TnFrmConsulta::nScrollBoxParamDblClick);

    // The frame comes from a hook and may be null or no combo, hence the test before the first
    // item is set. The change handlers are attached further down, after the four selectors have
    // their initial items, so choosing those items runs none of this form's handlers.
    const auto Seletor = [this](const QString& ANome, const QString& ACaption, const QStringList& AItens,
                                Integer AInicial, const QString& AHint) -> TControl* {
        TControl* F = nGanchosFrame::GanchoCriarFraComboBox(this, FPanelConfig, ANome, ACaption, AItens, AHint);
        if (InFraComboBox* C = Combo(F)) {
            C->SetItemIndex(AInicial);
        }
        return F;
    };
    // Starts with no items and nothing chosen; SetClientDataSet fills it once there is a dataset
    // whose orders can be listed.
    FFraIndice = Seletor(QStringLiteral("nFraCtrlNDComboBoxIndice"), QStringLiteral("Índice"), {}, -1,
                         QStringLiteral("Escolha um índice ou selecione personalizado. Ctrl+I alternar o valor."));
    FFraMetodo = Seletor(QStringLiteral("nFraCtrlNDComboBoxMetodo"), QStringLiteral("Método"),
                         {QStringLiteral("Aproximada"), QStringLiteral("Parcial")}, 0,
                         QStringLiteral("Selecione o método de pesquisa, por aproximação ou parcial. Ctrl+M alternar o valor."));
    // The item order has meaning: FiltrarSim tests for item 0, "Sim", and MetodoAproximada for
    // item 0 of the method selector. Item 1 here makes "Não" the initial choice.
    FFraFiltrar = Seletor(QStringLiteral("nFraCtrlNDComboBoxFiltrar"), QStringLiteral("Filtrar"),
                          {QStringLiteral("Sim"), QStringLiteral("Não")}, 1,
                          QStringLiteral("Selecione se os registro devem ser filtrados na pesquisa. Ctrl+F alternar o valor."));
    FFraQuant = Seletor(QStringLiteral("nFraCtrlNDComboBoxQuant"), QStringLiteral("Quantidade"),
                        {QStringLiteral("30"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("1000"),
                         QStringLiteral("3000"), QStringLiteral("10000")},
                        2, QStringLiteral("Selecione a quantidade de registro devem vir do banco."));
    if (InFraControle* C = Ctrl(FFraIndice)) {
        C->SetControlOnChange(MakeEvent(this, &TnFrmConsulta::nFraCtrlNDComboBoxIndicenComboBoxClick));
    }
    if (InFraControle* C = Ctrl(FFraMetodo)) {
        C->SetControlOnChange(MakeEvent(this, &TnFrmConsulta::nFraCtrlNDComboBoxMetodonComboBoxChange));
    }
    if (InFraControle* C = Ctrl(FFraFiltrar)) {
        C->SetControlOnChange(MakeEvent(this, &TnFrmConsulta::nFraCtrlNDComboBoxFiltrarnComboBoxChange));
    }
    FLabelTem = new TnLabel(this);
    FLabelTem->SetName(QStringLiteral("nLabelTem"));
    FLabelTem->SetCaption(QString());
    FLabelTem->SetParent(FFraQuant != nullptr ? dynamic_cast<TWinControl*>(FFraQuant) : FPanelConfig);
    FLabelTem->SetVisible(false);
    if (FFraQuant != nullptr) {
        FFraQuant->SetVisible(false);
    }
    // Taken after the initial items were set: "Aproximada", "Não" and "500". GravarChave compares
    // with these texts and stores a setting only when it differs. The order's default is still
    // empty here and is replaced in SetClientDataSet.
    FIndicePadrao = TextoItem(FFraIndice, ItemDe(FFraIndice));
    FMetodoPadrao = TextoItem(FFraMetodo, ItemDe(FFraMetodo));
    FFiltrarPadrao = TextoItem(FFraFiltrar, ItemDe(FFraFiltrar));
    FQuantPadrao = TextoItem(FFraQuant, ItemDe(FFraQuant));

    FTimer = new TnTimer(this);
    FTimer->SetName(QStringLiteral("nTimer"));
    // Stays off until ParametroChange enables it; each tick switches it off again in nTimerTimer,
    // so it works as a one-shot delay.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(300);
    FTimer->SetOnTimer(MakeEvent(this, &TnFrmConsulta::nTimerTimer));

    const auto Acao = [this](const char* ANome, const QString& ACaption, const QString& AHint, const char* AAtalho,
                             void (TnFrmConsulta::*AHandler)(TObject*)) {
        return NovaAcao(QString::fromLatin1(ANome), ACaption, AHint, AAtalho, -1, MakeEvent(this, AHandler));
    };
    FFocoParam = Acao("actFocoParam", QStringLiteral("Foco Parâmetros"), QString(), "Ctrl+D",
                      &TnFrmConsulta::actFocoParamExecute);
    FTrocaFiltro = Acao("actTrocaFiltro", QStringLiteral("Troca Filtro"), QString(), "Ctrl+F",
                        &TnFrmConsulta::actTrocaFiltroExecute);
    FTrocaMetodo = Acao("actTrocaMetodo", QStringLiteral("Troca Método"), QString(), "Ctrl+M",
                        &TnFrmConsulta::actTrocaMetodoExecute);
    FTrocaIndice = Acao("actTrocaIndice", QStringLiteral("Troca Índice"), QString(), "Ctrl+I",
                        &TnFrmConsulta::actTrocaIndiceExecute);
    FLimparFiltroPadrao = Acao("ActLimparFiltroPadrao", QStringLiteral("Filtro Padrão"),
                               QStringLiteral("Ativar / Desativar o filtro padrão"), "Ctrl+L",
                               &TnFrmConsulta::ActLimparFiltroPadraoExecute);
    FCancelarFiltro = Acao("actCancelarFiltro", QStringLiteral("Cancelar Filtro"), QString(), "Esc",
                           &TnFrmConsulta::actCancelarFiltroExecute);
    FPesquisar = Acao("actPesquisar", QStringLiteral("Pesquisar"),
                      QStringLiteral("Pesquisa por um texto específico nos dados da consulta"), "Ctrl+S",
                      &TnFrmConsulta::actPesquisarExecute);
    FPesquisarNext = Acao("actPesquisarNext", QStringLiteral("Pesquisar Próximo"),
                          QStringLiteral("Pesquisa novamente pelo texto informado"), "F3",
                          &TnFrmConsulta::actPesquisarNextExecute);
    // Ctrl+F switches the filter here; the favourites' "Adicionar" gives it up.
    for (Integer I = 0; I < nActionListFavoritos()->ActionCount(); ++I) {
        auto* A = dynamic_cast<TCustomAction*>(nActionListFavoritos()->Actions(I));
        if (A != nullptr && A->ShortCut() == FTrocaFiltro->ShortCut()) {
            A->SetShortCut(scNone);
        }
    }
    FExportarArquivo = Acao("ActExportarArquivo", QStringLiteral("Exportar"),
                            QStringLiteral("Exporta os registros da consulta para um arquivo"), "Ctrl+E",
                            &TnFrmConsulta::ActExportarArquivoExecute);
    FCopiaRegistro = Acao("actCopiaRegistro", QStringLiteral("Copiar Registro"),
                          QStringLiteral("Copia o registro atual para a área de transferência"), "Ctrl+Shift+C",
                          &TnFrmConsulta::actCopiaRegistroExecute);
    NovoBotao(QStringLiteral("ToolSepConsulta"), nullptr, true);
    NovoBotao(QStringLiteral("ToolBtnLimparFiltroPadrao"), FLimparFiltroPadrao, false);
    NovoBotao(QStringLiteral("ToolBtnPesquisar"), FPesquisar, false);
    NovoBotao(QStringLiteral("ToolBtnPesquisarNext"), FPesquisarNext, false);

    // Takes the place of the handler the data source had; nDatasourceDataChangeConsulta calls
    // nDatasourceDataChange itself so that its work still happens.
    nDatasource()->OnDataChange = MakeEvent(this, &TnFrmConsulta::nDatasourceDataChangeConsulta);
}

TnFrmConsulta::~TnFrmConsulta() {
    // Called while the object is still a TnFrmConsulta. Once this body ends, a virtual call made
    // from a base destructor no longer reaches the overrides of this class.
    BeforeDestruction();
}

QString TnFrmConsulta::SelfTest(const TnStringArray& AValores, const TnStringArray& ACampos) {
    return TnFrmVisDataSet::SelfTest(AValores, ACampos) + QStringLiteral("#OK");
}

// Null when there is no dataset or when it is not a TClientDataSet; the callers test for it before
// they touch indexes or filters.
TClientDataSet* TnFrmConsulta::CDS() const {
    return dynamic_cast<TClientDataSet*>(ClientDataSet());
}

// A true answer also means that CDS() is not null.
bool TnFrmConsulta::TemCampos() const {
    TClientDataSet* C = CDS();
    return C != nullptr && C->Fields()->Count() > 0;
}

bool TnFrmConsulta::FiltrarSim() const {
    return ItemDe(FFraFiltrar) == 0;
}

bool TnFrmConsulta::MetodoAproximada() const {
    return ItemDe(FFraMetodo) == 0;
}

QList<TControl*> TnFrmConsulta::FramesParametros() const {
    return nGanchosFrame::FramesDe(FScrollBoxParam);
}

// Climbs from the focused control to the direct child of the parameter box, because the focus
// usually sits on an editor inside the frame. Null when the focus is elsewhere. The filters use
// the result as the last frame whose criterion counts.
TControl* TnFrmConsulta::FrameFocado() const {
    TControl* C = FocusedControl() != nullptr ? FocusedControl() : ActiveControl();
    while (C != nullptr && C->Parent() != FScrollBoxParam) {
        C = C->Parent();
    }
    return C;
}

// Stores the names without touching the dataset; they take effect when the order handler next runs
// with the personalised order or builds the frames.
void TnFrmConsulta::SetIndexFieldNamesForm(const QString& Value) {
    FIndexFieldNames = Campos(Value);
}

// ---- Binding ------------------------------------------------------------------------------------

void TnFrmConsulta::SetClientDataSet(TnClientDataSet* Value) {
    // The old dataset gets its own handlers back before the base class switches to the new one;
    // afterwards FDataSetEventos would be needed for the new dataset.
    RestaurarEventos();
    TnFrmVisDataSet::SetClientDataSet(Value);
    TClientDataSet* C = CDS();
    if (C == nullptr) {
        return;
    }
    // A default filter already stored with its aliases wins over the text the dataset brings,
    // which may lack them.
    FFiltroPadrao = !FFiltroPadraoComAlias.isEmpty() ? FFiltroPadraoComAlias : C->Filter();
    if (InFraComboBox* Indice = Combo(FFraIndice)) {
        const QString Caption = TnDataSetHelper::GetOrdemCaption(C);
        // Fixes the item layout that the order code relies on: 0 is the default order, 1 the
        // personalised one, and own definitions start at 2. With no caption and the indexes IX_COD
        // and IX_NOME the list is "Ordem Padrão", "Ordem Personalizada", "IX_COD", "IX_NOME".
        QStringList Itens{Caption.isEmpty() ? OrdemPadrao : Caption, OrdemPersonalizada};
        for (const TIndexDef* D : DefinicoesProprias(C)) {
            Itens << D->Name();
        }
        Indice->SetItens(Itens);
        FIndicePadrao = Itens.first();
    }
    MostrarModoDemanda();
    // A named index leaves FIndexFieldNames alone; the fields are taken from the dataset only when
    // it is ordered by a field list.
    if (!C->IndexName().isEmpty()) {
        return;
    }
    if (!C->IndexFieldNames().isEmpty()) {
        FIndexFieldNames = Campos(C->IndexFieldNames());
    }
}

void TnFrmConsulta::SetarEventosClientDataSet() {
    TnFrmVisDataSet::SetarEventosClientDataSet();
    TDataSet* D = ClientDataSet();
    // The flag keeps a second call from saving this form's own handlers as the dataset's
    // originals. ClientDataSetBeforeRefresh calls the saved handler, so it would then call itself
    // without end.
    if (D == nullptr || FEventosInstalados) {
        return;
    }
    FOnClientDataSetFilterRecord = D->OnFilterRecord;
    FBeforeRefresh = D->BeforeRefresh;
    D->OnFilterRecord = MakeEvent(this, &TnFrmConsulta::ClientDataSetFilterRecord);
    D->BeforeRefresh = MakeEvent(this, &TnFrmConsulta::ClientDataSetBeforeRefresh);
    FDataSetEventos = D;
    // Asks to be told when the dataset is freed, so that Notification can drop FDataSetEventos
    // before RestaurarEventos writes to it.
    D->FreeNotification(this);
    FEventosInstalados = true;
}

// Does nothing when no handlers are installed, so it may be called repeatedly, as on a rebind
// followed by the destruction. The saved handlers are cleared so that an old dataset's events are
// not carried over to the next one.
void TnFrmConsulta::RestaurarEventos() {
    if (!FEventosInstalados) {
        return;
    }
    if (FDataSetEventos != nullptr) {
        FDataSetEventos->OnFilterRecord = FOnClientDataSetFilterRecord;
        FDataSetEventos->BeforeRefresh = FBeforeRefresh;
    }
    FOnClientDataSetFilterRecord = {};
    FBeforeRefresh = {};
    FDataSetEventos = nullptr;
    FEventosInstalados = false;
}

void TnFrmConsulta::Notification(TComponent* AComponent, TOperation Operation) {
    TnFrmVisDataSet::Notification(AComponent, Operation);
    // With the dataset gone there is nothing to give the handlers back to. Clearing the flag as
    // well lets the events be installed on another dataset.
    if (Operation == opRemove && AComponent == FDataSetEventos) {
        FDataSetEventos = nullptr;
        FEventosInstalados = false;
    }
}

void TnFrmConsulta::FormDestroy(TObject* Sender) {
    // Stopped first, so that no delayed search starts on a dataset that is being put back.
    FTimer->SetEnabled(false);
    TnFrmVisDataSet::FormDestroy(Sender);
    try {
        RetornarAoPadrao();
    } catch (const std::exception&) {
    }
    // Has to follow RetornarAoPadrao, which clears OnFilterRecord; the other way round the
    // dataset's original handler would be lost. The catch above makes sure this line is reached
    // when the reset fails.
    RestaurarEventos();
    FIniFile.reset();
}

// ---- Order --------------------------------------------------------------------------------------

bool TnFrmConsulta::IndiceSemLookup() const {
    // Lookup fields cannot be index fields of a client dataset, so one among the order's names
    // makes the order handler give up the index and install the record filter instead. Names the
    // dataset does not know count as ordinary fields, and so does having no dataset.
    TDataSet* D = ClientDataSet();
    if (D == nullptr) {
        return true;
    }
    for (const QString& N : FIndexFieldNames) {
        TField* F = D->FindField(N);
        if (F != nullptr && F->Lookup()) {
            return false;
        }
    }
    return true;
}

void TnFrmConsulta::ApagarIndiceDescField() {
    TClientDataSet* C = CDS();
    if (C == nullptr || C->IndexDefs()->IndexOf(DescFieldIndex) < 0) {
        return;
    }
    try {
        C->DeleteIndex(DescFieldIndex);
        // The definition goes with the update, so that the index can be made again.
        C->IndexDefs()->Update();
    } catch (const std::exception&) {
    }
}

// Builds the order that IndexFieldNames cannot express, one with descending fields. With _AFields
// "NOME;DATA" and FDescFields "DATA", names ascend and dates descend within a name. The previous
// temporary index is removed first because its name is reused, and the dataset is moved off its
// field order before the new index is added and chosen.
void TnFrmConsulta::CriarIndiceDescField(const QString& _AFields) {
    TClientDataSet* C = CDS();
    if (C == nullptr) {
        return;
    }
    ApagarIndiceDescField();
    C->SetIndexFieldNames(QString());
    C->AddIndex(DescFieldIndex, _AFields, {}, FDescFields);
    C->SetIndexName(DescFieldIndex);
}

// Applies the selected item to the dataset: the personalised order takes FIndexFieldNames as it
// is, the default and the dataset's own indexes replace it with their fields. FDescFields then
// decides between a plain field order and the temporary descending index. It ends by rebuilding
// the parameter frames, so texts typed before are gone. Code that selects an item calls this
// directly to make it count.
void TnFrmConsulta::nFraCtrlNDComboBoxIndicenComboBoxClick(TObject* Sender) {
    (void)Sender;
    TClientDataSet* C = CDS();
    if (C == nullptr || !TemCampos()) {
        return;
    }
    const Integer I = ItemDe(FFraIndice);
    C->OnFilterRecord = IndiceSemLookup() ? TFilterRecordEvent{} : MakeEvent(this, &TnFrmConsulta::ClientDataSetFilterRecord);
    const std::vector<const TIndexDef*> Proprias = DefinicoesProprias(C);
    if (I == 1) {
        C->SetIndexFieldNames(IndiceSemLookup() ? FIndexFieldNames.join(u';') : QString());
    } else if (I == 0 || (I >= 2 && I - 2 < static_cast<Integer>(Proprias.size()))) {
        QString Nome = QStringLiteral("DEFAULT_ORDER");
        QString CamposDef;
        QString Desc;
        TIndexOptions Opcoes;
        if (I >= 2) {
            // The texts are copied here because choosing an index and deleting the temporary one
            // can change the definitions that D points into.
            const TIndexDef* D = Proprias[I - 2];
            Nome = D->Name();
            CamposDef = D->Fields();
            Desc = D->DescFields();
            Opcoes = D->Options();
        }
        // Moving to another index drops the descending fields of the previous order. When the
        // index is already the active one they are kept, so a descending choice made on it
        // survives.
        if (C->IndexName().compare(Nome, Qt::CaseInsensitive) != 0) {
            FDescFields.clear();
            C->SetIndexName(Nome);
        }
        if (FDescFields.isEmpty()) {
            // A definition may name its descending fields or be descending as a whole. Fields
            // "NOME;DATA" with DescFields "DATA" gives "DATA"; fields "DATA" with just the
            // ixDescending option gives "DATA" too, taken from the fields.
            FDescFields = !Desc.isEmpty() ? Desc : (Opcoes == TIndexOptions{ixDescending} ? CamposDef : QString());
        }
        // For the default order CamposDef is empty, so the list becomes empty and CriarCampos
        // leaves the parameter box without frames.
        FIndexFieldNames = Campos(CamposDef);
    } else {
        C->SetIndexFieldNames(QString());
    }
    ApagarIndiceDescField();
    // Asked again because FIndexFieldNames may have been replaced since the test at the top, and
    // the new fields decide whether an index is possible.
    if (IndiceSemLookup()) {
        C->OnFilterRecord = {};
        if (!FDescFields.isEmpty()) {
            CriarIndiceDescField(FIndexFieldNames.join(u';'));
        } else if (!MesmosCampos(C->IndexFieldNames(), FIndexFieldNames.join(u';'))) {
            C->SetIndexFieldNames(FIndexFieldNames.join(u';'));
        }
    } else {
        C->OnFilterRecord = MakeEvent(this, &TnFrmConsulta::ClientDataSetFilterRecord);
    }
    CriarCampos();
}

// Finds the selector item whose order is exactly _AFieldNames with the current FDescFields: 0 for
// an empty list without descending fields, K + 2 for own definition K, -1 for none. With IX_COD on
// COD and IX_NOME on NOME, "nome" gives 1 + 2 = 3. Case-insensitive indexes and options beyond a
// lone primary or unique are refused. FDescFields has to be set before the call, as it takes part
// in the match.
Integer TnFrmConsulta::PegarIndiceDoIndexDefs(const QString& _AFieldNames) const {
    TClientDataSet* C = CDS();
    if (C == nullptr) {
        return -1;
    }
    const auto Aceita = [&](const QString& ACampos, const QString& ADesc, TIndexOptions AOpcoes,
                            const QString& ACaseIns) {
        const bool OpcoesSimples =
            AOpcoes == TIndexOptions{} || AOpcoes == TIndexOptions{ixPrimary} || AOpcoes == TIndexOptions{ixUnique};
        return ADesc == FDescFields && OpcoesSimples && ACaseIns.isEmpty() && MesmosCampos(ACampos, _AFieldNames);
    };
    if (Aceita(QString(), QString(), {}, QString())) {
        return 0;
    }
    const std::vector<const TIndexDef*> Proprias = DefinicoesProprias(C);
    for (size_t K = 0; K < Proprias.size(); ++K) {
        const TIndexDef* D = Proprias[K];
        if (Aceita(D->Fields(), D->DescFields(), D->Options(), D->CaseInsFields())) {
            return static_cast<Integer>(K) + 2;
        }
    }
    return -1;
}

// Orders by the given fields, through an existing index if one matches and as the personalised
// order otherwise. If applying it raises an error, the earlier fields and item are put back and
// applied again, so the caller sees no exception.
void TnFrmConsulta::SetarIndice(const QString& _AFieldNames) {
    TClientDataSet* C = CDS();
    InFraComboBox* Indice = Combo(FFraIndice);
    if (C == nullptr || Indice == nullptr) {
        return;
    }
    const QStringList Anterior = FIndexFieldNames;
    const Integer ItemAnterior = Indice->ItemIndex();
    try {
        Integer I = PegarIndiceDoIndexDefs(_AFieldNames);
        if (I == -1) {
            // Local data accepts a personalised order freely. On demand it is accepted only if the
            // command contains T_T and at least one of the named fields is a lookup.
            bool Aceito = !PorDemanda();
            if (!Aceito && nUtilDB::ComandoDoDataSet(C).toUpper().contains(QLatin1String("T_T"))) {
                // The semicolons at both ends make whole names match: NOME is looked for as
                // ";NOME;" and is not found in ";SOBRENOME;UF;".
                const QString Nomes = u';' + _AFieldNames.toUpper() + u';';
                for (Integer K = 0; K < C->Fields()->Count() && !Aceito; ++K) {
                    TField* F = C->Fields()->Fields(K);
                    Aceito = F->Lookup() && Nomes.contains(u';' + F->FieldName().toUpper() + u';');
                }
            }
            if (Aceito) {
                FIndexFieldNames = Campos(_AFieldNames);
                I = 1;
            }
        }
        Indice->SetItemIndex(I);
        nFraCtrlNDComboBoxIndicenComboBoxClick(FFraIndice);
    } catch (const std::exception&) {
        FIndexFieldNames = Anterior;
        Indice->SetItemIndex(ItemAnterior);
        try {
            nFraCtrlNDComboBoxIndicenComboBoxClick(FFraIndice);
        } catch (const std::exception&) {
        }
    }
}

QString TnFrmConsulta::PegarFieldsIndexados() const {
    TClientDataSet* C = CDS();
    QStringList L;
    for (Integer I = 0; C != nullptr && I < C->IndexFieldCount(); ++I) {
        L << C->IndexFields(I)->FieldName();
    }
    return L.join(u';');
}

// IndexFieldNames is empty while a named index is in use; the fields are then read from the active
// index.
QString TnFrmConsulta::PegarIndexFieldNames() const {
    TClientDataSet* C = CDS();
    if (C == nullptr) {
        return QString();
    }
    return !C->IndexFieldNames().isEmpty() ? C->IndexFieldNames() : PegarFieldsIndexados();
}

// Replaces the parameter frames with one set for the current order fields. It deletes controls, so
// pointers to frames held by a caller are invalid afterwards.
void TnFrmConsulta::CriarCampos() {
    // Counts down because deleting a child takes it out of the list and moves the later ones
    // forward.
    for (Integer I = FScrollBoxParam->ControlCount() - 1; I >= 0; --I) {
        delete FScrollBoxParam->Controls(I);
    }
    // Both may point into the frames just deleted. The filter builder reads the first and a
    // pending timer tick passes on the second, so they are cleared before anything can use them.
    FUltimoControleFiltrado = nullptr;
    FSenderFindOnChange = nullptr;
    TDataSet* D = ClientDataSet();
    if (D == nullptr || FIndexFieldNames.isEmpty()) {
        return;
    }
    nGanchosFrame::GanchoCriarControlsFraCamposBusca(FIndexFieldNames, D, this, FScrollBoxParam);
    TParams* Selecao = nullptr;
    if (nDMConexao_U::nDMConexao != nullptr && nDMConexao_U::nDMConexao->DMSelecao() != nullptr) {
        Selecao = nUtilForm::GanchoParametrosSelecao(nDMConexao_U::nDMConexao->DMSelecao());
    }
    for (TControl* Fra : FramesParametros()) {
        InFraControle* F = Ctrl(Fra);
        // The frame's own field copies no dictionary name: the dataset field's tells it.
        TField* Original = Selecao != nullptr && !F->Visivel() && F->Field() != nullptr
                               ? D->FindField(F->Field()->FieldName())
                               : nullptr;
        // A hidden frame takes its text from the selection parameter named like the field's
        // dictionary entry. The user cannot see or fill such a frame, so this is how it gets a
        // criterion.
        TnFieldDefinicao* Def = Original != nullptr ? nClientDataSet_U::DefinicaoDe(Original) : nullptr;
        if (Def != nullptr && !Def->Dicionario().isEmpty()) {
            if (TParam* P = Selecao->FindParam(Def->Dicionario())) {
                nGanchosFrame::GanchoSetarTextoFrame(Fra, P->AsString());
            }
        }
        // Attached after the text is set, so filling a hidden frame starts no search. Entering a
        // frame triggers one as well as typing, because the criteria end at the focused frame and
        // moving the focus changes which of them count.
        F->SetControlOnChange(MakeEvent(this, &TnFrmConsulta::ParametroChange));
        F->SetControlOnEnter(MakeEvent(this, &TnFrmConsulta::ParametroChange));
    }
    if (Visible()) {
        FocarPrimeiroParametro();
    }
}

// ---- Delayed search -----------------------------------------------------------------------------

void TnFrmConsulta::ParametroChange(TObject* Sender) {
    FSenderFindOnChange = Sender;
    FTimer->SetEnabled(false);
    FTimer->SetEnabled(true);
    FCancelar = true;
}

void TnFrmConsulta::nTimerTimer(TObject* Sender) {
    (void)Sender;
    // Switched off before the search, which may process events during a fetch and would otherwise
    // let the timer tick again inside it.
    FTimer->SetEnabled(false);
    FindOnChangeAtivar(FSenderFindOnChange);
}

// Searches in one of three ways. With "Filtrar" on, the filter is rebuilt. Otherwise, if the
// method is approximate and the frames match the leading index fields, it goes to the nearest key.
// Failing that, it finds the first record that meets the criteria, with the filter in place just
// for the search.
void TnFrmConsulta::FindOnChangeAtivar(TObject* Sender) {
    TClientDataSet* C = CDS();
    if (C == nullptr || !C->Active() || !TemCampos()) {
        return;
    }
    if (FiltrarSim()) {
        AtualizarFiltro(true);
        return;
    }
    const QList<TControl*> Frames = FramesParametros();
    // The key search fills index fields by position, so frame K must stand for index field K and
    // there may not be more frames than index fields. A "Parcial" search cannot use an index,
    // since the text may be in the middle of the value.
    bool CasaIndice = MetodoAproximada() && C->IndexFieldCount() >= Frames.size();
    for (qsizetype K = 0; CasaIndice && K < Frames.size(); ++K) {
        TField* F = Ctrl(Frames[K])->Field();
        CasaIndice = F != nullptr && F->FieldName().compare(C->IndexFields(static_cast<Integer>(K))->FieldName(),
                                                             Qt::CaseInsensitive) == 0;
    }
    // Sender may be an editor deep inside a frame; this climbs to the frame itself, or leaves null
    // when the sender is not in the parameter box.
    TControl* FrameSender = nullptr;
    for (auto* S = dynamic_cast<TControl*>(Sender); S != nullptr; S = S->Parent()) {
        if (S->Parent() == FScrollBoxParam) {
            FrameSender = S;
            break;
        }
    }
    if (CasaIndice) {
        bool AlgumValor = false;
        // Puts the dataset in key-editing state. From here each way out has to end in GotoNearest
        // or Cancel, or the dataset would stay in that state.
        C->SetKey();
        try {
            for (qsizetype K = 0; K < Frames.size(); ++K) {
                InFraControle* Fra = Ctrl(Frames[K]);
                TField* Chave = C->IndexFields(static_cast<Integer>(K));
                const QString Texto = Fra->Text();
                const TFieldType Tipo =
                    Fra->FieldDefinicao() != nullptr ? Fra->FieldDefinicao()->TipoDadoOriginal() : Chave->DataType();
                if (!Texto.isEmpty()) {
                    if (Tipo == ftDate || Tipo == ftTime || Tipo == ftTimeStamp) {
                        bool Valido = false;
                        const QString Formatado = TextoChaveData(Tipo, Texto, Valido);
                        // A date still being typed, such as "12/", is no value yet; its key field
                        // is left empty instead of raising a conversion error.
                        if (Valido) {
                            Chave->SetEditText(Formatado);
                        }
                    } else {
                        Chave->SetEditText(Texto);
                    }
                }
                AlgumValor = AlgumValor || !Chave->IsNull();
                // Fields after the changed frame take no part: when the second of three frames
                // changed, K is 1 and the key has 2 fields. A null FrameSender matches no frame,
                // so the loop then runs through them all.
                if (Frames[K] == FrameSender) {
                    C->SetKeyFieldCount(static_cast<Integer>(K) + 1);
                    break;
                }
            }
        } catch (...) {
            C->Cancel();
            throw;
        }
        if (AlgumValor) {
            C->GotoNearest();
        } else {
            // With every tested key empty there is nothing to go to: the key state is left, a
            // range is lifted and the first record shown.
            C->Cancel();
            C->CancelRange();
            C->First();
        }
        return;
    }
    // Filtering is off during the search so that the found record is not limited to what is
    // showing. FEmFindFirst makes ClientDataSetFilterRecord test the parameters although "Filtrar"
    // is off; it is reset on both ways out.
    const bool Filtrado = C->Filtered();
    C->SetFiltered(false);
    FEmFindFirst = true;
    // With a record handler installed the handler does the matching and the text stays. Without
    // one the criteria are lent to the dataset as filter text and the previous text is put back
    // after the search.
    const bool TrocaFiltro = !C->OnFilterRecord;
    const QString FiltroAnterior = C->Filter();
    try {
        if (TrocaFiltro) {
            C->SetFilter(MontarFiltroParametros(false).toUpper());
        }
        C->FindFirst();
    } catch (...) {
        if (TrocaFiltro) {
            C->SetFilter(FiltroAnterior);
        }
        FEmFindFirst = false;
        C->SetFiltered(Filtrado);
        throw;
    }
    if (TrocaFiltro) {
        C->SetFilter(FiltroAnterior);
    }
    FEmFindFirst = false;
    if (Filtrado) {
        // Turning the filter on moves the cursor, so the found record is bookmarked first. If the
        // filter excludes it, going back raises an error and the first record is shown instead.
        TBookmark Marca = C->GetBookmark();
        C->SetFiltered(true);
        try {
            C->GotoBookmark(Marca);
        } catch (const std::exception&) {
            C->First();
        }
        C->FreeBookmark(Marca);
    }
}

// ---- Filters ------------------------------------------------------------------------------------

QString TnFrmConsulta::MontarFiltroParametros(bool ForSQL) {
    TnMontarJoin J;
    J.Filtro = FFiltroPadrao;
    QList<InFraControle*> Frames;
    for (TControl* F : FramesParametros()) {
        Frames << Ctrl(F);
    }
    InFraControle* Focado = Ctrl(FrameFocado());
    // A focused frame ends the criteria only if it has text. When it is empty no stop is given, so
    // the frames are not cut off at an editor the user has merely entered.
    InFraControle* Parada = Focado != nullptr && !Focado->Text().isEmpty() ? Focado : nullptr;
    nUtilDB::MontarFiltro(J, Frames, FUltimoControleFiltrado, Parada, MetodoAproximada(),
                          nUtilDB::ComandoDoDataSet(ClientDataSet()), ForSQL, {});
    return J.Filtro;
}

// Rebuilds the dataset's filter from the default and the typed criteria. AFiltered says whether
// filtering is on afterwards; on demand it is not used, since the server filters. If the text
// cannot be built, the filter in force stays unchanged.
void TnFrmConsulta::AtualizarFiltro(bool AFiltered) {
    TClientDataSet* C = CDS();
    if (C == nullptr) {
        return;
    }
    if (PorDemanda()) {
        AtualizarFiltroDemanda();
        return;
    }
    QString F = FFiltroPadrao;
    if (FiltrarSim()) {
        try {
            F = MontarFiltroParametros(false);
        } catch (const std::exception&) {
            return;
        }
    }
    // Off while the text changes, so the records are filtered once, with the final text. With a
    // record handler the text holds just the default filter, because the handler tests the
    // parameters itself; applying them in both places would do the same match twice by different
    // rules.
    C->SetFiltered(false);
    C->SetFilter(C->OnFilterRecord ? FFiltroPadrao : F.toUpper());
    C->SetFiltered(AFiltered);
}

// Gives the text a parameter is compared with. For a lookup field it asks the lookup dataset by
// the record's key fields, passing one key as a plain value and several as a list. A result of
// several fields is formatted by the field definition if it has a formatter, else joined: "12" and
// "Rio" give "12 | Rio". A missing field or no match gives an empty text.
QString TnFrmConsulta::ValorFiltro(TDataSet* DataSet, const QString& ACampo) const {
    TField* F = DataSet->FindField(ACampo);
    if (F == nullptr) {
        return QString();
    }
    if (!F->Lookup() || F->LookupDataSet() == nullptr) {
        return F->AsString();
    }
    QVariantList Chaves;
    for (const QString& K : Campos(F->KeyFields())) {
        Chaves << DataSet->FieldByName(K)->Value();
    }
    const QVariant Chave = Chaves.size() == 1 ? Chaves.first() : QVariant(Chaves);
    const QVariant V = F->LookupDataSet()->Lookup(F->LookupKeyFields(), Chave, F->LookupResultField());
    if (!V.isValid() || V.isNull()) {
        return QString();
    }
    if (V.typeId() == QMetaType::QVariantList) {
        TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
        if (Def != nullptr && Def->onFormatLookupResult) {
            return Def->onFormatLookupResult(F, V);
        }
        QStringList Partes;
        for (const QVariant& P : V.toList()) {
            Partes << (P.isNull() ? QString() : P.toString());
        }
        return Partes.join(QStringLiteral(" | "));
    }
    return V.toString();
}

// Tests one record against the frames in order and keeps it only if the ones tested accept it.
// FUltimoControleFiltrado is left at the last frame tested, for MontarFiltroParametros to use. On
// demand the record is accepted at once, as the server has already chosen it.
void TnFrmConsulta::ClientDataSetFilterRecord(TDataSet* DataSet, bool& Accept) {
    Accept = true;
    FUltimoControleFiltrado = nullptr;
    if (PorDemanda()) {
        return;
    }
    if (FiltrarSim() || FEmFindFirst) {
        const bool Aproximada = MetodoAproximada();
        TControl* Focado = FrameFocado();
        for (TControl* Fra : FramesParametros()) {
            InFraControle* F = Ctrl(Fra);
            FUltimoControleFiltrado = F;
            const QString T = F->Text();
            if (!T.isEmpty() && F->Field() != nullptr) {
                const QString Procurado = Normalizar(T);
                const QString Valor = Normalizar(ValorFiltro(DataSet, F->Field()->FieldName()));
                // For "mar", the approximate method accepts "Maria" only, and the partial one
                // "Ademar" as well.
                Accept = Aproximada ? Valor.startsWith(Procurado) : Valor.contains(Procurado);
            }
            // Stops at the first refusal, and at the focused frame even if it accepted. With
            // frames NOME, UF and DATA and the focus on UF, DATA is not tested.
            if (!Accept || Fra == Focado) {
                break;
            }
        }
    }
    // Gets the result so far and has the last word: it can also accept a record that the
    // parameters refused.
    if (OnFilterRecordUser) {
        OnFilterRecordUser(DataSet, Accept);
    }
}

// A client dataset refuses to refresh while its change log has entries. On demand they are merged
// into the data, otherwise undone. With FNaoCancelar they are left for the owner to deal with. The
// dataset's own handler runs afterwards.
void TnFrmConsulta::ClientDataSetBeforeRefresh(TDataSet* DataSet) {
    if (!FNaoCancelar) {
        if (auto* C = dynamic_cast<TClientDataSet*>(DataSet)) {
            if (PorDemanda()) {
                C->MergeChangeLog();
            } else {
                C->CancelUpdates();
            }
        }
    }
    if (FBeforeRefresh) {
        FBeforeRefresh(DataSet);
    }
}

// ---- Default filter -----------------------------------------------------------------------------

void TnFrmConsulta::SetarFiltroPadrao(const QString& _AFiltro, bool _AFetch) {
    const QString Anterior = FFiltroPadrao;
    FFiltroPadrao = _AFiltro;
    TClientDataSet* C = CDS();
    if (PorDemanda()) {
        // The server filters: the dataset keeps only what the last fetch brought.
        FFiltroPadraoComAlias = _AFiltro;
        if (_AFetch) {
            TnMontarJoin J;
            J.Filtro = _AFiltro;
            FetchRegistros(J);
        }
    } else if (C != nullptr) {
        QString F = C->Filter();
        // Takes the default D out of F: all of F when F is D (with or without its alias), else
        // its first " and " + D (again with or without).
        const auto Retirar = [&F](const QString& D) {
            if (F.isEmpty() || D.isEmpty()) {
                return;
            }
            if (F.compare(nUtil::RemoverAliasCampos(D), Qt::CaseInsensitive) == 0 ||
                F.compare(D, Qt::CaseInsensitive) == 0) {
                F.clear();
            } else {
                // The dataset may hold it without its alias qualifiers.
                for (const QString& Forma : {D, nUtil::RemoverAliasCampos(D)}) {
                    const QString Parte = QStringLiteral(" and ") + Forma;
                    const qsizetype P = F.indexOf(Parte, 0, Qt::CaseInsensitive);
                    if (P >= 0) {
                        F.remove(P, Parte.size());
                        break;
                    }
                }
            }
        };
        // The previous default goes too: a new default replaces it instead of narrowing it.
        if (Anterior.compare(FFiltroPadrao, Qt::CaseInsensitive) != 0) {
            Retirar(Anterior);
        }
        Retirar(FFiltroPadrao);
        if (!_AFiltro.isEmpty()) {
            F = F.isEmpty() ? _AFiltro : F + QStringLiteral(" and ") + _AFiltro;
        }
        C->SetFilter(F);
        FFiltroPadraoComAlias = F;
        // Filtering follows the text, so an empty filter leaves it off. The comparison avoids
        // running the filter again when the state is already right.
        const bool Filtrar = !C->Filter().isEmpty();
        if (C->Filtered() != Filtrar) {
            C->SetFiltered(Filtrar);
        }
    }
    // A new default shows the action as checked, except while the action's own handler is running:
    // there the user's click has already set the state.
    if (!FLimparFiltroPadraoNaoChecked) {
        FLimparFiltroPadrao->SetChecked(true);
    }
}

// Switches the default filter off and on. Unchecking puts it aside in FFiltroPadraoLimpo and sets
// an empty one; checking brings it back from there. The flag must be cleared on the error path
// too, or later defaults would no longer check the action.
void TnFrmConsulta::ActLimparFiltroPadraoExecute(TObject* Sender) {
    (void)Sender;
    TClientDataSet* C = CDS();
    // The action checks itself on every run.
    FLimparFiltroPadrao->SetChecked(!FLimparFiltroPadrao->Checked());
    if (C == nullptr) {
        return;
    }
    FLimparFiltroPadraoNaoChecked = true;
    try {
        if (!FLimparFiltroPadrao->Checked()) {
            FFiltroPadraoLimpo = FFiltroPadrao;
            const bool Filtrado = C->Filtered();
            // For local data this first rebuild writes the current default into the dataset's
            // filter, where SetarFiltroPadrao looks for the text to take out. The second one
            // applies the criteria without it.
            AtualizarFiltro(Filtrado);
            SetarFiltroPadrao(QString(), false);
            AtualizarFiltro(Filtrado);
        } else {
            AtualizarFiltro(C->Filtered());
            SetarFiltroPadrao(FFiltroPadraoLimpo, false);
            AtualizarFiltro(!FFiltroPadraoLimpo.isEmpty());
            FFiltroPadraoLimpo.clear();
        }
    } catch (...) {
        FLimparFiltroPadraoNaoChecked = false;
        throw;
    }
    FLimparFiltroPadraoNaoChecked = false;
}

// Switches between two ways of filtering locally. With the handler installed,
// ClientDataSetFilterRecord compares each record without regard to accents and AtualizarFiltro
// leaves the parameters out of the text; without it the filter text carries them.
void TnFrmConsulta::nScrollBoxParamDblClick(TObject* Sender) {
    (void)Sender;
    TDataSet* D = ClientDataSet();
    if (D == nullptr) {
        return;
    }
    if (D->OnFilterRecord) {
        D->OnFilterRecord = {};
    } else {
        D->SetFilter(FLimparFiltroPadrao->Checked() ? FFiltroPadrao : FFiltroPadraoLimpo);
        D->OnFilterRecord = MakeEvent(this, &TnFrmConsulta::ClientDataSetFilterRecord);
    }
}

// Takes off filters, record handler and order, and returns to the record that was current. The
// primary key values are read first because the changes move the cursor. A key of "~" counts as
// none, and the position is then not restored.
void TnFrmConsulta::RetornarAoPadrao() {
    TClientDataSet* C = CDS();
    QString Chave;
    QVariantList Valores;
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    if (M != nullptr && C != nullptr && C->Active() && !C->IsEmpty()) {
        const QString K = M->ChavePrimaria();
        if (K != QLatin1String("~") && !K.isEmpty()) {
            Chave = K;
            for (const QString& N : Campos(K)) {
                Valores << C->FieldByName(N)->Value();
            }
        }
    }
    if (C != nullptr) {
        C->SetFiltered(false);
        C->SetFilter(QString());
        C->OnFilterRecord = {};
        C->SetIndexName(QStringLiteral("DEFAULT_ORDER"));
        SetarFiltroPadrao(QString(), false);
        if (!Chave.isEmpty()) {
            // Locate takes a single value for a single key field and a list for several, in the
            // order of the names in Chave.
            C->Locate(Chave, Valores.size() == 1 ? Valores.first() : QVariant(Valores));
        }
    }
}

// ---- Free-text search ---------------------------------------------------------------------------

bool TnFrmConsulta::PesquisarDe(bool ADoInicio, bool ATodosCampos, const QString& AChave) {
    TClientDataSet* C = CDS();
    if (ADoInicio) {
        C->First();
    }
    const Integer N = C->Fields()->Count();
    std::vector<TField*> Testados;
    for (Integer I = 0; I < N; ++I) {
        TField* F = C->Fields()->Fields(I);
        if (ATodosCampos || F->Tag() == 0) {
            Testados.push_back(F);
        }
    }
    while (!C->Eof()) {
        for (TField* F : Testados) {
            if (F->AsString().contains(AChave, Qt::CaseInsensitive)) {
                return true;
            }
        }
        C->Next();
    }
    return false;
}

// Searches from the current record to the end and, if the user agrees, a second time from the
// start and in all fields. Painting is off meanwhile, and each DisableControls needs its
// EnableControls, hence the call on both ways out. The caller is responsible for the position when
// it returns false.
bool TnFrmConsulta::PesquisarChave(const QString& _AChave) {
    TClientDataSet* C = CDS();
    if (C == nullptr || !C->Active() || !TemCampos()) {
        return false;
    }
    C->DisableControls();
    bool Achou = false;
    try {
        Achou = PesquisarDe(false, false, _AChave);
        if (!Achou) {
            const Integer R = nDialogs::nMessageDlgDefaultCancel(
                QStringLiteral("Texto não encontrado! Deseja pesquisar do início dos registros?"), mtConfirmation,
                {QStringLiteral("Sim"), QStringLiteral("Não")}, 0, 0, 1);
            if (R == 0) {
                Achou = PesquisarDe(true, true, _AChave);
            } else {
                // The user has just been told that the text was not found and declined to go on,
                // so the caller shows no second message.
                FMostrarMsg = false;
            }
        }
    } catch (...) {
        C->EnableControls();
        throw;
    }
    C->EnableControls();
    return Achou;
}

void TnFrmConsulta::actPesquisarExecute(TObject* Sender) {
    (void)Sender;
    TClientDataSet* C = CDS();
    if (C == nullptr || !C->Active() || !TemCampos()) {
        return;
    }
    FMostrarMsg = true;
    const QString Texto = nDialogs::nInputBox(QStringLiteral("Pesquisar..."),
                                              QStringLiteral("Informe um texto para pesquisa:"), FUltPesquisa);
    // An empty answer ends the search and keeps the previous text for F3.
    if (Texto.isEmpty()) {
        return;
    }
    FUltPesquisa = Texto;
    TBookmark Marca = C->GetBookmark();
    if (!PesquisarChave(Texto)) {
        // A failed search has run to the end of the records; this brings back the one the user was
        // on.
        if (C->BookmarkValid(Marca)) {
            C->GotoBookmark(Marca);
        }
        C->FreeBookmark(Marca);
        if (FMostrarMsg) {
            nDialogs::nShowMessage(QStringLiteral("Texto não encontrado!!"));
        }
        return;
    }
    C->FreeBookmark(Marca);
}

void TnFrmConsulta::actPesquisarNextExecute(TObject* Sender) {
    TClientDataSet* C = CDS();
    if (C == nullptr || !C->Active() || !TemCampos()) {
        return;
    }
    if (FUltPesquisa.isEmpty()) {
        actPesquisarExecute(Sender);
        return;
    }
    FMostrarMsg = true;
    TBookmark Marca = C->GetBookmark();
    // PesquisarDe includes the current record, so without this step F3 would find the same one
    // again. On the last record it reaches the end, the first pass finds nothing and the user is
    // offered a search from the start.
    C->Next();
    if (!PesquisarChave(FUltPesquisa)) {
        if (C->BookmarkValid(Marca)) {
            C->GotoBookmark(Marca);
        }
        if (FMostrarMsg) {
            nDialogs::nShowMessage(QStringLiteral("Texto não encontrado!!"));
        }
    }
    C->FreeBookmark(Marca);
}

// ---- Selectors and actions ----------------------------------------------------------------------

void TnFrmConsulta::nFraCtrlNDComboBoxFiltrarnComboBoxChange(TObject* Sender) {
    (void)Sender;
    // With "Não" chosen the dataset remains filtered if there is a default filter, now by that
    // alone.
    AtualizarFiltro(!FFiltroPadrao.isEmpty() || FiltrarSim());
}

// Ties the filter selector to the method: "Aproximada" sets item 1, "Não", and "Parcial" sets item
// 0, "Sim". On demand the filter is fixed, so nothing is changed there.
void TnFrmConsulta::nFraCtrlNDComboBoxMetodonComboBoxChange(TObject* Sender) {
    (void)Sender;
    InFraComboBox* Filtrar = Combo(FFraFiltrar);
    if (PorDemanda() || Filtrar == nullptr) {
        return;
    }
    const Integer Novo = MetodoAproximada() ? 1 : 0;
    if (Filtrar->ItemIndex() != Novo) {
        Filtrar->SetItemIndex(Novo);
        nFraCtrlNDComboBoxFiltrarnComboBoxChange(FFraFiltrar);
    }
}

// Goes to the next item and from the last back to the first: of 3 items, 2 leads to 0, and -1,
// nothing chosen, also leads to 0. The handler is called here so that the new item takes effect.
// Frames without a change handler or items are left alone.
void TnFrmConsulta::TrocarItem(TControl* AFrame, void (TnFrmConsulta::*AHandler)(TObject*)) {
    InFraComboBox* C = Combo(AFrame);
    InFraControle* F = Ctrl(AFrame);
    if (C == nullptr || F == nullptr || !F->ControlOnChange()) {
        return;
    }
    const Integer N = static_cast<Integer>(C->Itens().size());
    if (N == 0) {
        return;
    }
    C->SetItemIndex(C->ItemIndex() + 1 >= N ? 0 : C->ItemIndex() + 1);
    (this->*AHandler)(AFrame);
}

void TnFrmConsulta::actTrocaFiltroExecute(TObject* Sender) {
    (void)Sender;
    TrocarItem(FFraFiltrar, &TnFrmConsulta::nFraCtrlNDComboBoxFiltrarnComboBoxChange);
}

void TnFrmConsulta::actTrocaMetodoExecute(TObject* Sender) {
    (void)Sender;
    TrocarItem(FFraMetodo, &TnFrmConsulta::nFraCtrlNDComboBoxMetodonComboBoxChange);
}

void TnFrmConsulta::actTrocaIndiceExecute(TObject* Sender) {
    (void)Sender;
    TrocarItem(FFraIndice, &TnFrmConsulta::nFraCtrlNDComboBoxIndicenComboBoxClick);
}

void TnFrmConsulta::FocarPrimeiroParametro() {
    if (FScrollBoxParam->CanFocus()) {
        FScrollBoxParam->SetarFocoPrimeiroControl();
    }
}

void TnFrmConsulta::actFocoParamExecute(TObject* Sender) {
    (void)Sender;
    FocarPrimeiroParametro();
}

void TnFrmConsulta::actCancelarFiltroExecute(TObject* Sender) {
    (void)Sender;
    // While a fetch reads, Esc only asks it to stop.
    if (!FBuscando) {
        ActClose()->Execute();
    }
    FCancelar = true;
}

void TnFrmConsulta::FormShow(TObject* Sender) {
    TnFrmVisDataSet::FormShow(Sender);
    if (PorDemanda()) {
        RemoverEscFechar();
    }
    ConfigurarPosicao();
    if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM())) {
        if (!M->PodeConfigurarVisual()) {
            M->SetPodeConfigurarVisual(true);
        }
    }
    // Texts loaded into the frames start no search.
    const TNotifyEvent AoDisparar = FTimer->OnTimer();
    FTimer->SetOnTimer(TNotifyEvent());
    PegarCfgArquivoIni();
    FocarPrimeiroParametro();
    // Loading the texts may have enabled the timer through ParametroChange. It is switched off
    // before its handler is put back, or a search would start shortly after the form appears.
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer(AoDisparar);
}

void TnFrmConsulta::FormClose(TObject* Sender, TCloseAction& Action) {
    TnFrmVisDataSet::FormClose(Sender, Action);
    // Written before RetornarAoPadrao below, which changes the dataset's order; GravarCfgIndice
    // still needs the index the user worked with.
    GravarCfgArquivoIni();
    TDataSet* D = ClientDataSet();
    // OK means that a record was chosen, so without records it becomes a cancel and the caller
    // need not check for an empty dataset.
    if (ModalResult() == mrOk && (D == nullptr || !D->Active() || D->IsEmpty())) {
        SetModalResult(mrCancel);
    }
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    // With multiple selection the dataset is left as it is, so the caller can still read the
    // chosen records after closing. It is also left alone when the module has no primary key, as
    // its position could not be restored.
    if (!GetMultiSelecao() && M != nullptr && M->ChavePrimaria() != QLatin1String("~")) {
        RetornarAoPadrao();
    }
}

void TnFrmConsulta::FormActivate(TObject* Sender) {
    TnFrmVisDataSet::FormActivate(Sender);
    if (FScrollBoxParam->Visible()) {
        FocarPrimeiroParametro();
    }
}

void TnFrmConsulta::nDatasourceDataChangeConsulta(TObject* Sender, TField* Field) {
    nDatasourceDataChange(Sender, Field);
    TDataSet* D = ClientDataSet();
    // The form is for consulting, so an edit or insert is undone as soon as the data source
    // reports it. FNaoCancelar switches this off for uses that do edit.
    if (!FNaoCancelar && D != nullptr && (D->State() == dsEdit || D->State() == dsInsert)) {
        D->Cancel();
    }
}

// ---- Multiple selection -------------------------------------------------------------------------

void TnFrmConsulta::SetMultiSelecao(bool Value) {
    (void)Value;
    // Thrown for false as well as true. A form that supports multiple selection has to override
    // this method.
    throw Exception(ClassName() + QStringLiteral(" esta consulta nao comporta multiselecao."));
}

QString TnFrmConsulta::MultiSelecaoValor(const QString& _AFieldNames, TClientDataSet* _AClientDataSetIgnore) {
    (void)_AFieldNames;
    (void)_AClientDataSetIgnore;
    return QString();
}

// Turns an MDI child into an ordinary form: it leaves the MDI client, is hidden and gets a centred
// position, ready to be shown on its own. Nothing happens when it is not a child.
void TnFrmConsulta::TornarFormNormal() {
    if (!EhFilhoMDI()) {
        return;
    }
    if (TMdiClient* C = rtl::FindMDIClient(rtl::Application().MainForm())) {
        C->RemoveChild(this);
    }
    SetVisible(false);
    SetPosition(poMainFormCenter);
}

bool TnFrmConsulta::MostrarModalConsulta() {
    return ShowModal() == mrOk;
}

// ---- On demand ----------------------------------------------------------------------------------

void TnFrmConsulta::MostrarModoDemanda() {
    const bool Demanda = PorDemanda();
    if (Demanda) {
        if (InFraComboBox* F = Combo(FFraFiltrar)) {
            F->SetItemIndex(0);
        }
    }
    if (FFraFiltrar != nullptr) {
        FFraFiltrar->SetEnabled(!Demanda);
    }
    if (FFraQuant != nullptr) {
        FFraQuant->SetVisible(Demanda);
    }
    FLabelTem->SetVisible(Demanda);
}

// While FAdiarStatus is set the text is just kept, which spares painting during a fast fetch.
// FStatusAdiado being null means nothing is waiting, which is why it is reset to QString() and
// tested with isNull.
void TnFrmConsulta::MostrarStatus(const QString& _ATexto) {
    if (FAdiarStatus) {
        FStatusAdiado = _ATexto;
        return;
    }
    FStatusAdiado = QString();
    FLabelTem->SetCaption(_ATexto);
    FLabelTem->SetHint(_ATexto);
}

QString TnFrmConsulta::PegarStatus() const {
    return FStatusAdiado.isNull() ? FLabelTem->Caption() : FStatusAdiado;
}

// Gives " desc" when the field descends in the active order, else an empty text. The temporary
// index is judged by FDescFields; other indexes by their definition, where the lone ixDescending
// option makes all of its fields descend.
QString TnFrmConsulta::PegarOrdemDesc(const QString& _AField) const {
    TClientDataSet* C = CDS();
    if (C == nullptr) {
        return QString();
    }
    const auto Contem = [&_AField](const QString& ALista) {
        return Campos(ALista).contains(_AField, Qt::CaseInsensitive);
    };
    if (C->IndexName().compare(DescFieldIndex, Qt::CaseInsensitive) == 0 && Contem(FDescFields)) {
        return QStringLiteral(" desc");
    }
    const Integer I = C->IndexName().isEmpty() ? -1 : C->IndexDefs()->IndexOf(C->IndexName());
    if (I >= 0) {
        const TIndexDef* D = C->IndexDefs()->Items(I);
        if (D->Options() == TIndexOptions{ixDescending} || Contem(D->DescFields())) {
            return QStringLiteral(" desc");
        }
    }
    return QString();
}

// Turns the active index into the text of an SQL order, so the server returns rows in the order
// shown. NOME and DATA with DATA descending give "NOME, DATA desc", with the names qualified as
// the command requires. Without index fields it is empty.
QString TnFrmConsulta::PegarOrderBy() const {
    TClientDataSet* C = CDS();
    if (C == nullptr) {
        return QString();
    }
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    const QString Comando = M != nullptr ? M->nSQLDataSet->CommandText() : nUtilDB::ComandoDoDataSet(C);
    QStringList L;
    for (Integer I = 0; I < C->IndexFieldCount(); ++I) {
        const QString Nome = C->IndexFields(I)->FieldName();
        L << nUtil::PegarCampoComAlias(Nome, Comando) + PegarOrdemDesc(Nome);
    }
    return L.join(QStringLiteral(", "));
}

// Runs for each record a fetch reads: counts it, shows progress and stops the reading on a cancel
// or at the limit. FStatus becomes 2 while reading, 3 when cancelled and 4 when the limit cut the
// list short; FetchRegistros chooses the final text by it.
void TnFrmConsulta::nSQLDataSetAfterScroll(TDataSet* DataSet) {
    FStatus = 2;
    if (FnSQLDataSetAfterScroll) {
        FnSQLDataSetAfterScroll(DataSet);
    }
    ++FnSQLDataSetAfterScrollCount;
    if (FnSQLDataSetAfterScrollCount % 20 == 0) {
        // The label takes its count at most every 40 ms (see MostrarStatus).
        const bool Adiar = FPinturaStatus.isValid() && !FPinturaStatus.hasExpired(FIntervaloStatus);
        if (!Adiar) {
            FPinturaStatus.restart();
        }
        // Lets key presses and timers through while reading, and this is how FCancelar can change.
        // It also means that the form's other methods can run in the middle of a fetch, which
        // FBuscando guards against.
        QCoreApplication::processEvents();
        if (FCancelar) {
            FStatus = 3;
            if (auto* C = dynamic_cast<TnClientDataSet*>(ClientDataSet())) {
                C->CancelarFetchRecords = true;
            }
            DataSet->Close();
        } else {
            FAdiarStatus = Adiar;
            MostrarStatus(QStringLiteral("Baix:") + QString::number(FnSQLDataSetAfterScrollCount));
            FAdiarStatus = false;
        }
    }
    // The record after the limit shows that there are more: with 500, the count reaches 501, the
    // reading stops and the count goes back to 500, shown as "Alguns:500". A limit of -1 reads
    // everything. The dataset may already have been closed by a cancel above.
    if (DataSet->Active() && FnSQLDataSetAfterScrollQuant != -1 &&
        FnSQLDataSetAfterScrollCount > FnSQLDataSetAfterScrollQuant) {
        DataSet->Close();
        FStatus = 4;
        --FnSQLDataSetAfterScrollCount;
    }
}

// Runs one fetch from the server with the given filter, or with the typed parameters when that is
// blank. A call during another fetch just asks that one to stop and returns without fetching;
// AtualizarFiltroDemanda is what repeats the request.
void TnFrmConsulta::FetchRegistros(const TnMontarJoin& _AFiltro) {
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    if (M == nullptr) {
        return;
    }
    if (FBuscando) {
        FCancelar = true;
        return;
    }
    PegarCfgArquivoIni();
    TnSQLDataSet* Q = M->nSQLDataSet;
    FnSQLDataSetAfterScroll = Q->AfterScroll;
    FCancelar = false;
    FStatus = 1;
    FBuscando = true;
    FPinturaStatus.invalidate();
    // Undoes the changes to the query and the state on every way out, exceptions included. Without
    // it AfterScroll would stay on this form's counter and FBuscando would block later fetches.
    Final Volta{[this, Q] {
        // A count not shown yet (the fetch ended without a status of its own).
        FAdiarStatus = false;
        if (!FStatusAdiado.isNull()) {
            FLabelTem->SetCaption(FStatusAdiado);
            FLabelTem->SetHint(FStatusAdiado);
            FStatusAdiado = QString();
        }
        Q->AfterScroll = FnSQLDataSetAfterScroll;
        FnSQLDataSetAfterScroll = {};
        FBuscando = false;
        FStatus = 0;
    }};
    MostrarStatus(QStringLiteral("Preparando"));
    FnSQLDataSetAfterScrollCount = 0;
    bool Numero = false;
    const Integer Limite = TextoDe(FFraQuant).toInt(&Numero);
    // A quantity that is no number, as when there is no selector, means no limit.
    FnSQLDataSetAfterScrollQuant = Numero ? Limite : -1;
    Q->AfterScroll = MakeEvent(this, &TnFrmConsulta::nSQLDataSetAfterScroll);
    if (M->nClientDataSet->Active()) {
        M->nClientDataSet->EmptyDataSet();
    }
    const QString Filtro = _AFiltro.Filtro.trimmed().isEmpty() ? MontarFiltroParametros(true) : _AFiltro.Filtro;
    // The master parts work together: if the tables, the fields or the index fields are blank, all
    // five are passed as empty.
    const bool Mestre = !_AFiltro.MasterTables.trimmed().isEmpty() && !_AFiltro.MasterFields.trimmed().isEmpty() &&
                        !_AFiltro.IndexFieldNames.trimmed().isEmpty();
    const auto Parte = [Mestre](const QString& ATexto) { return Mestre ? ATexto : QString(); };
    M->FetchRegistros(Filtro, PegarOrderBy(), Parte(_AFiltro.MasterTables), Parte(_AFiltro.MasterFields),
                      Parte(_AFiltro.IndexFieldNames), Parte(_AFiltro.AliasMaster), Parte(_AFiltro.Alias),
                      FnSQLDataSetAfterScrollQuant, -1);
    if (FStatus == 5) {
        return;
    }
    if (FCancelar) {
        MostrarStatus(QStringLiteral("Cancelado"));
        return;
    }
    QString Prefixo;
    switch (FStatus) {
        case 1:
        case 2:
            Prefixo = QStringLiteral("Todos:");
            // No rows: the dataset opened empty scrolls no time.
            FnSQLDataSetAfterScrollCount = std::max<Integer>(0, FnSQLDataSetAfterScrollCount - 1);
            break;
        case 3:
            Prefixo = QStringLiteral("Canc.:");
            break;
        case 4:
            Prefixo = QStringLiteral("Alguns:");
            break;
        default:
            break;
    }
    const QString Quantos = QString::number(FnSQLDataSetAfterScrollCount);
    MostrarStatus(FnSQLDataSetAfterScrollQuant == -1 ? Quantos : Prefixo + Quantos);
}

// Fetches when the filter differs from the last one fetched. A request that arrives while a fetch
// reads cancels it and sets FFetchPendente; the call that started the fetch then goes round again
// with the parameters as they are now, so the last text typed wins.
void TnFrmConsulta::AtualizarFiltroDemanda() {
    if (FBuscando) {
        // Runs once the reading fetch has stopped on this request.
        FCancelar = true;
        FFetchPendente = true;
        return;
    }
    do {
        FFetchPendente = false;
        if (TClientDataSet* C = CDS()) {
            C->SetFiltered(false);
        }
        TnMontarJoin J;
        try {
            J.Filtro = MontarFiltroParametros(true);
        } catch (const std::exception& E) {
            FStatus = 5;
            MostrarStatus(QStringLiteral("Erro:") + MensagemDe(E));
            // In a do-while this goes to the condition, so after an error the loop repeats only if
            // another request is waiting.
            continue;
        }
        if (J.Filtro.compare(FFiltroAnterior, Qt::CaseInsensitive) != 0) {
            FFiltroAnterior = J.Filtro;
            try {
                FetchRegistros(J);
            } catch (const std::exception& E) {
                MostrarStatus(QStringLiteral("Erro:") + MensagemDe(E));
                // A mark that stands for no fetched filter: the next request differs from it and
                // fetches, even with the same parameters as the one that failed.
                FFiltroAnterior = QStringLiteral("~");
            }
            // What was cancelled is not the list of this filter.
            if (FCancelar) {
                FFiltroAnterior = QStringLiteral("~");
            }
        } else {
            MostrarStatus(QStringLiteral("Filtro igual"));
        }
        MostrarStatus(PegarStatus());
    } while (FFetchPendente);
}

// ---- Settings -----------------------------------------------------------------------------------

void TnFrmConsulta::PegarCfgIndice() {
    FDescFields.clear();
    InFraComboBox* Indice = Combo(FFraIndice);
    TClientDataSet* C = CDS();
    if (Indice == nullptr || C == nullptr) {
        return;
    }
    const QStringList Itens = Indice->Itens();
    const std::vector<const TIndexDef*> Proprias = DefinicoesProprias(C);
    // Position of the first own index in the selector. Without one P is 2, which is past the two
    // fixed items, so the range test below returns and the order stays as it is.
    const Integer P = Proprias.empty() ? 2 : static_cast<Integer>(Itens.indexOf(Proprias.front()->Name()));
    const QString Salvo = FIniFile->ReadString(FSectionUsu, QStringLiteral("Indice"), QString());
    if (!Salvo.trimmed().isEmpty()) {
        if (FIniFile->ValueExists(FSectionUsu, QStringLiteral("DescField"))) {
            FDescFields = FIniFile->ReadString(FSectionUsu, QStringLiteral("DescField"), QString());
        }
        const Integer I = static_cast<Integer>(Itens.indexOf(Salvo));
        if (I >= 0) {
            Indice->SetItemIndex(I);
            nFraCtrlNDComboBoxIndicenComboBoxClick(FFraIndice);
        } else {
            Indice->SetItemIndex(1);
            SetarIndice(Salvo);
        }
        return;
    }
    if (P < 0 || P >= Itens.size()) {
        return;
    }
    if (P - 2 >= 0 && P - 2 < static_cast<Integer>(Proprias.size())) {
        const TIndexDef* D = Proprias[static_cast<size_t>(P - 2)];
        FIndexFieldNames = Campos(D->Fields());
        FDescFields = !D->DescFields().isEmpty() ? D->DescFields()
                      : D->Options().Contains(ixDescending) ? D->Fields()
                                                             : QString();
    }
    Indice->SetItemIndex(P);
    nFraCtrlNDComboBoxIndicenComboBoxClick(FFraIndice);
}

// On demand the saved choice is ignored, since MostrarModoDemanda has just fixed the selector on
// "Sim".
void TnFrmConsulta::PegarCfgFiltrar() {
    MostrarModoDemanda();
    if (!PorDemanda() && FIniFile->ValueExists(FSectionUsu, QStringLiteral("Filtrar"))) {
        SelecionarTexto(FFraFiltrar, FIniFile->ReadString(FSectionUsu, QStringLiteral("Filtrar"), QString()));
    }
}

void TnFrmConsulta::PegarCfgFiltro() {
    if (PorDemanda()) {
        return;
    }
    const QString Salvo = FIniFile->ReadString(FSectionUsu, QStringLiteral("Filtro"), QString());
    if (Salvo.isEmpty()) {
        return;
    }
    const bool ComSelecao = nDMConexao_U::nDMConexao != nullptr && nDMConexao_U::nDMConexao->DMSelecao() != nullptr;
    const QStringList Partes = Salvo.split(u';');
    const QList<TControl*> Frames = FramesParametros();
    // Texts are matched to frames by position, so they only fit the order they were saved with.
    // "Silva;;10;" splits into "Silva", "", "10" and a last empty part, which three frames leave
    // unused.
    for (qsizetype K = 0; K < Frames.size() && K < Partes.size(); ++K) {
        // A hidden frame keeps the selection's parameter it took.
        if (ComSelecao && !Ctrl(Frames[K])->Visivel()) {
            continue;
        }
        nGanchosFrame::GanchoSetarTextoFrame(Frames[K], Partes[K]);
    }
}

// Reads the settings once per showing: a non-null FIniFile means that it has been done, and
// GravarCfgArquivoIni clears it on close. FormShow and FetchRegistros both call this, whichever
// comes first. Errors are swallowed, so damaged settings do not keep the form from working.
void TnFrmConsulta::PegarCfgArquivoIni() {
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    if (FIniFile != nullptr) {
        return;
    }
    try {
        // Not kept or unreadable: the initial settings, nothing read from disk.
        if (M == nullptr || !M->NaoGravarIni()) {
            try {
                FIniFile = nUtilArquivo::AbrirIniPrograma();
            } catch (const std::exception&) {
            }
        }
        if (FIniFile == nullptr) {
            // An ini without a file name lives in memory and answers each read with its default.
            // GravarCfgArquivoIni recognises it by the empty name and opens the real file before
            // writing.
            FIniFile = std::make_unique<TMemIniFile>(QString());
        }
        FSectionUsu = nUtilArquivo::PegarSecaoIni(Name());
        TClientDataSet* C = CDS();
        QString CamposChave;
        QVariant Valores;
        // Remembers the current record by its key, because restoring order and filter moves the
        // cursor; the Locate at the end goes back to it. The first own index serves as the key,
        // else the primary key.
        if (C != nullptr && C->Active() && !C->IsEmpty()) {
            const std::vector<const TIndexDef*> Proprias = DefinicoesProprias(C);
            if (!Proprias.empty()) {
                CamposChave = Proprias.front()->Fields();
            } else if (M != nullptr && M->ChavePrimaria() != QLatin1String("~")) {
                CamposChave = M->ChavePrimaria();
            }
            if (!CamposChave.isEmpty()) {
                nUtilDB::PegarValoresCampos(C, Valores, CamposChave);
            }
        }
        // The order comes first because it creates the parameter frames; the saved texts come
        // last, when the frames they belong to exist.
        PegarCfgIndice();
        if (FIniFile->ValueExists(FSectionUsu, QStringLiteral("Metodo"))) {
            SelecionarTexto(FFraMetodo, FIniFile->ReadString(FSectionUsu, QStringLiteral("Metodo"), QString()));
        }
        if (FIniFile->ValueExists(FSectionUsu, QStringLiteral("Quant")) &&
            !SelecionarTexto(FFraQuant, FIniFile->ReadString(FSectionUsu, QStringLiteral("Quant"), QString()))) {
            SelecionarTexto(FFraQuant, FQuantPadrao);
        }
        PegarCfgFiltrar();
        PegarCfgFiltro();
        if (!CamposChave.isEmpty()) {
            auto* N = dynamic_cast<TnClientDataSet*>(C);
            TOnFetchLocate Antes;
            if (N != nullptr) {
                Antes = N->OnFetchLocate;
                // Taken off during the Locate, so that going back to the record does not run it,
                // and put back even if the Locate fails.
                N->OnFetchLocate = {};
            }
            try {
                C->Locate(CamposChave, Valores);
            } catch (const std::exception&) {
            }
            if (N != nullptr) {
                N->OnFetchLocate = Antes;
            }
        }
    } catch (const std::exception&) {
    }
}

// A value equal to the initial one is removed from the file, so a missing key reads as the default
// and the file holds what the user changed.
void TnFrmConsulta::GravarChave(const QString& AChave, const QString& AValor, const QString& AInicial) {
    if (AValor != AInicial) {
        FIniFile->WriteString(FSectionUsu, AChave, AValor);
    } else {
        FIniFile->DeleteKey(FSectionUsu, AChave);
    }
}

void TnFrmConsulta::GravarCfgIndice() {
    TClientDataSet* C = CDS();
    if (C == nullptr || Combo(FFraIndice) == nullptr) {
        return;
    }
    // A personalised order is saved by its fields, such as "NOME;UF", since its caption would not
    // tell which they were.
    const QString Texto = ItemDe(FFraIndice) == 1 ? FIndexFieldNames.join(u';') : TextoDe(FFraIndice);
    const std::vector<const TIndexDef*> Proprias = DefinicoesProprias(C);
    // The first own index is what PegarCfgIndice chooses without a saved value, so selecting it
    // clears the key instead of writing it.
    if (Proprias.empty() || TextoDe(FFraIndice) != Proprias.front()->Name()) {
        FIniFile->WriteString(FSectionUsu, QStringLiteral("Indice"), Texto);
    } else {
        FIniFile->DeleteKey(FSectionUsu, QStringLiteral("Indice"));
    }
    if (C->IndexName().compare(DescFieldIndex, Qt::CaseInsensitive) == 0) {
        FIniFile->WriteString(FSectionUsu, QStringLiteral("DescField"), FDescFields);
    } else {
        FIniFile->DeleteKey(FSectionUsu, QStringLiteral("DescField"));
    }
    // Cleared once saved; the next showing reads it again from the settings.
    FDescFields.clear();
}

// Saves the settings on close. A module that asks for no ini just has the open one dropped. Errors
// are swallowed, so a file that cannot be written does not prevent closing.
void TnFrmConsulta::GravarCfgArquivoIni() {
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    if (M != nullptr && M->NaoGravarIni()) {
        FIniFile.reset();
        return;
    }
    try {
        if (FIniFile == nullptr || FIniFile->FileName().isEmpty()) {
            FIniFile = nUtilArquivo::AbrirIniPrograma();
        }
        if (FSectionUsu.isEmpty()) {
            FSectionUsu = nUtilArquivo::PegarSecaoIni(Name());
        }
        GravarCfgIndice();
        GravarChave(QStringLiteral("Metodo"), TextoDe(FFraMetodo), FMetodoPadrao);
        GravarChave(QStringLiteral("Filtrar"), TextoDe(FFraFiltrar), FFiltrarPadrao);
        GravarChave(QStringLiteral("Quant"), TextoDe(FFraQuant), FQuantPadrao);
        const QList<TControl*> Frames = FramesParametros();
        if (!Frames.isEmpty()) {
            QString Filtro;
            for (TControl* F : Frames) {
                // Each text is followed by a semicolon, empty ones too, so positions are kept:
                // "Silva" and an empty frame give "Silva;;".
                Filtro += Ctrl(F)->Text() + u';';
            }
            FIniFile->WriteString(FSectionUsu, QStringLiteral("Filtro"), Filtro);
        } else {
            FIniFile->DeleteKey(FSectionUsu, QStringLiteral("Filtro"));
        }
        nUtilArquivo::GravarIni(*FIniFile);
    } catch (const std::exception&) {
    }
    // The next show reads them again.
    FIniFile.reset();
}

// ---- Copy and export ----------------------------------------------------------------------------

void TnFrmConsulta::actCopiaRegistroExecute(TObject* Sender) {
    (void)Sender;
    TDataSet* D = ClientDataSet();
    if (D == nullptr || !D->Active()) {
        return;
    }
    rtl::Interaction().SetClipboardText(nUtilDB::RegistroParaTexto(D));
}

void TnFrmConsulta::ActExportarArquivoExecute(TObject* Sender) {
    (void)Sender;
    // Exports what the data source shows, with the form's caption passed along; without records
    // nothing is asked or written.
    TDataSet* D = nDatasource()->DataSet();
    if (D == nullptr || !D->Active() || D->IsEmpty()) {
        return;
    }
    nUtilDB::ExportarEmArquivo(D, Caption());
}
