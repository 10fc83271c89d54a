/*
 * Turns the browse form into a read-only grid over its dataset, with ordering by column titles,
 * type-ahead search, multi-selection and export to files. The constructor builds the grid, actions
 * and export menu and puts its own handlers on some inherited actions and on the data source;
 * Configurar then makes the grid manager, which FormDestroy saves and releases. Title clicks and
 * the column shortcuts meet in OrdenarPelaColuna, which sets the index and recolours the titles.
 * Focus entering and leaving the grid swaps the navigation shortcuts, so the two handlers must
 * stay mirror images. Callers read the selection as an inclusion text or as rows of values, both
 * through LerSelecionados.
 */
#include "forms/nFrmConGrid_U.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTableView>
#include <QWheelEvent>
#include <QStringList>

#include "core/nTimer_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "data/util/nUtilDB/Filtros.h"
#include "data/datasets/nUtilVariants.h"
#include "data/util/nUtilDB/Registros.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Processos.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "forms/nUtilExportarGrid.h"
#include "forms/nUtilGrid.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Menus.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Canvas.h"
#include "ui/nActionList_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nPanel_U.h"
#include "ui/nScrollBox_U.h"

namespace {
// Background of the dataset's current record, used where the grid's own focused-cell drawing does
// not apply.
const TColor CorLinhaAtual = 0xFEACA0;
// Background of even record numbers that are neither current nor selected.
const TColor CorLinhaPar = 0xE2E2E2;

TShortCut Atalho(Word Key, TShiftState Shift = TShiftState()) {
    return rtl::ShortCut(Key, Shift);
}
}  // namespace

// Ctrl+Num 1 ... Ctrl+Num 9: the column actions' second shortcuts.
class TnFrmConGrid::TAtalhoNumerico : public TComponent, public TShortCutSource {
public:
    // The form is passed as owner, so the constructor of the form can create this object without
    // keeping a pointer.
    explicit TAtalhoNumerico(TnFrmConGrid* AForm) : TComponent(AForm), TShortCutSource(this, 2), FForm(AForm) {}
    bool IsShortCut(TShortCut ShortCut) override {
        for (Integer I = 0; I < 9; ++I) {
            // The numeric pad codes are consecutive: Ctrl+Num 3 matches at I = 2 and runs
            // FColunas[2], the same action as Ctrl+3.
            if (ShortCut == Atalho(static_cast<Word>(VK_NUMPAD1 + I), TShiftState{ssCtrl})) {
                return FForm->FColunas[I]->Execute();
            }
        }
        return false;
    }

private:
    TnFrmConGrid* FForm;
};

TARNEX_IMPLEMENT_CLASS(TnFrmConGrid) {
    P.Method("nDBGridKeyPress", &TnFrmConGrid::nDBGridKeyPress);
    P.Method("nDBGridDblClick", &TnFrmConGrid::nDBGridDblClick);
    P.Method("nDBGridEnter", &TnFrmConGrid::nDBGridEnter);
    P.Method("nDBGridExit", &TnFrmConGrid::nDBGridExit);
    P.Method("nDBGridColEnter", &TnFrmConGrid::nDBGridColEnter);
    // One handler serves the nine column actions, which differ in their Tag.
    P.Method("actColuna1Execute", &TnFrmConGrid::actColuna1Execute);
    P.Method("actFecharOKExecute", &TnFrmConGrid::actFecharOKExecute);
    P.Method("actIncluirInclusionExecute", &TnFrmConGrid::actIncluirInclusionExecute);
    P.Method("actLimparSelecaoExecute", &TnFrmConGrid::actLimparSelecaoExecute);
    P.Method("actSelecionarTodasExecute", &TnFrmConGrid::actSelecionarTodasExecute);
    P.Method("actTabRapidoExecute", &TnFrmConGrid::actTabRapidoExecute);
    P.Method("actColunaTamFixoExecute", &TnFrmConGrid::actColunaTamFixoExecute);
    P.Method("actColunaTamAutoExecute", &TnFrmConGrid::actColunaTamAutoExecute);
    P.Method("actColunaTamAutoUpdate", &TnFrmConGrid::actColunaTamAutoUpdate);
    P.Method("actIncluirInclusionNextExecute", &TnFrmConGrid::actIncluirInclusionNextExecute);
    P.Method("actIncluirInclusionPriorExecute", &TnFrmConGrid::actIncluirInclusionPriorExecute);
    P.Method("actPageDownExecute", &TnFrmConGrid::actPageDownExecute);
    P.Method("actPageUpExecute", &TnFrmConGrid::actPageUpExecute);
    // The published name has no "ConGrid", so a lookup by "ActExportarArquivoExecute" on this
    // class reaches the handler that opens the format menu.
    P.Method("ActExportarArquivoExecute", &TnFrmConGrid::ActExportarArquivoConGridExecute);
    P.Method("ExportarGridClick", &TnFrmConGrid::ExportarGridClick);
}

