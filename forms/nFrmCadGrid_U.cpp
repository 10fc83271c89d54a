/*
 * Edits the records of the record form's dataset in a grid and acts when a column is left. In a
 * link column the typed code is searched in the look-up dataset, with an offer to register it when
 * it is missing; in a key column the pending edit is cancelled and the typed key is searched, or a
 * new row is started with it. The cell button picks the same link from a browse form. Look-up
 * modules and forms are created on first use and cached per column, and the free notification
 * clears those pointers. The key fields of a link must be prepared before they are used.
 */
#include "forms/nFrmCadGrid_U.h"

#include <QApplication>
#include <QLineEdit>
#include <utility>

#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Textos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/errors/nExcecoes.h"
#include "data/util/nUtilDB/Registros.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilForm.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Mdi.h"
#include "ui/nActionList_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nMessageDlg_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmCadGrid) {
    P.Method("actDataSetInsertExecute", &TnFrmCadGrid::actDataSetInsertExecute);
    P.Method("actDataSetDeleteExecute", &TnFrmCadGrid::actDataSetDeleteExecute);
}

namespace {

const char* const MsgCadastroIndisponivel =
    "O cadastro informado não existe, verifique.\r\nO cadastro deste link não encontra-se disponível!\r\n"
    "Utilize o módulo correspondente ao cadastro ou verifique os direitos de usuário.";

// A dataset handler detached while the guard lives.
template <class TEvento>
class TSemHandler {
public:
    // Takes the handler and leaves the event empty in one step. The destructor puts it back on an
    // exception as well, so a handler assigned to the event in between is lost. The dataset owning
    // the event has to outlive the guard.
    explicit TSemHandler(TEvento& AEvento) : FEvento(AEvento), FGuardado(std::exchange(AEvento, {})) {}
    ~TSemHandler() { FEvento = FGuardado; }
    TSemHandler(const TSemHandler&) = delete;
    TSemHandler& operator=(const TSemHandler&) = delete;

private:
    TEvento& FEvento;
    TEvento FGuardado;
};

bool EmEdicao(const TDataSet* DS) {
    return DS != nullptr && (DS->State() == dsEdit || DS->State() == dsInsert);
}

bool EhInteiro(const TField* F) {
    // Only these two types get the integer treatment; a key of any other type is searched with the
    // text as typed.
    return F != nullptr && (F->DataType() == ftSmallint || F->DataType() == ftInteger);
}

bool EhLink(TnTipoControle T) {
    return T == ntcLink || T == ntcLinkEdit || T == ntcLinkLookupComboBox;
}

// The typed code as the key field takes it: digits only for an integer field.
QString TextoChave(const TField* F, const QString& ATexto) {
    return EhInteiro(F) ? nUtil::SomenteNumeros(ATexto) : ATexto;
}

// The fields of DS named in a ";"-list, in order (a missing name raises the dataset's error).
std::vector<TField*> CamposDaLista(TDataSet* DS, const QString& ALista) {
    std::vector<TField*> R;
    // Empty items are skipped and blanks trimmed: "EMPRESA; CODIGO;" gives two fields. The order
    // matters, since link keys are paired with look-up keys by position.
    for (const QString& N : ALista.split(u';', Qt::SkipEmptyParts)) {
        R.push_back(DS->FieldByName(N.trimmed()));
    }
    return R;
}

// An MDI child taken out of the main form's client, hidden, to be shown modally.
void TornarNormal(TCustomForm* AForm) {
    TCustomForm* Principal = rtl::Application().MainForm();
    TMdiClient* C = Principal != nullptr && Principal != AForm ? rtl::FindMDIClient(Principal) : nullptr;
    if (C == nullptr) {
        return;
    }
    // A form that is not a child of the MDI client is left as it is. The loop must end after the
    // removal, because the child list it walks has changed.
    for (Integer I = 0; I < C->MDIChildCount(); ++I) {
        if (C->MDIChildren(I) == AForm) {
            C->RemoveChild(AForm);
            AForm->SetVisible(false);
            AForm->SetPosition(poMainFormCenter);
            return;
        }
    }
}

// The look-up dataset ordered by the link's key fields while the guard lives, then back to the
// order it had. The key order is an index of its own, kept by the dataset once made: setting it
// again is no sort of all the rows.
class TOrdemLookup {
public:
    TOrdemLookup(TClientDataSet* L, const QString& ACampos)
        : FL(L), FCampos(ACampos), FNomeAntes(L->IndexName()), FCamposAntes(L->IndexFieldNames()) {}
    ~TOrdemLookup() {
        try {
            // A client dataset is ordered either by a named index or by a field list, so a saved
            // name takes precedence. The order is set only when it differs, which avoids a
            // needless sort, and errors are swallowed because a destructor may run while another
            // exception is passing.
            if (!FNomeAntes.isEmpty()) {
                if (FL->IndexName() != FNomeAntes) {
                    FL->SetIndexName(FNomeAntes);
                }
            } else if (FL->IndexName() != QString() || FL->IndexFieldNames() != FCamposAntes) {
                FL->SetIndexFieldNames(FCamposAntes);
            }
        } catch (...) {
        }
    }
    TOrdemLookup(const TOrdemLookup&) = delete;
    TOrdemLookup& operator=(const TOrdemLookup&) = delete;
    void Aplicar() {
        if (FL->IndexFieldNames().compare(FCampos, Qt::CaseInsensitive) == 0) {
            return;
        }
        // For "EMPRESA;CODIGO" the index is called "nCadGridLink_EMPRESA_CODIGO". The name depends
        // only on the fields, so a later exit of the same link finds the index and does not add it
        // twice. The copy keeps FCampos unchanged, as replace works in place.
        const QString Nome = QStringLiteral("nCadGridLink_") + QString(FCampos).replace(u';', u'_');
        TStringList Nomes;
        FL->GetIndexNames(&Nomes);
        if (Nomes.IndexOf(Nome) < 0) {
            FL->AddIndex(Nome, FCampos);
        }
        if (FL->IndexName() != Nome) {
            FL->SetIndexName(Nome);
        }
    }

private:
    TClientDataSet* FL;
    QString FCampos;
    QString FNomeAntes;
    QString FCamposAntes;
};

// The browse form hidden and its rows unfiltered: its reset (a new sort of all its rows) would
// change nothing the look-up sees.
bool SemFiltro(TnFrmConsulta* B) {
    TClientDataSet* C = B->GetClientDataSet();
    // A visible browse form counts as filtered, so it is reset even when no filter is set.
    return !B->Visible() && C != nullptr && !C->Filtered() && C->Filter().isEmpty() && !C->OnFilterRecord;
}

void AtualizarLookup(TClientDataSet* L) {
    // A dataset that belongs to a table module is refreshed through the module, not directly.
    if (auto* M = dynamic_cast<TnDMClientDataSet*>(L->Owner())) {
        M->Refresh();
    } else {
        L->Refresh();
    }
}

// The form holding AControl active again (after a modal form).
void ReativarPai(TControl* AControl) {
    if (TCustomForm* Pai = rtl::GetParentForm(AControl); Pai != nullptr && Pai->Widget() != nullptr) {
        QWidget* W = Pai->Widget()->window();
        W->activateWindow();
        QApplication::setActiveWindow(W);
    }
}

}  // namespace

