/*
 * An editable grid over an in-memory dataset serves as one field of a frame, with the rows as its
 * text. TnGradeFrame does the work: CriarEstrutura builds the columns from the definition's lines
 * and opens the dataset, Carregar fills it from XML, a JSON array or a comma list, and Texto
 * writes it out again. TnFraCtrlNDGrid forwards the frame's calls to it and supplies the key
 * callback. User changes are reported through AoAlterar, which is held aside during loads, and the
 * structure has to exist before anything is loaded.
 */
#include "frames/nFraCtrlNDGrid_U.h"

#include <QLineEdit>
#include <memory>

#include "core/nUtil/Textos.h"
#include "core/nUtilMini/Modos.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/util/nUtilDicionario.h"
#include "forms/nUtilGrid.h"
#include "frames/nJSONDatasetLoader_U.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DB.h"
#include "platform/db/DataSource.h"
#include "platform/os/Keys.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "ui/nButton_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nToolBar_U.h"

namespace {

const char* const MsgSemTipo = "É necessário configurar o DataType ou o Dicionário para frames do tipo ntcGrid";

// The grid's in-place editor as the key filter sees it.
class TEditorGrade : public nUtilFrame::InEditTexto {
public:
    // The line edit is borrowed, so this adapter must not outlive it.
    explicit TEditorGrade(QLineEdit* AEdit) : FEdit(AEdit) {}
    Integer SelStart() const override {
        // With a selection the cursor may stand at its end, so the start is asked for separately.
        return FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
    }
    void SetSelStart(Integer Value) override { FEdit->setCursorPosition(Value); }
    Integer SelLength() const override { return FEdit->selectedText().size(); }
    void SetSelLength(Integer Value) override {
        // The selection grows from the cursor, so SetSelStart has to come first: 2 and then a
        // length of 3 selects the characters at 2, 3 and 4.
        const Integer Inicio = FEdit->cursorPosition();
        if (Value > 0) {
            FEdit->setSelection(Inicio, Value);
        } else {
            FEdit->deselect();
        }
    }
    QString SelText() const override { return FEdit->selectedText(); }
    QString Text() const override { return FEdit->text(); }
    void SetText(const QString& Value) override { FEdit->setText(Value); }

private:
    QLineEdit* FEdit;
};

// An empty Atalho leaves the action without a shortcut.
TAction* NovaAcao(TActionList* Lista, TComponent* Dono, const char* Nome, const QString& Caption,
                  const QString& Dica, const QString& Atalho) {
    auto* A = new TAction(Dono);
    A->SetName(QLatin1String(Nome));
    A->SetActionList(Lista);
    A->SetCategory(QStringLiteral("Dataset"));
    A->SetCaption(Caption);
    A->SetHint(Dica);
    if (!Atalho.isEmpty()) {
        A->SetShortCut(rtl::TextToShortCut(Atalho));
    }
    return A;
}

// Hint and caption are copied once, so later changes to the action do not reach the button. A
// click goes through Execute, the same path as the shortcut.
TToolButton* NovoBotao(TnToolBar* Barra, TComponent* Dono, const char* Nome, TAction* Acao, Integer Top) {
    auto* B = new TToolButton(Dono);
    B->SetName(QLatin1String(Nome));
    B->SetParent(Barra);
    B->SetTop(Top);
    B->SetHint(Acao->Hint());
    B->SetCaption(Acao->Caption());
    B->OnClick = [Acao](TObject*) { Acao->Execute(); };
    return B;
}

// "Size=60,DisplayLabel=Nome" as name=value lines.
std::unique_ptr<TStringList> LerEntradas(const QString& Linha, QString& Nome) {
    // "NOME[Size=60,DisplayLabel=Nome]" gives the name NOME and two entries. Without a bracket
    // there are no entries, and without the closing one the rest of the line is used. Each comma
    // splits, so a value cannot contain one.
    const qsizetype Abre = Linha.indexOf(u'[');
    Nome = (Abre < 0 ? Linha : Linha.left(Abre)).trimmed();
    QString Texto;
    if (Abre >= 0) {
        const qsizetype Fecha = Linha.indexOf(u']', Abre + 1);
        Texto = Fecha < 0 ? Linha.mid(Abre + 1) : Linha.mid(Abre + 1, Fecha - Abre - 1);
    }
    auto Entradas = std::make_unique<TStringList>();
    Entradas->SetText(Texto.replace(u',', u'\n'));
    return Entradas;
}

// A published property of the field, else of its definition; unknown names are left alone.
void AplicarEntrada(TField* Campo, const QString& Nome, const QString& Valor) {
    if (const TPropInfo* P = rtl::GetPropInfo(Campo, Nome)) {
        rtl::SetPropValue(Campo, P, Valor);
        // A name that both the field and its definition publish is set on the field alone.
        return;
    }
    auto* Definido = dynamic_cast<ICampoDefinido*>(Campo);
    TnFieldDefinicao* Def = Definido != nullptr ? Definido->Definicao() : nullptr;
    if (Def != nullptr) {
        if (const TPropInfo* P = rtl::GetPropInfo(Def, Nome)) {
            rtl::SetPropValue(Def, P, Valor);
        }
    }
}

}  // namespace

