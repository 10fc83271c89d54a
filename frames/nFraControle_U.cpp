/*
 * Implements labelled frames that edit one dataset field through an edit, memo, combo box or check
 * list. Configurar reads the field and its definition and sets up caption, width, events and
 * items, so a field with a definition must be in place before it runs. Text then passes through
 * GetFrameText and SetFrameText, which convert between what the control shows and the field's
 * value. Enter, clicks and focus changes run the definition's expressions, and a flag shared by
 * the frames keeps them from running twice for one move. Layout starts in Alinhar, which places
 * label and control, and ends in FrameResize, which shares out the remaining width.
 */
#include "frames/nFraControle_U.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "core/nFieldExpressions_U.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Numeros.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilMathParser.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "forms/nUtilForm.h"
#include "frames/nFraListaItens.h"
#include "frames/nTiposDado.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/os/Keys.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nAlinharCheckListBoxHorizontal_U.h"
#include "ui/nButton_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nMemo_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nUtilFoco.h"

TARNEX_IMPLEMENT_CLASS(TnFraControle) {
    P.String("HelpKeyword", &TnFraControle::HelpKeyword, &TnFraControle::SetHelpKeyword);
}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlND) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDEdit) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDMemo) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDComboBox) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDCheckListBox) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDCheckListBoxHorizontal) {}

namespace {

using nFraItens::AdicionarValorNome;
using nFraItens::CarregarNomesValores;
using nFraItens::LarguraMaiorItem;

// Whether entering a frame runs its change expressions: off while Enter moves the focus on
// (the expressions ran already). Shared by every frame of the (single-threaded) interface.
bool ExpressoesAoEntrar = true;

using namespace nTiposDado;

// Text length of a date or time shown as the kind.
Integer TamanhoTipoData(TnTipoData Tipo) {
    // Lengths include the separators: 31/12 takes 5, 12/2024 takes 7, and a kind not listed gets
    // 10, the length of 31/12/2024.
    switch (Tipo) {
    case ntdDiaMes:
    case ntdTempoHoraMin:
        return 5;
    case ntdMesAno:
    case ntdMinutoParaHoras:
    case ntdMinutoParaHorasCent:
        return 7;
    case ntdAno:
        return 4;
    case ntdMinutoPara2Horas:
        return 6;
    case ntdCodigoCFOP:
        return 9;
    case ntdTempoHoraMinSeg:
    case ntdSegundoParaHoras:
        return 8;
    default:
        return 10;
    }
}

// Only numeric and date-time fields carry a display format here. Other fields, and a null pointer,
// give an empty string, which the callers take as "no format".
QString FormatoExibicao(const TField* F) {
    if (const auto* N = dynamic_cast<const TNumericField*>(F)) {
        return N->DisplayFormat();
    }
    if (const auto* D = dynamic_cast<const TDateTimeField*>(F)) {
        return D->DisplayFormat();
    }
    return QString();
}

QString FormatarNumero(const QString& Formato, double Valor) {
    return Formato.isEmpty() ? rtl::FloatToStr(Valor) : rtl::FormatFloat(Formato, Valor);
}

// Only tests whether the text converts as it stands; the value is dropped. LerTexto uses it to
// leave plain numbers alone and to try formulas and looser number texts on the rest.
bool EhNumeroSimples(const QString& Texto) {
    double Valor = 0;
    return rtl::TryStrToFloat(Texto, Valor);
}

// The search begins at the parent and stops at the nearest scroll box, so with nested boxes the
// innermost one hears about the focus. Null means the control is in none.
TnScrollBox* ScrollBoxDe(const TControl* Controle) {
    for (TWinControl* P = Controle->Parent(); P != nullptr; P = P->Parent()) {
        if (auto* Caixa = dynamic_cast<TnScrollBox*>(P)) {
            return Caixa;
        }
    }
    return nullptr;
}

}  // namespace

namespace nFraEdit {

// The leading :: picks the file's own helper; without it the function would call itself without
// end.
Integer TamanhoTipoData(TnTipoData Tipo) {
    return ::TamanhoTipoData(Tipo);
}

// Later rules override earlier ones. A text field of size 40 whose definition has MaxLength 20
// gives 20; a date type gives the length of its kind, whatever MaxLength says; a decimal or
// multiple-selection lookup ends at 0.
Integer TamanhoMaximo(const TField* F, TnFieldDefinicao* Def) {
    const TFieldType Tipo = Def->TipoDadoOriginal();
    Integer Max = EhTipoTexto(Tipo) ? F->Size() : 0;
    if (Def->MaxLength() != 0) {
        Max = Def->MaxLength();
    }
    if (EhTipoData(Tipo)) {
        Max = TamanhoTipoData(Def->TipoData());
    }
    if (Def->LinkLookupMultiSelecao() || EhTipoDecimal(Tipo)) {
        Max = 0;
    }
    return Max;
}

// Turns typed text into the form the field expects. Dates are completed according to their kind,
// types that are not numeric come back untouched, and numbers lose their mask first. Text that
// cannot be read as a number is returned without its mask, not refused, so the caller may still
// receive invalid input.
QString LerTexto(TnFieldDefinicao* Def, QString S, const QString& AMascara) {
    const TFieldType Tipo = Def->TipoDadoOriginal();
    if (Def->TipoData() != ntdNenhum || EhTipoData(Tipo)) {
        return nUtil::CompletarTipoData(Def->TipoData(), S);
    }
    if (!EhTipoInteiro(Tipo) && !EhTipoDecimal(Tipo)) {
        return S;
    }
    S = nUtil::RemoverMascara(S, AMascara);
    double Valor = 0;
    // A decimal typed as a formula reads as its result, not as its digits run together.
    if (EhTipoDecimal(Tipo) && !EhNumeroSimples(S) && nUtilMathParser::EhFormula(S)) {
        try {
            // A formula that fails to evaluate is not an error here: the empty catch lets the text
            // go on to the looser number reading below.
            return rtl::FloatToStr(nUtilMathParser::CalcularFormula(S));
        } catch (const std::exception&) {
        }
    }
    // Runs only when the plain conversion fails, so a text that is already a number keeps its own
    // spelling, for example its trailing zeros.
    if (!EhNumeroSimples(S) && nUtil::TryStrParaFloat(S, Valor)) {
        S = rtl::FloatToStr(Valor);
    }
    return S;
}

}  // namespace nFraEdit

// Puts the frame's caption in front of the message so the user can tell which field failed. A null
// frame or a missing label gives an empty caption, so the error can be raised at an early stage
// too.
EnFraControle::EnFraControle(const TnFraControle* AFra, const QString& Msg)
    : Exception(QStringLiteral("Quadro: %1\r\n%2")
                    .arg(AFra != nullptr && AFra->nLabel != nullptr ? AFra->nLabel->Caption() : QString(), Msg)) {}

// ---- TnFraControle ----------------------------------------------------------------------------

TnFraControle::TnFraControle(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 1014, 24);
    nLabel = new TnLabel(this);
    nLabel->SetName(QStringLiteral("nLabel"));
    nLabel->SetParent(this);
    nLabel->SetAlignment(taRightJustify);
    nLabel->SetBounds(9, 5, nLabel->Width(), nLabel->Height());
    nBtnClique = new TnButton(this);
    nBtnClique->SetName(QStringLiteral("nBtnClique"));
    nBtnClique->SetParent(this);
    nBtnClique->SetBounds(0, 2, 19, 19);
    nBtnClique->SetCaption(QStringLiteral("..."));
    nBtnClique->Font()->SetStyle(TFontStyles{fsBold});
    nBtnClique->SetTabStop(false);
    nBtnClique->SetVisible(false);
    nBtnClique->OnMouseUp = MakeEvent(this, &TnFraControle::nBtnCliqueMouseUp);
    // Observers are optional: a frame whose owners include no form, or whose form lacks the
    // interface, works without being registered.
    if (InFormKeyTabSubject* Subject = FormKeyTab()) {
        Subject->AdicionarObservador(this);
    }
    // The flag is shared, so creating a frame turns entry expressions back on for the others too.
    ExpressoesAoEntrar = true;
}

