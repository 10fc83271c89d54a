#pragma once
// Parameter sets: the questions a definition asks before it runs. A value is always text; the
// set finds parameters by alias (A-Z case ignored, cut to 128 characters), keeps them in order,
// soft-deletes and reuses them, copies and streams them, keeps the host's actions and shared
// objects, binds object properties to values, and keeps the values in ini sections, ".npr"
// files and ini text.
//
//   TnpqPowerParam Params;
//   Params.SetValues("Empresa", "1");              // adds a visible filter parameter
//   Params.Param("empresa")->AsInteger();          // 1
//   QString Ini = Params.GetParamsToIni("");       // "[Padrao]\r\nEmpresa=1\r\n"
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "core/nExpressoes_U.h"
#include "core/nTipos.h"
#include "data/util/nUtilDB/Inclusao.h"
#include "platform/classes/Bindings.h"
#include "platform/classes/Component.h"
#include "platform/classes/ControlTypes.h"
#include "platform/classes/Events.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/os/SharedLibrary.h"
#include "query/npqClass/npqEventosRelatorio.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "viewer/npqTypes.h"
#include "viewer/npqUtil.h"

class TAction;
class TDataSet;
class InpqModuloParams;
class TMemIniFile;
class TnCheckBox;
class TnFieldDefinicao;
class TnFraCtrlND;
class TWinControl;
class TnpqModel;
class TnpqPowerParam;

// A parameter file without the expected section.
TARNEX_DECLARE_EXCEPTION(EnArquivoParamsInvalido, Exception)

class TnpqParamItem;

// An error about one parameter (not owned); the input of its frame, when shown, takes the focus.
class EnParam : public Exception {
public:
    EnParam(TnpqParamItem* AParam, const QString& Msg);
    TnpqParamItem* Param() const { return FParam; }
    void SetParam(TnpqParamItem* Value) { FParam = Value; }

private:
    TnpqParamItem* FParam;
};

class TnpqParamItem : public TComponent {
    TARNEX_CLASS(TnpqParamItem, TComponent)
public:
    // The owner is not kept: the set frees its items.
    explicit TnpqParamItem(TComponent* AOwner = nullptr);
    // An item still in a set's list leaves it.
    ~TnpqParamItem() override;

    TnpqPowerParam* Parent() const { return FParent; }
    void SetParent(TnpqPowerParam* Value) { FParent = Value; }
    // The input frame while a screen shows the parameter (not owned; nil once it is freed).
    TWinControl* Control() const { return FControl; }
    void SetControl(TWinControl* Value);