TnFrmCadGrid::TnFrmCadGrid(TComponent* AOwner, TnAction* _AAction) : TnFrmCadastro(AOwner, _AAction) {
    nDBGrid = new TnDBGrid(this);
    nDBGrid->SetName(QStringLiteral("nDBGrid"));
    nDBGrid->SetParent(this);
    nDBGrid->SetAlign(alClient);
    nDBGrid->SetDataSource(nDatasource());
    nDBGrid->SetOptions({dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
                         dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit});
    nDBGrid->OnColEnter = MakeEvent(this, &TnFrmCadGrid::nDBGridColEnter);
    nDBGrid->OnColExit = MakeEvent(this, &TnFrmCadGrid::nDBGridColExit);
    nDBGrid->OnEditButtonClick = MakeEvent(this, &TnFrmCadGrid::nDBGridEditButtonClick);
    nDBGrid->OnEnter = MakeEvent(this, &TnFrmCadGrid::nDBGridEnter);
    nDBGrid->OnExit = MakeEvent(this, &TnFrmCadGrid::nDBGridExit);
    nDBGrid->OnKeyDown = MakeEvent(this, &TnFrmCadGrid::nDBGridKeyDown);
    nDBGrid->OnKeyPress = MakeEvent(this, &TnFrmCadGrid::nDBGridKeyPress);

    // Creates an action of the "Grid" category whose handler is a method of this form; a nil
    // Atalho means no shortcut.
    const auto Acao = [this](const char* Nome, const char* Hint, const char* Atalho, Integer Imagem,
                             void (TnFrmCadGrid::*Handler)(TObject*)) {
        TnAction* A = NovaAcao(QLatin1String(Nome), QString(), QString::fromUtf8(Hint), Atalho, Imagem,
                               MakeEvent(this, Handler));
        A->SetCategory(QStringLiteral("Grid"));
        return A;
    };
    actColunaTamFixo = Acao("actColunaTamFixo", "Retorna o tamanho original das colunas", nullptr, 155,
                            &TnFrmCadGrid::actColunaTamFixoExecute);
    actColunaTamAuto = Acao("actColunaTamAuto", "Distribuir tamanho das colunas automaticamente", "Ctrl+W", 156,
                            &TnFrmCadGrid::actColunaTamAutoExecute);
    actColunaTamAuto->OnUpdate = MakeEvent(this, &TnFrmCadGrid::actColunaTamAutoUpdate);
    actLookupVisible = Acao("actLookupVisible", "Mostrar/Ocultar descrições dos valores", "Ctrl+L", 218,
                            &TnFrmCadGrid::actLookupVisibleExecute);
    actLookupVisible->OnUpdate = MakeEvent(this, &TnFrmCadGrid::actLookupVisibleUpdate);
    // Ctrl+L switches the descriptions here: the field locator, ahead in the list, gives it up.
    actLocalizarCampo()->SetShortCut(0);
    ToolSepColunaTamFixo = NovoBotao(QStringLiteral("ToolSepColunaTamFixo"), nullptr, true);
    ToolBtnColunaTamFixo = NovoBotao(QStringLiteral("ToolBtnColunaTamFixo"), actColunaTamFixo, false);
    ToolBtnColunaTamAuto = NovoBotao(QStringLiteral("ToolBtnColunaTamAuto"), actColunaTamAuto, false);
    ToolBtnLookupVisible = NovoBotao(QStringLiteral("ToolBtnLookupVisible"), actLookupVisible, false);

    // The inherited actions are pointed at this class, so that its Tag test runs before the
    // inherited insert and delete.
    actDataSetInsert()->OnExecute = MakeEvent(this, &TnFrmCadGrid::actDataSetInsertExecute);
    actDataSetDelete()->OnExecute = MakeEvent(this, &TnFrmCadGrid::actDataSetDeleteExecute);
    actDataSetCancel()->SetImageIndex(0);
    // The delete action's second shortcut.
    auto* ExcluirSec = new TAction(this);
    ExcluirSec->SetName(QStringLiteral("actDataSetDeleteCtrlShift"));
    ExcluirSec->SetActionList(nActionList());
    ExcluirSec->SetShortCut(rtl::TextToShortCut(QStringLiteral("Ctrl+Shift+Del")));
    // Goes through the main delete action, not its handler, so both shortcuts take the same path.
    ExcluirSec->OnExecute = [this](TObject*) { actDataSetDelete()->Execute(); };
}