TnFraControle::~TnFraControle() {
    // A form being destroyed no longer answers as a subject.
    if (InFormKeyTabSubject* Subject = FormKeyTab()) {
        Subject->RemoverObservador(this);
    }
}

// Follows owners, not parents, up to the first form. If that form does not offer the interface the
// answer is null; forms further up are not tried.
InFormKeyTabSubject* TnFraControle::FormKeyTab() const {
    for (TComponent* O = Owner(); O != nullptr; O = O->Owner()) {
        if (auto* Form = dynamic_cast<TCustomForm*>(O)) {
            return dynamic_cast<InFormKeyTabSubject*>(Form);
        }
    }
    return nullptr;
}

// The definition is reached through an interface that the field's class may or may not implement.
// Null covers both a missing field and a field without that interface; callers that cannot go on
// use FieldDefinicaoValido instead.
TnFieldDefinicao* TnFraControle::FieldDefinicao() const {
    auto* Campo = dynamic_cast<ICampoDefinido*>(Field());
    return Campo != nullptr ? Campo->Definicao() : nullptr;
}

QString TnFraControle::LabelCaption() const {
    return nLabel != nullptr ? nLabel->Caption() : QString();
}

TComponent* TnFraControle::ControleInterno() const {
    return GetControl();
}

// Gives a null character when the inner control is not a TEdit, as with a memo or a list.
QChar TnFraControle::PasswordChar() const {
    auto* Edit = dynamic_cast<TEdit*>(Control());
    return Edit != nullptr ? Edit->PasswordChar() : QChar();
}

// Applies the field and its definition to the frame. It can run again at a later time, as
// TrocarNomesValores does, so each setting is assigned afresh. A missing field or definition
// raises an error; a missing control stops the work once the label is done.
void TnFraControle::Configurar() {
    TField* F = Field();
    if (F == nullptr) {
        throw EnFraControle(this, QStringLiteral("field é nil"));
    }
    TnFieldDefinicao* Def = FieldDefinicao();
    if (Def == nullptr) {
        throw EnFraControle(this, QStringLiteral("field.definição é nil"));
    }
    nLabel->SetCaption(nUtil::CapitalizarTexto(F->DisplayLabel()));
    TFontStyles Estilo = nLabel->Font()->Style();
    // Bold marks a required field. The else branch matters when the frame is configured again for
    // a field that is not required.
    if (F->Required()) {
        Estilo.Include(fsBold);
    } else {
        Estilo.Exclude(fsBold);
    }
    nLabel->Font()->SetStyle(Estilo);
    TWinControl* C = Control();
    if (C == nullptr) {
        return;
    }
    const TnTipoControle Tipo = Def->TipoControle();
    if (Tipo == ntcMemo || Tipo == ntcHtml || Tipo == ntcMultData) {
        // Asks for far more width than a frame has, which leaves the space in the frame as the
        // limit.
        SetInicialWidth(99999);
    } else {
        // Width is counted in characters. A multiple-selection lookup gets three times the display
        // width up to 100, so 20 gives 60 and 40 gives 100. Short fields get extra room: a width
        // of 3 becomes 6, while 10 becomes 11.
        const Integer W = Def->LinkLookupMultiSelecao() ? std::min(3 * F->DisplayWidth(), 100) : F->DisplayWidth();
        SetInicialWidth(nUtilForm::LarguraPorCaracteres(C, W < 5 ? W + 3 : W + 1));
    }
    C->SetWidth(FInicialWidth);
    C->SetHint(Def->Hint());
    C->SetTabStop(Def->TabStop());
    SetEnabled(Def->Enabled());
    SetControlOnChange(Def->OnChange);
    SetControlOnEnter(Def->OnEnter);
    SetOnButtonClick(Def->OnButtonClick);
    SetControlOnExit(Def->OnExit);
    // Must follow the assignment of the definition's hint: a blank hint falls back to the label's
    // caption.
    if (C->Hint().trimmed().isEmpty()) {
        C->SetHint(nLabel->Caption());
    }
    FBalloonCtrlAtivo = false;
    // Comes last because the layout depends on the initial width and on whether SetOnButtonClick
    // has shown the button.
    FrameResize();
}

TField* TnFraControle::FieldValido() const {
    TField* F = Field();
    if (F == nullptr) {
        throw EnFraControle(this, QStringLiteral("field é nil"));
    }
    return F;
}

TnFieldDefinicao* TnFraControle::FieldDefinicaoValido() const {
    TnFieldDefinicao* Def = FieldDefinicao();
    if (Def == nullptr) {
        throw EnFraControle(this, QStringLiteral("field.definição é nil"));
    }
    return Def;
}

// Looks the field up by name in the data source's dataset and passes it to the other overload. The
// two checks name the missing piece in the error, where the lookup would otherwise go through a
// null pointer.
void TnFraControle::SetarField(const QString& AFieldName) {
    TDataSource* Fonte = DataSource();
    if (Fonte == nullptr) {
        throw EnFraControle(this, QStringLiteral("DataSource é nil, não é possivel setar o field"));
    }
    if (Fonte->DataSet() == nullptr) {
        throw EnFraControle(this, QStringLiteral("DataSource.DataSet é nil, não é possivel setar o field"));
    }
    SetarField(Fonte->DataSet()->FieldByName(AFieldName));
}

// The argument is ignored here because the base class stores no field; it just reconfigures from
// whatever Field() returns. TnFraCtrlND has its own version that keeps the pointer.
void TnFraControle::SetarField(TField* AField) {
    (void)AField;
    Configurar();
}

// The width kept here is the wanted one. FrameResize may make the control narrower, and reads this
// value again when there is more room.
void TnFraControle::SetInicialWidth(Integer Value) {
    FInicialWidth = nUtilForm::AjustarLarguraControle(Control(), Value);
}

void TnFraControle::SetFocus() {
    TWinControl* C = Control();
    // The comparison with this prevents endless recursion when the frame is its own control.
    if (C != nullptr && C != this && C->CanFocus()) {
        C->SetFocus();
    } else {
        TFrame::SetFocus();
    }
}

// Replaces the name and value list in the definition itself, then rebuilds the control from it.
void TnFraControle::TrocarNomesValores(const QString& ATexto) {
    FieldDefinicaoValido()->NomesValores()->SetText(ATexto);
    Configurar();
    // Undoes the offset that Alinhar adds, so the control stays where it was. A control at 108
    // passes 100, and Alinhar puts it back at 100 + 8, provided the label is no wider than 100.
    Alinhar(Control() != nullptr ? Control()->Left() - 8 : 0);
}

// Text that is not an integer, the empty text included, reads as 0, so a caller cannot tell it
// from a typed zero. AsVariant keeps the two apart.
Integer TnFraControle::AsInteger() const {
    return rtl::StrToIntDef(Text(), 0);
}

void TnFraControle::SetAsInteger(Integer Value) {
    SetText(QString::number(Value));
}

double TnFraControle::AsFloat() const {
    return rtl::StrToFloatDef(Text(), 0);
}

void TnFraControle::SetAsFloat(double Value) {
    SetText(rtl::FloatToStr(Value));
}

// Exactly "1" counts as true, the same text SetAsBoolean writes; "True" or "-1" reads as false.
bool TnFraControle::AsBoolean() const {
    return Text() == QStringLiteral("1");
}

void TnFraControle::SetAsBoolean(bool Value) {
    SetText(Value ? QStringLiteral("1") : QStringLiteral("0"));
}

TDateTime TnFraControle::AsDate() const {
    return rtl::StrToDate(Text());
}

