/*
 * Builds and runs a modal window that edits private copies of a parameter set, so cancelling
 * discards the edits held in the rows. LoadFromParam makes one copy per live parameter and ties it
 * to a list row. ShowParam moves a row's copy into the editors, SaveParam moves the editors back
 * into the copy, and SaveToParam writes the rows to the set. FCurrent says which row the editors
 * belong to, so it must follow each row change, deletion and swap. Commands that leave a row call
 * RenameParam before SaveParam, because the first can throw and must do so before anything is
 * stored.
 */
#include "queryeditor/npqCfgParams.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "core/nUtilHelp.h"
#include "data/util/nUtilDB/Inclusao.h"
#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFormParts.h"
#include "ui/nInputDlg_U.h"

TARNEX_IMPLEMENT_CLASS(TnpqFormCfgParam) {}

namespace {

using npqFormParts::NewControl;

// Pixel grid of the editing panel. The first column ends at 116 + 212 = 328, which leaves 16
// pixels before SecondColumn. In the second column an expression edit starts at 344 + 104 + 4 =
// 452 and its button ends at 664, inside the panel's width of 680.
constexpr Integer LabelLeft = 8;
constexpr Integer LabelWidth = 104;
constexpr Integer EditorLeft = 116;
constexpr Integer EditorWidth = 212;
constexpr Integer LookupWidth = 22;
constexpr Integer RowHeight = 24;
constexpr Integer SecondColumn = 344;

// The order is shared with the switches in ExpressionOf and SetExpressionOf: position 0 is Enabled
// in all three and position 5 is Mask. Moving an entry here alone would put a caption over another
// expression's text.
const char* const ExpressionCaptions[TnpqFormCfgParam::ExpressionCount] = {
    "Expressão Enabled", "Expressão Required", "Expressão Value",
    "Expressão Visible", "Expressão Clear",    "Expressão Mask"};

// Index runs from 0 to ExpressionCount - 1. The default branch serves 5, so a seventh expression
// would need its own case here and in SetExpressionOf, or it would share the mask.
QString ExpressionOf(const TnExpressoesField* E, int Index) {
    switch (Index) {
        case 0:
            return E->ExpressaoEnabled();
        case 1:
            return E->ExpressaoRequired();
        case 2:
            return E->ExpressaoValue();
        case 3:
            return E->ExpressaoVisible();
        case 4:
            return E->ExpressaoClear();
        default:
            return E->ExpressaoMask();
    }
}

// Must stay the mirror of ExpressionOf: SaveParam writes through this index what ShowParam read
// through the same one.
void SetExpressionOf(TnExpressoesField* E, int Index, const QString& Value) {
    switch (Index) {
        case 0:
            E->SetExpressaoEnabled(Value);
            break;
        case 1:
            E->SetExpressaoRequired(Value);
            break;
        case 2:
            E->SetExpressaoValue(Value);
            break;
        case 3:
            E->SetExpressaoVisible(Value);
            break;
        case 4:
            E->SetExpressaoClear(Value);
            break;
        default:
            E->SetExpressaoMask(Value);
            break;
    }
}

// Sample serves only to choose the enumeration. The names go in as the enumeration lists them, so
// an item's index stands for the enumerator's value; ShowParam and EnumAt both convert between the
// two without a lookup.
template <class TEnum>
void AddEnumNames(TComboBox* Box, TEnum Sample) {
    for (const QString& Name : EnumInfoOf(Sample).Names()) {
        Box->Items()->Add(Name);
    }
}

// A list index within the enumeration, else its first member.
template <class TEnum>
TEnum EnumAt(Integer Index) {
    // A combo without a selection reports -1, which becomes 0 here. The cast assumes enumerators
    // numbered from 0 without gaps, so that every index below Count names one.
    const int Count = EnumInfoOf(TEnum{}).Count();
    return static_cast<TEnum>(Index >= 0 && Index < Count ? Index : 0);
}

// The kinds' icons, by TnpqParamType: filter, user, sort order, print mode.
QImage KindIcon(int Kind) {
    // Both tables are indexed directly by Kind with no range check; a new kind needs an entry in
    // each before BuildImages may reach it.
    static const QColor Colors[] = {QColor(0, 96, 192), QColor(0, 144, 48), QColor(192, 112, 0), QColor(144, 0, 144)};
    static const char Letters[] = {'F', 'U', 'O', 'R'};
    QImage Image(16, 16, QImage::Format_ARGB32);
    // A QImage starts with undefined pixels, so the border around the square has to be cleared
    // explicitly.
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setPen(Colors[Kind].darker());
    P.setBrush(Colors[Kind]);
    // An outline one pixel wide adds a pixel to each dimension: a 13 by 13 rectangle covers 14 by
    // 14 pixels, the same area the letter is centred in below.
    P.drawRect(1, 1, 13, 13);
    P.setPen(Qt::white);
    QFont Font = P.font();
    Font.setPixelSize(10);
    Font.setBold(true);
    P.setFont(Font);
    P.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QString(QLatin1Char(Letters[Kind])));
    return Image;
}

}  // namespace