// The components are created with the frame as owner, so this object keeps plain pointers and
// deletes none of them. The dataset comes first, since the source, the actions and the grid refer
// to it.
TnGradeFrame::TnGradeFrame(TnFraControle* AFrame) : FFrame(AFrame) {
    FFrame->SetHeight(125);
    FFrame->nLabel->SetLeft(32);
    FFrame->nLabel->SetTop(6);
    nCds = new TnClientDataSet(FFrame);
    nCds->SetName(QStringLiteral("nCds"));
    nCds->SetnLogChanges(false);
    nDS = new TDataSource(FFrame);
    nDS->SetName(QStringLiteral("nDS"));
    nDS->SetDataSet(nCds);
    nActionList = new TActionList(FFrame);
    nActionList->SetName(QStringLiteral("nActionList"));
    DataSetInsert = NovaAcao(nActionList, FFrame, "DataSetInsert", QStringLiteral("Novo"), QStringLiteral("Novo"),
                             QStringLiteral("F3"));
    DataSetInsert->OnExecute = [this](TObject*) {
        if (nCds->Active()) {
            nCds->Append();
        }
    };
    DataSetPost = NovaAcao(nActionList, FFrame, "DataSetPost", QStringLiteral("Gravar"), QStringLiteral("Salvar"),
                           QStringLiteral("F4"));
    DataSetPost->OnExecute = [this](TObject*) {
        // A row that is not being edited or inserted has nothing to post, so the action then does
        // nothing.
        if (nCds->Active() && (nCds->State() == dsEdit || nCds->State() == dsInsert)) {
            nCds->Post();
        }
    };
    DataSetDelete = NovaAcao(nActionList, FFrame, "DataSetDelete", QStringLiteral("Excluir"),
                             QStringLiteral("Excluir"), QStringLiteral("Ctrl+Del"));
    DataSetDelete->OnExecute = [this](TObject*) {
        if (nCds->Active() && !nCds->IsEmpty()) {
            nCds->Delete();
            // Deleting does not pass through AfterPost, so the change is reported here.
            if (AoAlterar) {
                AoAlterar();
            }
        }
    };
    DataSetClear = NovaAcao(nActionList, FFrame, "DataSetClear", QStringLiteral("Excluir Todos"),
                            QStringLiteral("Excluir todos registros"), QString());
    DataSetClear->OnExecute = [this](TObject*) { ExcluirTodos(); };
    // These two actions have no button; GridKeyDown hands them to the Enter navigation.
    DataSetPrior = NovaAcao(nActionList, FFrame, "DataSetPrior", QString(), QStringLiteral("Anterior"), QString());
    DataSetPrior->OnExecute = [this](TObject*) {
        if (nCds->Active()) {
            nCds->Prior();
        }
    };
    DataSetNext = NovaAcao(nActionList, FFrame, "DataSetNext", QString(), QStringLiteral("Próximo"), QString());
    DataSetNext->OnExecute = [this](TObject*) {
        if (nCds->Active()) {
            nCds->Next();
        }
    };
    // Runs for each post, including those made by the loading code, which is why Carregar sets the
    // callback aside first.
    nCds->AfterPost = [this](TDataSet*) {
        if (AoAlterar) {
            AoAlterar();
        }
    };

    nToolBar = new TnToolBar(FFrame);
    nToolBar->SetName(QStringLiteral("nToolBar"));
    nToolBar->SetParent(FFrame);
    nToolBar->SetAlign(alLeft);
    nToolBar->SetWidth(23);
    nToolBar->SetColor(clBtnFace);
    nToolBar->SetShowHint(true);
    ToolBtnNew = NovoBotao(nToolBar, FFrame, "ToolBtnNew", DataSetInsert, 0);
    ToolBtnSave = NovoBotao(nToolBar, FFrame, "ToolBtnSave", DataSetPost, 22);
    ToolBtnDelete = NovoBotao(nToolBar, FFrame, "ToolBtnDelete", DataSetDelete, 44);
    ToolButton1 = NovoBotao(nToolBar, FFrame, "ToolButton1", DataSetClear, 66);

    nDBGrid = new TnDBGrid(FFrame);
    nDBGrid->SetName(QStringLiteral("nDBGrid"));
    nDBGrid->SetParent(FFrame);
    nDBGrid->SetBounds(83, 2, 926, 121);
    nDBGrid->SetAnchors({akLeft, akTop, akRight});
    nDBGrid->SetDataSource(nDS);
    nDBGrid->SetTabOrder(1);
    nDBGrid->OnKeyDown = MakeEvent(this, &TnGradeFrame::GridKeyDown);
    nDBGrid->OnKeyPress = MakeEvent(this, &TnGradeFrame::GridKeyPress);
}