// Returns date 0.0 where the text is not a date, for callers that do not want AsDate's conversion
// error.
TDateTime TnFraControle::AsDateDef() const {
    return rtl::StrToDateDef(Text(), TDateTime(0.0));
}

void TnFraControle::SetAsDate(TDateTime Value) {
    SetText(rtl::DateToStr(Value));
}

// Keeps what comes before the first hyphen: "10/05/2020 - 12/05/2020" gives "10/05/2020". Dates
// written with hyphens would therefore be cut, so the text is expected to use another separator.
// Without a hyphen it comes back unchanged.
QString TnFraControle::ExtrairTextoData(const QString& S) {
    const qsizetype Traco = S.indexOf(u'-');
    return Traco >= 0 ? S.left(Traco).trimmed() : S;
}

// Converts the text by the field's data type. Unlike AsInteger and AsFloat it uses the strict
// conversions, so bad text raises an error instead of turning into 0.
QVariant TnFraControle::AsVariant() const {
    const QString T = Text();
    // Empty text means null. Testing it first also means an empty frame can be read without a
    // field, since FieldValido has not been called yet.
    if (T.isEmpty()) {
        return QVariant();
    }
    const TFieldType Tipo = FieldValido()->DataType();
    // Comes before the general integer test, whose int would not hold a 64-bit value.
    if (Tipo == ftLargeint) {
        return QVariant(static_cast<qint64>(rtl::StrToInt64(T)));
    }
    if (EhTipoInteiro(Tipo)) {
        return QVariant(static_cast<int>(rtl::StrToInt(T)));
    }
    if (EhTipoDecimal(Tipo)) {
        return QVariant(rtl::StrToFloat(T));
    }
    if (EhTipoData(Tipo) || Tipo == ftTime) {
        return rtl::VarFromDateTime(rtl::StrToDateTime(ExtrairTextoData(T)));
    }
    return QVariant(T);
}

void TnFraControle::SetAsVariant(const QVariant& Value) {
    SetText(Value.isNull() ? QString() : Value.toString());
}

void TnFraControle::SetControlOnEnter(const TNotifyEvent& Value) {
    if (TWinControl* C = Control()) {
        C->OnEnter = Value;
    }
}

TNotifyEvent TnFraControle::ControlOnEnter() const {
    return Control() != nullptr ? Control()->OnEnter : TNotifyEvent();
}

void TnFraControle::SetControlOnExit(const TNotifyEvent& Value) {
    if (TWinControl* C = Control()) {
        C->OnExit = Value;
    }
}

TNotifyEvent TnFraControle::ControlOnExit() const {
    return Control() != nullptr ? Control()->OnExit : TNotifyEvent();
}

void TnFraControle::SetOnButtonClick(const TNotifyEvent& Value) {
    FOnButtonClick = Value;
    if (Value) {
        nBtnClique->SetVisible(true);
        nBtnClique->OnClick = Value;
    }
    // A button that has just appeared takes width from the control, so the layout is worked out
    // again.
    FrameResize();
}

// The button keeps no focus of its own: once the mouse is released it goes back to the edited
// control, so typing can go on there.
void TnFraControle::nBtnCliqueMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
    TWinControl* C = Control();
    if (C != nullptr && C->CanFocus()) {
        C->SetFocus();
    }
}

// Two containers work together: the map finds a component by name, and the vector keeps the order
// of insertion, which the layout follows. A repeated name is refused before either one changes.
void TnFraControle::AddComponenteExtra(const QString& ANome, TComponent* AComponente) {
    if (FComponentsExtra.count(ANome) != 0) {
        throw EListError(QStringLiteral("Duplicates not allowed"));
    }
    FComponentsExtra[ANome] = AComponente;
    FComponentsName.push_back(ANome);
    AlinharOutros(5);
}

TComponent* TnFraControle::ComponenteExtra(const QString& ANome) const {
    const auto It = FComponentsExtra.find(ANome);
    return It != FComponentsExtra.end() ? It->second : nullptr;
}

// Takes the name out of both containers, which must stay in step. The component itself is not
// destroyed, the layout is not redone here, and an unknown name does nothing.
void TnFraControle::DeleteComponet(const QString& ANome) {
    FComponentsExtra.erase(ANome);
    const auto It = std::find(FComponentsName.begin(), FComponentsName.end(), ANome);
    if (It != FComponentsName.end()) {
        FComponentsName.erase(It);
    }
}

// Balloons belong to the form. When the parent form does not implement the interface, the call has
// no effect.
void TnFraControle::ExibirBalloon() {
    if (auto* Form = dynamic_cast<InBalloonControle*>(nUtilForm::AcharFormPai(this))) {
        Form->ExibirBalloonControle();
    }
}

void TnFraControle::OcultarBalloon() {
    if (auto* Form = dynamic_cast<InBalloonControle*>(nUtilForm::AcharFormPai(this))) {
        Form->OcultarBalloonControle();
    }
}

// Hides and shows the balloon again so that it reflects the control's new state, and does nothing
// unless one is active for this control.
void TnFraControle::RenovarBalloon() {
    if (FBalloonCtrlAtivo) {
        OcultarBalloon();
        ExibirBalloon();
    }
}

// Builds the context menu that check lists share: tick all, untick all, invert. The actions come
// from the caller, and the menu and its items are owned by the frame. The caller receives the
// pointers but does not delete them.
TnFraControle::TMenuMarcacao TnFraControle::CriarMenuMarcacao(TWinControl* AControle, const std::function<void()>& AMarcar,
                                                             const std::function<void()>& ADesmarcar,
                                                             const std::function<void()>& AInverter) {
    auto* Menu = new TPopupMenu(this);
    Menu->SetName(QStringLiteral("PopupMenu"));
    const auto Item = [this, Menu](const char* Nome, const QString& Caption, const std::function<void()>& Acao) {
        auto* M = new TMenuItem(this);
        M->SetName(QLatin1String(Nome));
        M->SetCaption(Caption);
        // The action is captured by value because the handler runs long after this call has
        // returned and its arguments are gone.
        M->OnClick = [Acao](TObject*) { Acao(); };
        Menu->Items()->Add(M);
        return M;
    };
    // Braces guarantee evaluation from left to right, so the items enter the menu in the order
    // written here.
    TMenuMarcacao R{Menu, Item("MarcarTodos1", QStringLiteral("&Marcar Todos"), AMarcar),
                    Item("DesmarcarTodos1", QStringLiteral("&Desmarcar Todos"), ADesmarcar),
                    Item("InverterSeleo1", QStringLiteral("&Inverter Seleção"), AInverter)};
    QWidget* W = AControle->Widget();
    W->setContextMenuPolicy(Qt::CustomContextMenu);
    // W is also the connection's context object, so the connection ends with the widget and the
    // lambda cannot run on a destroyed one.
    QObject::connect(W, &QWidget::customContextMenuRequested, W, [W, Menu](const QPoint& Pos) {
        // The signal gives a position inside the widget, while the menu opens at screen
        // coordinates.
        const QPoint Global = W->mapToGlobal(Pos);
        Menu->Popup(Global.x(), Global.y());
    });
    return R;
}

// The order matters: the caller's handler runs first, then the change expressions, and the balloon
// is renewed last so that it shows the result of both.
void TnFraControle::AvisarClique(const TNotifyEvent& AEvento, TObject* Sender) {
    if (AEvento) {
        AEvento(Sender);
    }
    NotificarKeyTab();
    RenovarBalloon();
}

void TnFraControle::NotificarKeyTab() {
    TCustomForm* Form = rtl::GetParentForm(this);
    TWinControl* Ativo = Form != nullptr ? Form->ActiveControl() : nullptr;
    // Expressions run only while the form's active control is a direct child of this frame. A
    // value set from code while the focus is elsewhere does not trigger them.
    if (Ativo == nullptr || Ativo->Parent() != this) {
        return;
    }
    // If an expression moves the focus, the frame entered must not run its own expressions for the
    // same change.
    ExpressoesAoEntrar = false;
    ExecutarExpressoesAlteracao();
    ExpressoesAoEntrar = true;
}

