#pragma once
// TnFieldDefinicao: how a field is shown and edited (editor kind, masks, letter case, value lists,
// partial dates, lookup links, grid column behaviour, digits and rounding, encryption, styles),
// a streamed subcomponent named "DefInt" owned by its field (the typed fields of Campos.h create
// it). The seven text conversions have the field get-text and set-text signatures; their users
// attach them (storing the field's previous handler in the matching chain slot first):
//
//   Def->FOnFieldDateGetTextEvent = Field->OnGetText;
//   Field->OnGetText = MakeEvent(Def, &TnFieldDefinicao::FieldDateGetTextEvent);
//
// data/ links no widgets: Control and LabelColuna are component references, and Column asks a
// hook the data grid installs (nClientDataSet_U::DefinirGanchoColuna).
#include <QChar>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "core/nExpressoes_U.h"
#include "core/nTipos.h"
#include "platform/classes/Component.h"
#include "platform/classes/ControlTypes.h"
#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "platform/db/DB.h"

class TField;
class TDataSet;
class TnFieldDefinicao;
class TnClientdatasetStyle;

// Before / after a control for the field is configured: owner and parent of the control, the
// maximum width and the top position (both in-out).
using TnFieldConfigurarEvent = TEvent<void(TnFieldDefinicao* Sender, TComponent* _AOwner, TComponent* _AParent,
                                           Integer& _AMaxWidth, Integer& _ATop)>;
// The text of a lookup with several result fields (Value: the array of results).
using TFormatLookupResultEvent = TEvent<QString(TObject* Sender, const QVariant& Value)>;

class TnFieldDefinicao : public TComponent {
    TARNEX_CLASS(TnFieldDefinicao, TComponent)
public:
    // The owner is the field described (any component is accepted; PegarMaxLengthDefault and
    // Field() then answer for no field).
    explicit TnFieldDefinicao(TComponent* AOwner = nullptr);
    ~TnFieldDefinicao() override;