TnFrmConGrid::TnFrmConGrid(TComponent* AOwner, TnAction* _AAction) : TnFrmConsulta(AOwner, _AAction) {
    FGrid = new TnDBGrid(this);
    FGrid->SetName(QStringLiteral("nDBGrid"));
    FGrid->SetParent(this);
    FGrid->SetAlign(alClient);
    FGrid->SetDataSource(nDatasource());
    FGrid->SetReadOnly(true);
    // dgRowSelect is the state of a grid without focus: nDBGridEnter takes it out and nDBGridExit
    // puts it back.
    FGrid->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                     dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit});
    // Goes through nDBGridTitleClick instead of ordering directly, so whatever FOnTitleClick holds
    // at the time of the click decides what happens.
    FGrid->OnTitleClick = [this](TColumn* C) { nDBGridTitleClick(C); };
    FGrid->OnKeyPress = MakeEvent(this, &TnFrmConGrid::nDBGridKeyPress);
    FGrid->OnDblClick = MakeEvent(this, &TnFrmConGrid::nDBGridDblClick);
    FGrid->OnEnter = MakeEvent(this, &TnFrmConGrid::nDBGridEnter);
    FGrid->OnExit = MakeEvent(this, &TnFrmConGrid::nDBGridExit);
    FGrid->OnColEnter = MakeEvent(this, &TnFrmConGrid::nDBGridColEnter);
    FGrid->SetOnDrawColumnCell(MakeEvent(this, &TnFrmConGrid::nDBGridDrawColumnCell));

    const auto Acao = [this](const char* ANome, const QString& ACaption, const QString& AHint, const char* AAtalho,
                             void (TnFrmConGrid::*AHandler)(TObject*)) {
        return NovaAcao(QString::fromLatin1(ANome), ACaption, AHint, AAtalho, -1, MakeEvent(this, AHandler));
    };
    FFecharOK = Acao("actFecharOK", QStringLiteral("Ok"), QStringLiteral("Confirmar a seleção e retornar"),
                     "Ctrl+Enter", &TnFrmConGrid::actFecharOKExecute);
    for (Integer I = 0; I < 9; ++I) {
        const QByteArray Tecla = "Ctrl+" + QByteArray::number(I + 1);
        FColunas[I] = Acao(("actColuna" + QByteArray::number(I + 1)).constData(), QStringLiteral("Coluna %1").arg(I + 1),
                           QString(), Tecla.constData(), &TnFrmConGrid::actColuna1Execute);
        // The Tag is the zero-based column index that actColuna1Execute reads back: "Ctrl+1"
        // carries 0, "Ctrl+9" carries 8.
        FColunas[I]->SetTag(I);
    }
    new TAtalhoNumerico(this);
    FIncluirInclusion = Acao("actIncluirInclusion", QStringLiteral("Selecionar"), QString(), "Ins",
                             &TnFrmConGrid::actIncluirInclusionExecute);
    FLimparSelecao = Acao("actLimparSelecao", QStringLiteral("Limpar Seleção"), QString(), "Ctrl+Del",
                          &TnFrmConGrid::actLimparSelecaoExecute);
    FSelecionarTodas = Acao("actSelecionarTodas", QStringLiteral("Selecionar Todas"), QString(), "Ctrl+Ins",
                            &TnFrmConGrid::actSelecionarTodasExecute);
    FColunaTamFixo = Acao("actColunaTamFixo", QStringLiteral("Tamanho Fixo"),
                          QStringLiteral("Retorna o tamanho original das colunas"), "",
                          &TnFrmConGrid::actColunaTamFixoExecute);
    FColunaTamAuto = Acao("actColunaTamAuto", QStringLiteral("Tamanho Automático"),
                          QStringLiteral("Distribuir tamanho das colunas automaticamente"), "Ctrl+W",
                          &TnFrmConGrid::actColunaTamAutoExecute);
    // Keeps the check mark in step with the manager's automatic sizing, whichever way that was
    // switched.
    FColunaTamAuto->OnUpdate = MakeEvent(this, &TnFrmConGrid::actColunaTamAutoUpdate);
    // Shortcuts of these four only while the grid has the focus.
    FIncluirInclusionNext = Acao("actIncluirInclusionNext", QStringLiteral("Selecionar e Próximo"), QString(), "",
                                 &TnFrmConGrid::actIncluirInclusionNextExecute);
    FIncluirInclusionPrior = Acao("actIncluirInclusionPrior", QStringLiteral("Selecionar e Anterior"), QString(), "",
                                  &TnFrmConGrid::actIncluirInclusionPriorExecute);
    FPageDown = Acao("actPageDown", QStringLiteral("Página Seguinte"), QString(), "", &TnFrmConGrid::actPageDownExecute);
    FPageUp = Acao("actPageUp", QStringLiteral("Página Anterior"), QString(), "", &TnFrmConGrid::actPageUpExecute);
    // Replaces the handler of an inherited action: here it moves the focus back and forth between
    // the grid and the parameter box.
    actFocoParam()->OnExecute = MakeEvent(this, &TnFrmConGrid::actFocoParamConGridExecute);
    NovoBotao(QStringLiteral("ToolSepConGrid"), nullptr, true);
    NovoBotao(QStringLiteral("ToolBtnColunaTamFixo"), FColunaTamFixo, false);
    NovoBotao(QStringLiteral("ToolBtnColunaTamAuto"), FColunaTamAuto, false);
    NovoBotao(QStringLiteral("ToolBtnFecharOK"), FFecharOK, false);

    FBotaoExportar = NovoBotao(QStringLiteral("ToolBtnExportarArquivo"), ActExportarArquivo(), false);
    ActExportarArquivo()->OnExecute = MakeEvent(this, &TnFrmConGrid::ActExportarArquivoConGridExecute);
    FPopupMenuSalvar = new TPopupMenu(this);
    FPopupMenuSalvar->SetName(QStringLiteral("nPopupMenuSalvar"));
    // ATag selects the format in ExportarGrid: 0 to 5 index its extension table, while -1 falls
    // outside it and leads to the inherited export.
    const auto Item = [this](const char* ANome, const QString& ACaption, Integer ATag) {
        auto* I = new TMenuItem(this);
        I->SetName(QString::fromLatin1(ANome));
        I->SetCaption(ACaption);
        I->SetTag(ATag);
        I->OnClick = MakeEvent(this, &TnFrmConGrid::ExportarGridClick);
        FPopupMenuSalvar->Items()->Add(I);
        return I;
    };
    Item("mniHtmlModelo1", QStringLiteral("Html (modelo 1)"), -1);
    Item("mniXMLClientDataSet", QStringLiteral("XML (ClientDataSet)"), 5);
    FItemWord = Item("mniWord", QStringLiteral("Word"), 0);
    FItemExcel = Item("mniExcel", QStringLiteral("Excel"), 1);
    Item("mniHtmlModelo2", QStringLiteral("Html (modelo 2)"), 2);
    Item("mniCSV", QStringLiteral("CSV"), 3);
    Item("mniXML", QStringLiteral("XML"), 4)->SetVisible(false);

    // Takes over the data source's event. The new handler calls nDatasourceDataChangeConsulta
    // itself, so that work must not be dropped from it.
    nDatasource()->OnDataChange = MakeEvent(this, &TnFrmConGrid::nDatasourceDataChangeConGrid);
    // The default reaction to a title click; assigning FOnTitleClick replaces the ordering for the
    // mouse and the column shortcuts alike.
    FOnTitleClick = [this](TColumn* C) { OrdenarPelaColuna(C); };
}

