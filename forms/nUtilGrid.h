#pragma once
// Grid columns from the field definitions, and TnGerenteDBGrid, which keeps a TnDBGrid's column
// widths: the free width shared by weights within each column's limits, the user's widths per
// form in the per-program ini (section: the grid's form name, "Padrao" without a form), the
// lookup-description columns shown or hidden, and the consultation behind a link column's
// ellipsis button.
//
//   Gerente = std::make_unique<TnGerenteDBGrid>(DBGrid);   // installs the ellipsis handler
//   nUtilGrid::ConfigurarGrid(DBGrid, Gerente.get());      // once the dataset is open
//   ...
//   Gerente->GravarIni();                                    // before the form goes
//
// The grid's columns become persistent when the manager takes them, so setting a width does not
// rebuild them. The platform's fonts have no overhang.
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"

class TBasicAction;
class TColumn;
class TDataSet;
class TField;
class TForm;
class TnColumn;
class TnDBGrid;
class TnFieldDefinicao;
class TnFrmConsulta;
class TnGerenteDBGrid;

// Text metrics of a grid's font: the width of "0" and of any text.
struct TnMetricasTexto {
    explicit TnMetricasTexto(const QFont& Fonte) : Metricas(Fonte) {}
    Integer LarguraZero() const { return Metricas.horizontalAdvance(QLatin1Char('0')); }
    Integer Largura(const QString& Texto) const { return Metricas.horizontalAdvance(Texto); }
    Integer Overhang() const { return 0; }
    QFontMetrics Metricas;
};

using TnDepoisCriarFiltroEvent = TEvent<void(TnColumn* Sender, QString& _AFiltro)>;

// Reported to core's memory check while alive.
class TnGerenteDBGridItem : public TObject {
    TARNEX_CLASS(TnGerenteDBGridItem, TObject)
public:
    TnGerenteDBGridItem(TnGerenteDBGrid* _AParent, TField* _AField, TnColumn* _AColumn);
    ~TnGerenteDBGridItem() override;
    TnGerenteDBGridItem(const TnGerenteDBGridItem&) = delete;
    TnGerenteDBGridItem& operator=(const TnGerenteDBGridItem&) = delete;

    TnGerenteDBGrid* Parent() const { return FParent; }
    TField* Field() const { return FField; }
    QString FieldName() const;
    TnFieldDefinicao* Definicao() const;
    TnColumn* Column() const { return FColumn; }
    // Configures the new column (none: detached).
    void SetColumn(TnColumn* Value);

    Double Indice() const { return FIndice; }
    void SetIndice(Double Value) { FIndice = Value; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    Integer MinWidth() const { return FMinWidth; }
    void SetMinWidth(Integer Value);
    // 0: no maximum.
    Integer MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer Value);
    Integer WidthInitial() const { return FWidthInitial; }
    void SetWidthInitial(Integer Value) { FWidthInitial = Value; }
    // The column's width; setting clamps to MinWidth and MaxWidth.
    Integer Width() const;
    void SetWidth(Integer Value);
    Integer Tag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }

    // The limits, weight and automatic sizing the column's configuration gives, without sizing.
    void Configurar(Integer _AMinWidth, Integer _AMaxWidth, Double _AIndice, bool _AAutoSize);

    Double DifIndice = 0;
    Integer WidthAtribuida = 0;

private:
    friend class TnGerenteDBGrid;
    void Dimensionar();

    TnGerenteDBGrid* FParent;
    TField* FField;
    TnColumn* FColumn = nullptr;
    Double FIndice = 1.0;
    bool FAutoSize = false;
    Integer FTag = 0;
    Integer FMaxWidth = 0;
    Integer FMinWidth = 10;
    Integer FWidth = 0;
    Integer FWidthInitial = 0;
    std::vector<TField*> FKeyFields;
    std::vector<TField*> FLookUpKeyFields;
    bool FChavesMontadas = false;
    TnFrmConsulta* FConsulta = nullptr;
};

// One manager per grid; free it before its grid.
class TnGerenteDBGrid {
public:
    explicit TnGerenteDBGrid(TnDBGrid* _AnDBGrid = nullptr);
    ~TnGerenteDBGrid();
    TnGerenteDBGrid(const TnGerenteDBGrid&) = delete;
    TnGerenteDBGrid& operator=(const TnGerenteDBGrid&) = delete;