// Rebuilds the columns from scratch, so existing rows are lost. Each line that is not blank
// becomes one field, and CreateDataSet then opens the dataset without rows. A null definition
// gives no fields.
void TnGradeFrame::CriarEstrutura(TnFieldDefinicao* ADef) {
    nCds->Close();
    nCds->FieldDefs()->Clear();
    nCds->Fields()->Clear();
    TStrings* Linhas = ADef != nullptr ? ADef->NomesValores() : nullptr;
    for (Integer I = 0; Linhas != nullptr && I < Linhas->Count(); ++I) {
        if (Linhas->Strings(I).trimmed().isEmpty()) {
            continue;
        }
        QString Nome;
        const std::unique_ptr<TStringList> Entradas = LerEntradas(Linhas->Strings(I), Nome);
        TField* Campo = nullptr;
        const QString Dicionario = Entradas->Values(QStringLiteral("Dicionario"));
        // The dictionary takes precedence over DataType: the new field gets the class of the
        // dictionary's field and is then configured from it. A name not found there falls through
        // to DataType.
        TField* Modelo = Dicionario.isEmpty() ? nullptr : nUtilDicionario::FieldsClassInfo()->FindField(Dicionario);
        if (Modelo != nullptr) {
            Campo = dynamic_cast<TField*>(Modelo->ClassType()->CreateInstance(nCds));
            if (Campo != nullptr) {
                nUtilDicionario::FieldsClassInfo()->Configurar(Campo, Dicionario);
            }
        }
        if (Campo == nullptr) {
            const TFieldType Tipo = rtl::FieldTypeFromName(Entradas->Values(QStringLiteral("DataType")));
            const TFieldClass Classe = Tipo != ftUnknown ? rtl::DefaultFieldClass(Tipo) : nullptr;
            if (Classe != nullptr) {
                Campo = dynamic_cast<TField*>(Classe->CreateInstance(nCds));
            }
        }
        if (Campo == nullptr) {
            // Thrown before CreateDataSet, so the dataset stays closed. The message has accented
            // letters and is therefore read as UTF-8.
            throw Exception(QString::fromUtf8(MsgSemTipo));
        }
        // Set after the dictionary's Configurar, so the name on the line is the one that stands.
        Campo->SetFieldName(Nome);
        // Applied after the dictionary as well, so an entry such as Size=60 overrides what it set.
        // The two keys that chose the class are not properties and are skipped.
        for (Integer K = 0; K < Entradas->Count(); ++K) {
            const QString Entrada = Entradas->Names(K).trimmed();
            if (Entrada.compare(u"Dicionario", Qt::CaseInsensitive) == 0 ||
                Entrada.compare(u"DataType", Qt::CaseInsensitive) == 0 || Entrada.isEmpty()) {
                continue;
            }
            AplicarEntrada(Campo, Entrada, Entradas->ValueFromIndex(K));
        }
        // Attached last, when the name and properties are already in place.
        Campo->SetDataSet(nCds);
    }
    nCds->CreateDataSet();
}