TnFrmConGrid::~TnFrmConGrid() {
    // Called here while the object is still a TnFrmConGrid; once a base destructor runs, virtual
    // calls no longer reach this class's overrides.
    BeforeDestruction();
    FGerenteGrid.reset();
}

void TnFrmConGrid::Configurar() {
    TnFrmConsulta::Configurar();
    // Created after the inherited configuration and before ConfigurarGrid, which receives it.
    // Handlers that use the manager test for null because they can run before this point.
    FGerenteGrid = std::make_unique<TnGerenteDBGrid>();
    // The field definitions are enabled before ConfigurarGrid runs, so it finds them enabled.
    // Fields without a definition are passed over, and so is a dataset of another class.
    if (auto* C = dynamic_cast<TnClientDataSet*>(ClientDataSet())) {
        for (Integer I = 0; I < C->Fields()->Count(); ++I) {
            if (TnFieldDefinicao* D = nUtilDB::Definicao(C->Fields()->Fields(I))) {
                D->SetEnabled(true);
            }
        }
    }
    nUtilGrid::ConfigurarGrid(FGrid, FGerenteGrid.get());
}

void TnFrmConGrid::FormShow(TObject* Sender) {
    TnFrmConsulta::FormShow(Sender);
    TDataSet* D = ClientDataSet();
    if (D != nullptr && D->Owner() != nullptr) {
        const QString Nome = D->Owner()->Name();
        // Replaces the fifth and sixth characters of the owner's name with "DM": "ABCDEFGhi" gives
        // "ABCDDMGhi". A name shorter than that simply gets "DM" after its first characters.
        FGridHelpKeyword = Nome.left(4) + QStringLiteral("DM") + Nome.mid(6);
    }
}