TnFrmCadGrid::~TnFrmCadGrid() {
    // Before the grid goes.
    FGerenteGrid.reset();
}

// ---- Configuration ------------------------------------------------------------------------------

void TnFrmCadGrid::Configurar() {
    TnFrmCadastro::Configurar();
    // The manager is created once and kept when the form is configured again.
    if (FGerenteGrid == nullptr) {
        FGerenteGrid = std::make_unique<TnGerenteDBGrid>();
    }
    nUtilGrid::ConfigurarGrid(nDBGrid, FGerenteGrid.get());
    // One link state for each column; Coluna enlarges the list if columns are added later.
    FColunas.resize(static_cast<std::size_t>(nDBGrid->Columns()->Count()));
    if (TDataSet* DS = ClientDataSet(); DS != nullptr && DS->Owner() != nullptr) {
        nDBGrid->SetHelpKeyword(DS->Owner()->Name());
    }
}

void TnFrmCadGrid::FocarPrimeiroControle() {
    TnFrmCadastro::FocarPrimeiroControle();
    nUtilGrid::SelecionarPrimeiraColuna(nDBGrid);
}

TField* TnFrmCadGrid::ActiveField() const {
    return nDBGrid->SelectedField();
}

void TnFrmCadGrid::PegarCampos(TnStringArray& ACampos) {
    TnFrmCadastro::PegarCampos(ACampos);
    nUtilGrid::PegarCamposGrid(nDBGrid, ACampos);
}

void TnFrmCadGrid::PegarValores(TnStringArray& AValores, const TnStringArray& ACampos) {
    TnFrmCadastro::PegarValores(AValores, ACampos);
    nUtilGrid::PegarValoresGrid(nDBGrid, AValores);
}

void TnFrmCadGrid::SetarValores(const TnStringArray& AValores, const TnStringArray& ACampos) {
    TnFrmCadastro::SetarValores(AValores, ACampos);
    nUtilGrid::SetarValoresGrid(nDBGrid, AValores);
}

void TnFrmCadGrid::ClientDataSetAfterInsert(TDataSet* DataSet) {
    TnFrmCadastro::ClientDataSetAfterInsert(DataSet);
    // A new row does not change the selected column, so the column entry is run by hand.
    nDBGridColEnter(nDBGrid);
    // Has to come last: values filled in while the row was being opened then do not count as
    // changes made by the user.
    DataSet->SetModified(false);
}

// ---- Actions ------------------------------------------------------------------------------------

void TnFrmCadGrid::actDataSetInsertExecute(TObject* Sender) {
    // A Tag other than zero makes the action do nothing while it stays enabled. The delete action
    // follows the same rule.
    if (actDataSetInsert()->Tag() == 0) {
        TnFrmCadastro::actDataSetInsertExecute(Sender);
    }
}

void TnFrmCadGrid::actDataSetDeleteExecute(TObject* Sender) {
    if (actDataSetDelete()->Tag() == 0) {
        TnFrmCadastro::actDataSetDeleteExecute(Sender);
    }
}

void TnFrmCadGrid::FormCreate(TObject* Sender) {
    TnFrmCadastro::FormCreate(Sender);
    // Column handlers assigned before this event runs are dropped, so they have to be set
    // afterwards.
    OnExitColuna = TOnExitColuna();
    OnEnterColuna = TOnEnterColuna();
}

void TnFrmCadGrid::FormDestroy(TObject* Sender) {
    TnFrmCadastro::FormDestroy(Sender);
    if (FGerenteGrid != nullptr) {
        // The settings are written while the manager still exists. After the reset the column
        // actions find nil and do nothing.
        FGerenteGrid->GravarIni();
        FGerenteGrid.reset();
    }
}

void TnFrmCadGrid::actColunaTamFixoExecute(TObject*) {
    if (FGerenteGrid != nullptr) {
        FGerenteGrid->TamanhoFixo();
    }
}

void TnFrmCadGrid::actColunaTamAutoExecute(TObject*) {
    if (FGerenteGrid != nullptr) {
        FGerenteGrid->SetAutoSize(!FGerenteGrid->AutoSize());
    }
}

void TnFrmCadGrid::actColunaTamAutoUpdate(TObject*) {
    actColunaTamAuto->SetChecked(FGerenteGrid != nullptr && FGerenteGrid->AutoSize());
}

void TnFrmCadGrid::actLookupVisibleExecute(TObject*) {
    if (FGerenteGrid != nullptr) {
        FGerenteGrid->SetLookupVisible(!FGerenteGrid->LookupVisible());
    }
}

void TnFrmCadGrid::actLookupVisibleUpdate(TObject*) {
    // Inverted on purpose of the action: checked means the descriptions are hidden. Without a
    // manager it stays unchecked.
    actLookupVisible->SetChecked(FGerenteGrid != nullptr && !FGerenteGrid->LookupVisible());
}

// ---- Grid focus and keys ------------------------------------------------------------------------

void TnFrmCadGrid::nDBGridEnter(TObject*) {
    // Saved once: a second enter without an exit would save the cleared ones.
    if (actDataSetPrior()->ShortCut() != 0 || actDataSetNext()->ShortCut() != 0) {
        // Both shortcuts are saved even if one is zero. While the grid has the focus the actions
        // do not answer to these keys; nDBGridExit undoes both the clearing and the registration.
        FactDataSetPriorShortCut = actDataSetPrior()->ShortCut();
        FactDataSetNextShortCut = actDataSetNext()->ShortCut();
        actDataSetPrior()->SetShortCut(0);
        actDataSetNext()->SetShortCut(0);
        ShortCutRegistrar(FactDataSetPriorShortCut);
        ShortCutRegistrar(FactDataSetNextShortCut);
    }
    nDBGridColEnter(nDBGrid);
}