    const QString& Alias() const { return FAlias; }
    // Cut to 128 characters.
    void SetAlias(const QString& Value);
    const QString& Value() const { return FValue; }
    // Stores the text and re-evaluates the bindings made by BindValue; the value saved before a
    // split run is forgotten.
    void SetValue(const QString& Value);
    TnpqParamType ParType() const { return FParType; }
    void SetParType(TnpqParamType Value) { FParType = Value; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    bool NaoGravarValorIni() const { return FNaoGravarValorIni; }
    void SetNaoGravarValorIni(bool Value) { FNaoGravarValorIni = Value; }
    TnTipoControle CtrlType() const { return FCtrlType; }
    void SetCtrlType(TnTipoControle Value) { FCtrlType = Value; }
    TComboBoxStyle ComboBoxStyle() const { return FComboBoxStyle; }
    void SetComboBoxStyle(TComboBoxStyle Value) { FComboBoxStyle = Value; }
    const QString& CtrlNameValues() const { return FCtrlNameValues; }
    void SetCtrlNameValues(const QString& Value) { FCtrlNameValues = Value; }
    const QString& Mask() const { return FMask; }
    void SetMask(const QString& Value) { FMask = Value; }
    SmallInt Position() const { return FPosition; }
    void SetPosition(SmallInt Value) { FPosition = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    const QString& Consult() const { return FConsult; }
    void SetConsult(const QString& Value) { FConsult = Value; }
    const QString& ConsultFields() const { return FConsultFields; }
    void SetConsultFields(const QString& Value) { FConsultFields = Value; }
    bool ConsultMultSelect() const { return FConsultMultSelect; }
    void SetConsultMultSelect(bool Value) { FConsultMultSelect = Value; }
    const QString& ConsultFiltroAdic() const { return FConsultFiltroAdic; }
    void SetConsultFiltroAdic(const QString& Value) { FConsultFiltroAdic = Value; }
    bool Requerid() const { return FRequerid; }
    void SetRequerid(bool Value) { FRequerid = Value; }
    bool Expansivel() const { return FExpansivel; }
    void SetExpansivel(bool Value) { FExpansivel = Value; }
    const QString& Dicionario() const { return FDicionario; }
    void SetDicionario(const QString& Value) { FDicionario = Value; }
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }
    const QString& CaptionAccordion() const { return FCaptionAccordion; }
    void SetCaptionAccordion(const QString& Value) { FCaptionAccordion = Value; }
    const QString& CaptionSeparador() const { return FCaptionSeparador; }
    void SetCaptionSeparador(const QString& Value) { FCaptionSeparador = Value; }
    TnpqTipoSeparar TipoSeparar() const { return FTipoSeparar; }
    void SetTipoSeparar(TnpqTipoSeparar Value);
    const QString& SepararValor() const { return FSepararValor; }
    void SetSepararValor(const QString& Value) { FSepararValor = Value; }
    TnExpressoesField* Expressoes() const { return FExpressoes.get(); }

    // Typed access to the value.
    const QString& Text() const { return FValue; }
    void SetText(const QString& Value) { SetValue(Value); }
    const QString& AsString() const { return FValue; }
    void SetAsString(const QString& Value) { SetValue(Value); }
    // 0 when the value is no integer.
    Integer AsInteger() const;
    void SetAsInteger(Integer Value);
    // 0 when the value is no number (locale decimal separator).
    Double AsFloat() const;
    void SetAsFloat(Double Value);
    // True exactly for "1"; writes "1" or "0".
    bool AsBoolean() const;
    void SetAsBoolean(bool Value);
    // The locale's short date; a text that is no date raises EConvertError.
    TDateTime AsDate() const;
    void SetAsDate(TDateTime Value);
    // Null for "" and " "; a whole locale date as a date; "$" hexadecimal as an integer; a
    // number (thousands separators dropped); a 64-bit integer; a date and time; else the text.
    QVariant AsVariant() const;
    // The variant's text form.
    void SetAsVariant(const QVariant& Value);
    // The value is empty after trimming blanks.
    bool IsNull() const;

    // Past the end: tiUnknown; writing past the end grows the array to Index + 1.
    TnpqTypeInclusionExV DataTypes(Integer Index) const;
    void SetDataTypes(Integer Index, TnpqTypeInclusionExV Value);
    Integer DataTypesCount() const { return static_cast<Integer>(FDataTypes.size()); }
    void ClearDataTypes() { FDataTypes.clear(); }
    // Enumeration names joined by ";"; a name that is no data type reads as tiUnknown.
    QString DataTypesAsString() const;
    void SetDataTypesAsString(const QString& Value);

    // Separator state of a split run.
    Integer SeparadorValoresCount() const { return static_cast<Integer>(FSeparadorValores.size()); }
    QString SeparadorValores(Integer Index) const;
    Integer SeparadorValoresIndex() const { return FSeparadorValoresIndex; }
    void SetSeparadorValoresIndex(Integer Value) { FSeparadorValoresIndex = Value; }
    // "~": nothing saved.
    const QString& ValorBackup() const { return FValorBackup; }
    void SetValorBackup(const QString& Value) { FValorBackup = Value; }

    // A password input showed this parameter: no writer (file, ini, text) stores its value.
    bool Secreto() const { return FSecreto; }
    void MarcarSecreto() { FSecreto = true; }

    // The dictionary field through the data model's OnGetDicionario; nil without set, model or
    // handler. InfoCtrlType: that field definition's control kind, else CtrlType.
    TField* InfoDicionario();
    TnTipoControle InfoCtrlType();

    // Binds AObject's property to this item: input scope "ori" (the item), output scope "dest"
    // (the object). EBindingError for expressions the engine does not take.
    void BindValue(TObject* AObject, const QString& AProperty, const QString& ACustomOrigemExpression,
                   const QString& ACustomDestinoExpression);

    // Everything but the frame, the owner, the separator values and the saved value.
    void Assign(TPersistent* Source) override;

    bool IsDeleted = false;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    // Read from a stream inside a set, the item joins it ("Erro: <cause>" otherwise).
    void SetParentComponent(TComponent* Value) override;

    // ---- Split runs and the split check box (npqParamsSeparadores.cpp) ----
    // {npqtsNormal} for a link kind (InfoCtrlType ntcLink, ntcLinkEdit, ntcLinkLookupComboBox) of
    // a set with SeparadoresUsar whose alias and Dicionario name no "variacao", "codigoimposto"
    // or "cstpiscofins" (case ignored); {npqtsNenhuma} otherwise.
    TnpqTipoSeparars SeparadorComporta();
    // Position 0; with values, the value becomes the first and the answer is True.
    bool SeparadorValoresFirst();
    // The next position; inside the list the value becomes that entry (True), else False and the
    // position stays past the end.
    bool SeparadorValoresNext();
    void SeparadorValoresClear();
    void SeparadorValoresAdd(const QString& Value);
    // The value saved before the split run back, written directly (bindings are not told), once:
    // a value set afterwards (SetValue) is not overwritten by a later restore.
    void RetornarValorBackup();
    // The split check box on the frame (owned by the parameter); nil when none.
    TnCheckBox* SeparadorCheck() const { return FSeparadorCheck; }
    // For a SeparadorComporta of exactly {npqtsNormal} and a frame: the box "Separar? (Ctrl+Q)"
    // on the frame, ticked when TipoSeparar is set; the label click and Ctrl+Q toggle it.
    bool SeparadorCriaControl();
    // The label 14 pixels to the left, the box 3 pixels right of it.
    void SeparadorAlinhar();
    // Ticked: npqtsNormal and the input takes lists and ranges; unticked: npqtsNenhuma and the
    // input's settings back (and the text from before, when the text holds ".." or ";"). Nothing
    // but the split setting changes for a parameter of multiple selection.
    void DoSeparadorCheckClick(TObject* Sender);
    void DoSeparadorLabelClick(TObject* Sender);
    void DoSeparadorControlOnKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TnFraCtrlND* SeparadorFrame() const;
    // SetValue of a split run: the value saved before the run stays.
    void SetValorSeparador(const QString& Value);

    TnCheckBox* FSeparadorCheck = nullptr;
    // The input's settings while the box is ticked.
    Integer FSeparadorMaxLength = 0;
    QString FSeparadorEditMask;
    QString FSeparadorValor;
    TFieldChars FSeparadorValidChars;

    TnpqPowerParam* FParent = nullptr;
    TWinControl* FControl = nullptr;
    QString FHint;
    QString FCaptionSeparador;
    QString FCaptionAccordion;
    QString FSepararValor;
    TnpqTipoSeparar FTipoSeparar = npqtsNenhuma;
    Integer FSeparadorValoresIndex = 0;
    std::vector<QString> FSeparadorValores;
    QString FValorBackup = QStringLiteral("~");
    QString FAlias;
    QString FValue;
    TnpqParamType FParType = npqptFilter;
    QString FCaption;
    QString FMask;
    TnTipoControle FCtrlType = ntcEdit;
    QString FCtrlNameValues;
    std::vector<TnpqTypeInclusionExV> FDataTypes;
    SmallInt FPosition = 0;
    bool FVisible = true;
    bool FRequerid = false;
    bool FExpansivel = false;
    QString FConsult;
    QString FConsultFields;
    QString FConsultFiltroAdic;
    bool FConsultMultSelect = false;
    TComboBoxStyle FComboBoxStyle = csDropDownList;
    QString FDicionario;
    bool FNaoGravarValorIni = false;
    bool FSecreto = false;
    std::vector<std::unique_ptr<TBindingExpression>> FBindingList;
    std::unique_ptr<TnExpressoesField> FExpressoes;
};

// A host handler of a frame's enter, exit or change: the sender and its parameter (nil when none).
using TNotifyParamEvent = TEvent<void(TObject* Sender, TnpqParamItem* _AParam)>;
// Called while a frame is configured, before the frame applies the definition.
using TConfigurarFieldDefEvent = TEvent<void(TnpqParamItem* _AParam, TnFieldDefinicao* _ADef)>;
// Asks the host for the ini object of the screen (the screen frees it).
using TNotifyAbrirIniParams = TEvent<void(TMemIniFile*& _AArqIni)>;
using TonLoopItem = std::function<void(TnpqParamItem* _AItem)>;
using TonLoopItemBreak = std::function<void(TnpqParamItem* _AItem, bool& _ABreak)>;

// The settings of a parameter for the full form of AddParam (the fields left out keep their
// defaults).
struct TnpqParamDef {
    QString Alias;
    QString Value;
    TnpqParamType ParType = npqptFilter;
    QString Caption;
    QString Mask;
    QString Consult;
    QString ConsultFields;
    bool Visible = true;
    bool ConsultMultSelect = false;
    TnTipoControle CtrlType = ntcEdit;
    TComboBoxStyle ComboBoxStyle = csDropDownList;
    QString CtrlNameValues;
    QString Dicionario;
    QString Hint;
    QString CaptionSeparador;
    TnpqTipoSeparar TipoSeparar = npqtsNenhuma;
    QString TipoSepararValor;
    bool ForceNew = false;
    bool NaoGravarValorIni = false;
    QString ConsultFiltroAdic;
    bool Required = false;
    bool Expansivel = false;
    QString ExpressaoEnabled;
    QString ExpressaoRequired;
    QString ExpressaoValue;
    QString ExpressaoVisible;
    QString ExpressaoClear;
    QString ExpressaoMask;
    bool ForcarValue = false;
    bool PermiteAlterarValorCloud = false;
    QString CaptionAccordion;
};

class TnpqPowerParam : public TComponent {
    TARNEX_CLASS(TnpqPowerParam, TComponent)
public:
    explicit TnpqPowerParam(TComponent* AOwner = nullptr);
    ~TnpqPowerParam() override;