void TnFrmConGrid::FormDestroy(TObject* Sender) {
    TnFrmConsulta::FormDestroy(Sender);
    // The settings are written before the manager is released; a form that was never configured
    // has none to write.
    if (FGerenteGrid != nullptr) {
        FGerenteGrid->GravarIni();
        FGerenteGrid.reset();
    }
}

// ---- Order by the titles -------------------------------------------------------------------------

void TnFrmConGrid::nDBGridTitleClick(TColumn* Column) {
    if (FOnTitleClick) {
        FOnTitleClick(Column);
    }
}

bool TnFrmConGrid::PodeOrdenarColuna(TColumn* Column) const {
    TField* F = Column->Field();
    // Only a lookup field of a form that fetches on demand needs the further check; other columns,
    // including one without a field, pass at once.
    if (F == nullptr || !F->Lookup() || !PorDemanda()) {
        return true;
    }
    // Such a lookup column can be ordered only when the dataset's command contains "T_T", in upper
    // or lower case.
    return nUtilDB::ComandoDoDataSet(dynamic_cast<TClientDataSet*>(ClientDataSet())).toUpper().contains(QLatin1String("T_T"));
}

void TnFrmConGrid::OrdenarPelaColuna(TColumn* Column) {
    if (Column == nullptr || Column->FieldName().isEmpty() || ClientDataSet() == nullptr || !PodeOrdenarColuna(Column)) {
        return;
    }
    const QString Nome = Column->FieldName();
    QStringList Ordem = IndexFieldNamesForm().split(u';', Qt::SkipEmptyParts);
    // Ctrl, or AddNewColunaNoFiltro, extends the current order instead of replacing it: with "A"
    // as the order, B gives "A;B". A column already present keeps its place and is not added
    // twice.
    const bool Ctrl = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    if (Ctrl || AddNewColunaNoFiltro) {
        if (!Ordem.contains(Nome, Qt::CaseInsensitive)) {
            Ordem << Nome;
        }
    } else {
        Ordem = QStringList{Nome};
    }
    const QString Custom = Ordem.join(u';');
    // A changed order starts ascending; an unchanged one toggles the clicked column. Starting from
    // order "A", clicking B gives "B" ascending, the next click puts "B" in DescFields, and a
    // third empties it again. With Ctrl on A in "A;B" the order stays the same and A toggles.
    // DescFields receives one name at most here, so a descending mark on another column is lost.
    if (PegarIndexFieldNames().compare(Custom, Qt::CaseInsensitive) != 0) {
        SetDescFields(QString());
    } else {
        SetDescFields(DescFields().compare(Nome, Qt::CaseInsensitive) == 0 ? QString() : Nome);
    }
    // DescFields is settled first, so the index is set with the new direction already in place.
    SetarIndice(Custom);
    ColorirTitulosIndice();
}

TColor TnFrmConGrid::PegarCorTituloIndice() const {
    return clYellow;
}

void TnFrmConGrid::ColorirTitulosIndice() {
    const QStringList Ordem = IndexFieldNamesForm().split(u';', Qt::SkipEmptyParts);
    for (Integer I = 0; I < FGrid->Columns()->Count(); ++I) {
        TColumn* C = FGrid->Columns()->Items(I);
        const TColor Cor = Ordem.contains(C->FieldName(), Qt::CaseInsensitive) ? PegarCorTituloIndice() : clBtnFace;
        // This runs on data changes too, so a title that already has the right colour is left
        // untouched.
        if (C->Title()->Color() != Cor) {
            C->Title()->SetColor(Cor);
        }
    }
}

void TnFrmConGrid::SelecionarColuna(Integer _AIndex) {
    // An index beyond the last column is ignored: Ctrl+5 on a grid of four columns gives 4 and
    // does nothing. A valid one takes the path of a title click, where a Ctrl key still held from
    // the shortcut counts as the request to extend the order.
    if (_AIndex >= 0 && _AIndex < FGrid->Columns()->Count()) {
        nDBGridTitleClick(FGrid->Columns()->Items(_AIndex));
    }
}

void TnFrmConGrid::actColuna1Execute(TObject* Sender) {
    if (auto* A = dynamic_cast<TComponent*>(Sender)) {
        SelecionarColuna(static_cast<Integer>(A->Tag()));
    }
}

void TnFrmConGrid::nDatasourceDataChangeConGrid(TObject* Sender, TField* Field) {
    nDatasourceDataChangeConsulta(Sender, Field);
    // Recoloured after the inherited work, so an index changed by other means than a title click
    // also shows.
    ColorirTitulosIndice();
}

// ---- Type-ahead ----------------------------------------------------------------------------------