// Aligns labels to the right in a column of the given width. With a column of 100 and a label 60
// wide, the label starts at 44 and ends at 104, and the control starts at 108. A label of 120
// widens its own column and pushes the control to 128.
void TnFraControle::Alinhar(Integer ALabelWidth) {
    const Integer L = nLabel->Width();
    const Integer A = std::max(ALabelWidth, L);
    nLabel->SetLeft(A - L + 4);
    if (TWinControl* C = Control()) {
        C->SetLeft(nLabel->Left() + L + 4);
    }
    FrameResize();
}

void TnFraControle::AlinharOutros(Integer ADistancia) {
    for (const QString& Nome : FComponentsName) {
        if (auto* Extra = dynamic_cast<TControl*>(ComponenteExtra(Nome))) {
            PosicionarComponenteExtra(Extra, ADistancia);
        }
    }
    // FrameResize places the visible windowed extras again by its own rule, so the positions set
    // above matter mainly for the other controls.
    FrameResize();
}

// Puts the component to the right of the sibling that reaches furthest right. If that one starts
// at 108 and is 121 wide, a distance of 5 gives 234. With no sibling to count, the distance itself
// is the position.
void TnFraControle::PosicionarComponenteExtra(TControl* AComponente, Integer ADistancia) {
    TWinControl* Pai = Control() != nullptr ? Control()->Parent() : nullptr;
    if (Pai == nullptr) {
        return;
    }
    TControl* Ultimo = nullptr;
    for (int I = 0; I < Pai->ControlCount(); ++I) {
        TControl* C = Pai->Controls(I);
        // Skips the component itself, hidden controls and those with Tag -1, which is how a
        // control opts out of this measurement.
        if (C == AComponente || !C->Visible() || C->Tag() == -1 || C->Name() == AComponente->Name()) {
            continue;
        }
        if (Ultimo == nullptr || C->Left() + C->Width() > Ultimo->Left() + Ultimo->Width()) {
            Ultimo = C;
        }
    }
    AComponente->SetLeft((Ultimo != nullptr ? Ultimo->Left() + Ultimo->Width() : 0) + ADistancia);
}

// Measures the label in bold, its widest form, and restores the style. A column sized by this
// value still fits when a field becomes required and its label turns bold.
Integer TnFraControle::nLabelMaxWidth() const {
    const TFontStyles Antes = nLabel->Font()->Style();
    TFontStyles Negrito = Antes;
    nLabel->Font()->SetStyle(Negrito.Include(fsBold));
    const Integer W = nLabel->Width();
    nLabel->Font()->SetStyle(Antes);
    return W;
}

// Moves the focus only inside a visible form; otherwise it does nothing, so it can be called while
// a form is still being prepared.
void TnFraControle::CheckSetFocus() {
    TWinControl* C = Control();
    if (C == nullptr || !C->CanFocus()) {
        return;
    }
    TCustomForm* Form = rtl::GetParentForm(C);
    if (Form != nullptr && Form->Visible()) {
        C->SetFocus();
    }
}

// Passes the state on to the frame's direct children, so label, control, button and extras look
// disabled together.
void TnFraControle::SetEnabled(bool Value) {
    TFrame::SetEnabled(Value);
    for (int I = 0; I < ControlCount(); ++I) {
        Controls(I)->SetEnabled(Value);
    }
}

bool TnFraControle::TabStopInterno() const {
    TWinControl* C = Control();
    return C != nullptr && C->TabStop();
}

void TnFraControle::SetTabStopInterno(bool Value) {
    if (TWinControl* C = Control()) {
        C->SetTabStop(Value);
    }
}

// Compares the screen's active control with the frame's own one. The control's own Focused()
// decides only when the screen reports none.
bool TnFraControle::Focado() const {
    const TWinControl* Proprio = Control() != nullptr ? Control() : static_cast<const TWinControl*>(this);
    TWinControl* Ativo = nUtil::ControleAtivoTela();
    return Ativo != nullptr ? Ativo == Proprio : Proprio->Focused();
}

void TnFraControle::LiberarFoco() {
    TWinControl* Pai = Parent();
    if (Pai == nullptr) {
        return;
    }
    TWinControl* Proximo = Pai->FindNextControl(this, true, true);
    // The frame's own inner control can be the next stop after the frame. The search then
    // continues from it, since focusing it would release nothing.
    if (Proximo != nullptr && Proximo == Control()) {
        Proximo = Pai->FindNextControl(Proximo, true, true);
    }
    // When the search leads back to the same control, as with a single stop in the parent, the
    // focus stays where it is.
    if (Proximo != nullptr && Proximo != Control()) {
        nUtil::FocarControle(Proximo);
    }
}

// Unlike LiberarFoco, this searches the whole form and starts at the inner control, so it can
// leave the frame's parent; ARecuar turns the direction round.
void TnFraControle::FocarProximo(bool ARecuar) {
    TCustomForm* Form = rtl::GetParentForm(this);
    if (Form == nullptr) {
        return;
    }
    TWinControl* Atual = Control() != nullptr ? Control() : this;
    nUtil::FocarControle(Form->FindNextControl(Atual, !ARecuar, true));
}

void TnFraControle::SetLabelNegrito(bool Value) {
    if (nLabel == nullptr) {
        return;
    }
    TFontStyles Estilo = nLabel->Font()->Style();
    if (Value) {
        Estilo.Include(fsBold);
    } else {
        Estilo.Exclude(fsBold);
    }
    nLabel->Font()->SetStyle(Estilo);
}

void TnFraControle::Resize() {
    TFrame::Resize();
    FrameResize();
}

// Divides the width among control, button and extras. With a client width of 300, the control at
// 108, a 19 wide button and one 50 wide extra, 19 + 55 is reserved and 118 is left. A wanted width
// of 121 becomes 118, the button goes to 226 and the extra to 250, ending exactly at 300.
void TnFraControle::FrameResize() {
    TWinControl* C = Control();
    // Constructors may resize the frame before a control exists, and a frame that is its own
    // control has nothing to share out.
    if (C == nullptr || C == this) {
        return;
    }
    std::vector<TWinControl*> Extras;
    for (const QString& Nome : FComponentsName) {
        auto* Extra = dynamic_cast<TWinControl*>(ComponenteExtra(Nome));
        if (Extra != nullptr && Extra->Visible()) {
            Extras.push_back(Extra);
        }
    }
    Integer Reservado = nBtnClique->Visible() ? nBtnClique->Width() : 0;
    for (TWinControl* Extra : Extras) {
        Reservado += Extra->Width() + 5;
    }
    // The outer max keeps the width from going negative when the frame is narrower than what is
    // reserved.
    C->SetWidth(std::max(0, std::min(FInicialWidth, ClientWidth() - C->Left() - Reservado)));
    Integer X = C->Left() + C->Width() + 5;
    if (nBtnClique->Visible()) {
        nBtnClique->SetLeft(C->Left() + C->Width());
        X = nBtnClique->Left() + nBtnClique->Width() + 5;
    }
    for (TWinControl* Extra : Extras) {
        Extra->SetLeft(X);
        X += Extra->Width();
    }
}

// Entering runs the change expressions first and the value expression after them, so the default
// is computed from a form that is already up to date. The scroll box hears about the entry last.
void TnFraControle::DoEnter() {
    TFrame::DoEnter();
    if (ExpressoesAoEntrar) {
        ExecutarExpressoesAlteracao();
    }
    AplicarExpressaoValor();
    if (TnScrollBox* Caixa = ScrollBoxDe(this)) {
        Caixa->DoEnterControle(this);
    }
    // Suppression covers a single entry; the next frame entered runs its expressions again.
    ExpressoesAoEntrar = true;
}