// The order of the steps matters: the client width is set before BuildButtons measures from it,
// the images exist before the list takes them, and the editors exist before the closing
// ShowParam(nullptr) empties and disables them.
TnpqFormCfgParam::TnpqFormCfgParam(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("npqFormCfgParam"));
    SetCaption(QStringLiteral("Configurar Parâmetros"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetHeight(-11);
    // Lets the form see keys before the focused control does, which FormKeyDown needs for Enter
    // and F1.
    SetKeyPreview(true);
    SetClientWidth(904);
    SetClientHeight(432);
    OnKeyDown = MakeEvent(this, &TnpqFormCfgParam::FormKeyDown);

    BuildImages();
    lvParams = NewControl<TListView>(this, this, "lvParams", 8, 8, 200, 376);
    lvParams->SetViewStyle(vsReport);
    lvParams->SetShowColumnHeaders(false);
    lvParams->SetReadOnly(true);
    lvParams->SetHideSelection(false);
    lvParams->SetRowSelect(true);
    lvParams->SetSmallImages(imlParams);
    lvParams->Columns()->Add()->SetAutoSize(true);
    // The lambda drops the mouse arguments, since lvParamsClick needs none: it asks the list for
    // its selection instead of working out the row from the coordinates.
    lvParams->OnMouseUp = [this](TObject* Sender, TMouseButton, TShiftState, Integer, Integer) {
        lvParamsClick(Sender);
    };
    lvParams->OnKeyUp = MakeEvent(this, &TnpqFormCfgParam::lvParamsKeyUp);

    BuildPanel();
    BuildButtons();
    ShowParam(nullptr);
}

TnpqFormCfgParam::~TnpqFormCfgParam() {
    // The controls go after this body: nothing may write into the copies freed here.
    OnKeyDown.Clear();
    // Focus can leave a control while the window is being torn down, and panEdit's exit would then
    // run SaveParam. The handlers are therefore cleared before the copies are deleted.
    panEdit->OnExit.Clear();
    edtAlias->OnExit.Clear();
    edtConsult->OnExit.Clear();
    edtDicionario->OnExit.Clear();
    edtDicionario->OnChange.Clear();
    lvParams->OnMouseUp.Clear();
    lvParams->OnKeyUp.Clear();
    // A second guard: with no current row SaveParam and RenameParam return at once, without
    // following a row's data to a deleted copy.
    FCurrent = nullptr;
    for (TnpqParamItem* Copy : FCopies) {
        delete Copy;
    }
    FCopies.clear();
}

void TnpqFormCfgParam::BuildImages() {
    imlParams = new TImageList(this);
    imlParams->SetName(QStringLiteral("imlParams"));
    // AddRow uses the parameter's kind directly as the image index, so the icons have to be added
    // in the order of the kinds, with none left out.
    for (int Kind = npqptFilter; Kind <= npqptReportFor; ++Kind) {
        TBitmap Picture;
        Picture.AssignImage(KindIcon(Kind));
        imlParams->Add(&Picture, nullptr);
    }
}

// Lays out both columns from top to bottom. Each input also goes into FEditors, through which
// SetEditorsEnabled and ShowParam reach them all; an input left out of that list would stay
// enabled and keep its old text when no row is shown.
void TnpqFormCfgParam::BuildPanel() {
    panEdit = NewControl<TPanel>(this, this, "panEdit", 216, 8, 680, 376);
    panEdit->SetCaption(QString());
    panEdit->SetBevelOuter(bvNone);
    panEdit->OnExit = MakeEvent(this, &TnpqFormCfgParam::panEditExit);

    // The running vertical position, which the lambdas below capture by reference and advance by
    // RowHeight per control. The first column has fifteen rows, so the last starts at 4 + 14 * 24
    // = 340 and ends at 361, within the panel's height of 376.
    Integer Top = 4;
    const auto Label = [this](const char* Name, const QString& Caption, Integer Left, Integer At) {
        auto* L = NewControl<TLabel>(this, panEdit, Name, Left, At + 4, LabelWidth, 13);
        L->SetCaption(Caption);
        return L;
    };
    // A labelled edit of the first column; with a lookup button it leaves room for "...".
    const auto Edit = [&](const char* LabelName, const char* Name, const QString& Caption, TLabel*& L,
                          TSpeedButton** Button = nullptr, const char* ButtonName = nullptr) {
        // L refers to the member pointer itself, so the caller's label field is filled in here
        // while the edit comes back as the return value.
        L = Label(LabelName, Caption, LabelLeft, Top);
        // With a button the edit is 190 wide and ends at 306; the button starts at 307 and is 21
        // wide. It ends at 328, flush with the edits that have no button.
        auto* E = NewControl<TEdit>(this, panEdit, Name, EditorLeft, Top,
                                    Button != nullptr ? EditorWidth - LookupWidth : EditorWidth, 21);
        L->SetFocusControl(E);
        FEditors.push_back(E);
        if (Button != nullptr) {
            auto* B = NewControl<TSpeedButton>(this, panEdit, ButtonName, EditorLeft + EditorWidth - LookupWidth + 1,
                                               Top, LookupWidth - 1, 21);
            B->SetCaption(QStringLiteral("..."));
            *Button = B;
        }
        Top += RowHeight;
        return E;
    };
    const auto Combo = [&](const char* LabelName, const char* Name, const QString& Caption, TLabel*& L) {
        L = Label(LabelName, Caption, LabelLeft, Top);
        auto* C = NewControl<TComboBox>(this, panEdit, Name, EditorLeft, Top, EditorWidth, 21);
        C->SetStyle(csDropDownList);
        L->SetFocusControl(C);
        FEditors.push_back(C);
        Top += RowHeight;
        return C;
    };

    edtAlias = Edit("labAlias", "edtAlias", QStringLiteral("Apelido"), labAlias);
    edtAlias->SetMaxLength(128);
    edtAlias->OnExit = MakeEvent(this, &TnpqFormCfgParam::edtAliasExit);
    edtValue = Edit("labValue", "edtValue", QStringLiteral("Valor"), labValue);
    edtCaption = Edit("labCaption", "edtCaption", QStringLiteral("Legenda"), labCaption);
    edtDicionario = Edit("labDicionario", "edtDicionario", QStringLiteral("Dicionário"), labDicionario, &btnDicionario,
                         "btnDicionario");
    // The handler touches the two combos and the mask edit, which are created further down. The
    // text of edtDicionario must not change until they exist.
    edtDicionario->OnChange = MakeEvent(this, &TnpqFormCfgParam::edtDicionarioChange);
    edtDicionario->OnExit = MakeEvent(this, &TnpqFormCfgParam::edtDicionarioExit);
    edtDicionario->OnKeyDown = MakeEvent(this, &TnpqFormCfgParam::LookupKeyDown);
    btnDicionario->OnClick = MakeEvent(this, &TnpqFormCfgParam::btnDicionarioClick);
    cbxCtrlType = Combo("labCtrlType", "cbxCtrlType", QStringLiteral("Tipo controle"), labCtrlType);
    AddEnumNames(cbxCtrlType, TnTipoControle{});
    cbxComboStyle = Combo("labComboStyle", "cbxComboStyle", QStringLiteral("Tipo combo"), labComboStyle);
    AddEnumNames(cbxComboStyle, TComboBoxStyle{});
    edtMask = Edit("labMask", "edtMask", QStringLiteral("Máscara"), labMask);
    edtItens = Edit("labItens", "edtItens", QStringLiteral("Itens"), labItens);
    edtHint = Edit("labHint", "edtHint", QStringLiteral("Hint"), labHint);
    edtCaptionSeparador =
        Edit("labCaptionSeparador", "edtCaptionSeparador", QStringLiteral("Leg. Separador"), labCaptionSeparador);
    edtCaptionAccordion =
        Edit("labCaptionAccordion", "edtCaptionAccordion", QStringLiteral("Leg. Accordion"), labCaptionAccordion);
    edtConsult =
        Edit("labConsult", "edtConsult", QStringLiteral("Consulta"), labConsult, &btnConsult, "btnConsult");
    edtConsult->OnExit = MakeEvent(this, &TnpqFormCfgParam::edtConsultExit);
    edtConsult->OnKeyDown = MakeEvent(this, &TnpqFormCfgParam::LookupKeyDown);
    btnConsult->OnClick = MakeEvent(this, &TnpqFormCfgParam::btnConsultClick);
    edtConsultFields = Edit("labConsultFields", "edtConsultFields", QStringLiteral("Campos"), labConsultFields);
    edtDataTypes = Edit("labDataTypes", "edtDataTypes", QStringLiteral("Tipos de retornos"), labDataTypes,
                        &btnDataTypes, "btnDataTypes");
    edtDataTypes->OnKeyDown = MakeEvent(this, &TnpqFormCfgParam::LookupKeyDown);
    btnDataTypes->OnClick = MakeEvent(this, &TnpqFormCfgParam::btnDataTypesClick);
    edtConsultFiltroAdic = Edit("labConsultFiltroAdic", "edtConsultFiltroAdic",
                                QStringLiteral("Filtro Adicional Cons."), labConsultFiltroAdic);

    // Second column: the flags, the expressions and the forced value.
    Top = 4;
    const auto Check = [&](const char* Name, const QString& Caption) {
        auto* C = NewControl<TCheckBox>(this, panEdit, Name, SecondColumn, Top + 2, 200, 17);
        C->SetCaption(Caption);
        FEditors.push_back(C);
        Top += RowHeight;
        return C;
    };
    chkConsultMultSelect = Check("chkConsultMultSelect", QStringLiteral("Seleção Múltipla"));
    chkVisible = Check("chkVisible", QStringLiteral("Visível"));
    chkRequerid = Check("chkRequerid", QStringLiteral("Requerido"));
    chkExpansivel = Check("chkExpansivel", QStringLiteral("Expansível"));
    for (int I = 0; I < ExpressionCount; ++I) {
        const QString Suffix = QString::number(I + 1);
        // Created without a name, because the numbered one is built at run time. Names count from
        // 1 while the arrays count from 0: edtExpressao[0] is called "edtExpressao1".
        labExpressao[I] = Label(nullptr, QString::fromUtf8(ExpressionCaptions[I]), SecondColumn, Top);
        labExpressao[I]->SetName(QStringLiteral("labExpressao") + Suffix);
        auto* E = NewControl<TEdit>(this, panEdit, nullptr, SecondColumn + LabelWidth + 4, Top,
                                    EditorWidth - LookupWidth, 21);
        E->SetName(QStringLiteral("edtExpressao") + Suffix);
        labExpressao[I]->SetFocusControl(E);
        FEditors.push_back(E);
        edtExpressao[I] = E;
        // Present for the expression editor to come; no action yet.
        auto* B = NewControl<TSpeedButton>(this, panEdit, nullptr, SecondColumn + LabelWidth + 4 + EditorWidth -
                                                                       LookupWidth + 1,
                                           Top, LookupWidth - 1, 21);
        B->SetName(QStringLiteral("btnExpressao") + Suffix);
        B->SetCaption(QStringLiteral("..."));
        btnExpressao[I] = B;
        Top += RowHeight;
    }
    chkForcarValor = Check("chkForcarValor", QStringLiteral("Forçar Valor"));
    chkForcarValor->SetHint(QStringLiteral(
        "Informe se o valor deve ser forçado ou não. Quando não, somente sugere  o valor quando o mesmo está nulo."));
    chkForcarValor->SetShowHint(true);
}

void TnpqFormCfgParam::BuildButtons() {
    panButtons = NewControl<TPanel>(this, this, "panButtons", 0, 392, ClientWidth(), 40);
    panButtons->SetAlign(alBottom);
    panButtons->SetCaption(QString());
    panButtons->SetBevelOuter(bvNone);
    const auto Button = [this](const char* Name, const QString& Caption, Integer Left, Integer Width) {
        auto* B = NewControl<TButton>(this, panButtons, Name, Left, 8, Width, 25);
        B->SetCaption(Caption);
        B->SetTabStop(true);
        return B;
    };
    cmdAdd = Button("cmdAdd", QStringLiteral("&Adicionar"), 8, 75);
    cmdDelete = Button("cmdDelete", QStringLiteral("A&pagar"), 88, 75);
    cmdUp = Button("cmdUp", QStringLiteral("/\\"), 168, 36);
    cmdDown = Button("cmdDown", QStringLiteral("\\/"), 208, 36);
    // OK and Cancel are placed from the right edge: at a client width of 904 they start at 736 and
    // 816, which gives the same gap of 5 as between the buttons on the left.
    cmdOk = Button("cmdOk", QStringLiteral("&OK"), ClientWidth() - 168, 75);
    cmdCancel = Button("cmdCancel", QStringLiteral("&Cancelar"), ClientWidth() - 88, 75);
    cmdCancel->SetCancel(true);
    // Cancel closes the window through its modal result alone. OK carries none, so the window
    // stays open unless cmdOkClick reaches its last line.
    cmdCancel->SetModalResult(mrCancel);
    cmdOk->OnClick = MakeEvent(this, &TnpqFormCfgParam::cmdOkClick);
    cmdAdd->OnClick = MakeEvent(this, &TnpqFormCfgParam::cmdAddClick);
    cmdDelete->OnClick = MakeEvent(this, &TnpqFormCfgParam::cmdDeleteClick);
    cmdUp->OnClick = MakeEvent(this, &TnpqFormCfgParam::cmdUpClick);
    cmdDown->OnClick = MakeEvent(this, &TnpqFormCfgParam::cmdDownClick);
}

// ---- Rows ---------------------------------------------------------------------------------------

TnpqParamItem* TnpqFormCfgParam::ParamOf(const TListItem* Item) {
    // The cast is unchecked: a row's Data must hold nothing but a TnpqParamItem pointer, as AddRow
    // stores it.
    return Item != nullptr ? static_cast<TnpqParamItem*>(Item->Data()) : nullptr;
}

// False for a missing row too, so callers can pass FCurrent or the selection unchecked. User
// parameters are the ones whose alias may change and that can be deleted.
bool TnpqFormCfgParam::IsUser(const TListItem* Item) {
    const TnpqParamItem* P = ParamOf(Item);
    return P != nullptr && P->ParType() == npqptUser;
}

// Takes ownership of Param: FCopies is what the destructor frees, while the row's Data merely
// points to the same object. The kind and alias must be set beforehand, since icon and caption are
// read once, here.
void TnpqFormCfgParam::AddRow(TnpqParamItem* Param) {
    FCopies.push_back(Param);
    TListItem* Item = lvParams->Items()->Add();
    Item->SetCaption(Param->Alias());
    Item->SetImageIndex(Param->ParType());
    Item->SetData(Param);
}

// Rows are added to those already listed, so this is meant to run once per window. A null set
// still gets as far as choosing the data model from the owner.
void TnpqFormCfgParam::LoadFromParam(TnpqPowerParam* _AParams) {
    FDataModel = _AParams != nullptr ? _AParams->DataModel() : nullptr;
    if (FDataModel == nullptr) {
        // An owner that is absent or of another class leaves the model null. The consult and
        // dictionary checks then accept any name and their lookup buttons do nothing.
        if (const auto* Definition = dynamic_cast<const TnpqPowerQuery*>(Owner())) {
            FDataModel = Definition->DataModel();
        }
    }
    if (_AParams == nullptr) {
        return;
    }
    // Sorts the caller's own set, not a copy, so the new order remains even if the window is
    // cancelled. The rows then follow it, and SaveToParam turns row numbers back into positions.
    _AParams->Ordenar();
    lvParams->Items()->BeginUpdate();
    for (Integer I = 0; I < _AParams->Count(); ++I) {
        TnpqParamItem* Source = _AParams->Params(I);
        if (Source == nullptr || Source->IsDeleted) {
            continue;
        }
        auto* Copy = new TnpqParamItem();
        Copy->Assign(Source);
        AddRow(Copy);
    }
    lvParams->Items()->EndUpdate();
}

// Matches rows to parameters by alias alone. A parameter without a matching row is left as it
// stands, so removing those whose rows were deleted is the caller's part.
void TnpqFormCfgParam::SaveToParam(TnpqPowerParam* _AParams) {
    if (_AParams == nullptr) {
        return;
    }
    TnpqQuietLookup Quiet(_AParams->ShowError);
    // The live parameters by alias, built once: a lookup per row stays cheap for long lists.
    QHash<QString, TnpqParamItem*> Live;
    // Runs backwards because QHash::insert replaces an existing entry: if indices 1 and 4 share a
    // key, 4 goes in first and 1 then takes its place, so the earliest parameter wins.
    for (Integer I = _AParams->Count() - 1; I >= 0; --I) {
        TnpqParamItem* P = _AParams->Params(I);
        if (P != nullptr && !P->IsDeleted) {
            Live.insert(npqNames::Key(P->Alias()), P);
        }
    }
    const Integer Rows = lvParams->Items()->Count();
    for (Integer Row = 0; Row < Rows; ++Row) {
        TnpqParamItem* Copy = ParamOf(lvParams->Items()->Item(Row));
        // A row without an alias is skipped but still counts: if the middle one of three rows is
        // empty, the others get positions 0 and 2.
        if (Copy == nullptr || Copy->Alias().isEmpty()) {
            continue;
        }
        const QString Key = npqNames::Key(Copy->Alias());
        TnpqParamItem* Target = Live.value(Key);
        // Not in the set yet. A refused addition, seen as a negative index or a null parameter,
        // drops this row and goes on with the next.
        if (Target == nullptr) {
            const Integer Index = _AParams->AddParam(Copy, false);
            Target = Index >= 0 ? _AParams->Params(Index) : nullptr;
            if (Target == nullptr) {
                continue;
            }
            // Recorded so that a later row with the same key updates this parameter instead of
            // adding another.
            Live.insert(Key, Target);
        }
        // The full copy (AddParam takes the input settings only).
        Target->Assign(Copy);
        Target->IsDeleted = false;
        // Comes after Assign so that the row number wins over any position the copy brought along.
        // The cast holds for rows up to 32767.
        Target->SetPosition(static_cast<SmallInt>(Row));
    }
}

// ---- The editing panel --------------------------------------------------------------------------

void TnpqFormCfgParam::SetEditorsEnabled(bool Value) {
    for (TWinControl* Editor : FEditors) {
        Editor->SetEnabled(Value);
    }
    // Speed buttons are not windowed controls, so they cannot be in FEditors and have to be
    // switched separately.
    for (TSpeedButton* B : {btnDicionario, btnConsult, btnDataTypes}) {
        B->SetEnabled(Value);
    }
    for (TSpeedButton* B : btnExpressao) {
        B->SetEnabled(Value);
    }
}

// Runs at each change of the dictionary text as well as at the end of ShowParam. It looks at the
// text alone, not at whether a row is shown, so a caller that wants the panel disabled must do
// that afterwards.
void TnpqFormCfgParam::ApplyDictionaryRule() {
    const bool Free = edtDicionario->Text().isEmpty();
    // The list type is spelled out because combos, labels and an edit share only the TControl
    // base, which the compiler would not deduce.
    for (TControl* C : std::initializer_list<TControl*>{cbxCtrlType, labCtrlType, cbxComboStyle, labComboStyle,
                                                        edtMask, labMask}) {
        C->SetEnabled(Free);
    }
}

// Fills the panel but does not save what it held before. That relies on panEditExit having stored
// the old row when focus moved to the list, or on the caller having run SaveParam.
void TnpqFormCfgParam::ShowParam(TListItem* Item) {
    TnpqParamItem* P = ParamOf(Item);
    if (P == nullptr) {
        // Cleared before the editors are emptied, so that a save set off meanwhile cannot write
        // blanks into the previous row's copy.
        FCurrent = nullptr;
        for (TWinControl* Editor : FEditors) {
            // FEditors mixes edits, combos and check boxes; the cast picks out those with text to
            // clear, and the others are reset one by one below.
            if (auto* E = dynamic_cast<TEdit*>(Editor)) {
                E->SetText(QString());
            }
        }
        for (TCheckBox* C : {chkConsultMultSelect, chkRequerid, chkExpansivel, chkForcarValor}) {
            C->SetChecked(false);
        }
        chkVisible->SetChecked(true);
        cbxCtrlType->SetItemIndex(0);
        cbxComboStyle->SetItemIndex(0);
        // Has to come last: emptying edtDicionario can run ApplyDictionaryRule, which enables the
        // combos and the mask edit for an empty text.
        SetEditorsEnabled(false);
        return;
    }
    // Enables everything first; ApplyDictionaryRule at the end then takes back the controls that a
    // dictionary rules out. In the reverse order that restriction would be lost.
    SetEditorsEnabled(true);
    const bool User = P->ParType() == npqptUser;
    edtAlias->SetReadOnly(!User);
    edtAlias->SetTabStop(User);
    // A filter parameter shows its value without letting it be typed over; the other kinds allow
    // editing. Read-only concerns the keyboard, so the SetText calls below still work.
    const bool ValueWritable = P->ParType() != npqptFilter;
    edtValue->SetReadOnly(!ValueWritable);
    edtValue->SetTabStop(ValueWritable);
    edtAlias->SetText(P->Alias());
    edtValue->SetText(P->Value());
    edtCaption->SetText(P->Caption());
    edtDicionario->SetText(P->Dicionario());
    cbxCtrlType->SetItemIndex(P->CtrlType());
    cbxComboStyle->SetItemIndex(P->ComboBoxStyle());
    edtMask->SetText(P->Mask());
    edtItens->SetText(P->CtrlNameValues());
    edtHint->SetText(P->Hint());
    edtCaptionSeparador->SetText(P->CaptionSeparador());
    edtCaptionAccordion->SetText(P->CaptionAccordion());
    edtConsult->SetText(P->Consult());
    edtConsultFields->SetText(P->ConsultFields());
    edtDataTypes->SetText(P->DataTypesAsString());
    edtConsultFiltroAdic->SetText(P->ConsultFiltroAdic());
    chkConsultMultSelect->SetChecked(P->ConsultMultSelect());
    chkVisible->SetChecked(P->Visible());
    chkRequerid->SetChecked(P->Requerid());
    chkExpansivel->SetChecked(P->Expansivel());
    for (int I = 0; I < ExpressionCount; ++I) {
        edtExpressao[I]->SetText(ExpressionOf(P->Expressoes(), I));
    }
    chkForcarValor->SetChecked(P->Expressoes()->ForcarValor());
    // Moved only when the editors hold the new row's values, so that FCurrent and the panel's
    // contents agree from here on.
    FCurrent = Item;
    ApplyDictionaryRule();
}

// Copies every editor without checking any of them. Duplicate aliases are RenameParam's concern
// and unknown names that of the two Check methods, which is why cmdOkClick runs those first.
void TnpqFormCfgParam::SaveParam() {
    TnpqParamItem* P = ParamOf(FCurrent);
    if (P == nullptr) {
        return;
    }
    P->SetAlias(edtAlias->Text());
    P->SetValue(edtValue->Text());
    P->SetCaption(edtCaption->Text());
    P->SetDicionario(edtDicionario->Text());
    P->SetCtrlType(EnumAt<TnTipoControle>(cbxCtrlType->ItemIndex()));
    P->SetComboBoxStyle(EnumAt<TComboBoxStyle>(cbxComboStyle->ItemIndex()));
    P->SetMask(edtMask->Text());
    P->SetCtrlNameValues(edtItens->Text());
    P->SetHint(edtHint->Text());
    P->SetCaptionSeparador(edtCaptionSeparador->Text());
    P->SetCaptionAccordion(edtCaptionAccordion->Text());
    P->SetConsult(edtConsult->Text());
    P->SetConsultFields(edtConsultFields->Text());
    P->SetDataTypesAsString(edtDataTypes->Text());
    P->SetConsultFiltroAdic(edtConsultFiltroAdic->Text());
    P->SetConsultMultSelect(chkConsultMultSelect->Checked());
    P->SetVisible(chkVisible->Checked());
    P->SetRequerid(chkRequerid->Checked());
    P->SetExpansivel(chkExpansivel->Checked());
    for (int I = 0; I < ExpressionCount; ++I) {
        // Expressions are trimmed, so one made of spaces is stored as empty. The plain text fields
        // above are stored as typed.
        SetExpressionOf(P->Expressoes(), I, edtExpressao[I]->Text().trimmed());
    }
    P->Expressoes()->SetForcarValor(chkForcarValor->Checked());
}

// Changes the row's caption only; the copy's alias follows in SaveParam. For rows that are not the
// user's the alias edit is read-only and there is nothing to check.
void TnpqFormCfgParam::RenameParam() {
    if (!IsUser(FCurrent)) {
        return;
    }
    const QString Alias = edtAlias->Text();
    const Integer Rows = lvParams->Items()->Count();
    for (Integer Row = 0; Row < Rows; ++Row) {
        TListItem* Other = lvParams->Items()->Item(Row);
        // The current row is left out so that keeping its own alias is no conflict. Case is
        // ignored: "Total" collides with "TOTAL". The throw comes before SetCaption, so the old
        // caption survives a refused alias.
        if (Other != FCurrent && Other->Caption().compare(Alias, Qt::CaseInsensitive) == 0) {
            edtAlias->SetFocus();
            throw EnpqError(QStringLiteral("Parâmetro [%1] já existe.").arg(Alias));
        }
    }
    FCurrent->SetCaption(Alias);
}

void TnpqFormCfgParam::CheckConsultEdit() {
    // A local copy, because the model may alter the name passed to it, as btnConsultClick relies
    // on. Here the result is dropped: the edit keeps the typed text, and the error message quotes
    // it from there.
    QString Name = edtConsult->Text();
    if (Name.isEmpty() || FDataModel == nullptr) {
        return;
    }
    bool Known = false;
    try {
        Known = FDataModel->CheckCosult(Name, false);
    } catch (const Exception&) {
        // The model's class-not-found error: the form's own message says it better here.
        Known = false;
    }
    if (!Known) {
        edtConsult->SetFocus();
        throw EnpqError(QStringLiteral("Consulta [%1] não encontrada.").arg(edtConsult->Text()));
    }
}

// Follows CheckConsultEdit, but without catching: an exception from the model reaches the caller
// unchanged.
void TnpqFormCfgParam::CheckDicionarioEdit() {
    QString Name = edtDicionario->Text();
    if (Name.isEmpty() || FDataModel == nullptr) {
        return;
    }
    if (!FDataModel->CheckDicionario(Name, false)) {
        edtDicionario->SetFocus();
        throw EnpqError(QStringLiteral("Dicionário [%1] não encontrado.").arg(edtDicionario->Text()));
    }
}

// ---- Events -------------------------------------------------------------------------------------

void TnpqFormCfgParam::lvParamsClick(TObject*) {
    ShowParam(lvParams->Selected());
}

// Runs for any released key, not just the arrows, and reloads the editors from the selected row's
// copy each time.
void TnpqFormCfgParam::lvParamsKeyUp(TObject*, Word&, TShiftState) {
    ShowParam(lvParams->Selected());
}

// Fires when focus leaves the panel as a whole, not when it moves between two editors inside, so a
// row's edits are stored together.
void TnpqFormCfgParam::panEditExit(TObject*) {
    SaveParam();
}

void TnpqFormCfgParam::edtAliasExit(TObject*) {
    RenameParam();
}

void TnpqFormCfgParam::edtDicionarioChange(TObject*) {
    ApplyDictionaryRule();
}

void TnpqFormCfgParam::edtDicionarioExit(TObject*) {
    CheckDicionarioEdit();
}

void TnpqFormCfgParam::edtConsultExit(TObject*) {
    CheckConsultEdit();
}

void TnpqFormCfgParam::btnDicionarioClick(TObject*) {
    QString Name = edtDicionario->Text();
    // The model may replace Name, and the edit takes it over only on success; a failed or
    // abandoned lookup leaves the typed text alone.
    if (FDataModel != nullptr && FDataModel->CheckDicionario(Name, true)) {
        edtDicionario->SetText(Name);
    }
}

void TnpqFormCfgParam::btnConsultClick(TObject*) {
    QString Name = edtConsult->Text();
    if (FDataModel != nullptr && FDataModel->CheckCosult(Name, true)) {
        edtConsult->SetText(Name);
    }
}

void TnpqFormCfgParam::btnDataTypesClick(TObject*) {
    const std::vector<QString>& Kinds = EnumInfoOf(TnpqTypeInclusionExV{}).Names();
    const TnStringArray Names(Kinds.begin(), Kinds.end());
    QString Chosen;
    if (!nDialogs::nListBoxDlg(QStringLiteral("Adicionar Tipo"), Names, Chosen)) {
        return;
    }
    const QString Text = edtDataTypes->Text();
    // Types are joined with semicolons: "A" followed by a choice of "B" gives "A;B", and an empty
    // edit takes the choice without a leading separator.
    edtDataTypes->SetText(Text.isEmpty() ? Chosen : Text + u';' + Chosen);
}

// Alt+Down acts as a click on the "..." button beside the edit. The key is cleared first so that
// it is not processed further once the lookup returns.
void TnpqFormCfgParam::LookupKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (Key != VK_DOWN || !Shift.Contains(ssAlt)) {
        return;
    }
    Key = 0;
    if (Sender == edtDicionario) {
        btnDicionario->Click();
    } else if (Sender == edtConsult) {
        btnConsult->Click();
    } else if (Sender == edtDataTypes) {
        btnDataTypes->Click();
    }
}