void TnFrmCadGrid::nDBGridExit(TObject*) {
    // A shortcut still in place means no enter has cleared them, so restoring would overwrite them
    // with stale or zero values.
    if (actDataSetPrior()->ShortCut() != 0 || actDataSetNext()->ShortCut() != 0) {
        return;
    }
    ShortCutDesRegistrar(FactDataSetPriorShortCut);
    ShortCutDesRegistrar(FactDataSetNextShortCut);
    actDataSetPrior()->SetShortCut(FactDataSetPriorShortCut);
    actDataSetNext()->SetShortCut(FactDataSetNextShortCut);
}

void TnFrmCadGrid::nDBGridColEnter(TObject*) {
    TField* F = nDBGrid->SelectedField();
    // The handler may receive nil when no field is selected.
    if (OnEnterColuna) {
        OnEnterColuna(F);
    }
    // The grid stays the active control when the cell changes, so the form is told by hand.
    DoActiveControlChange(&rtl::Screen());
    if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM()); M != nullptr && F != nullptr && M->DMAutoIncrementarCheck(F)) {
        if (TInplaceEditList* Ed = nDBGrid->InplaceEditor()) {
            // With the whole text selected, the first key typed replaces the value.
            Ed->Widget()->selectAll();
        }
    }
}

void TnFrmCadGrid::nDBGridKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (Shift.Empty() && (Key == VK_TAB || Key == VK_RETURN) && nDBGrid->OnColExit) {
        bool TemDepois = false;
        // Looks for a later column that Tab can reach. With four columns, the third selected and
        // the fourth without a tab stop, none is found and the exit is run below.
        for (Integer I = nDBGrid->SelectedIndex() + 1; I < nDBGrid->Columns()->Count() && !TemDepois; ++I) {
            TemDepois = nDBGrid->Columns()->Items(I)->TabStop();
        }
        // The grid reports no exit of its last column.
        if (!TemDepois) {
            nDBGrid->OnColExit(nDBGrid);
        }
    }
    if (Key == VK_RETURN) {
        // Moves only after the exit above, which reads the selected column. Clearing Key keeps the
        // grid from handling Enter a second time; Tab is left for the grid itself.
        nUtilGrid::MoverColunaGrid(nDBGrid, Shift.Empty(), actDataSetInsert(), actDataSetNext(), actDataSetPrior(),
                                   actDataSetPost());
        Key = 0;
    }
}

void TnFrmCadGrid::nDBGridKeyPress(TObject*, QChar& Key) {
    TField* F = nDBGrid->SelectedField();
    TInplaceEditList* Ed = nDBGrid->InplaceEditor();
    if (F != nullptr && Ed != nullptr && nFrmCadGrid_U::GanchoFiltrarTeclas.Atribuido()) {
        nFrmCadGrid_U::GanchoFiltrarTeclas(Ed->Widget(), F, Key);
    }
}

QString TnFrmCadGrid::TextoEditor() const {
    // An open editor holds what was typed; the grid hides it when it moves to another cell, after
    // writing its text into the field.
    if (nDBGrid->EditorMode()) {
        return nDBGrid->InplaceEditor()->Text();
    }
    TField* F = nDBGrid->SelectedField();
    return F != nullptr ? F->Text() : QString();
}

// ---- Link columns -------------------------------------------------------------------------------

TnFrmCadGrid::TColunaLink* TnFrmCadGrid::Coluna(Integer I) {
    if (I < 0 || I >= nDBGrid->Columns()->Count()) {
        return nullptr;
    }
    // Enlarging the vector can move its elements, so a pointer returned earlier is valid only
    // until the list grows. Code that runs dialogs or events should ask for the column again by
    // index.
    if (static_cast<std::size_t>(I) >= FColunas.size()) {
        FColunas.resize(static_cast<std::size_t>(nDBGrid->Columns()->Count()));
    }
    return &FColunas[static_cast<std::size_t>(I)];
}

TnFieldDefinicao* TnFrmCadGrid::DefinicaoColuna(Integer I) const {
    // Nil for an index outside the grid and for a column without a field.
    TField* F = I >= 0 && I < nDBGrid->Columns()->Count() ? nDBGrid->Columns()->Items(I)->Field() : nullptr;
    return F != nullptr ? nClientDataSet_U::DefinicaoDe(F) : nullptr;
}

TnFrmConsulta* TnFrmCadGrid::ConsultaDaColuna(Integer I) const {
    // Only reads the cache and creates nothing, so cleanup code can ask whether the form is still
    // alive.
    return I >= 0 && static_cast<std::size_t>(I) < FColunas.size() ? FColunas[static_cast<std::size_t>(I)].Consulta
                                                                     : nullptr;
}

TnFrmCadastro* TnFrmCadGrid::CadastroDaColuna(Integer I) const {
    return I >= 0 && static_cast<std::size_t>(I) < FColunas.size() ? FColunas[static_cast<std::size_t>(I)].Cadastro
                                                                     : nullptr;
}