// A closed dataset reads as empty. Carregar tells both formats apart by their first characters, so
// a text written in one mode can be read in the other.
QString TnGradeFrame::Texto() const {
    if (!nCds->Active()) {
        return QString();
    }
    if (nUtilMini::EhCloud()) {
        return TnJSONDatasetLoader::DatasetToJSONArray(nCds);
    }
    return nCds->XMLData();
}

void TnGradeFrame::CarregarXML(const QString& V) {
    // Parsed apart first, so the field count can be compared before the rows in nCds are replaced.
    TClientDataSet Temp;
    Temp.SetXMLData(V);
    if (Temp.Fields()->Count() == nCds->Fields()->Count()) {
        nCds->SetXMLData(V);
        return;
    }
    // The columns differ in number, so the rows are copied by field name. If the text has 3
    // columns and the grid now has 4, the fourth stays unset; a column the grid lacks is dropped.
    nCds->EmptyDataSet();
    Temp.First();
    while (!Temp.Eof()) {
        nCds->Append();
        for (Integer I = 0; I < nCds->Fields()->Count(); ++I) {
            TField* Destino = nCds->Fields()->Fields(I);
            if (TField* Origem = Temp.FindField(Destino->FieldName())) {
                Destino->SetAsVariant(Origem->AsVariant());
            }
        }
        nCds->Post();
        Temp.Next();
    }
}

// "10,20,30" becomes three rows with the parts in the first column and the other columns unset.
void TnGradeFrame::CarregarLista(const QString& V) {
    nCds->EmptyDataSet();
    if (nCds->Fields()->Count() == 0) {
        return;
    }
    for (const QString& Parte : nUtil::StrToStrArray(V, QStringLiteral(","))) {
        nCds->Append();
        nCds->Fields()->Fields(0)->SetAsString(Parte);
        nCds->Post();
    }
}

void TnGradeFrame::Carregar(const QString& V) {
    // Empty text leaves the present rows alone; Limpar is the method that empties the grid.
    if (V.isEmpty()) {
        return;
    }
    const std::function<void()> Aviso = std::move(AoAlterar);
    // Puts the callback back on return and on an exception, so a failed load does not lose it.
    struct TRestaurar {
        TnGradeFrame* G;
        std::function<void()> A;
        ~TRestaurar() { G->AoAlterar = std::move(A); }
    } Restaurar{this, Aviso};
    // The prefix decides the format, and whatever starts with neither mark is taken as a list.
    if (V.startsWith(u"<?xml")) {
        CarregarXML(V);
    } else if (V.startsWith(u'[')) {
        nCds->EmptyDataSet();
        TnJSONDatasetLoader::LoadDatasetFromJSONArray(nCds, V);
    } else {
        CarregarLista(V);
    }
}

// Called after a failed load, when Carregar's guard has already put the callback back, so it is
// there to be held aside again.
void TnGradeFrame::Reconstruir(TnFieldDefinicao* ADef) {
    const std::function<void()> Aviso = std::move(AoAlterar);
    nCds->Close();
    CriarEstrutura(ADef);
    AoAlterar = Aviso;
}

// Reports nothing itself; ExcluirTodos does so after calling it.
void TnGradeFrame::Limpar() {
    if (nCds->Active()) {
        nCds->EmptyDataSet();
    }
}

bool TnGradeFrame::ExcluirTodos() {
    // The answer is the index of the button, so anything other than 0, "Sim", keeps the rows and
    // returns false.
    if (nDialogs::nMessageDlgDefaultCancel(QStringLiteral("Deseja excluir todos registros ?"), mtWarning,
                                           {QStringLiteral("Sim"), QStringLiteral("Não")}, 0, 1, 1) != 0) {
        return false;
    }
    Limpar();
    if (AoAlterar) {
        AoAlterar();
    }
    return true;
}

void TnGradeFrame::Altura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) {
    // Nothing to share out, or no grid to share it among; the second test also prevents a division
    // by zero.
    if (AAlturaFixos == ADisponivel || AQuantidade < 1) {
        return;
    }
    // Each grid gets an equal share of what the fixed frames leave, but at least 122: 700
    // available with 200 fixed and 2 grids gives 250 each, while 400 available would give 100 and
    // so becomes 122.
    const Integer H = std::max<Integer>((ADisponivel - AAlturaFixos) / AQuantidade, 122);
    if (FFrame->Height() != H) {
        FFrame->SetHeight(H);
    }
}