void TnFrmConGrid::FiltrarTeclaRecord(TDataSet*, bool& Accept) {
    // A missing field or an empty text rejects the record; otherwise the first character decides,
    // ignoring case but not accents.
    const QString Texto = FFieldFind != nullptr ? FFieldFind->Text() : QString();
    Accept = !Texto.isEmpty() && Texto.at(0).toUpper() == FKeyFind.toUpper();
}

void TnFrmConGrid::nDBGridKeyPress(TObject*, QChar& Key) {
    TField* Campo = FGrid->SelectedField();
    TDataSet* D = ClientDataSet();
    // Codes below 32 are control characters such as Enter (13) and Esc (27), which are not search
    // text.
    if (Campo == nullptr || D == nullptr || Key.unicode() < 32) {
        return;
    }
    // The search borrows the dataset's OnFilterRecord, which FindFirst and FindNext consult even
    // when Filtered is off. The guard gives the previous handler back on every way out, including
    // an exception.
    const TFilterRecordEvent Anterior = D->OnFilterRecord;
    struct TRestaurar {
        TDataSet* D;
        TFilterRecordEvent Evento;
        ~TRestaurar() { D->OnFilterRecord = Evento; }
    } Restaurar{D, Anterior};
    D->OnFilterRecord = MakeEvent(this, &TnFrmConGrid::FiltrarTeclaRecord);
    // Repeating the letter in the same column goes to the next match; when there is none, the code
    // falls through to FindFirst and wraps round. With Ana, Bia, Aldo, pressing "a" three times
    // lands on Ana, Aldo and Ana.
    if (Key.toUpper() == FKeyFind.toUpper() && Campo == FFieldFind && D->FindNext()) {
        return;
    }
    // FiltrarTeclaRecord reads both members, so they must be set before FindFirst starts calling
    // it.
    FKeyFind = Key;
    FFieldFind = Campo;
    D->FindFirst();
}

// ---- Grid focus and keys ------------------------------------------------------------------------

void TnFrmConGrid::nDBGridEnter(TObject*) {
    TDBGridOptions O = FGrid->Options();
    // Without row selection the focused grid has a current cell.
    O.Exclude(dgRowSelect);
    FGrid->SetOptions(O);
    // A second entry without an exit between them would save the arrow keys as if they were the
    // original shortcuts, and nDBGridExit would then restore the wrong ones.
    if (FAtalhosDaGrade) {
        return;
    }
    FAtalhosDaGrade = true;
    // Saved before the arrow keys overwrite them. Up and Down drive the record actions from here
    // on, so grid navigation passes through the same handlers as the toolbar.
    FactDataSetPriorShortCut = actDataSetPrior()->ShortCut();
    FactDataSetNextShortCut = actDataSetNext()->ShortCut();
    actDataSetPrior()->SetShortCut(Atalho(VK_UP));
    actDataSetNext()->SetShortCut(Atalho(VK_DOWN));
    FPageDown->SetShortCut(Atalho(VK_NEXT));
    FPageUp->SetShortCut(Atalho(VK_PRIOR));
    FIncluirInclusionPrior->SetShortCut(Atalho(VK_UP, TShiftState{ssShift}));
    FIncluirInclusionNext->SetShortCut(Atalho(VK_DOWN, TShiftState{ssShift}));
    // The original shortcuts, just taken off the two actions, are registered with the form while
    // the grid has the focus.
    ShortCutRegistrar(FactDataSetPriorShortCut);
    ShortCutRegistrar(FactDataSetNextShortCut);
}

void TnFrmConGrid::nDBGridExit(TObject*) {
    TDBGridOptions O = FGrid->Options();
    O.Include(dgRowSelect);
    FGrid->SetOptions(O);
    // An exit without a recorded entry has nothing saved, and restoring would wipe the actions'
    // shortcuts.
    if (!FAtalhosDaGrade) {
        return;
    }
    FAtalhosDaGrade = false;
    // The registrations are undone before the actions get the same shortcuts back.
    ShortCutDesRegistrar(FactDataSetPriorShortCut);
    ShortCutDesRegistrar(FactDataSetNextShortCut);
    FPageDown->SetShortCut(0);
    FPageUp->SetShortCut(0);
    FIncluirInclusionPrior->SetShortCut(0);
    FIncluirInclusionNext->SetShortCut(0);
    actDataSetPrior()->SetShortCut(FactDataSetPriorShortCut);
    actDataSetNext()->SetShortCut(FactDataSetNextShortCut);
}

