#pragma once
// The frame factory: a table gives, for every frame kind, the class of its unbound and of its
// data-bound frame (an empty cell: no such frame); CriarFraControle makes and configures the
// frame of one field, and the other entry points stack the frames of a dataset, a list of field
// names, a parameter list or a sentence in a container, aligned to one label column. The frames
// of a container are found by field name or caption, checked for required values, and their
// texts saved and restored as lists.
//
//   Integer LW = INT_MIN, Top = 0;
//   nUtilFrame::CriarControlsFraFields(Dados, Fonte, Form, ScrollBox, ntcdSim, false);
//   TnFraControle* Fra = nUtilFrame::CriarFraControleND(ntcComboBox, Form);
#include <QString>
#include <QStringList>
#include <vector>

#include "core/nTipos.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DB.h"
#include "platform/widgets/Controls.h"

class TComponent;
class TDataSet;
class TDataSource;
class TField;
class TParams;
class TnFraControle;

namespace nUtilFrame {

struct TClassesFraControle {
    const TMetaClass* ND = nullptr;  // unbound frame (nil: none)
    const TMetaClass* DB = nullptr;  // data-bound frame (nil: none)
};

// The table's row of the kind; both empty for a kind out of range.
TClassesFraControle ClassesFraControle(TnTipoControle ATipo);
const TMetaClass* ClasseFraControle(TnTipoControle ATipo, TnTipoControleDados ADados);
// A new unbound frame of the kind, owned by AOwner; the edit frame where the table has none.
TnFraControle* CriarFraControleND(TnTipoControle ATipo, TComponent* AOwner);

// The frame of one field, placed at ATop in AParent with AAlign, owned by AOwner; ATop moves to
// its bottom edge and ALabelWidth takes its bold label width. ACriarField (unbound only): the
// frame gets a field of its own with AField's settings. Filter mode (AModoFiltro): combo boxes
// become check lists, the definition's events are cleared, numbers, dates and check lists take
// value lists ("1;5;7") and ranges ("1..9"), and no message nor configuration events. Nil when
// the table has no class (outside filter mode the user is told so).
TnFraControle* CriarFraControle(TField* AField, TDataSource* ADataSource, TComponent* AOwner, TWinControl* AParent,
                                Integer& ALabelWidth, Integer& ATop, TnTipoControleDados ATipo, bool ACriarField,
                                TAlign AAlign, bool AModoFiltro);
// Frames for the visible fields of ADataSet (its index fields, visible or not, with ASoIndices:
// an invisible one gets a hidden frame that takes no room), lookups skipped, top-aligned; a
// separator before each new CaptionSeparador, one accordion per CaptionAccordion; aligned once
// at the end. ALabelWidth / ATop -1: from the start. Errors come with "CriarControlsFraFields",
// the dataset's module, owner, parent, the binding, SoIndices and the field's name in front.
void CriarControlsFraFields(TDataSet* ADataSet, TDataSource* ADataSource, TComponent* AOwner, TWinControl* AParent,
                            TnTipoControleDados ATipo, bool ASoIndices, Integer ALabelWidth = -1, Integer ATop = -1,
                            bool ACriarField = false, bool AModoFiltro = false);
// The same for the data source's dataset.
void CriarControlsFraFields(TDataSource* ADataSource, TComponent* AOwner, TWinControl* AParent,
                            TnTipoControleDados ATipo, bool ASoIndices);
// The same without data source (filter dialogs: unbound, own field, filter mode).
void CriarControlsFraFieldsDlg(TDataSet* ADataSet, TComponent* ADialog, TWinControl* AScrollBox,
                               TnTipoControleDados ATipo, bool ASoIndices, bool ACriarField, bool AModoFiltro);
// Frames for the named fields of the data source's dataset, in order (an unknown name raises the
// dataset's error; lookups only in filter mode; only visible fields), accordions aligned too.
void CriarControlsFraCampos(const QStringList& ACampos, TDataSource* ADataSource, TComponent* AOwner,
                            TWinControl* AParent, TnTipoControleDados ATipo, Integer ALabelWidth = -1,
                            Integer ATop = -1, bool AModoFiltro = false);
// One unbound frame for a value that is no dataset field: the dictionary field ADicionario
// (when registered) gives kind and settings, else AControle and ADataType. Each of caption,
// hint (cut at 255), display width (-1: leave), name=value list and max length (-1: leave) only
// when given; ARequired 0 leaves the setting, 1 not required, 2 required. The caller aligns.
TnFraControle* CriarFraCtrlND(const QString& ACaption, TnTipoControle AControle, TFieldType ADataType,
                              Integer ADisplayWidth, TComponent* AOwner, TWinControl* AParent, Integer& ALabelWidth,
                              Integer& ATop, TAlign AAlign, const QString& AHint, const QString& ADicionario,
                              const QString& ANomesValores, Integer ARequired, Integer AMaxLength);
// Texts and "[FIELD]" frames flowing left to right in rows: a text right before a field is its
// caption; other texts are static texts. A field not in the dictionary raises.
void CriarControlsFraFrase(const QStringList& ATokens, TComponent* AOwner, TWinControl* AParent,
                           TnTipoControleDados ATipo);
// Every frame of the container configured again (with its configuration events), stacked from
// the top and aligned.
void ReconfigurarControlsFra(TWinControl* AParent);

}  // namespace nUtilFrame