void TnGradeFrame::AjustarLargura() {
    if (FFrame->nBtnClique->Visible()) {
        // The button sits against the grid's right edge with one pixel left over: a frame of 800,
        // a left of 83 and a button of 20 give a grid of 696 and put the button at 779.
        nDBGrid->SetWidth(FFrame->Width() - nDBGrid->Left() - FFrame->nBtnClique->Width() - 1);
        FFrame->nBtnClique->SetLeft(nDBGrid->Left() + nDBGrid->Width());
    } else {
        nDBGrid->SetWidth(FFrame->Width() - nDBGrid->Left() - 1);
    }
}

void TnGradeFrame::GridKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_RETURN) {
        nUtilGrid::MoverColunaGrid(nDBGrid, Shift.Empty(), DataSetInsert, DataSetNext, DataSetPrior, DataSetPost);
        // Zeroed so that Enter, already used to move through the grid, is not handled again as a
        // key down.
        Key = 0;
    }
}

void TnGradeFrame::GridKeyPress(TObject* Sender, QChar& Key) {
    TField* Campo = nDBGrid->SelectedIndex() >= 0 ? nDBGrid->SelectedField() : nullptr;
    if (Campo == nullptr) {
        return;
    }
    // The filter needs an open editor and takes Key by reference, so the Enter test below sees the
    // key as the filter left it.
    if (nDBGrid->InplaceEditor() != nullptr && nDBGrid->InplaceEditor()->Widget() != nullptr) {
        nFraCtrlNDGrid_U::FiltrarTeclasEditor(nDBGrid->InplaceEditor()->Widget(), Campo, Key);
    }
    // Enter on an empty cell goes to the frame's own key handler; on a filled cell it stays with
    // the grid.
    if (Key == u'\r' && Campo->IsNull() && TeclaDoFrame) {
        TeclaDoFrame(Sender, Key);
    }
}

// ---- TnFraCtrlNDGrid ----

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDGrid) {}

TnFraCtrlNDGrid::TnFraCtrlNDGrid(TComponent* AOwner)
    : TnFraCtrlND(AOwner) {
    FGrade = std::make_unique<TnGradeFrame>(this);
    FGrade->TeclaDoFrame = [this](TObject* Sender, QChar& Key) { ControlKeyPress(Sender, Key); };
}

TnFraCtrlNDGrid::~TnFraCtrlNDGrid() {
    // Dropped first, so a post or delete while the grid object still exists does not notify during
    // destruction.
    FGrade->AoAlterar = nullptr;
}

TWinControl* TnFraCtrlNDGrid::GetControl() const {
    // FGrade is still null while TnGradeFrame's constructor runs, and that constructor already
    // calls the frame.
    return FGrade != nullptr ? FGrade->nDBGrid : nullptr;
}

void TnFraCtrlNDGrid::Configurar() {
    TnFraCtrlND::Configurar();
    FGrade->CriarEstrutura(FieldDefinicao());
}

void TnFraCtrlNDGrid::Clear() {
    TnFraCtrlND::Clear();
    FGrade->Limpar();
}

void TnFraCtrlNDGrid::ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) {
    FGrade->Altura(AAlturaFixos, AQuantidade, ADisponivel);
}

QString TnFraCtrlNDGrid::GetFrameText() const {
    return FGrade->Texto();
}

void TnFraCtrlNDGrid::SetFrameText(const QString& Value) {
    try {
        // A text may arrive before Configurar, so the structure is built on demand.
        if (!FGrade->nCds->Active()) {
            FGrade->CriarEstrutura(FieldDefinicao());
        }
        FGrade->Carregar(Value);
    } catch (const std::exception&) {
        // A text that cannot be loaded ends as an empty grid instead of a half-filled one, and the
        // error stops here. An error from the rebuild itself does reach the caller.
        FGrade->Reconstruir(FieldDefinicao());
    }
}

void TnFraCtrlNDGrid::FrameResize() {
    TnFraCtrlND::FrameResize();
    // The grid's constructor sets the frame's height before FGrade is assigned, so a resize can
    // arrive with no grid to adjust.
    if (FGrade != nullptr) {
        FGrade->AjustarLargura();
    }
}

void nFraCtrlNDGrid_U::FiltrarTeclasEditor(QLineEdit* AEditor, TField* AField, QChar& Key) {
    // The adapter lives for this one call; the filter changes the caller's key through the
    // reference.
    TEditorGrade Editor(AEditor);
    nUtilFrame::FiltrarTeclasHoras(&Editor, AField, Key);
}