bool TnFrmConGrid::WidgetEvent(QObject* Watched, QEvent* Event) {
    // A wheel turn that arrives at the form's own widget scrolls the grid, even when the pointer
    // is outside it.
    if (Event->type() == QEvent::Wheel && Watched == Widget() && FGrid->TableView() != nullptr) {
        auto* W = static_cast<QWheelEvent*>(Event);
        QWidget* Alvo = FGrid->TableView()->viewport();
        // The local position is worked out again for the viewport, while the global one is kept.
        // sendEvent delivers synchronously and does not take ownership, so a copy on the stack is
        // enough.
        QWheelEvent Copia(Alvo->mapFromGlobal(W->globalPosition()), W->globalPosition(), W->pixelDelta(),
                          W->angleDelta(), W->buttons(), W->modifiers(), W->phase(), W->inverted());
        QApplication::sendEvent(Alvo, &Copia);
        return true;
    }
    return TnFrmConsulta::WidgetEvent(Watched, Event);
}

void TnFrmConGrid::nDBGridColEnter(TObject*) {
    // Moving between columns changes no control, so the change is announced by hand.
    DoActiveControlChange(nullptr);
}

void TnFrmConGrid::MoverPagina(TShortCut _AKey) {
    TDataSet* D = ClientDataSet();
    if (D == nullptr || !D->Active()) {
        return;
    }
    // A page is as many records as the grid shows: with 20 visible rows Page Down moves by 20 and
    // Page Up by -20. MoveBy stops at the first or last record.
    const Integer N = FGrid->VisibleRowCount();
    D->MoveBy(_AKey == Atalho(VK_PRIOR) ? -N : N);
}

void TnFrmConGrid::actPageDownExecute(TObject*) {
    MoverPagina(Atalho(VK_NEXT));
}

void TnFrmConGrid::actPageUpExecute(TObject*) {
    MoverPagina(Atalho(VK_PRIOR));
}

void TnFrmConGrid::actFocoParamConGridExecute(TObject*) {
    // Toggles: from the grid to the first parameter control, from anywhere else to the grid.
    // CanFocus is asked first because a hidden or disabled target cannot take the focus.
    if (FGrid->Focused()) {
        if (nScrollBoxParam()->CanFocus()) {
            nScrollBoxParam()->SetarFocoPrimeiroControl();
        }
    } else if (FGrid->CanFocus()) {
        FGrid->SetFocus();
    }
}

void TnFrmConGrid::actTabRapidoExecute(TObject* Sender) {
    actFocoParamConGridExecute(Sender);
}

void TnFrmConGrid::actColunaTamFixoExecute(TObject*) {
    if (FGerenteGrid != nullptr) {
        FGerenteGrid->TamanhoFixo();
    }
}

void TnFrmConGrid::actColunaTamAutoExecute(TObject*) {
    if (FGerenteGrid != nullptr) {
        FGerenteGrid->SetAutoSize(!FGerenteGrid->AutoSize());
    }
}

void TnFrmConGrid::actColunaTamAutoUpdate(TObject*) {
    FColunaTamAuto->SetChecked(FGerenteGrid != nullptr && FGerenteGrid->AutoSize());
}

// ---- Closing -------------------------------------------------------------------------------------

void TnFrmConGrid::FecharOK() {
    // An MDI child is not shown modally, so there is no selection to confirm and a double click
    // leaves it open.
    if (EhFilhoMDI()) {
        return;
    }
    // While the timer is enabled its work is still pending; it is done now, before the modal
    // result ends the form.
    if (nTimer()->Enabled()) {
        nTimerTimer(nTimer());
    }
    SetModalResult(mrOk);
}

void TnFrmConGrid::nDBGridDblClick(TObject*) {
    FecharOK();
}

void TnFrmConGrid::actFecharOKExecute(TObject*) {
    FecharOK();
}

// ---- Multi-selection -----------------------------------------------------------------------------

bool TnFrmConGrid::GetMultiSelecao() const {
    return FGrid->MultiSelect();
}

void TnFrmConGrid::SetMultiSelecao(bool Value) {
    FGrid->SetMultiSelect(Value);
}

void TnFrmConGrid::AlternarLinha() {
    TBookmarkList* L = FGrid->SelectedRows();
    // Works on the dataset's current record, so callers that also move must toggle first.
    L->SetCurrentRowSelected(!L->CurrentRowSelected());
}

void TnFrmConGrid::RetornarAoPadrao() {
    // The marks are dropped before the inherited reset.
    FGrid->SelectedRows()->Clear();
    TnFrmConsulta::RetornarAoPadrao();
}

void TnFrmConGrid::actIncluirInclusionExecute(TObject*) {
    if (GetMultiSelecao()) {
        AlternarLinha();
    }
}

void TnFrmConGrid::actLimparSelecaoExecute(TObject*) {
    if (GetMultiSelecao()) {
        FGrid->SelectedRows()->Clear();
    }
}