TnFrmConsulta* TnFrmCadGrid::PegarConsulta(Integer I) {
    TColunaLink* C = Coluna(I);
    // Ends early only when both the form and the dataset are known; if either was freed, the
    // module is obtained again. The column must have a field definition from here on.
    if (C == nullptr || (C->Consulta != nullptr && C->Lookup != nullptr)) {
        return C != nullptr ? C->Consulta : nullptr;
    }
    TnFieldDefinicao* D = DefinicaoColuna(I);
    // The class name is the look-up name with a "T" in front. When the general search finds no
    // dataset in the module, the module's own one is used.
    TnDM* M = nUtilForm::CriarDMSufixo(QStringLiteral("T") + D->LinkLookupDataSetNome());
    TClientDataSet* L = nUtilForm::PegarClientDataSet(M);
    if (auto* Tabela = dynamic_cast<TnDMClientDataSet*>(M); L == nullptr && Tabela != nullptr) {
        L = Tabela->nClientDataSet;
    }
    if (L == nullptr) {
        throw EnField(nDBGrid->Columns()->Items(I)->Field(), QStringLiteral("falta a clientdataset"));
    }
    C->Lookup = L;
    // Makes Notification clear the cached pointer when the dataset is freed.
    L->FreeNotification(this);
    if (auto* Modulo = dynamic_cast<TnDMClientDataSet*>(L->Owner()); Modulo != nullptr && C->Consulta == nullptr) {
        // A browse form the module already has is reused; one is created only when there is none
        // of this type. The result may still be nil while Lookup is set.
        C->Consulta = dynamic_cast<TnFrmConsulta*>(Modulo->FForm);
        if (C->Consulta == nullptr) {
            C->Consulta = dynamic_cast<TnFrmConsulta*>(Modulo->CriarForm());
        }
        if (C->Consulta != nullptr) {
            C->Consulta->FreeNotification(this);
        }
    }
    return C->Consulta;
}

TClientDataSet* TnFrmCadGrid::PegarLookupDataSet(Integer I) {
    // Called for its effect on the column state. The dataset is read afterwards because it may
    // exist even when no browse form does.
    PegarConsulta(I);
    TColunaLink* C = Coluna(I);
    return C != nullptr ? C->Lookup : nullptr;
}

void TnFrmCadGrid::PrepararCamposLink(Integer I) {
    TColunaLink* C = Coluna(I);
    // The field pointers are kept until the look-up dataset is freed, when Notification clears
    // this flag.
    if (C == nullptr || C->Preparada) {
        return;
    }
    TnFieldDefinicao* D = DefinicaoColuna(I);
    TClientDataSet* L = PegarLookupDataSet(I);
    if (L == nullptr) {
        throw EnField(nDBGrid->Columns()->Items(I)->Field(), QStringLiteral("falta a clientdataset"));
    }
    C->LookupKeyFields = CamposDaLista(L, D->LinkLookupKeyFields());
    C->KeyFields = CamposDaLista(ClientDataSet(), D->LinkKeyFields());
    // Keys are paired by position, so "EMPRESA;CODIGO" against "CODIGO" (two against one) is an
    // error. An empty list is refused too, because the search takes the last element of both
    // lists.
    if (C->KeyFields.empty() || C->KeyFields.size() != C->LookupKeyFields.size()) {
        throw EnField(nDBGrid->Columns()->Items(I)->Field(),
                      QStringLiteral("LinkKeyFields e LinkLookupKeyFields não correspondem."));
    }
    // Set last, so a failure above leaves the column unprepared and the next use tries again.
    C->Preparada = true;
}

TnFrmCadastro* TnFrmCadGrid::PegarCadastro(Integer I) {
    TColunaLink* C = Coluna(I);
    TnFieldDefinicao* D = DefinicaoColuna(I);
    if (C == nullptr || D == nullptr) {
        return nullptr;
    }
    // "~" marks a registration form that cannot be created and gives nil at once. Otherwise the
    // form is made when the cache is empty, which is the case after each Cadastrar, since that
    // deletes it.
    if (C->Cadastro == nullptr && D->LinkLookupCadastro() != QLatin1String("~")) {
        try {
            C->Cadastro =
                dynamic_cast<TnFrmCadastro*>(nUtilForm::CriarFormPorNome(QStringLiteral("T") + D->LinkLookupCadastro()));
        } catch (...) {
            // Not tried again while the program runs.
            D->SetLinkLookupCadastro(QStringLiteral("~"));
            return nullptr;
        }
        if (C->Cadastro == nullptr) {
            throw EnField(nDBGrid->Columns()->Items(I)->Field(), QStringLiteral("falta a LinkLookupCadastro"));
        }
        C->Cadastro->FreeNotification(this);
    }
    return C->Cadastro;
}

bool TnFrmCadGrid::LocalizarLink(Integer I, const QString& ATexto) {
    TColunaLink* C = Coluna(I);
    TClientDataSet* L = PegarLookupDataSet(I);
    // PrepararCamposLink must have run: the lists are taken as filled and of equal length.
    const std::size_t N = C->LookupKeyFields.size();
    TField* Ultimo = C->LookupKeyFields.back();
    // The code as a value of the key field; one that is none (letters in a number, too many
    // digits) is no record.
    QString Codigo = TextoChave(Ultimo, ATexto);
    // The number is normalised before the field sees it: "007" becomes "7", while text without
    // digits or "3000000000" (above 2147483647) returns false, so it counts as not found and
    // raises no conversion error.
    if (EhInteiro(Ultimo)) {
        bool Ok = false;
        const qlonglong V = Codigo.toLongLong(&Ok);
        if (!Ok || V > 2147483647LL) {
            return false;
        }
        Codigo = QString::number(V);
    }
    QVariantList Valores;
    // From here the values go into the search key, not into a record of the look-up.
    TnDataSetHelper::SetKey(L);
    try {
        TnDataSetHelper::SetKeyFieldCount(L, static_cast<Integer>(N));
        // The leading keys come from the current grid row and only the last one from the typed
        // text. With EMPRESA;CODIGO, the code is searched within the row's EMPRESA.
        for (std::size_t K = 0; K + 1 < N; ++K) {
            C->LookupKeyFields[K]->SetValue(C->KeyFields[K]->Value());
            Valores << C->KeyFields[K]->Value();
        }
        Ultimo->SetEditText(Codigo);
        Valores << Ultimo->Value();
    } catch (...) {
        // Leaves the key-entry state, so the dataset is usable again after a value the field
        // refused.
        L->Cancel();
        return false;
    }
    bool Achou = TnDataSetHelper::GotoKey(L);
    if (!Achou) {
        // Second attempt with the same values, without relying on the index. Locate takes a plain
        // value for one field and an array for several.
        const QVariant V = Valores.size() == 1 ? Valores.first() : rtl::VarArrayOf(Valores);
        Achou = L->Locate(DefinicaoColuna(I)->LinkLookupKeyFields(), V, {});
    }
    return Achou;
}