namespace nUtilFrame {

// ---- Frames of a container by field name ----
// A frame matches a name when its field's name, or the part of it after the first "_", equals
// the name (case ignored); separators never match. Only the container's direct children count.

// The matching frame or nil. With AFrom a child of the container at index I, the search runs
// from I down to 0, then from I + 1 to the end (the nearest frame at or before it wins).
TnFraControle* AcharControleCampo(TWinControl* AParent, const QString& AFieldName, TControl* AFrom);
// The same; a missing frame raises "Controle do campo \"<name>\" não encontrado.".
TnFraControle* PegarControleCampo(TWinControl* AParent, const QString& AFieldName, TControl* AFrom);
// PegarControleCampo for each ";"-separated name, appended to AList when given (the frames found
// before a missing one stay in it).
void PegarControlesCampos(std::vector<TnFraControle*>* AList, TWinControl* AParent, const QString& AFieldNames,
                          TControl* AFrom);
// AcharControleCampo for each name; false (AList emptied) at the first name without frame.
bool AcharControlesCampos(std::vector<TnFraControle*>& AList, TWinControl* AParent, const QString& AFieldNames,
                          TControl* AFrom);
// As AcharControleCampo, matching the label's caption (case ignored; separators too).
TnFraControle* AcharControlePorLegenda(TWinControl* AParent, const QString& ACaption, TControl* AFrom);

// ---- Required check and value lists ----
// The first frame whose field is required and whose text is empty takes the focus (when its
// form shows) and raises EnFraControle "Valor do campo <caption> não pode ser Nulo!"; unbound
// link frames check their code.
void ValidarControlsFraObrigatorios(TWinControl* AParent);
// "C", then per child its frame's field name, "*" + caption for a frame without one, "" for a
// child that is no frame. Empty for nil.
void PegarCamposControles(TWinControl* AParent, QStringList& ACampos);
// "V", then per child (ACampos empty) or per name of ACampos (from 1) the frame's text ("" where
// none). Empty for nil.
void PegarValoresControles(TWinControl* AParent, QStringList& AValores, const QStringList& ACampos = {});
// Writes the texts back the same way; a list without "V" raises "Registro nao é de valores".
// Positions the list lacks keep their text.
void SetarValoresControles(TWinControl* AParent, const QStringList& AValores, const QStringList& ACampos = {});

// ---- Frames of a parameter list ----
// One unbound frame per parameter, in order, top-aligned in AParent and owned by AOwner: the
// dictionary field of the parameter's name (nUtilDicionario::FieldsClassInfo) gives the frame
// kind and a field of the frame's own with its settings; the frame shows the parameter's value.
// Lookup fields get none. A name without dictionary field raises "CriarControlsFraFields:
// Dicionário não encontrado para o parâmetro: \"<name>\"." unless AIgnorarSemDicionario; a
// data-bound ATipo shows that no such frame exists. Errors come with "CriarControlsFraFields",
// the owner, the parent and the field's name in front. The frames end aligned.
void CriarControlsFraParams(TParams* AParams, TComponent* AOwner, TWinControl* AParent, TnTipoControleDados ATipo,
                            bool AIgnorarSemDicionario);
// Every frame of AParent but the group separators aligned to ALabelWidth, extra components 5
// pixels apart.
void AlinharControlsFra(TWinControl* AParent, Integer ALabelWidth);

// The text and selection of a control typed into (an edit, a grid's in-place editor).
class InEditTexto {
public:
    virtual ~InEditTexto() = default;
    virtual Integer SelStart() const = 0;
    virtual void SetSelStart(Integer Value) = 0;
    virtual Integer SelLength() const = 0;
    virtual void SetSelLength(Integer Value) = 0;
    virtual QString SelText() const = 0;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& Value) = 0;
};

// The key filter of a field's edit: a decimal comma, hours and minutes, dates with their
// separators and ranges, value lists with ";" and "..". Changes, swallows (#0) or lets the key
// through, and may rewrite the text and caret; never raises. A control that is no edit, or a
// key below blank, is left alone.
void FiltrarTeclasHoras(InEditTexto* AControl, TField* AField, QChar& Key);
void FiltrarTeclasHoras(TWinControl* AControl, TField* AField, QChar& Key);
// The date part of the filter, on the text S typed so far.
void FiltrarTeclasData(InEditTexto* AControl, TField* AField, QChar& Key, QString& S);
void FiltrarTeclasData(TWinControl* AControl, TField* AField, QChar& Key, QString& S);

// A typed text as a value of the type (integers, decimals, dates, times; any other type keeps
// the text), so that only a value reaches a literal or a key search; a text that is no value of
// it raises the conversion error.
QVariant ValorDoTexto(const QString& ATexto, TFieldType ATipo);

}  // namespace nUtilFrame