void TnpqFormCfgParam::cmdOkClick(TObject*) {
    // The exit checks of the edit being left come first; any error keeps the window open.
    if (ActiveControl() == edtConsult) {
        CheckConsultEdit();
    } else if (ActiveControl() == edtDicionario) {
        CheckDicionarioEdit();
    }
    // Ctrl+Enter clicks OK without moving focus, so the alias edit's exit handler may not have
    // run. A duplicate alias throws here, before SaveParam stores it and before the modal result
    // closes the window.
    RenameParam();
    SaveParam();
    SetModalResult(mrOk);
}

// The row being edited is committed first; a duplicate alias throws at that point and no row is
// added.
void TnpqFormCfgParam::cmdAddClick(TObject*) {
    RenameParam();
    SaveParam();
    auto* Param = new TnpqParamItem();
    Param->SetParType(npqptUser);
    // The provisional alias is the row count plus one, so with three rows listed the new one is
    // "4".
    Param->SetAlias(QString::number(lvParams->Items()->Count() + 1));
    AddRow(Param);
    TListItem* Item = lvParams->Items()->Item(lvParams->Items()->Count() - 1);
    lvParams->SetSelected(Item);
    Item->MakeVisible(false);
    // Selecting a row from code raises no mouse or key event, so the panel must be filled
    // explicitly. It must also happen before the focus test below, since it enables the alias
    // edit.
    ShowParam(Item);
    if (edtAlias->CanFocus()) {
        edtAlias->SetFocus();
    } else {
        // A window not yet on screen cannot take focus; naming the active control makes the alias
        // edit receive it once the window is shown.
        SetActiveControl(edtAlias);
    }
}