    // --- Published -------------------------------------------------------------------------------
    // Short texts keep at most 255 characters.
    bool AgrupadorDados() const { return FAgrupadorDados; }
    void SetAgrupadorDados(bool Value) { FAgrupadorDados = Value; }
    bool AutoIncrementar() const { return FAutoIncrementar; }
    void SetAutoIncrementar(bool Value) { FAutoIncrementar = Value; }
    const QString& NomeSequence() const { return FNomeSequence; }
    void SetNomeSequence(const QString& Value) { FNomeSequence = Value; }
    const QString& NomePage() const { return FNomePage; }
    void SetNomePage(const QString& Value) { FNomePage = Value; }
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value) { FCharCase = Value; }
    TComboBoxStyle ComboBoxStyle() const { return FComboBoxStyle; }
    void SetComboBoxStyle(TComboBoxStyle Value) { FComboBoxStyle = Value; }
    bool CopiarValor() const { return FCopiarValor; }
    void SetCopiarValor(bool Value) { FCopiarValor = Value; }
    // #0: none.
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar Value) { FPasswordChar = Value; }
    bool DicCopiarLista() const { return FDicCopiarLista; }
    void SetDicCopiarLista(bool Value) { FDicCopiarLista = Value; }
    // Own list; setting copies the lines.
    TStrings* DicListaProperty() const { return FDicListaProperty.get(); }
    void SetDicListaProperty(TStrings* Value);
    const QString& Dicionario() const { return FDicionario; }
    void SetDicionario(const QString& Value) { FDicionario = TextoCurto(Value); }
    const QString& CaptionAccordion() const { return FCaptionAccordion; }
    void SetCaptionAccordion(const QString& Value) { FCaptionAccordion = Value; }
    const QString& CaptionSeparador() const { return FCaptionSeparador; }
    void SetCaptionSeparador(const QString& Value) { FCaptionSeparador = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    SmallInt DadoEscala() const { return FDadoEscala; }
    void SetDadoEscala(SmallInt Value) { FDadoEscala = Value; }
    SmallInt DadoPrecisao() const { return FDadoPrecisao; }
    void SetDadoPrecisao(SmallInt Value) { FDadoPrecisao = Value; }
    TEditStyle GridEditStyle() const { return FGridEditStyle; }
    void SetGridEditStyle(TEditStyle Value) { FGridEditStyle = Value; }
    TColumnButtonStyle GridButtonStyle() const { return FGridButtonStyle; }
    void SetGridButtonStyle(TColumnButtonStyle Value) { FGridButtonStyle = Value; }
    TGridHeaderAlignment GridHeaderAlignment() const { return FGridHeaderAlignment; }
    void SetGridHeaderAlignment(TGridHeaderAlignment Value) { FGridHeaderAlignment = Value; }
    bool GridColunaPodeAgrupar() const { return FGridColunaPodeAgrupar; }
    void SetGridColunaPodeAgrupar(bool Value) { FGridColunaPodeAgrupar = Value; }
    bool GridColunaPodeFiltrar() const { return FGridColunaPodeFiltrar; }
    void SetGridColunaPodeFiltrar(bool Value) { FGridColunaPodeFiltrar = Value; }
    TnGridColunaVisibleForCustomization GridColunaVisibleForCustomization() const { return FGridColunaVisibleForCustomization; }
    void SetGridColunaVisibleForCustomization(TnGridColunaVisibleForCustomization Value) { FGridColunaVisibleForCustomization = Value; }
    Integer DataRowHeight() const { return FDataRowHeight; }
    void SetDataRowHeight(Integer Value) { FDataRowHeight = Value; }
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = TextoCurto(Value); }
    const QString& LinkKeyFields() const { return FLinkKeyFields; }
    void SetLinkKeyFields(const QString& Value) { FLinkKeyFields = TextoCurto(Value); }
    const QString& LinkLookupCadastro() const { return FLinkLookupCadastro; }
    void SetLinkLookupCadastro(const QString& Value) { FLinkLookupCadastro = TextoCurto(Value); }
    const QString& LinkLookupDataSetNome() const { return FLinkLookupDataSetNome; }
    void SetLinkLookupDataSetNome(const QString& Value) { FLinkLookupDataSetNome = TextoCurto(Value); }
    const QString& LinkLookupKeyFields() const { return FLinkLookupKeyFields; }
    void SetLinkLookupKeyFields(const QString& Value) { FLinkLookupKeyFields = TextoCurto(Value); }
    const QString& LinkLookupResultField() const { return FLinkLookupResultField; }
    void SetLinkLookupResultField(const QString& Value) { FLinkLookupResultField = TextoCurto(Value); }
    bool LinkLookupMultiSelecao() const { return FLinkLookupMultiSelecao; }
    void SetLinkLookupMultiSelecao(bool Value) { FLinkLookupMultiSelecao = Value; }
    const QString& LinkLookupDescFindField() const { return FLinkLookupDescFindField; }
    void SetLinkLookupDescFindField(const QString& Value) { FLinkLookupDescFindField = TextoCurto(Value); }
    const QString& LinkLookupDescShowFields() const { return FLinkLookupDescShowFields; }
    void SetLinkLookupDescShowFields(const QString& Value) { FLinkLookupDescShowFields = TextoCurto(Value); }
    bool LinkDirecionaCadastro() const { return FLinkDirecionaCadastro; }
    void SetLinkDirecionaCadastro(bool Value) { FLinkDirecionaCadastro = Value; }
    // Always streamed.
    Integer MaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value) { FMaxLength = Value; }
    // Own list; setting copies the lines.
    TStrings* NomesValores() const { return FNomesValores.get(); }
    void SetNomesValores(TStrings* Value);
    TnTipoData TipoData() const { return FTipoData; }
    void SetTipoData(TnTipoData Value) { FTipoData = Value; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    TnTipoControle TipoControle() const { return FTipoControle; }
    void SetTipoControle(TnTipoControle Value) { FTipoControle = Value; }
    TnTipoControleWeb TipoControleWeb() const { return FTipoControleWeb; }
    void SetTipoControleWeb(TnTipoControleWeb Value) { FTipoControleWeb = Value; }
    const QString& LinkLookupFieldOrdination() const { return FLinkLookupFieldOrdination; }
    void SetLinkLookupFieldOrdination(const QString& Value) { FLinkLookupFieldOrdination = TextoCurto(Value); }
    bool Importar() const { return FImportar; }
    void SetImportar(bool Value) { FImportar = Value; }
    bool MergeCell() const { return FMergeCell; }
    void SetMergeCell(bool Value) { FMergeCell = Value; }
    bool Criptografar() const { return FCriptografar; }
    void SetCriptografar(bool Value) { FCriptografar = Value; }
    Integer Colunas() const { return FColunas; }
    void SetColunas(Integer Value) { FColunas = Value; }
    const QString& GrupoNome() const { return FGrupoNome; }
    void SetGrupoNome(const QString& Value) { FGrupoNome = Value; }
    const QString& GrupoLinha() const { return FGrupoLinha; }
    void SetGrupoLinha(const QString& Value) { FGrupoLinha = Value; }
    const QString& GrupoColuna() const { return FGrupoColuna; }
    void SetGrupoColuna(const QString& Value) { FGrupoColuna = Value; }
    TDatasetStyleType StyleType() const { return FStyleType; }
    void SetStyleType(TDatasetStyleType Value) { FStyleType = Value; }
    // Own collection of TnClientdatasetStyle; streamed only with an item.
    TOwnedCollection* Styles() const { return FStyles.get(); }
    // Own object (its Owner is the field); setting copies the values.
    TnExpressoesField* Expressoes() const { return FExpressoes.get(); }
    bool ValorMonetario() const { return FValorMonetario; }
    void SetValorMonetario(bool Value) { FValorMonetario = Value; }
    const QString& NomeTabela() const { return FNomeTabela; }
    void SetNomeTabela(const QString& Value) { FNomeTabela = Value; }

    // Events (published).
    TnFieldConfigurarEvent AntesConfigurar;
    TnFieldConfigurarEvent DepoisConfigurar;
    TNotifyEvent DepoisConfigurarDM;
    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnButtonClick;
    TNotifyEvent OnColumnEditValueChanged;
    TFormatLookupResultEvent onFormatLookupResult;

    // --- Public --------------------------------------------------------------------------------------
    // The editor bound to the field (free notification clears it).
    TComponent* Control() const { return FControl; }
    void SetControl(TComponent* Value) { SetReference(FControl, Value); }
    // The grid column of Control showing this field: the hook's answer (none without a hook).
    TCollectionItem* Column() const { return GetColumn(); }
    // The owner as a field (nullptr when it is not one).
    TField* Field() const;
    TField* FieldLookup() const { return FFieldLookup; }
    void SetFieldLookup(TField* Value) { FFieldLookup = Value; }
    // The lookup dataset; cleared when it goes (its module may be freed elsewhere).
    TDataSet* DataSetLookup() const { return FDataSetLookup; }
    void SetDataSetLookup(TDataSet* Value);
    // The type the field was designed with: the field's platform type until set.
    TFieldType TipoDadoOriginal() const;
    void SetTipoDadoOriginal(TFieldType Value) { FTipoDadoOriginal = Value; }
    Integer ColumnWidthOriginal() const { return FColumnWidthOriginal; }
    void SetColumnWidthOriginal(Integer Value) { FColumnWidthOriginal = Value; }
    // The caption label; cleared when this definition hears that it goes (setting it does not ask
    // for that notice).
    TComponent* LabelColuna() const { return FLabelColuna; }
    void SetLabelColuna(TComponent* Value) { FLabelColuna = Value; }
    TNotifyEvent OnChangeExpressions;
    TNotifyEvent OnAfterExpression;

    // The handlers the field had before the conversions were attached (chained first).
    TFieldGetTextEvent FOnFieldDateGetTextEvent;
    TFieldSetTextEvent FOnFieldDateSetTextEvent;
    TFieldGetTextEvent FOnFieldCriptografarGetTextEvent;
    TFieldSetTextEvent FOnFieldCriptografarSetTextEvent;

    // -1 without a field; 4 for ftSmallint, 9 for ftInteger; an enciphered text field (ftString,
    // ftFixedChar, ftWideString, ftGuid) Size / 4 * 3; -1 otherwise.
    Integer PegarMaxLengthDefault() const;
    TCollectionItem* GetColumn() const;
    // "Syles: indice fornecido não existe" (EListError) when Index is not below the count.
    TnClientdatasetStyle* GetStyle(Integer Index) const;
    bool StoreStyles() const;

    void DoAntesConfigurar(TComponent* AOwner, TComponent* AParent, Integer& AMaxWidth, Integer& ATop);
    void DoAntesConfigurar(TComponent* AOwner);
    void DoDepoisConfigurar(TComponent* AOwner, TComponent* AParent, Integer& AMaxWidth, Integer& ATop);
    void DoDepoisConfigurar(TComponent* AOwner);
    void DoEnter();
    void DoExit();

    // From another definition: the editing, lookup, value-list, digits, cipher and event settings
    // (events by reference, Expressoes by value, Styles item by item); NomeTabela, Grupo*,
    // MergeCell, LinkLookupFieldOrdination, captions and the other properties stay.
    void Assign(TPersistent* Source) override;

    // Text conversions (attach them as the field's OnGetText / OnSetText).
    virtual void FieldCheckListBoxGetTextEvent(TField* Sender, QString& Text, bool DisplayText);
    virtual void FieldComboBoxGetTextEvent(TField* Sender, QString& Text, bool DisplayText);
    virtual void FieldComboBoxSetTextEvent(TField* Sender, const QString& Text);
    virtual void FieldDateGetTextEvent(TField* Sender, QString& Text, bool DisplayText);
    virtual void FieldDateSetTextEvent(TField* Sender, const QString& Text);
    virtual void FieldCriptografarGetTextEvent(TField* Sender, QString& Text, bool DisplayText);
    virtual void FieldCriptografarSetTextEvent(TField* Sender, const QString& Text);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    static QString TextoCurto(const QString& Value) { return Value.size() > 255 ? Value.left(255) : Value; }

    bool FAgrupadorDados = false;
    bool FAutoIncrementar = false;
    QString FNomeSequence;
    QString FNomePage;
    TEditCharCase FCharCase = ecNormal;
    TComboBoxStyle FComboBoxStyle = csDropDownList;
    bool FCopiarValor = false;
    QChar FPasswordChar;
    bool FDicCopiarLista = false;
    std::unique_ptr<TStringList> FDicListaProperty;
    QString FDicionario;
    QString FCaptionAccordion;
    QString FCaptionSeparador;
    bool FEnabled = true;
    SmallInt FDadoEscala = 0;
    SmallInt FDadoPrecisao = 32;
    TEditStyle FGridEditStyle = esSimple;
    TColumnButtonStyle FGridButtonStyle = cbsNone;
    TGridHeaderAlignment FGridHeaderAlignment = ghaDefault;
    bool FGridColunaPodeAgrupar = true;
    bool FGridColunaPodeFiltrar = true;
    TnGridColunaVisibleForCustomization FGridColunaVisibleForCustomization = nvfcNone;
    Integer FDataRowHeight = 0;
    QString FHint;
    QString FLinkKeyFields;
    QString FLinkLookupCadastro;
    QString FLinkLookupDataSetNome;
    QString FLinkLookupKeyFields;
    QString FLinkLookupResultField;
    bool FLinkLookupMultiSelecao = false;
    QString FLinkLookupDescFindField;
    QString FLinkLookupDescShowFields;
    bool FLinkDirecionaCadastro = true;
    Integer FMaxLength = 0;
    std::unique_ptr<TStringList> FNomesValores;
    TnTipoData FTipoData = ntdNenhum;
    bool FTabStop = true;
    TnTipoControle FTipoControle = ntcEdit;
    TnTipoControleWeb FTipoControleWeb = ntwNenhum;
    QString FLinkLookupFieldOrdination;
    bool FImportar = true;
    bool FMergeCell = false;
    bool FCriptografar = false;
    Integer FColunas = 0;
    QString FGrupoNome;
    QString FGrupoLinha;
    QString FGrupoColuna;
    TDatasetStyleType FStyleType = dsColumn;
    std::unique_ptr<TOwnedCollection> FStyles;
    std::unique_ptr<TnExpressoesField> FExpressoes;
    bool FValorMonetario = true;
    QString FNomeTabela;
    TComponent* FControl = nullptr;
    TComponent* FLabelColuna = nullptr;
    TField* FFieldLookup = nullptr;
    TDataSet* FDataSetLookup = nullptr;
    mutable TFieldType FTipoDadoOriginal = ftUnknown;
    Integer FColumnWidthOriginal = 0;
};

namespace nClientDataSet_U {
// Value-list store (lines "name=value", case ignored): the first line whose name equals Text,
// else the first whose name begins with Text, gives the value stored as the field's text;
// without one Text itself is stored, and a refusal raises the same error with the message
// "Valor '<Text>' inválido para o campo '<display label>'".
void SetarValorNomesValores(TStrings* NomesValores, TField* Field, const QString& Text);

// The grid column of a definition's control showing its field (the data grid installs it).
using TGanchoColuna = std::function<TCollectionItem*(const TnFieldDefinicao* Definicao)>;
void DefinirGanchoColuna(TGanchoColuna Gancho);
}  // namespace nClientDataSet_U