void TnFrmCadGrid::SairColunaLink(Integer I, const QString& ATexto) {
    TColunaLink* C = Coluna(I);
    TnFieldDefinicao* D = DefinicaoColuna(I);
    TField* Campo = nDBGrid->Columns()->Items(I)->Field();
    // Must come first: the search and the last key field used below depend on the lists filled
    // here.
    PrepararCamposLink(I);
    TClientDataSet* L = PegarLookupDataSet(I);
    // The order of the look-up goes back afterwards, also on error.
    TOrdemLookup Ordem(L, D->LinkLookupKeyFields());
    // Only takes over a browse form the module already has; none is created at this point.
    if (C->Consulta == nullptr) {
        if (auto* M = dynamic_cast<TnDMClientDataSet*>(L->Owner())) {
            if (auto* B = dynamic_cast<TnFrmConsulta*>(M->FForm)) {
                C->Consulta = B;
                B->FreeNotification(this);
            }
        }
    }
    // Rows hidden by a filter in the browse form would look like missing records, so it is reset
    // before the search.
    if (C->Consulta != nullptr && !SemFiltro(C->Consulta)) {
        C->Consulta->RetornarAoPadrao();
    }
    // After the reset: it puts the browse form's own order back.
    Ordem.Aplicar();
    bool Achou = LocalizarLink(I, ATexto);
    // The row may be newer than the loaded data, so the look-up is refreshed once and searched
    // again before the code counts as missing.
    if (!Achou) {
        AtualizarLookup(L);
        Achou = LocalizarLink(I, ATexto);
    }
    TField* UltimaChave = C->KeyFields.back();
    QString Texto = ATexto;
    if (!Achou) {
        // Three cases: "~" means the registration form is unavailable, an empty name means the
        // link offers none, and any other name leads to the offer below.
        if (D->LinkLookupCadastro() == QLatin1String("~")) {
            throw EnField(Campo, QString::fromUtf8(MsgCadastroIndisponivel));
        }
        if (D->LinkLookupCadastro().isEmpty()) {
            throw EnField(Campo, QStringLiteral("Registro não encontrado."));
        }
        // The form is created before the question, so the user is not offered a registration that
        // cannot be opened.
        if (PegarCadastro(I) == nullptr) {
            throw EnField(Campo, QString::fromUtf8(MsgCadastroIndisponivel));
        }
        // Button 0 is "Sim". Any other answer aborts the exit, and the guard in nDBGridColExit
        // still releases the column.
        if (nDialogs::nMessageDlg(QStringLiteral("Campo: ") + Campo->DisplayLabel() +
                                      QStringLiteral("\r\nRegistro não encontrado. Deseja cadastrar?"),
                                  mtConfirmation, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0) != 0) {
            rtl::Abort();
        }
        // The typed code is the one the new record gets.
        UltimaChave->SetEditText(TextoChave(UltimaChave, Texto));
        Cadastrar(I, UltimaChave);
        // The registered key holds (it may differ from the typed one).
        Texto = UltimaChave->Text();
    }
    // A field that refuses to be cleared is tolerated, but an error in the assignment that follows
    // reaches the caller.
    try {
        UltimaChave->Clear();
    } catch (...) {
    }
    UltimaChave->SetEditText(TextoChave(UltimaChave, Texto));
}

void TnFrmCadGrid::Cadastrar(Integer I, TField* ACampo) {
    TColunaLink* C = Coluna(I);
    TnFrmCadastro* Cad = PegarCadastro(I);
    // Destroyed after each use, whatever happens.
    struct TDestruir {
        TnFrmCadastro* Cad;
        ~TDestruir() {
            // The module's form is deleted when it has one, otherwise Cad itself. Its removal
            // clears the cached pointer through Notification, so the next use creates a new form.
            auto* M = dynamic_cast<TnDM*>(Cad->DM());
            TComponent* Form = M != nullptr && M->FForm != nullptr ? M->FForm : Cad;
            if (auto* F = dynamic_cast<TnFrmCadastro*>(Form)) {
                F->SetFecharAfterPost(false);
            }
            delete Form;
        }
    } Destruir{Cad};
    Cad->actDataSetInsert()->Execute();
    TDataSet* CD = Cad->ClientDataSet();
    // The new record starts with the row's keys, including the typed code that SairColunaLink has
    // just put in the last one. Null keys, and keys the other dataset does not have, are skipped.
    for (std::size_t K = 0; K < C->KeyFields.size(); ++K) {
        if (!C->KeyFields[K]->IsNull()) {
            if (TField* Destino = CD->FindField(C->LookupKeyFields[K]->FieldName())) {
                Destino->SetValue(C->KeyFields[K]->Value());
            }
        }
    }
    TornarNormal(Cad);
    Cad->ShowModal();
    // Read back before returning, because the guard deletes the form at the end of this method.
    for (std::size_t K = 0; K < C->KeyFields.size(); ++K) {
        if (TField* Origem = CD->FindField(C->LookupKeyFields[K]->FieldName())) {
            C->KeyFields[K]->SetValue(Origem->Value());
        }
    }
    // The look-up has to be loaded again to contain the record just registered.
    AtualizarLookup(PegarLookupDataSet(I));
    ReativarPai(this);
    ACampo->FocusControl();
}

// ---- Column exit --------------------------------------------------------------------------------