void TnpqFormCfgParam::cmdDeleteClick(TObject*) {
    TListItem* Item = lvParams->Selected();
    if (!IsUser(Item)) {
        return;
    }
    TnpqParamItem* Param = ParamOf(Item);
    // Forgotten before the row goes, since FCurrent would otherwise point to a deleted item.
    // ShowParam below sets it again for whatever row is then selected, or leaves it null.
    if (Item == FCurrent) {
        FCurrent = nullptr;
    }
    Item->Delete();
    // The row is already gone, so no Data points to the copy. Taking it out of FCopies before the
    // delete keeps the destructor from freeing it a second time.
    FCopies.erase(std::remove(FCopies.begin(), FCopies.end(), Param), FCopies.end());
    delete Param;
    ShowParam(lvParams->Selected());
}

// The list items stay in place and trade their contents. Both indices must be valid rows, which
// cmdUpClick and cmdDownClick check beforehand.
void TnpqFormCfgParam::SwapRows(Integer A, Integer B) {
    TListItem* First = lvParams->Items()->Item(A);
    TListItem* Second = lvParams->Items()->Item(B);
    void* Data = First->Data();
    const QString Caption = First->Caption();
    const Integer Image = First->ImageIndex();
    First->SetData(Second->Data());
    First->SetCaption(Second->Caption());
    First->SetImageIndex(Second->ImageIndex());
    Second->SetData(Data);
    Second->SetCaption(Caption);
    Second->SetImageIndex(Image);
    // FCurrent follows the parameter, not the item. Moving row 3 up to 2 turns it from item 3 to
    // item 2, so the editors still belong to the same copy and need no reload.
    if (FCurrent == First) {
        FCurrent = Second;
    } else if (FCurrent == Second) {
        FCurrent = First;
    }
    lvParams->SetSelected(Second);
    Second->MakeVisible(false);
}