void TnFrmConGrid::actSelecionarTodasExecute(TObject*) {
    TDataSet* D = ClientDataSet();
    if (!GetMultiSelecao() || D == nullptr || !D->Active()) {
        return;
    }
    // Controls stay off while the loop walks the records, so the grid does not follow every step;
    // the guard turns them on again even if a step throws.
    D->DisableControls();
    struct TFim {
        TDataSet* D;
        ~TFim() { D->EnableControls(); }
    } Fim{D};
    FGrid->SelectedRows()->Clear();
    while (!D->Eof()) {
        FGrid->SelectedRows()->SetCurrentRowSelected(true);
        D->Next();
    }
}

void TnFrmConGrid::actIncluirInclusionNextExecute(TObject*) {
    if (GetMultiSelecao()) {
        AlternarLinha();
    }
    // The move comes after the toggle, so the mark falls on the record being left. Without
    // multi-selection the action just moves.
    actDataSetNext()->Execute();
}

void TnFrmConGrid::actIncluirInclusionPriorExecute(TObject*) {
    if (GetMultiSelecao()) {
        AlternarLinha();
    }
    actDataSetPrior()->Execute();
}

QVariant TnFrmConGrid::LerSelecionados(const QString& _ACampos, TClientDataSet* _AClientDataSetIgnore) {
    TDataSet* D = ClientDataSet();
    // Null tells the two public readers that there is nothing to read; they turn it into an empty
    // text or an empty list.
    if (D == nullptr || !D->Active() || D->IsEmpty()) {
        return rtl::Null();
    }
    TBookmarkList* L = FGrid->SelectedRows();
    // With nothing marked, the current record counts as the selection, which also lets a
    // single-selection grid return a value. The mark stays on afterwards.
    if (L->Count() == 0) {
        L->SetCurrentRowSelected(true);
    }
    const bool Filtrado = D->Filtered();
    // Reading visits the selected records: the current one and the filtering come back.
    struct TVolta {
        TDataSet* D;
        bool Filtrado;
        TBookmark Marca;
        ~TVolta() {
            // Destructors are noexcept by default, so an exception leaving this one would end the
            // program. The bookmark is checked because its record may no longer be reachable.
            try {
                D->SetFiltered(Filtrado);
                if (D->BookmarkValid(Marca)) {
                    D->GotoBookmark(Marca);
                }
            } catch (...) {
            }
        }
    } Volta{D, Filtrado, D->GetBookmark()};
    D->DisableControls();
    struct TFim {
        TDataSet* D;
        ~TFim() { D->EnableControls(); }
    } Fim{D};
    // Marked records that the filter now hides must be reachable while their values are read.
    D->SetFiltered(false);
    QVariant Valores;
    nUtilDB::PegarValoresSelecionados(D, L->Items(), Valores, _ACampos, _AClientDataSetIgnore);
    return Valores;
}

QString TnFrmConGrid::MultiSelecaoValor(const QString& _AFieldNames, TClientDataSet* _AClientDataSetIgnore) {
    // An inclusion list compares one column, so just the last name is read: "A;B;C" reads "C".
    QVariant Valores = LerSelecionados(_AFieldNames.section(u';', -1), _AClientDataSetIgnore);
    return rtl::VarIsNull(Valores) ? QString() : nUtilVariants::MontarInclusao(Valores);
}

QList<QVariantList> TnFrmConGrid::MultiSelecaoRegistros(const QString& _AFieldNames,
                                                        TClientDataSet* _AClientDataSetIgnore) {
    const QVariant Valores = LerSelecionados(_AFieldNames, _AClientDataSetIgnore);
    QList<QVariantList> Registros;
    // Dimension 1 holds the records and dimension 2 the fields; a result of another shape gives an
    // empty list.
    if (rtl::VarIsNull(Valores) || rtl::VarArrayDimCount(Valores) != 2) {
        return Registros;
    }
    // Both bounds are taken from the array instead of assumed: three marked records read with two
    // field names become three lists of two values.
    for (Integer L = rtl::VarArrayLowBound(Valores, 1); L <= rtl::VarArrayHighBound(Valores, 1); ++L) {
        QVariantList Registro;
        for (Integer C = rtl::VarArrayLowBound(Valores, 2); C <= rtl::VarArrayHighBound(Valores, 2); ++C) {
            Registro << rtl::VarArrayGet(Valores, {L, C});
        }
        Registros << Registro;
    }
    return Registros;
}

// ---- Exports -------------------------------------------------------------------------------------