bool TnFrmCadGrid::EhCampoIndice(TField* AField) const {
    TDataSet* DS = ClientDataSet();
    const Integer N = DS != nullptr ? TnDataSetHelper::GetIndexFieldCount(DS) : 0;
    for (Integer K = 0; K < N; ++K) {
        if (TnDataSetHelper::GetIndexField(DS, K) == AField) {
            return true;
        }
    }
    return false;
}

bool TnFrmCadGrid::EhUltimaChave(TField* AField) const {
    return nFrmCadScrollBox_U::EhUltimaChave(ClientDataSet(), dynamic_cast<TnDMClientDataSet*>(DM()), AField);
}

void TnFrmCadGrid::nDBGridColExit(TObject*) {
    const Integer I = nDBGrid->SelectedIndex();
    TColunaLink* C = Coluna(I);
    // Dialogs and focus changes during the handling can cause another exit of the same column;
    // EmExit makes that one return at once.
    if (C == nullptr || C->EmExit) {
        return;
    }
    struct TLimpar {
        TnFrmCadGrid* Form;
        Integer I;
        ~TLimpar() {
            // Looks the column up by index, since the vector may have grown in the meantime, and
            // runs on early returns and exceptions too.
            if (TColunaLink* C = Form->Coluna(I)) {
                C->EmExit = false;
            }
        }
    } Limpar{this, I};
    C->EmExit = true;
    TDataSet* DS = ClientDataSet();
    TField* Campo = nDBGrid->Columns()->Items(I)->Field();
    TnFieldDefinicao* D = DefinicaoColuna(I);
    if (DS == nullptr || Campo == nullptr) {
        return;
    }
    // State and text are taken before the link handling, which may change the field; the key step
    // needs what was true when the user left the cell.
    const TDataSetState Antes = DS->State();
    const QString Texto = TextoEditor();
    // An empty code is not searched, so a link can be left blank.
    if (D != nullptr && EhLink(D->TipoControle()) && EmEdicao(DS) && !Texto.isEmpty()) {
        SairColunaLink(I, Texto);
    }
    if (EhCampoIndice(Campo)) {
        const bool PorDemanda = PegarPerfCadNaoTrazNada() == nmfDemanda;
        // While inserting, or when rows are fetched on demand, the search waits for the whole key:
        // with EMPRESA;CODIGO, leaving EMPRESA returns here and leaving CODIGO searches. This
        // return skips OnExitColuna as well.
        if ((Antes == dsInsert || PorDemanda) && !EhUltimaChave(Campo)) {
            return;
        }
        SairColunaChave(I, Antes, Texto);
    }
    // Fetched again because the steps above may have enlarged the list. The mark is cleared before
    // the event, so an exit caused by its handler is processed.
    C = Coluna(I);
    C->EmExit = false;
    if (OnExitColuna) {
        OnExitColuna(Campo);
    }
}

void TnFrmCadGrid::SairColunaChave(Integer I, TDataSetState AEstadoAntes, const QString& ATexto) {
    TDataSet* DS = ClientDataSet();
    TField* Campo = nDBGrid->Columns()->Items(I)->Field();
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    const bool PorDemanda = PegarPerfCadNaoTrazNada() == nmfDemanda;
    QVariant VK;
    if (PorDemanda && M != nullptr) {
        nUtilDB::PegarValoresCampos(DS, VK, M->ChavePrimaria());
    }
    if (!EmEdicao(DS) || ATexto.isEmpty()) {
        return;
    }
    // The typed text may not have reached the field yet, so it is written before the row's values
    // are collected.
    if (Campo->IsNull() || I == nDBGrid->Columns()->Count() - 1 || Campo->Text() != ATexto) {
        Campo->SetEditText(ATexto);
    }
    QVariant V;
    // Kept by field position, as the key search below reads them by F->Index(). They must be
    // collected before the cancel, which discards the row.
    nUtilDB::PegarValoresCampos(DS, V, QString());
    {
        // The typed key is a search, not a change of the current record, so the edit is undone.
        // The two handlers are off meanwhile, since this cancel is only an inner step.
        TSemHandler A(DS->AfterCancel);
        TSemHandler B(DS->AfterScroll);
        actDataSetCancel()->Execute();
    }
    SetEstaInserindo(false);
    bool NaoAchou = true;
    if (!DS->IsEmpty()) {
        TnDataSetHelper::SetKey(DS);
        const Integer N = TnDataSetHelper::GetIndexFieldCount(DS);
        Integer Usados = 0;
        // Fills the index fields up to the column left. With EMPRESA;CODIGO;ITEM and CODIGO left,
        // Usados ends at 2, so ITEM takes no part in the search.
        for (Integer K = 0; K < N; ++K) {
            TField* F = TnDataSetHelper::GetIndexField(DS, K);
            F->SetValue(rtl::VarArrayGet(V, {F->Index()}));
            Usados = K + 1;
            if (F == Campo) {
                break;
            }
        }
        TnDataSetHelper::SetKeyFieldCount(DS, Usados);
        NaoAchou = !TnDataSetHelper::GotoKey(DS);
    }
    // In on-demand mode the record may not be loaded yet, so it is also looked for through the
    // module by primary key.
    if (NaoAchou && PorDemanda && M != nullptr) {
        NaoAchou = !M->LocateFetch(M->ChavePrimaria(), VK);
    }
    // When the record was found, the dataset already stands on it and nothing more is needed. With
    // insertion disabled, a missing key ends here without a question.
    if (!NaoAchou || !actDataSetInsert()->Enabled()) {
        return;
    }
    const auto SemFocoPrimeiro = [this] {
        struct TVolta {
            TnFrmCadGrid* F;
            bool Antes;
            ~TVolta() { F->SetPodeSetarFocoPrimeiro(Antes); }
        };
        TVolta R{this, PodeSetarFocoPrimeiro()};
        SetPodeSetarFocoPrimeiro(false);
        return R;
    };
    // A row that was being inserted goes on without a question. For an edited row, any answer but
    // "Sim" reopens the edit with the typed key put back and selected, ready to be corrected.
    if (AEstadoAntes != dsInsert &&
        nDialogs::nMessageDlg(QStringLiteral("Não existe registro com esta chave.\r\nDeseja incluir um novo registro?"),
                              mtConfirmation, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0) != 0) {
        {
            TSemHandler B(DS->AfterScroll);
            const auto Volta = SemFocoPrimeiro();
            DS->Edit();
            SetEstaInserindo(false);
        }
        nUtilDB::SetarValoresChave(DS, V);
        if (TInplaceEditList* Ed = nDBGrid->InplaceEditor()) {
            Ed->Widget()->setFocus();
            Ed->Widget()->selectAll();
        }
        return;
    }
    {
        TSemHandler B(DS->AfterScroll);
        const auto Volta = SemFocoPrimeiro();
        // The cancelled insertion is being resumed, and its insert events have already run once,
        // so they are kept from running again. A new record coming from an edit runs them
        // normally.
        if (AEstadoAntes == dsInsert) {
            TSemHandler X(DS->AfterInsert);
            TSemHandler Y(DS->BeforeInsert);
            DS->Append();
        } else {
            DS->Append();
        }
        SetEstaInserindo(true);
    }
    // A resumed insertion gets all its values back. One started from an edit gets only the key, so
    // the other fields of the old record are not copied into it.
    if (AEstadoAntes == dsInsert) {
        nUtilDB::SetarValoresCampos(DS, V, QString());
    } else {
        nUtilDB::SetarValoresChave(DS, V);
    }
    if (M != nullptr) {
        M->ChecarConfigurarCampo(DS);
    }
}