void TnpqFormCfgParam::cmdUpClick(TObject*) {
    const TListItem* Item = lvParams->Selected();
    if (Item != nullptr && Item->Index() > 0) {
        // Pending edits are committed before the swap, because SwapRows trades captions and these
        // must already match the typed alias. An error here leaves the order as it was.
        RenameParam();
        SaveParam();
        SwapRows(Item->Index(), Item->Index() - 1);
    }
}

void TnpqFormCfgParam::cmdDownClick(TObject*) {
    const TListItem* Item = lvParams->Selected();
    // The last row cannot move down: with four rows, index 3 is not below 4 - 1.
    if (Item != nullptr && Item->Index() < lvParams->Items()->Count() - 1) {
        RenameParam();
        SaveParam();
        SwapRows(Item->Index(), Item->Index() + 1);
    }
}

// Enter moves to the next control, Shift+Enter to the previous one, and Ctrl+Enter clicks OK.
void TnpqFormCfgParam::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_RETURN) {
        if (Shift.Contains(ssCtrl)) {
            Key = 0;
            cmdOk->Click();
            return;
        }
        // Cleared before the focus moves, because leaving an edit runs its exit check, which can
        // throw; the key then counts as handled either way.
        Key = 0;
        SelectNext(ActiveControl(), !Shift.Contains(ssShift), true);
    } else if (Key == VK_F1) {
        Key = 0;
        nUtilHelp::AbrirAjuda(QStringLiteral("Pemtor.Selecao_06.htm"));
    }
}