void TnFraControle::DoExit() {
    TFrame::DoExit();
    if (FBalloonCtrlAtivo) {
        OcultarBalloon();
    }
    if (TnScrollBox* Caixa = ScrollBoxDe(this)) {
        Caixa->DoExitControle(this);
    }
}

void TnFraControle::AplicarExpressaoValor() {
    TField* F = Field();
    TDataSet* Dados = F != nullptr ? F->DataSet() : nullptr;
    // A value can only be written while the dataset is editing or inserting, so merely entering a
    // frame when browsing changes nothing.
    if (Dados == nullptr || (Dados->State() != dsEdit && Dados->State() != dsInsert)) {
        return;
    }
    TnFieldDefinicao* Def = FieldDefinicao();
    // A field that already has a value is left alone unless the definition forces the expression.
    // Typed data is therefore not overwritten when the user comes back to the frame.
    if (Def == nullptr || (!F->IsNull() && !Def->Expressoes()->ForcarValor()) ||
        Def->Expressoes()->ExpressaoValue().isEmpty()) {
        return;
    }
    TnFieldExpressionExecutor Executor;
    Executor.RegistrarDatasetFields(Dados);
    const QVariant Resultado = Executor.Execute(Def->Expressoes()->ExpressaoValue(), ftString);
    // An expression without a result leaves the field as it is instead of clearing it.
    if (!Resultado.isNull() && !Resultado.toString().isEmpty()) {
        F->SetAsVariant(Resultado);
    }
}

// A frame without a field has nothing to run and returns quietly, but a field without a definition
// raises an error.
void TnFraControle::ExecutarExpressoesAlteracao() {
    if (Field() == nullptr) {
        return;
    }
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    if (Def->OnChangeExpressions) {
        Def->OnChangeExpressions(this);
    }
}

// Makes Enter behave like Tab, or like Shift+Tab with Shift held, and filters other characters by
// what the field accepts. A null character in Key tells the caller that the key was used up or
// refused.
void TnFraControle::ControlKeyPress(TObject* Sender, QChar& Key) {
    if (Key == QChar(13)) {
        // The expressions run here, before the focus moves, so the frame entered next must not run
        // its own for the same key.
        ExpressoesAoEntrar = false;
        Key = QChar();
        TCustomForm* Form = nUtilForm::AcharFormPai(this);
        auto* Atual = dynamic_cast<TWinControl*>(Sender);
        try {
            if (Form != nullptr) {
                // Comes before the search for the next control, so that whatever the expressions
                // change on the form is taken into account.
                ExecutarExpressoesAlteracao();
            }
            if (Form != nullptr && Atual != nullptr) {
                const bool Voltar =
                    FShiftNaTecla || QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
                if (TWinControl* Proximo = Form->FindNextControl(Atual, !Voltar, true, false)) {
                    try {
                        Proximo->SetFocus();
                    } catch (const Exception&) {
                        // A control that cannot take the focus leaves it where it is.
                    }
                }
            }
        } catch (...) {
            // Without this reset, a failing expression would leave entry expressions off for the
            // other frames too.
            ExpressoesAoEntrar = true;
            throw;
        }
        ExpressoesAoEntrar = true;
        FShiftNaTecla = false;
        return;
    }
    // Control characters such as backspace, and the space itself, pass without a check.
    if (Key.unicode() > 32 && Field() != nullptr) {
        const TFieldChars& Validos = Field()->ValidChars();
        // An empty set means the field restricts nothing. The test against 255 comes first because
        // the set is indexed by character code and covers a single byte.
        if (Validos.any() && (Key.unicode() > 255 || !Validos.test(Key.unicode()))) {
            Key = QChar();
        }
    }
}

void TnFraControle::ControlKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    // The key press that follows reads Shift from here (synthesised keys leave the
    // application's modifiers alone).
    FShiftNaTecla = Shift.Contains(ssShift);
    // Requires Alt and no other modifier: Alt+Down presses the button, Ctrl+Alt+Down does not.
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt} && nBtnClique->Visible()) {
        nBtnClique->Click();
    }
    if (ControlOnKeyDown) {
        ControlOnKeyDown(Sender, Key, Shift);
    }
}

// ---- TnFraCtrlND ------------------------------------------------------------------------------

TnFraCtrlND::TnFraCtrlND(TComponent* AOwner) : TnFraControle(AOwner) {}

// Deletes only a field made by CriarField; one received through SetarField belongs to someone
// else.
TnFraCtrlND::~TnFraCtrlND() {
    if (FEhCriarField) {
        delete FField;
    }
}

// Creates a field that belongs to no dataset and makes the frame its owner. It does not call
// Configurar, so the control follows the new field only after a later call.
TField* TnFraCtrlND::CriarField(TFieldType ADataType) {
    const TFieldClass Classe = rtl::DefaultFieldClass(ADataType);
    // The smart pointer holds the new object until its type is checked. On failure it is destroyed
    // and the frame keeps its previous field.
    std::unique_ptr<TObject> Objeto(Classe != nullptr ? Classe->CreateInstance(nullptr) : nullptr);
    auto* Campo = dynamic_cast<TField*>(Objeto.get());
    if (Campo == nullptr || dynamic_cast<ICampoDefinido*>(Campo) == nullptr) {
        throw EnFraControle(this, QStringLiteral("Tipo de campo sem classe definida."));
    }
    Objeto.release();
    if (FEhCriarField) {
        delete FField;
    }
    FField = Campo;
    FEhCriarField = true;
    return Campo;
}

void TnFraCtrlND::SetarField(TField* AField) {
    // A field the frame created is deleted when a different one replaces it. The comparison avoids
    // deleting the very object that is about to be stored.
    if (FEhCriarField && AField != FField) {
        delete FField;
    }
    FField = AField;
    FEhCriarField = false;
    Configurar();
}

// ---- TnFraCtrlNDEdit --------------------------------------------------------------------------

void TnFraCtrlND::SetText(const QString& Value) {
    // With a handler assigned, the text goes to the handler instead of the control, which changes
    // only if the handler writes to it. FEmEditText bypasses this and writes directly.
    if (FEmEditText || !OnSetText) {
        TnFraControle::SetText(Value);
        return;
    }
    QString Texto = Value;
    OnSetText(this, Texto);
}

TnFraCtrlNDEdit::TnFraCtrlNDEdit(TComponent* AOwner) : TnFraCtrlND(AOwner) {
    nMaskEdit = new TnMaskEdit(this);
    nMaskEdit->SetName(QStringLiteral("nMaskEdit"));
    nMaskEdit->SetParent(this);
    nMaskEdit->SetBounds(80, 2, 121, 21);
    nMaskEdit->SetTabStop(true);
    nMaskEdit->OnKeyPress = MakeEvent(this, &TnFraCtrlNDEdit::nMaskEditKeyPress);
    // A pointer to an inherited method has the base class's type, so the object is cast to the
    // base for the two to match.
    nMaskEdit->OnKeyDown = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDEdit::ControlKeyDown);
    nMaskEdit->OnExit = MakeEvent(this, &TnFraCtrlNDEdit::nMaskEditExit);
    SetInicialWidth(nMaskEdit->Width());
}

TWinControl* TnFraCtrlNDEdit::GetControl() const {
    return nMaskEdit;
}

// The base runs first, so field and definition are known to exist by the time the edit's own
// settings are read from them.
void TnFraCtrlNDEdit::Configurar() {
    TnFraCtrlND::Configurar();
    TField* F = FieldValido();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    nMaskEdit->SetAlignment(F->Alignment());
    nMaskEdit->SetCharCase(Def->CharCase());
    nMaskEdit->SetEditMask(F->EditMask());
    nMaskEdit->SetPasswordChar(Def->PasswordChar());
    nMaskEdit->SetMaxLength(nFraEdit::TamanhoMaximo(F, Def));
}