// ---- Cell button --------------------------------------------------------------------------------

void TnFrmCadGrid::nDBGridEditButtonClick(TObject*) {
    TDataSet* DS = ClientDataSet();
    if (DS != nullptr && DS->State() == dsBrowse) {
        DS->Edit();
    }
    const Integer I = nDBGrid->SelectedIndex();
    TnFieldDefinicao* D = DefinicaoColuna(I);
    if (D == nullptr) {
        return;
    }
    // A handler of the field's own replaces the standard browse completely.
    if (D->OnButtonClick) {
        D->OnButtonClick(D->Column());
        return;
    }
    const TnTipoControle Tipo = D->TipoControle();
    if (!EhLink(Tipo) && Tipo != ntcLinkAnnotation) {
        return;
    }
    PrepararCamposLink(I);
    TColunaLink* C = Coluna(I);
    QStringList Partes;
    // The last key is left out because it is what the user is about to choose. With EMPRESA 3 in
    // the row, the filter is of the form (EMPRESA = 3); a null key adds no condition.
    for (std::size_t K = 0; K + 1 < C->KeyFields.size(); ++K) {
        if (!C->KeyFields[K]->IsNull()) {
            Partes << QStringLiteral("(") + C->LookupKeyFields[K]->FieldName() + QStringLiteral(" = ") +
                          nUtil::CampoParaFiltro(C->KeyFields[K], QString(), false) + QStringLiteral(")");
        }
    }
    QString Filtro = Partes.join(QStringLiteral(" and "));
    if (DepoisCriarFiltro) {
        DepoisCriarFiltro(nDBGrid->Columns()->Items(I), Filtro);
    }
    TnFrmConsulta* B = PegarConsulta(I);
    if (B == nullptr) {
        return;
    }
    struct TVolta {
        TnFrmCadGrid* Form;
        Integer I;
        ~TVolta() {
            // Runs after a choice, a cancel or an error. The form is asked for again by index, as
            // it may have been freed while it was shown, and errors are swallowed because this is
            // a destructor.
            if (TnFrmConsulta* B = Form->ConsultaDaColuna(I)) {
                try {
                    B->RetornarAoPadrao();
                } catch (...) {
                }
            }
            ReativarPai(Form);
        }
    } Volta{this, I};
    B->SetarFiltroPadrao(Filtro, false);
    B->TornarFormNormal();
    if (!B->MostrarModalConsulta()) {
        return;
    }
    // The chosen record as the browse form shows it.
    TDataSet* Escolhido = B->GetClientDataSet() != nullptr ? B->GetClientDataSet() : C->Lookup;
    // Copied before this form's dataset is changed. The fields are found by name because the
    // browse form's dataset need not be the look-up itself.
    QVariantList Valores;
    for (TField* F : C->LookupKeyFields) {
        Valores << Escolhido->FieldByName(F->FieldName())->Value();
    }
    if (!EmEdicao(DS)) {
        DS->Edit();
    }
    for (std::size_t K = 0; K < C->KeyFields.size(); ++K) {
        TField* F = C->KeyFields[K];
        if (F->ReadOnly()) {
            continue;
        }
        // An annotation adds the chosen value to the end of the text already there: "A1;" and a
        // chosen 7 give "A1;7". The other keys are replaced.
        if (Tipo == ntcLinkAnnotation && K + 1 == C->KeyFields.size()) {
            F->SetAsString((F->IsNull() ? QString() : F->AsString()) + Valores[static_cast<qsizetype>(K)].toString());
        } else {
            F->SetValue(Valores[static_cast<qsizetype>(K)]);
        }
    }
}

// ---- Free notification --------------------------------------------------------------------------

void TnFrmCadGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TnFrmCadastro::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    // All columns are checked, since several links may share the same form or dataset.
    for (TColunaLink& C : FColunas) {
        if (C.Consulta == AComponent) {
            C.Consulta = nullptr;
        }
        if (C.Cadastro == AComponent) {
            C.Cadastro = nullptr;
        }
        if (C.Lookup == AComponent) {
            C.Lookup = nullptr;
            // The prepared key fields belong to the dataset being freed, so they have to be
            // resolved again before the next search.
            C.Preparada = false;
        }
    }
}
