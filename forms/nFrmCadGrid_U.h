#pragma once
// TnFrmCadGrid: the record form that edits its module's records in a grid, one row per record
// and one column per field. A column manager keeps fixed or automatic widths and shows or hides
// the lookup descriptions. Leaving a link column looks the typed code up in the linked table
// (and offers to register a missing one in the linked record form); its cell button opens the
// linked browse form filtered by the other key columns. Leaving a key column positions on the
// typed key like the scroll-box form. Tab and Enter move between tab-stop columns; past the last
// one the record is saved.
//
//   auto* Form = new TnFrmCadGrid(nullptr, Acao);
//   Form->AfterConstruction();
//   Form->SetClientDataSet(DM->nClientDataSet);
//   Form->Configurar();
#include <QChar>
#include <memory>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "forms/nFrmCadastro_U.h"
#include "forms/nUtilGrid.h"

class QLineEdit;
class TnDBGrid;
class TnFrmConsulta;
class TToolButton;

namespace nFrmCadGrid_U {
// The field key filter on the grid's editor (the frames library fills it; keys pass unchanged
// without it).
inline constinit nUtil::TGanchoRotina<void(QLineEdit* AEditor, TField* AField, QChar& Key)> GanchoFiltrarTeclas;
}  // namespace nFrmCadGrid_U

using TOnExitColuna = TEvent<void(TField* Field)>;
using TOnEnterColuna = TEvent<void(TField* Field)>;

class TnFrmCadGrid : public TnFrmCadastro {
    TARNEX_CLASS(TnFrmCadGrid, TnFrmCadastro)
public:
    explicit TnFrmCadGrid(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    ~TnFrmCadGrid() override;

    // The inherited; the manager made once and the columns bound to the definitions (its saved
    // widths read); one link entry per column; the grid's help keyword is the module's name.
    void Configurar() override;
    // The inherited, then the first tab-stop column selected.
    void FocarPrimeiroControle() override;
    // The grid's selected field.
    TField* ActiveField() const override;
    // The inherited lists, then the grid's ("C" names, "V" edit texts).
    void PegarCampos(TnStringArray& ACampos) override;
    void PegarValores(TnStringArray& AValores, const TnStringArray& ACampos) override;
    void SetarValores(const TnStringArray& AValores, const TnStringArray& ACampos) override;
    // The inherited; the current column entered again; the record not modified.
    void ClientDataSetAfterInsert(TDataSet* DataSet) override;

    // The inherited handlers, only while the action's Tag is 0.
    void actDataSetInsertExecute(TObject* Sender);
    void actDataSetDeleteExecute(TObject* Sender);
    void FormCreate(TObject* Sender) override;
    // The manager writes its ini and goes.
    void FormDestroy(TObject* Sender) override;

    // Automatic widths off, else the initial widths back.
    void actColunaTamFixoExecute(TObject* Sender);
    void actColunaTamAutoExecute(TObject* Sender);
    // Checked while the widths are automatic.
    void actColunaTamAutoUpdate(TObject* Sender);
    void actLookupVisibleExecute(TObject* Sender);
    // Checked while the descriptions are hidden.
    void actLookupVisibleUpdate(TObject* Sender);

    // ---- Grid events ----
    // PgUp/PgDn page the grid while it has the focus; the column entered.
    void nDBGridEnter(TObject* Sender);
    void nDBGridExit(TObject* Sender);
    void nDBGridColEnter(TObject* Sender);
    // The link look-up or the key search of the column left; a second exit while one runs is
    // ignored; everything it detached is restored before an error leaves.
    void nDBGridColExit(TObject* Sender);
    // The linked browse form, filtered by the other key columns; the chosen keys copied in.
    void nDBGridEditButtonClick(TObject* Sender);
    // Tab or Enter in the last tab-stop column runs the column exit; Enter moves to the next
    // tab-stop column (Shift: the previous one), saving past the last.
    void nDBGridKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // The field key filter.
    void nDBGridKeyPress(TObject* Sender, QChar& Key);

    TnDBGrid* nDBGrid = nullptr;
    TnAction* actColunaTamFixo = nullptr;
    TnAction* actColunaTamAuto = nullptr;
    TnAction* actLookupVisible = nullptr;
    TToolButton* ToolSepColunaTamFixo = nullptr;
    TToolButton* ToolBtnColunaTamFixo = nullptr;
    TToolButton* ToolBtnColunaTamAuto = nullptr;
    TToolButton* ToolBtnLookupVisible = nullptr;

    // May change the filter of a link column's browse form.
    TnDepoisCriarFiltroEvent DepoisCriarFiltro;
    TOnExitColuna OnExitColuna;
    TOnEnterColuna OnEnterColuna;
    // Made on the first Configurar.
    TnGerenteDBGrid* GerenteGrid() const { return FGerenteGrid.get(); }
    // The browse and record forms of column I as they stand (nil: none yet or freed).
    TnFrmConsulta* ConsultaDaColuna(Integer I) const;
    TnFrmCadastro* CadastroDaColuna(Integer I) const;

protected:
    // A browse or record form going is forgotten by every column holding it.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    struct TColunaLink {
        bool EmExit = false;
        bool Preparada = false;
        std::vector<TField*> KeyFields;
        std::vector<TField*> LookupKeyFields;
        TnFrmConsulta* Consulta = nullptr;
        TnFrmCadastro* Cadastro = nullptr;
        // The client dataset of the linked module (cleared when the module goes).
        TClientDataSet* Lookup = nullptr;
    };
    TColunaLink* Coluna(Integer I);
    TnFieldDefinicao* DefinicaoColuna(Integer I) const;
    TnFrmConsulta* PegarConsulta(Integer I);
    TClientDataSet* PegarLookupDataSet(Integer I);
    void PrepararCamposLink(Integer I);
    TnFrmCadastro* PegarCadastro(Integer I);
    bool LocalizarLink(Integer I, const QString& ATexto);
    void SairColunaLink(Integer I, const QString& ATexto);
    void SairColunaChave(Integer I, TDataSetState AEstadoAntes, const QString& ATexto);
    void Cadastrar(Integer I, TField* ACampo);
    bool EhCampoIndice(TField* AField) const;
    bool EhUltimaChave(TField* AField) const;
    QString TextoEditor() const;

    std::unique_ptr<TnGerenteDBGrid> FGerenteGrid;
    TShortCut FactDataSetNextShortCut = 0;
    TShortCut FactDataSetPriorShortCut = 0;
    std::vector<TColunaLink> FColunas;
};