// The general handler goes first. If it uses up or refuses the key, Key is null and the test below
// skips the hour filter.
void TnFraCtrlNDEdit::nMaskEditKeyPress(TObject* Sender, QChar& Key) {
    ControlKeyPress(Sender, Key);
    if (Key.unicode() >= 32 && Field() != nullptr) {
        nUtilFrame::FiltrarTeclasHoras(nMaskEdit, Field(), Key);
    }
}

// Reads the typed text and writes it back, so leaving the edit normalises it: a formula in a
// decimal field becomes its formatted result.
void TnFraCtrlNDEdit::nMaskEditExit(TObject* Sender) {
    if (Field() != nullptr) {
        try {
            SetText(GetFrameText());
        } catch (...) {
            if (nMaskEdit->CanFocus()) {
                // Invalid text brings the focus back to the edit, and the rethrown error still
                // reaches the user. The exit event below does not run in that case.
                nMaskEdit->SetFocus();
            }
            throw;
        }
    }
    if (FOnExitDaBase) {
        FOnExitDaBase(Sender);
    }
}

void TnFraCtrlNDEdit::SelectAll() {
    nMaskEdit->SelectAll();
}

void TnFraCtrlNDEdit::Clear() {
    nMaskEdit->SetText(QString());
}

void TnFraCtrlNDEdit::SetControlOnChange(const TNotifyEvent& Value) {
    nMaskEdit->OnChange = Value;
}

TNotifyEvent TnFraCtrlNDEdit::ControlOnChange() const {
    return nMaskEdit->OnChange;
}

bool TnFraCtrlNDEdit::ReadOnly() const {
    return nMaskEdit->ReadOnly();
}

void TnFraCtrlNDEdit::SetReadOnly(bool Value) {
    nMaskEdit->SetReadOnly(Value);
}

// Returns the value rather than the displayed text: masks are removed, formulas resolved, and
// dates go from the display format to the general date format. Without a field or definition, or
// for a multiple selection, the text is returned as typed.
QString TnFraCtrlNDEdit::GetFrameText() const {
    QString S = nMaskEdit->Text();
    TField* F = Field();
    TnFieldDefinicao* Def = FieldDefinicao();
    if (F == nullptr || Def == nullptr || Def->LinkLookupMultiSelecao()) {
        return S;
    }
    const TFieldType Tipo = Def->TipoDadoOriginal();
    S = nFraEdit::LerTexto(Def, S, nMaskEdit->EditMask());
    const QString Formato = FormatoExibicao(F);
    if (EhTipoData(Tipo) && !Formato.isEmpty() && !S.trimmed().isEmpty()) {
        TDateTime Data;
        bool Lida = false;
        // Plain dates are first read by the display format. If that fails, or the field has a
        // special date kind, the text is evaluated as a date formula, whose errors reach the
        // caller.
        if (Def->TipoData() == ntdNenhum) {
            try {
                Data = nUtilMathParser::StrToDateFormato(Formato, S.trimmed());
                Lida = true;
            } catch (const EConvertError&) {
            }
        }
        if (!Lida) {
            Data = nUtilMathParser::CalcularDataFormula(Formato, S.trimmed());
        }
        S = rtl::DateToStr(Data);
    }
    return S;
}

// The counterpart of GetFrameText: picks the display form by field type. The order of the tests
// matters, since a multiple selection or a special date kind decides before the data type does.
void TnFraCtrlNDEdit::SetFrameText(const QString& Value) {
    TField* F = Field();
    TnFieldDefinicao* Def = FieldDefinicao();
    if (F == nullptr || Def == nullptr) {
        nMaskEdit->SetText(Value);
        return;
    }
    const TFieldType Tipo = Def->TipoDadoOriginal();
    const QString Formato = FormatoExibicao(F);
    double Valor = 0;
    if (Def->LinkLookupMultiSelecao()) {
        // Drops the quotes around the selected values: 'A','B' is shown as A,B.
        nMaskEdit->SetText(QString(Value).remove(u'\''));
    } else if (Def->TipoData() != ntdNenhum) {
        nMaskEdit->SetText(nUtil::FormatarTipoData(Def->TipoData(), Value));
    } else if (EhTipoData(Tipo)) {
        // A blank clears the edit; a text that is neither a date nor the display format's
        // formula is refused.
        const QString Completa = nUtil::CompletarData(Value);
        TDateTime Data;
        if (Value.trimmed().isEmpty()) {
            nMaskEdit->SetText(QString());
        } else if (rtl::TryStrToDate(Completa, Data)) {
            nMaskEdit->SetText(Formato.isEmpty() ? rtl::DateToStr(Data) : rtl::FormatDateTime(Formato, Data));
        } else if (!Formato.isEmpty()) {
            nMaskEdit->SetText(
                rtl::FormatDateTime(Formato, nUtilMathParser::CalcularDataFormula(Formato, Completa.trimmed())));
        } else {
            throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(Value));
        }
    } else if (EhTipoInteiro(Tipo)) {
        // Text that cannot be read as a number clears the edit instead of showing something the
        // field cannot hold.
        nMaskEdit->SetText(nUtil::TryStrParaFloat(Value, Valor) ? FormatarNumero(Formato, Valor) : QString());
    } else if (EhTipoDecimal(Tipo)) {
        if (Value.isEmpty()) {
            nMaskEdit->SetText(QString());
        } else if (nUtilMathParser::EhFormula(Value)) {
            try {
                nMaskEdit->SetText(FormatarNumero(Formato, nUtilMathParser::CalcularFormula(Value)));
            } catch (const std::exception&) {
                // Text that looks like a formula but fails to evaluate gets a second chance as a
                // plain number, and clears the edit if that fails too.
                nMaskEdit->SetText(nUtil::TryStrParaFloat(Value, Valor) ? FormatarNumero(Formato, Valor) : QString());
            }
        } else if (nUtil::TryStrParaFloat(Value, Valor)) {
            nMaskEdit->SetText(FormatarNumero(Formato, Valor));
        }
    } else {
        nMaskEdit->SetText(Value);
    }
}

// ---- TnFraCtrlNDMemo --------------------------------------------------------------------------

TnFraCtrlNDMemo::TnFraCtrlNDMemo(TComponent* AOwner) : TnFraCtrlND(AOwner) {
    SetHeight(105);
    nMemo = new TnMemo(this);
    nMemo->SetName(QStringLiteral("nMemo"));
    nMemo->SetParent(this);
    nMemo->SetBounds(56, 0, 265, 105);
    nMemo->SetTabStop(true);
    // With returns off, Enter moves to the next control as in the other frames. Code that turns
    // them on gets line breaks instead, as nMemoKeyPress checks.
    nMemo->SetWantReturns(false);
    nMemo->OnKeyPress = MakeEvent(this, &TnFraCtrlNDMemo::nMemoKeyPress);
    nMemo->OnKeyDown = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDMemo::ControlKeyDown);
    SetInicialWidth(nMemo->Width());
}

TWinControl* TnFraCtrlNDMemo::GetControl() const {
    return nMemo;
}

void TnFraCtrlNDMemo::Configurar() {
    TnFraCtrlND::Configurar();
    if (const Integer Max = FieldDefinicaoValido()->MaxLength(); Max != 0) {
        nMemo->SetMaxLength(Max);
    }
}

void TnFraCtrlNDMemo::nMemoKeyPress(TObject* Sender, QChar& Key) {
    // Leaves Enter to the memo, because ControlKeyPress would use it up to move the focus.
    if (Key == QChar(13) && nMemo->WantReturns()) {
        return;
    }
    ControlKeyPress(Sender, Key);
}