    TnDBGrid* Grid() const { return FGrid; }
    // Unhooks the old grid, hooks the new one (its recreated-columns event, its form's OnResize)
    // and builds one item per column.
    void SetGrid(TnDBGrid* Value);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TnGerenteDBGridItem* Items(Integer _AIndex) const { return GetItem(_AIndex); }
    TnGerenteDBGridItem* GetItem(Integer _AIndex) const;
    // The item of a field name (case ignored); nullptr when none.
    TnGerenteDBGridItem* ItemDoCampo(const QString& FieldName) const;
    TnGerenteDBGridItem* ItemDaColuna(const TColumn* Coluna) const;
    // The consultation form of a column's lookup (made on its first ellipsis press).
    TnFrmConsulta* GetConsulta(TColumn* _AColuna) const;
    void SetConsulta(TColumn* _AColuna, TnFrmConsulta* Value);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool LookupVisible() const { return FLookupVisible; }
    void SetLookupVisible(bool Value);
    TnDepoisCriarFiltroEvent DepoisCriarFiltro;
    const TnMetricasTexto& TM() const { return *FTM; }

    void Clear();
    void ConfigurarColunas();
    void ReConfigurarColunas();
    void DoAutoSize();
    void DoLookupVisible();
    // Nested; sizing waits for the outer EndUpdate.
    void BeginUpdate() { ++FUpdateLock; }
    void EndUpdate();
    Integer UpdateLock() const { return FUpdateLock; }
    // Each auto-sized column back to its initial width.
    void VoltarInicial();
    // The fixed-widths action of the grid forms: automatic widths off; when already off, the
    // initial widths back.
    void TamanhoFixo();
    // The section of the grid's form: ColunaAuto, LookupVisible, and the widths without
    // automatic sizing. Errors are ignored; server processes write nothing.
    void GravarIni();
    // Server processes read nothing.
    void LerIni(bool _ASoColunas);
    void nDBGridEditButtonClick(TObject* Sender);

private:
    void FormResize(TObject* Sender);
    void RecriarColunas(TObject* Sender);
    QString Secao() const;
    // The layout hides the editor: shown again when it was open (or is always shown).
    void MostrarEditor(bool _AEditando);

    TnDBGrid* FGrid = nullptr;
    TForm* FForm = nullptr;
    bool FAutoSize = false;
    bool FLookupVisible = true;
    Integer FUpdateLock = 0;
    TNotifyEvent FOnResize;
    std::vector<std::unique_ptr<TnGerenteDBGridItem>> FItems;
    bool FInReConfigurarColunas = false;
    std::unique_ptr<TnMetricasTexto> FTM;
};

namespace nUtilGrid {
// One column from its field's definition (algorithm of the column: button, width, digits,
// title, tab stop, value lists, date texts); with an item, its initial width, limits and weight.
// Nothing without column or field; EPropertyError when the field's class has no definition.
void ConfigurarColuna(TnColumn* Column, TField* Field, TnGerenteDBGridItem* Item, const TnMetricasTexto& TM);
// Every field's definition gets the grid as Control; the columns configured (through the manager
// when given, which then reads the settings and sizes). Nothing when the dataset has no fields.
void ConfigurarGrid(TnDBGrid* Grid, TnGerenteDBGrid* Gerente = nullptr);

// Enter navigation: from column _AInicio to the next (previous) column with a tab stop, posting
// and moving the record past the ends (actions may be none: the dataset's own operations are not
// called then); the clear expressions, the selection, then the value expressions.
void MoverColuna(TnDBGrid* Grid, Integer _AInicio, bool _AAvancar, TBasicAction* _AInsert, TBasicAction* _ANext,
                 TBasicAction* _APrior, TBasicAction* _APost);
void MoverColunaGrid(TnDBGrid* Grid, bool _AAvancar, TBasicAction* _AInsert, TBasicAction* _ANext,
                     TBasicAction* _APrior, TBasicAction* _APost);
void SelecionarPrimeiraColuna(TnDBGrid* Grid);

// "C" and the field names of the columns.
void PegarCamposGrid(TnDBGrid* Grid, QStringList& _AValores);
// "V" and the edit texts of the named fields ("" for a name without field), or of the columns.
void PegarValoresGrid(TnDBGrid* Grid, QStringList& _AValores, const QStringList* _ANomes = nullptr);
// Edit texts from _AValores[1..] into the named fields (unknown names skipped) or the columns in
// order; "Registro nao é de valores" without the "V" mark. Lookup fields are skipped.
void SetarValoresGrid(TnDBGrid* Grid, const QStringList& _AValores, const QStringList* _ANomes = nullptr);
}  // namespace nUtilGrid