void TnFrmConGrid::ActExportarArquivoConGridExecute(TObject*) {
    // Office is looked for when the menu first opens, not when the form is built, and the answer
    // holds for the life of the form.
    if (!FChecouApplication) {
        FChecouApplication = true;
        const bool Office = nUtilArquivo::TemOfficeInstalado();
        FItemWord->SetVisible(Office);
        FItemExcel->SetVisible(Office);
    }
    QWidget* W = FBotaoExportar != nullptr ? FBotaoExportar->Widget() : nullptr;
    FPopupMenuSalvar->SetPopupComponent(FBotaoExportar);
    // Without a visible button to hang from, the menu opens at the form's own corner; otherwise it
    // opens just below the button's lower left edge.
    if (W == nullptr || !W->isVisible()) {
        FPopupMenuSalvar->Popup(Left(), Top());
        return;
    }
    const QPoint P = W->mapToGlobal(QPoint(0, W->height()));
    FPopupMenuSalvar->Popup(P.x(), P.y());
}

void TnFrmConGrid::ExportarGridClick(TObject* Sender) {
    if (auto* I = dynamic_cast<TMenuItem*>(Sender)) {
        // The ampersand marks the access key in a menu caption and would otherwise show up in the
        // file dialog's filter.
        ExportarGrid(static_cast<Integer>(I->Tag()), QString(I->Caption()).remove(u'&'));
    }
}

void TnFrmConGrid::ExportarGrid(Integer _ATag, const QString& _ACaption) {
    // Indexed by the menu item's Tag, so the order here, the Tags set in the constructor and the
    // switch below must change together.
    static const char* const Extensoes[] = {"doc", "xls", "html", "csv", "xml", "xml"};
    // The item "Html (modelo 1)" with Tag -1 comes through here to the inherited export.
    if (_ATag < 0 || _ATag > 5) {
        TnFrmConsulta::ActExportarArquivoExecute(this);
        return;
    }
    TDataSet* D = ClientDataSet();
    if (D == nullptr || !D->Active()) {
        return;
    }
    const QString Ext = QString::fromLatin1(Extensoes[_ATag]);
    const QString Filtro = _ACaption + QStringLiteral(" (*.") + Ext + QStringLiteral(")|*.") + Ext +
                           QStringLiteral("|Todos arquivos (*.*)|*.*");
    QString Arquivo;
    if (!nUtilArquivo::SelecionarArquivo(Arquivo, Filtro, Ext, QStringLiteral("Exportar em Arquivo"), QString(), true)) {
        return;
    }
    // This format saves the dataset itself, not the grid's view of it, and writes to the temporary
    // name handed in by GravarAtomico.
    if (_ATag == 5) {
        nUtilExportarGrid::GravarAtomico(Arquivo, [D](const QString& ATemporario) {
            TnDataSetHelper::SaveToFile(D, ATemporario, dfXML);
        });
        return;
    }
    std::unique_ptr<TnExportadorGrid> Escritor;
    switch (_ATag) {
        case 0:
            Escritor = std::make_unique<TnExportadorGridWord>();
            break;
        case 1: {
            auto E = std::make_unique<TnExportadorGridExcel>();
            E->AutoFit = true;
            Escritor = std::move(E);
            break;
        }
        case 2: {
            auto E = std::make_unique<TnExportadorGridHTML>();
            E->DocTitle = Caption();
            Escritor = std::move(E);
            break;
        }
        case 3: {
            auto E = std::make_unique<TnExportadorGridCSV>();
            E->ExportSeparator = u';';
            Escritor = std::move(E);
            break;
        }
        default:
            // Reached by Tag 4 alone: 5 has returned above and the range check has removed the
            // rest.
            Escritor = std::make_unique<TnExportadorGridXML>();
    }
    Escritor->Grid = FGrid;
    Escritor->Caption = Caption();
    Escritor->FileName = Arquivo;
    Escritor->Exportar();
}

// ---- Drawing -------------------------------------------------------------------------------------

void TnFrmConGrid::nDBGridDrawColumnCell(TObject*, const TRect& Rect, Integer DataCol, TColumn* Column,
                                         TGridDrawState State) {
    // The record being painted, which differs from the dataset's current RecNo for every row but
    // one.
    const Integer RecNo = FGrid->PaintRecNo();
    TDataSet* D = ClientDataSet();
    if (D != nullptr && D->Active() && RecNo == D->RecNo()) {
        // In the current row the focused cell keeps the grid's own drawing, so it stands out from
        // the row colour of its neighbours; without grid focus the whole row gets that colour.
        if (FGrid->Focused() && State.Contains(gdFocused)) {
            FGrid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
        } else {
            FGrid->DefaultDrawColumnCell(Rect, DataCol, Column, CorLinhaAtual);
        }
    } else if (RecNo % 2 == 0 && !State.Contains(gdSelected) && !FGrid->SelectedRows()->RowSelected(RecNo - 1)) {
        // Record 4 gets the stripe and record 3 does not. A selected row falls through to the
        // state drawing, so the stripe does not hide its mark; RowSelected counts from zero, hence
        // RecNo - 1.
        FGrid->DefaultDrawColumnCell(Rect, DataCol, Column, CorLinhaPar);
    } else {
        FGrid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    }
}