    // The owner in the model (nil for a stand-alone set).
    TComponent* Parent() const { return FParent; }
    void SetParent(TComponent* Value) { FParent = Value; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    const QString& SufixoFrames() const { return FSufixoFrames; }
    void SetSufixoFrames(const QString& Value) { FSufixoFrames = Value; }
    bool SeparadoresUsar() const { return FSeparadoresUsar; }
    void SetSeparadoresUsar(bool Value) { FSeparadoresUsar = Value; }
    bool IgnorarValoresExternalVar() const { return FIgnorarValoresExternalVar; }
    void SetIgnorarValoresExternalVar(bool Value) { FIgnorarValoresExternalVar = Value; }
    // The owning definition's data model; for a stand-alone set the one given (not owned).
    TnpqModel* DataModel() const;
    void SetDataModel(TnpqModel* Value) { FDataModel = Value; }
    TNotifyAbrirIniParams OnNotifyAbrirIniParams;
    // The default parent of the screen (not owned).
    TWinControl* Control() const { return FControl; }
    void SetControl(TWinControl* Value) { FControl = Value; }
    TNotifyParamEvent OnParamEnter;
    TNotifyParamEvent OnParamExit;
    TNotifyParamEvent OnParamChange;
    TConfigurarFieldDefEvent OnConfigurarFieldDef;
    // The host's expression evaluator (Sender: the frame, or the parameter of a combo change).
    TNotifyEvent OnChangeExpressions;
    // The owning power query's HasMemo; false for any other owner.
    bool HasMemo() const;

    // True: a failed lookup by alias or index raises EnpqError.
    bool ShowError = true;
    bool IgnorarExpressions = false;

    // ---- Lookup ----
    // Items, soft-deleted ones included.
    Integer Count() const { return static_cast<Integer>(FParams.size()); }
    bool HasParams() const;
    // The first live parameter with the alias; nil, or EnpqError "Erro: Apelido de Parâmetro
    // [x] não existe" with ShowError.
    TnpqParamItem* Param(const QString& _AAlias);
    // Never raises; ShowError keeps its state.
    bool ParamExists(const QString& _AAlias);
    TnpqParamItem* ParamUnCheck(const QString& _AAlias);
    // The first item, soft-deleted ones included, whose alias begins with the prefix (case kept).
    TnpqParamItem* ParamStartWith(const QString& _APrefixo) const;
    // -1 when missing (the error of Param with ShowError).
    Integer GetParamAliasIndex(const QString& _AAlias, bool _AIsDeleted);
    // 0 <= index < Count; else false, or EnpqError "Erro: Índice [n] do parâmetro não existe".
    bool IsParamIndex(Integer iIndex) const;
    TnpqParamItem* Params(Integer Index) const;
    // Replaces the list entry without freeing the previous item.
    void SetParams(Integer Index, TnpqParamItem* Value);
    // The component name of the item, not its alias; empty for a bad index.
    QString Names(Integer Index) const;

    // ---- Values ----
    // Empty for a missing alias; never raises.
    QString Values(const QString& _AAlias);
    // Missing: adds a visible npqptFilter parameter with that alias and value.
    void SetValues(const QString& _AAlias, const QString& Value);
    // The frame's text while a screen shows the parameter, else the value; empty for a missing
    // alias or a frame that fails to answer. Writing sets the frame's text when there is one.
    QString ControlValue(const QString& _AAlias);
    void SetControlValue(const QString& _AAlias, const QString& Value);
    QString ParamControlValue(const QString& _AAlias) { return Values(_AAlias); }
    void SetParamControlValue(const QString& _AAlias, const QString& Value);
    // With ";": a list of AsVariant values in the order named; else the value as text.
    QVariant FieldValues(const QString& _ANames);
    void SetFieldValues(const QString& _ANames, const QVariant& Value);
    void GetParamsList(std::vector<TnpqParamItem*>& List, const QString& FieldNames);
    // The live parameter of each source alias (soft-deleted sources too) takes its value.
    void AssignValues(TnpqPowerParam* _ASource);
    // Every value becomes " ".
    void Limpar();

    // ---- Structure ----
    Integer AddParam(const TnpqParamDef& Def);
    // A copy of the item (never forced new), with its Position, DataTypes and Requerid.
    Integer AddParam(TnpqParamItem* _AParam, bool _AForceNew);
    // Soft-deletes every item whose kind is not in the set.
    void DeleteParams(TnpqParamTypeSet _AIgnore);
    void Clear();
    // Frees every item's frame (whoever owns it), then the item; the list ends empty.
    void ClearAndDestroyControls();
    // By Position, ascending.
    void Ordenar();
    // Every item, soft-deleted ones included; the break form stops after the item that set it.
    void ForEach(const TonLoopItem& _AProcedure);
    void ForEach(const TonLoopItemBreak& _AProcedure);
    // Clear, then copies of the source's live items sorted by position.
    void Assign(TPersistent* Source) override;

    // ---- Host services ----
    // Keyed by the action's Name upper-cased; a second action under one key replaces the first.
    void AddAction(TAction* _AAction);
    TAction* FindAction(const QString& _AActionName) const;
    void ExecutarAction(const QString& _AActionName);
    // Named objects the host and report code share (not owned).
    QHash<QString, TObject*>& ObjetosCompartilhados() { return FObjetos; }
    // "dest." + the property when ACustomDestinoExpression is empty, "ori.Value" when the
    // origin is; nothing for a missing alias.
    void BindValue(const QString& _AAlias, TObject* _AObject, const QString& _AStringProperty,
                   const QString& _ACustomDestinoExpression = QString(),
                   const QString& _ACustomOrigemExpression = QString());

    // ---- The report's event object ----
    // The owning report's library (DllName, in the data model's report-library folders) loaded
    // and its event object made from "ClassDll"; False, with nothing kept, when there is no
    // report, library, export, table of this version or object (the library's instance not
    // made). An object made before is freed first.
    bool CriarObjetoEvento();
    // The event object, or nil.
    TnpqEventosRelatorio* ObjetoEvento() const { return FObjectEvento.get(); }
    // Frees the event object, unloads its library and gives the host back the parameter
    // handlers the screen replaced.
    void LiberarObjetoEvento();

    // ---- Parameter screen ----
    // The modal window: True without any visible live parameter; else True once OK saved every
    // value with validation (an error is shown and the window comes back), False on cancel.
    bool DisplayParams();
    // One frame per visible parameter in AParent (nil: Control), in position order, owned by
    // AParent's owner; True when any frame was built.
    bool DisplayParamsMake(TWinControl* _AParent);
    // Frame texts into the values and the ini; the first required parameter left empty raises
    // EnpqError "Parâmetro '<label>' requerido." (after everything was stored) when validating.
    void DisplayParamsSave(TWinControl* _AParent, bool _AValidarParams);
    void DisplayParamsLoad(TWinControl* _AParent);
    void DisplayParamLoadSingle(const QString& _AAlias);
    void DisplayParamLoadSingle(TnpqParamItem* _AParamItem);
    // The data model's "<alias>_Pad" variables into the values and frames.
    void DisplayParamsLoad_Pad(TWinControl* _AParent);
    // The parameter held in the Tag of the first field frame at or above the control; nil when
    // none.
    static TnpqParamItem* ParamOfControl(TObject* _AControl);
    void SetControlFocus(const QString& _AAlias);
    // The handlers the screen gives every frame (swallowed while a frame is configured).
    void DoParamEnter(TObject* Sender);
    void DoParamExit(TObject* Sender);
    void DoParamChange(TObject* Sender);
    void DoParamChangeExpressions(TObject* Sender);

    // ---- Frame access: without frame the answers are False and nothing changes ----
    bool EdEnabledField(const QString& _AAlias);
    bool EdEnabledField(const QString& _AAlias, bool _AValue);
    bool EdEnabledField(TnpqParamItem* _AParam);
    bool EdEnabledField(TnpqParamItem* _AParam, bool _AValue);
    bool EdVisibleField(const QString& _AAlias);
    bool EdVisibleField(const QString& _AAlias, bool _AValue);
    bool EdVisibleField(TnpqParamItem* _AParam);
    bool EdVisibleField(TnpqParamItem* _AParam, bool _AValue);
    // Setting ignores the value: an enabled frame takes the focus and the answer is True.
    bool EdFocusedField(const QString& _AAlias);
    bool EdFocusedField(const QString& _AAlias, bool _AValue);
    bool EdFocusedField(TnpqParamItem* _AParam);
    bool EdFocusedField(TnpqParamItem* _AParam, bool _AValue);
    bool EdReadOnlyField(const QString& _AAlias);
    bool EdReadOnlyField(const QString& _AAlias, bool _AValue);
    bool EdReadOnlyField(TnpqParamItem* _AParam);
    bool EdReadOnlyField(TnpqParamItem* _AParam, bool _AValue);
    // Reading needs no frame; setting sets Requerid and the label's bold.
    bool EdRequiredField(const QString& _AAlias);
    bool EdRequiredField(const QString& _AAlias, bool _AValue);
    bool EdRequiredField(TnpqParamItem* _AParam);
    bool EdRequiredField(TnpqParamItem* _AParam, bool _AValue);
    TnFraCtrlND* EdFindFieldControl(const QString& _AAlias);
    static TnFraCtrlND* EdFindFieldControl(TnpqParamItem* _AParam);

    // ---- Ini sections, ".npr" files and ini text ----
    // Leaves the ini object nil, so that the screen opens the per-program ini file.
    void DoNotifyAbrirIniParams(TMemIniFile*& _AArqIni);
    // The given section; else the owner's: the class name of a filter or a parameter module,
    // the ReportName of a definition; else the set's Caption; else "Padrao". Control characters
    // become blanks and blanks around the name go, so that the name reads back as written.
    QString PegarNomeSection(const QString& _ASection) const;
    // The command line allows it ("PodeGravarIniParams"), the owning parameter module does not
    // say NaoGravarIniParams, and a job or a program that is not the web program runs.
    bool PodeUsarIni() const;
    // The "processo" switch chooses the section; EnArquivoParamsInvalido for a file without it.
    void LoadParamFromFile(const QString& _AFileName, const QString& _ASection, bool _AModoArquivoAlternativo,
                           const QString& _AParamsToIgnore);
    void LoadParamFromIni(TMemIniFile& _AIniFile, const QString& _ASection, const QString& _AParamsToIgnore);
    // Missing or empty entries keep their values; nothing happens without the section.
    void LoadParamFromText(const QString& _AIniParams, const QString& _ASection);
    void SaveParamToFile(const QString& _AFileName, const QString& _ASection, bool _AModoArquivoAlternativo);
    // The section's text, lines ended by CR LF; empty while ini use is off.
    QString GetParamsToIni(const QString& _ASection);
    // Soft-deleted items too.
    void SetarNaoGravarValorIniParams(bool _ANaoGravar);

    // ---- Merged sets (npqParamsJuntar.cpp) ----
    // Merges the live visible parameters of _AParams (sorted by position) into this set: shared
    // ones keep their alias, are listed in the hint (". Usado em: " + the report titles) and go
    // under "Comuns"; the ones named (alias or caption) in the ";"-list _AParamNaoJuntar and the
    // sort-order parameters of a definition get "zsepz" + _AReportName (else the definition's
    // ReportName) and go under _ACaption. _APositionInc carries the last position across calls.
    void JuntarMake(TnpqPowerParam* _AParams, Integer& _APositionInc, const QString& _ACaption,
                    const QString& _AParamNaoJuntar, const QString& _AReportName);
    // The merged values back into _AParams; the parameters named in _AParamNaoJuntar keep theirs.
    void JuntarSave(TnpqPowerParam* _AParams, const QString& _AParamNaoJuntar, const QString& _AReportName);

    // ---- Split runs (npqParamsSeparadores.cpp) ----
    // Asked before the query of a split parameter's keys runs; it may rewrite _ASQLOriginal.
    TEvent<void(TObject* Sender, const QString& _AConsultFields, const QString& _ATabela, const QString& _AFiltro,
                Integer _ARecNoSeparador, QString& _ASQLOriginal)>
        OnSQLSeparadorEvent;
    // The separators and their key values: True when the run is to be split (some separator has
    // more than one value); otherwise the values are back and the list empty. Database errors
    // and refused values pass (the values stay saved until the next restore).
    bool MontarSeparadores();
    // The filter the other key frames of a link parameter put on its lookup ("" without a link
    // frame), values as SQL literals.
    QString MontarFiltroLookupSeparador(TnpqParamItem* _ASeparador);
    // OnSQLSeparadorEvent with the set, when assigned.
    void DoSQLSeparador(const QString& _AConsultFields, const QString& _ATabela, const QString& _AFiltro,
                        Integer _ARecNoSeparador, QString& _ASQLOriginal);
    // Every separator at its first value, the last one varying; False without separators.
    bool SeparadoresFirst();
    // The next combination, the last separator fastest; after the last one False, with the values
    // from before the split back.
    bool SeparadoresNext();
    // Every separator at its last value; False without separators.
    bool SeparadoresUltimo() const;
    // The values from before the split back (once); the varying index 0.
    void RetornarSeparadores();
    // RetornarSeparadores, then the list emptied.
    void SeparadoresClear();
    // The source's separators (the same items); SeparadoresUsar set when there are any.
    void SeparadoresAssign(TnpqPowerParam* _ASource);
    // Those items as the separators (each held with a free notification); SeparadoresUsar set
    // when there are any.
    void SeparadoresAssign(std::vector<TnpqParamItem*> _AItens);
    const std::vector<TnpqParamItem*>& SeparadoresLista() const { return fSeparadores; }
    // "Caption = value" of every separator, joined by "_".
    QString SeparadoresCaption() const;
    // The value that a separator caption gives the separator standing for the field _ACampo (its
    // dictionary field or alias, or "p" + _ACampo; "CodigoPessoaFin" also takes CodigoInquilino
    // and CodigoProprietario); "" when none.
    QString SeparadoresCaptionParaCodigo(const QString& _ACampo, const QString& _ACaption);
    // EListError "Índice da lista fora dos limites (n)" outside the list.
    TnpqParamItem* Separadores(Integer Index) const;
    Integer SeparadoresCount() const { return static_cast<Integer>(fSeparadores.size()); }
    Integer GetSeparadoresCount() const { return SeparadoresCount(); }
    Integer SeparadorIndex() const { return fSeparadorIndex; }
    // The link frames' lookup filter handler: " and " + ConsultFiltroAdic of the frame's
    // parameter when that is not blank.
    void DoDepoisCriarFiltro(TObject* Frame, QString& Filtro);

    // ---- Lookups (npqParamsLookup.cpp) ----
    // Column(s) _AFieldNameValue (";"-separated: an array) of the record that the link parameter
    // _AFieldNameLookup designates on the screen: from its lookup dataset, else read from the
    // table of the dataset's command text. Null when there is none or on any failure (shown as a
    // warning in the internal-use mode).
    virtual QVariant EdFindValueDataSetLookup(const QString& _AFieldNameLookup, const QString& _AFieldNameValue);
    // The aliases of the parameters whose frames (among Control's, nearest to _AParam's first)
    // edit the ";"-listed fields, joined by ";"; a name without frame raises. Without Control
    // the list as given.
    QString GetParamNamesByFlds(TnpqParamItem* _AParam, const QString& _AFlds);

    // Streams: the live npqptUser items are the children. A set read inside a definition
    // replaces the definition's set; inside anything else it takes that as its owner.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    bool HasParent() const override { return FParent != nullptr; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    // An item read from a stream joins the list ("Erro: <cause>" when it cannot).
    void LoadParam(TComponent* cParam);
    // Takes the item out of the list without freeing it.
    void DetachParam(TnpqParamItem* Item);
    // The list or an alias changed: the alias index is rebuilt on the next lookup.
    void AliasesChanged() { FIndexValid = false; }

protected:
    // A separator that goes leaves the list.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Split runs and lookups.
    void AddSeparador(TnpqParamItem* Item);
    bool LerValoresSeparador(TnpqParamItem* Item, Integer Index);
    QString FiltroLookupSeparador(TnpqParamItem* _ASeparador, bool AFiltro);
    // The screen reads and writes the ini: PodeUsarIni, not during a lookup.
    bool UsaIniTela() const;
    // The parameter module that owns the set, or nil.
    InpqModuloParams* ModuloParams() const;
    // The owner's part of PegarNomeSection ("" for none), and the part after it.
    QString SecaoDoDono() const;
    QString SecaoSemDono() const;
    // The section to read: PegarNomeSection; when the ini lacks the owner's section, the one
    // named without the owner, if the ini has that.
    QString PegarNomeSectionLeitura(const TMemIniFile& _AIni, const QString& _ASection) const;
    static QString NomeSecaoValido(const QString& _ANome);
    std::vector<TnpqParamItem*> fSeparadores;
    Integer fSeparadorIndex = 0;
    bool FEmLookup = false;

    TnpqParamItem* FindLive(const QString& _AAlias) const;
    Integer FindLiveIndex(const QString& _AAlias) const;
    [[noreturn]] static void RaiseAlias(const QString& _AAlias);
    // The file and text writers: a secret or an invisible user parameter loses its key.
    void WriteValues(TMemIniFile& Ini, const QString& Section);
    void ReadValues(TMemIniFile& Ini, const QString& Section, const QString& _AParamsToIgnore, bool FromText);
    std::unique_ptr<TMemIniFile> OpenFile(const QString& _AFileName, const QString& _ASection,
                                          bool _AModoArquivoAlternativo) const;
    QString ExternalVar(const QString& Name) const;
    // The screen's own use of the external variables (off without model or when ignored).
    QString ScreenExternalVar(const QString& Name) const;
    void ShowInvalidValue(TnpqParamItem* Item, const QString& Message, bool AsError);
    void SetFrameText(TnpqParamItem* Item, const QString& Text, bool AsError);
    void BuildFrame(TnpqParamItem* Item, TWinControl* Parent, TMemIniFile* Ini, const QString& Section,
                    Integer& LabelWidth, Integer& Top, QString& LastSeparator);

    TWinControl* FControl = nullptr;
    bool FNaoPodeExecutarEventos = false;
    // The screen gave the event object's handlers; the host's are kept to be given back.
    void InstalarEventosRelatorio();
    // Steps of DisplayParamsMake once the ini and the event object are there.
    bool MontarTela(TWinControl* Parent, TMemIniFile* Ini, const QString& Section);
    std::unique_ptr<rtl::TSharedLibrary> FHDll;
    std::unique_ptr<TnpqEventosRelatorio> FObjectEvento;
    bool FHandlersDoObjeto = false;
    TNotifyParamEvent FHostParamEnter;
    TNotifyParamEvent FHostParamExit;
    TNotifyParamEvent FHostParamChange;

    QString FCaption;
    bool FSeparadoresUsar = false;
    TComponent* FParent = nullptr;
    std::vector<TnpqParamItem*> FParams;
    TnpqModel* FDataModel = nullptr;
    QString FSufixoFrames;
    bool FIgnorarValoresExternalVar = false;
    QHash<QString, TAction*> FActions;
    QHash<QString, TObject*> FObjetos;
    // Folded alias -> indexes of the items that bear it, in list order (soft-deleted ones too).
    mutable QHash<QString, std::vector<Integer>> FIndex;
    mutable bool FIndexValid = false;
};