// The memo fills the frame up to the right edge and pays no attention to the initial width or
// extra components. In a frame 400 wide, with the memo at 56 and a 19 wide button, it gets 324.
void TnFraCtrlNDMemo::FrameResize() {
    // The constructor sets the height before the memo is created, so a resize at that moment must
    // do nothing.
    if (nMemo == nullptr) {
        return;
    }
    if (nBtnClique->Visible()) {
        nMemo->SetWidth(std::max<Integer>(0, Width() - nMemo->Left() - nBtnClique->Width() - 1));
        nBtnClique->SetLeft(nMemo->Left() + nMemo->Width());
    } else {
        nMemo->SetWidth(std::max<Integer>(0, Width() - nMemo->Left() - 1));
    }
}

void TnFraCtrlNDMemo::Clear() {
    nMemo->Clear();
}

void TnFraCtrlNDMemo::SelectAll() {
    nMemo->SelectAll();
}

void TnFraCtrlNDMemo::SetControlOnChange(const TNotifyEvent& Value) {
    nMemo->OnChange = Value;
}

TNotifyEvent TnFraCtrlNDMemo::ControlOnChange() const {
    return nMemo->OnChange;
}

bool TnFraCtrlNDMemo::ReadOnly() const {
    return nMemo->ReadOnly();
}

void TnFraCtrlNDMemo::SetReadOnly(bool Value) {
    nMemo->SetReadOnly(Value);
}

QString TnFraCtrlNDMemo::GetFrameText() const {
    return nMemo->Text();
}

void TnFraCtrlNDMemo::SetFrameText(const QString& Value) {
    nMemo->SetText(Value);
}

// ---- TnFraCtrlNDComboBox ----------------------------------------------------------------------

TnFraCtrlNDComboBox::TnFraCtrlNDComboBox(TComponent* AOwner)
    : TnFraCtrlND(AOwner), FValores(std::make_unique<TStringList>()) {
    nComboBox = new TComboBox(this);
    nComboBox->SetName(QStringLiteral("nComboBox"));
    nComboBox->SetParent(this);
    nComboBox->SetBounds(80, 2, 145, 21);
    nComboBox->SetTabStop(true);
    nComboBox->OnKeyPress = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDComboBox::ControlKeyPress);
    nComboBox->OnKeyDown = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDComboBox::ControlKeyDown);
    // Balloon renewal is wired only when the owner supports balloons; otherwise clicks keep no
    // handler here.
    if (dynamic_cast<InBalloonControle*>(AOwner) != nullptr) {
        nComboBox->OnClick = [this](TObject*) { RenovarBalloon(); };
    }
    SetInicialWidth(nComboBox->Width());
}

TnFraCtrlNDComboBox::~TnFraCtrlNDComboBox() = default;

TWinControl* TnFraCtrlNDComboBox::GetControl() const {
    return nComboBox;
}

void TnFraCtrlNDComboBox::Configurar() {
    TnFraCtrlND::Configurar();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    nComboBox->SetCharCase(Def->CharCase());
    nComboBox->SetStyle(Def->ComboBoxStyle());
    // Configurar can run more than once, and without clearing, the items would be added again.
    ClearItems();
    CarregarNomesValores(Def->NomesValores(),
                         [this](const QString& Valor, const QString& Nome) { AddValorNomes(Valor, Nome); });
}

void TnFraCtrlNDComboBox::Alinhar(Integer ALabelWidth) {
    TnFraCtrlND::Alinhar(ALabelWidth);
    // The base has just laid out the frame with the old width. This replaces it with the widest
    // caption plus 25 pixels, and the next line applies it directly.
    SetInicialWidth(LarguraMaiorItem(nComboBox, nComboBox->Items()) + 25);
    nComboBox->SetWidth(InicialWidth());
}

void TnFraCtrlNDComboBox::Clear() {
    // Both are needed: an editable combo can hold typed text that matches no item, so resetting
    // the index is not enough.
    nComboBox->SetItemIndex(-1);
    nComboBox->SetText(QString());
}

void TnFraCtrlNDComboBox::SetControlOnChange(const TNotifyEvent& Value) {
    nComboBox->OnChange = Value;
}

TNotifyEvent TnFraCtrlNDComboBox::ControlOnChange() const {
    return nComboBox->OnChange;
}

// The combo has no read-only state of its own here, so disabling it takes that place, and a combo
// disabled for another reason also reads as read-only.
bool TnFraCtrlNDComboBox::ReadOnly() const {
    return !nComboBox->Enabled();
}

void TnFraCtrlNDComboBox::SetReadOnly(bool Value) {
    nComboBox->SetEnabled(!Value);
}

// Captions go to the combo and values to FValores. Reading and writing rely on the same position
// in both lists, so items should be added through here.
void TnFraCtrlNDComboBox::AddValorNomes(const QString& AValor, const QString& ANome) {
    AdicionarValorNome(nComboBox->Items(), FValores.get(), AValor, ANome);
}

void TnFraCtrlNDComboBox::SelectAll() {
    // Only an editable combo has a line edit; with a fixed list there is no text to select.
    if (auto* Combo = qobject_cast<QComboBox*>(nComboBox->Widget()); Combo != nullptr && Combo->lineEdit() != nullptr) {
        Combo->lineEdit()->selectAll();
    }
}

void TnFraCtrlNDComboBox::ClearItems() {
    nComboBox->Items()->Clear();
    FValores->Clear();
}

QString TnFraCtrlNDComboBox::GetDisplayText() const {
    const QString Texto = nComboBox->Text();
    return Texto.isEmpty() ? TnFraCtrlND::GetDisplayText() : Texto;
}

// Gives the value stored for the selected item. When no values were loaded, or nothing is
// selected, the visible text is the value; an item beyond the list of values gives an empty text.
QString TnFraCtrlNDComboBox::GetFrameText() const {
    const Integer I = nComboBox->ItemIndex();
    if (I >= 0 && FValores->Count() > 0) {
        return I < FValores->Count() ? FValores->Strings(I) : QString();
    }
    return nComboBox->Text();
}

// Accepts a caption or a value. With captions Sim and Não and values S and N, "sim" matches the
// first caption regardless of case, while "N" matches no caption and is found as the second value.
// Captions win when a text could be both.
void TnFraCtrlNDComboBox::SetFrameText(const QString& Value) {
    Integer I = -1;
    for (Integer N = 0; N < nComboBox->Items()->Count() && I < 0; ++N) {
        if (nComboBox->Items()->Strings(N).compare(Value, Qt::CaseInsensitive) == 0) {
            I = N;
        }
    }
    if (I < 0) {
        I = FValores->IndexOf(Value);
    }
    if (I >= 0 && I < nComboBox->Items()->Count()) {
        nComboBox->SetItemIndex(I);
    } else {
        // Unknown text is still handed to the combo, so that an editable one can show it.
        nComboBox->SetItemIndex(-1);
        nComboBox->SetText(Value);
    }
}

// ---- TnFraCtrlNDCheckListBox ------------------------------------------------------------------

TnFraCtrlNDCheckListBox::TnFraCtrlNDCheckListBox(TComponent* AOwner)
    : TnFraCtrlND(AOwner), FValores(std::make_unique<TStringList>()) {
    SetHeight(108);
    nCheckListBox = new TnCheckListBox(this);
    nCheckListBox->SetName(QStringLiteral("nCheckListBox"));
    nCheckListBox->SetParent(this);
    nCheckListBox->SetBounds(64, 0, 233, 107);
    nCheckListBox->SetItemHeight(13);
    nCheckListBox->SetTabStop(true);
    nCheckListBox->SetTabOrder(1);
    nCheckListBox->OnKeyPress =
        MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDCheckListBox::ControlKeyPress);
    nCheckListBox->OnKeyDown =
        MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDCheckListBox::ControlKeyDown);
    nCheckListBox->OnClickCheck = MakeEvent(this, &TnFraCtrlNDCheckListBox::nCheckListBoxClickCheck);
    if (dynamic_cast<InBalloonControle*>(AOwner) != nullptr) {
        nCheckListBox->OnClick = [this](TObject*) {
            NotificarKeyTab();
            RenovarBalloon();
        };
    }
    const TMenuMarcacao Menu = CriarMenuMarcacao(
        nCheckListBox, [this] { CheckAll(); }, [this] { Clear(); }, [this] { InverterSelecao(); });
    PopupMenu = Menu.Menu;
    MarcarTodos1 = Menu.MarcarTodos;
    DesmarcarTodos1 = Menu.DesmarcarTodos;
    InverterSeleo1 = Menu.Inverter;
    SetInicialWidth(nCheckListBox->Width());
}

// Central point for changes to the ticks: the stored change handler runs first, then the
// expressions, which can rely on what it did. Clear, CheckAll and the others call it by hand
// because they tick items from code.
void TnFraCtrlNDCheckListBox::nCheckListBoxClickCheck(TObject* Sender) {
    if (FOnClickCheckChange) {
        FOnClickCheckChange(Sender);
    }
    NotificarKeyTab();
}

TnFraCtrlNDCheckListBox::~TnFraCtrlNDCheckListBox() = default;

TWinControl* TnFraCtrlNDCheckListBox::GetControl() const {
    return nCheckListBox;
}

void TnFraCtrlNDCheckListBox::Configurar() {
    TnFraCtrlND::Configurar();
    ClearItems();
    CarregarNomesValores(FieldDefinicaoValido()->NomesValores(),
                         [this](const QString& Valor, const QString& Nome) { AddValorNomes(Valor, Nome); });
}

void TnFraCtrlNDCheckListBox::Alinhar(Integer ALabelWidth) {
    TnFraCtrlND::Alinhar(ALabelWidth);
    AlinharItems();
}

// The items in the list's columns, as wide as the widest caption; at most 15 rows show.
void TnFraCtrlNDCheckListBox::AlinharItems() {
    const Integer Colunas = std::max<Integer>(nCheckListBox->Columns(), 1);
    const Integer Itens = nCheckListBox->Items()->Count();
    SetInicialWidth((LarguraMaiorItem(nCheckListBox, nCheckListBox->Items()) + 25) * Colunas);
    // Rounds up: 7 items in 3 columns need 3 rows.
    const Integer Linhas = Itens / Colunas + (Itens % Colunas != 0 ? 1 : 0);
    // With 13 pixel items, 3 rows give 48 and the limit of 15 rows gives 204. An empty list would
    // give 9 and is raised to 21, so it stays visible.
    const Integer Altura = std::max<Integer>(nCheckListBox->ItemHeight() * std::min<Integer>(Linhas, 15) + 9, 21);
    nCheckListBox->SetBounds(nCheckListBox->Left(), 0, InicialWidth(), Altura);
    SetClientHeight(Altura);
}

// Unticks the items but keeps them in the list; ClearItems is what removes them.
void TnFraCtrlNDCheckListBox::Clear() {
    Marcar(false);
    nCheckListBoxClickCheck(nCheckListBox);
}

void TnFraCtrlNDCheckListBox::CheckAll() {
    Marcar(true);
    nCheckListBoxClickCheck(nCheckListBox);
}

void TnFraCtrlNDCheckListBox::InverterSelecao() {
    nFraItens::InverterTodos(nCheckListBox);
    nCheckListBoxClickCheck(nCheckListBox);
}

// Highlights the rows without ticking them, so the frame's value does not change; CheckAll is the
// one that ticks.
void TnFraCtrlNDCheckListBox::SelectAll() {
    nCheckListBox->ListWidget()->selectAll();
}

void TnFraCtrlNDCheckListBox::Marcar(bool Valor) {
    nFraItens::MarcarTodos(nCheckListBox, Valor);
}

// An index outside the list counts as not ticked instead of being passed on to the control.
bool TnFraCtrlNDCheckListBox::IsChecked(Integer AIndexItem) const {
    return AIndexItem >= 0 && AIndexItem < nCheckListBox->Items()->Count() && nCheckListBox->Checked(AIndexItem);
}

bool TnFraCtrlNDCheckListBox::ReadOnly() const {
    return !nCheckListBox->Enabled();
}

void TnFraCtrlNDCheckListBox::SetReadOnly(bool Value) {
    nCheckListBox->SetEnabled(!Value);
}

void TnFraCtrlNDCheckListBox::SetControlOnChange(const TNotifyEvent& Value) {
    // Stored aside because the list's own event is taken by nCheckListBoxClickCheck, which calls
    // this handler before running the expressions.
    FOnClickCheckChange = Value;
}

TNotifyEvent TnFraCtrlNDCheckListBox::ControlOnChange() const {
    return FOnClickCheckChange;
}

void TnFraCtrlNDCheckListBox::AddValorNomes(const QString& AValor, const QString& ANome) {
    AdicionarValorNome(nCheckListBox->Items(), FValores.get(), AValor, ANome);
}

// Captions and values are cleared together; leftover values would shift against the captions
// loaded next.
void TnFraCtrlNDCheckListBox::ClearItems() {
    nCheckListBox->Items()->Clear();
    FValores->Clear();
}

// Replaces only the values. They must follow the order of the captions already in the list, since
// the two are matched by position.
void TnFraCtrlNDCheckListBox::SetValores(TStrings* Value) {
    FValores->Assign(Value);
}

// Joins the values of the ticked items, or of the unticked ones, so GetFrameText and UnChecked
// together cover the whole list.
QString TnFraCtrlNDCheckListBox::Juntar(bool Marcados) const {
    return nFraItens::JuntarValores(nCheckListBox, FValores.get(), Marcados);
}

QString TnFraCtrlNDCheckListBox::GetFrameText() const {
    return Juntar(true);
}

QString TnFraCtrlNDCheckListBox::UnChecked() const {
    return Juntar(false);
}

void TnFraCtrlNDCheckListBox::MarcarPartes(const QString& Texto, bool Valor) {
    nFraItens::MarcarPartes(nCheckListBox, FValores.get(), Texto, Valor);
}

void TnFraCtrlNDCheckListBox::SetFrameText(const QString& Value) {
    // Starting with everything unticked makes the result depend on the new text alone, not on
    // earlier ticks. The change is announced once, after the last tick.
    Marcar(false);
    MarcarPartes(Value, true);
    nCheckListBoxClickCheck(nCheckListBox);
}

// Works the opposite way from SetFrameText: everything is ticked and the listed parts are
// unticked, so an empty list of parts leaves the whole list ticked.
void TnFraCtrlNDCheckListBox::SetUnChecked(const QString& Value) {
    Marcar(true);
    MarcarPartes(Value, false);
}

// ---- TnFraCtrlNDCheckListBoxHorizontal --------------------------------------------------------

TnFraCtrlNDCheckListBoxHorizontal::TnFraCtrlNDCheckListBoxHorizontal(TComponent* AOwner)
    : TnFraCtrlNDCheckListBox(AOwner) {
    nCheckListBox->SetTop(2);
}

// The base sizes the list as a vertical one first; the columns are arranged afterwards and have
// the last word on its shape.
void TnFraCtrlNDCheckListBoxHorizontal::Alinhar(Integer ALabelWidth) {
    TnFraCtrlNDCheckListBox::Alinhar(ALabelWidth);
    AlinharColunas();
}

// The number of columns that fit depends on the width, so they are arranged again after the base
// has settled it.
void TnFraCtrlNDCheckListBoxHorizontal::FrameResize() {
    TnFraCtrlNDCheckListBox::FrameResize();
    AlinharColunas();
}

void TnFraCtrlNDCheckListBoxHorizontal::AlinharColunas() {
    nFraItens::AlinharColunas(nCheckListBox, this, FAlinhando);
}
