#include "frames/nFraControle_U.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Textos.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraControle) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlND) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDEdit) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDComboBox) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDCheckListBox) {}

namespace {

// Pixels of N average characters of the control's font.
Integer LarguraPorCaracteres(const TWinControl* Control, Integer N) {
    const QWidget* W = Control != nullptr ? Control->Widget() : nullptr;
    const Integer Media = W != nullptr ? QFontMetrics(W->font()).averageCharWidth() : 7;
    return Media * N;
}

bool EhTipoData(TFieldType Tipo) {
    return Tipo == ftDate || Tipo == ftDateTime || Tipo == ftTimeStamp;
}

// Names before "=", values after; a line without "=" is its own value only when the whole list
// holds a comma.
template <class AddFn>
void CarregarNomesValores(TStrings* Lista, AddFn Add) {
    if (Lista == nullptr) {
        return;
    }
    const bool ComDelimitador = Lista->Text().contains(u',');
    for (Integer I = 0; I < Lista->Count(); ++I) {
        const QString Linha = Lista->Strings(I);
        const qsizetype Igual = Linha.indexOf(u'=');
        if (Igual >= 0) {
            Add(Linha.mid(Igual + 1), Linha.left(Igual));
        } else {
            Add(ComDelimitador ? Linha : QString(), Linha);
        }
    }
}

}  // namespace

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
}

TnFieldDefinicao* TnFraControle::FieldDefinicao() const {
    auto* Campo = dynamic_cast<ICampoDefinido*>(Field());
    return Campo != nullptr ? Campo->Definicao() : nullptr;
}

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
        SetInicialWidth(99999);
    } else {
        const Integer W = Def->LinkLookupMultiSelecao() ? std::min(3 * F->DisplayWidth(), 100) : F->DisplayWidth();
        SetInicialWidth(LarguraPorCaracteres(C, W < 5 ? W + 3 : W + 1));
    }
    C->SetWidth(FInicialWidth);
    C->SetHint(Def->Hint());
    C->SetTabStop(Def->TabStop());
    SetEnabled(Def->Enabled());
    SetControlOnChange(Def->OnChange);
    C->OnEnter = Def->OnEnter;
    C->OnExit = Def->OnExit;
    if (C->Hint().trimmed().isEmpty()) {
        C->SetHint(nLabel->Caption());
    }
    FrameResize();
}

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
    (void)ADistancia;
    FrameResize();
}

Integer TnFraControle::nLabelMaxWidth() const {
    const TFontStyles Antes = nLabel->Font()->Style();
    TFontStyles Negrito = Antes;
    nLabel->Font()->SetStyle(Negrito.Include(fsBold));
    const Integer W = nLabel->Width();
    nLabel->Font()->SetStyle(Antes);
    return W;
}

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

void TnFraControle::SetEnabled(bool Value) {
    TFrame::SetEnabled(Value);
    for (int I = 0; I < ControlCount(); ++I) {
        Controls(I)->SetEnabled(Value);
    }
}

void TnFraControle::Resize() {
    TFrame::Resize();
    FrameResize();
}

void TnFraControle::FrameResize() {
    TWinControl* C = Control();
    if (C == nullptr) {
        return;
    }
    C->SetWidth(std::max(0, std::min(FInicialWidth, ClientWidth() - C->Left())));
}

void TnFraControle::DoEnter() {
    TFrame::DoEnter();
    ExecutarExpressoesAlteracao();
}

void TnFraControle::ExecutarExpressoesAlteracao() {
    if (Field() == nullptr) {
        return;
    }
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    if (Def->OnChangeExpressions) {
        Def->OnChangeExpressions(this);
    }
}

void TnFraControle::ControlKeyPress(TObject* Sender, QChar& Key) {
    if (Key == QChar(13)) {
        Key = QChar();
        ExecutarExpressoesAlteracao();
        TCustomForm* Form = rtl::GetParentForm(this);
        auto* Atual = dynamic_cast<TWinControl*>(Sender);
        if (Form != nullptr && Atual != nullptr) {
            const bool Voltar = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
            if (TWinControl* Proximo = Form->FindNextControl(Atual, !Voltar, true, false)) {
                try {
                    Proximo->SetFocus();
                } catch (const Exception&) {
                    // A control that cannot take the focus leaves it where it is.
                }
            }
        }
        return;
    }
    if (Key.unicode() > 32 && Field() != nullptr) {
        const TFieldChars& Validos = Field()->ValidChars();
        if (Validos.any() && (Key.unicode() > 255 || !Validos.test(Key.unicode()))) {
            Key = QChar();
        }
    }
}

void TnFraControle::ControlKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (ControlOnKeyDown) {
        ControlOnKeyDown(Sender, Key, Shift);
    }
}

// ---- TnFraCtrlND ------------------------------------------------------------------------------

TnFraCtrlND::TnFraCtrlND(TComponent* AOwner) : TnFraControle(AOwner) {}

TnFraCtrlND::~TnFraCtrlND() = default;

TField* TnFraCtrlND::CriarField(TFieldType ADataType) {
    const TFieldClass Classe = rtl::DefaultFieldClass(ADataType);
    std::unique_ptr<TObject> Objeto(Classe != nullptr ? Classe->CreateInstance(nullptr) : nullptr);
    auto* Campo = dynamic_cast<TField*>(Objeto.get());
    if (Campo == nullptr || dynamic_cast<ICampoDefinido*>(Campo) == nullptr) {
        throw EnFraControle(this, QStringLiteral("Tipo de campo sem classe definida."));
    }
    Objeto.release();
    FField.reset(Campo);
    return Campo;
}

// ---- TnFraCtrlNDEdit --------------------------------------------------------------------------

TnFraCtrlNDEdit::TnFraCtrlNDEdit(TComponent* AOwner) : TnFraCtrlND(AOwner) {
    nMaskEdit = new TnMaskEdit(this);
    nMaskEdit->SetName(QStringLiteral("nMaskEdit"));
    nMaskEdit->SetParent(this);
    nMaskEdit->SetBounds(80, 2, 121, 21);
    nMaskEdit->SetTabStop(true);
    nMaskEdit->OnKeyPress = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDEdit::ControlKeyPress);
    nMaskEdit->OnKeyDown = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDEdit::ControlKeyDown);
    SetInicialWidth(nMaskEdit->Width());
}

TWinControl* TnFraCtrlNDEdit::GetControl() const {
    return nMaskEdit;
}

void TnFraCtrlNDEdit::Configurar() {
    TnFraCtrlND::Configurar();
    TField* F = FieldValido();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    nMaskEdit->SetEditMask(F->EditMask());
    nMaskEdit->SetPasswordChar(Def->PasswordChar());
    Integer Max = F->DataType() == ftString || F->DataType() == ftWideString ? F->Size() : 0;
    if (Def->MaxLength() != 0) {
        Max = Def->MaxLength();
    }
    if (Def->LinkLookupMultiSelecao() || F->DataType() == ftFloat || F->DataType() == ftCurrency ||
        F->DataType() == ftBCD || F->DataType() == ftFMTBcd) {
        Max = 0;
    }
    nMaskEdit->SetMaxLength(Max);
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

QString TnFraCtrlNDEdit::GetFrameText() const {
    return nMaskEdit->Text();
}

void TnFraCtrlNDEdit::SetFrameText(const QString& Value) {
    TField* F = Field();
    TnFieldDefinicao* Def = FieldDefinicao();
    if (Def != nullptr && Def->LinkLookupMultiSelecao()) {
        nMaskEdit->SetText(QString(Value).remove(u'\''));
        return;
    }
    if (F != nullptr && EhTipoData(F->DataType()) && !Value.trimmed().isEmpty()) {
        TDateTime Data;
        const QString Completa = nUtil::CompletarData(Value);
        if (!rtl::TryStrToDate(Completa, Data)) {
            throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(Value));
        }
        nMaskEdit->SetText(rtl::DateToStr(Data));
        return;
    }
    nMaskEdit->SetText(Value);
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
    SetInicialWidth(nComboBox->Width());
}

TnFraCtrlNDComboBox::~TnFraCtrlNDComboBox() = default;

TWinControl* TnFraCtrlNDComboBox::GetControl() const {
    return nComboBox;
}

void TnFraCtrlNDComboBox::Configurar() {
    TnFraCtrlND::Configurar();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    nComboBox->SetStyle(Def->ComboBoxStyle());
    ClearItems();
    CarregarNomesValores(Def->NomesValores(),
                         [this](const QString& Valor, const QString& Nome) { AddValorNomes(Valor, Nome); });
}

void TnFraCtrlNDComboBox::Alinhar(Integer ALabelWidth) {
    TnFraCtrlND::Alinhar(ALabelWidth);
    const QWidget* W = nComboBox->Widget();
    Integer Maior = 20;
    for (Integer I = 0; W != nullptr && I < nComboBox->Items()->Count(); ++I) {
        Maior = std::max<Integer>(Maior, QFontMetrics(W->font()).horizontalAdvance(nComboBox->Items()->Strings(I)));
    }
    SetInicialWidth(Maior + 25);
    nComboBox->SetWidth(InicialWidth());
}

void TnFraCtrlNDComboBox::Clear() {
    nComboBox->SetItemIndex(-1);
    nComboBox->SetText(QString());
}

void TnFraCtrlNDComboBox::SetControlOnChange(const TNotifyEvent& Value) {
    nComboBox->OnChange = Value;
}

TNotifyEvent TnFraCtrlNDComboBox::ControlOnChange() const {
    return nComboBox->OnChange;
}

bool TnFraCtrlNDComboBox::ReadOnly() const {
    return !nComboBox->Enabled();
}

void TnFraCtrlNDComboBox::SetReadOnly(bool Value) {
    nComboBox->SetEnabled(!Value);
}

void TnFraCtrlNDComboBox::AddValorNomes(const QString& AValor, const QString& ANome) {
    nComboBox->Items()->Add(ANome);
    if (!AValor.isEmpty()) {
        FValores->Add(AValor);
    }
}

void TnFraCtrlNDComboBox::ClearItems() {
    nComboBox->Items()->Clear();
    FValores->Clear();
}

QString TnFraCtrlNDComboBox::GetFrameText() const {
    const Integer I = nComboBox->ItemIndex();
    if (I >= 0 && FValores->Count() > 0) {
        return I < FValores->Count() ? FValores->Strings(I) : QString();
    }
    return nComboBox->Text();
}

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
        nComboBox->SetItemIndex(-1);
        nComboBox->SetText(Value);
    }
}

// ---- TnFraCtrlNDCheckListBox ------------------------------------------------------------------

TnFraCtrlNDCheckListBox::TnFraCtrlNDCheckListBox(TComponent* AOwner)
    : TnFraCtrlND(AOwner), FValores(std::make_unique<TStringList>()) {
    nCheckListBox = new TnCheckListBox(this);
    nCheckListBox->SetName(QStringLiteral("nCheckListBox"));
    nCheckListBox->SetParent(this);
    nCheckListBox->SetBounds(80, 2, 145, 20);
    nCheckListBox->SetTabStop(true);
    nCheckListBox->OnKeyPress =
        MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDCheckListBox::ControlKeyPress);
    nCheckListBox->OnKeyDown =
        MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDCheckListBox::ControlKeyDown);
    SetInicialWidth(nCheckListBox->Width());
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

// One column of items, as high as they are (at least one line), as wide as the widest.
void TnFraCtrlNDCheckListBox::AlinharItems() {
    const QWidget* W = nCheckListBox->Widget();
    Integer Maior = 20;
    for (Integer I = 0; W != nullptr && I < nCheckListBox->Items()->Count(); ++I) {
        Maior = std::max<Integer>(Maior,
                                  QFontMetrics(W->font()).horizontalAdvance(nCheckListBox->Items()->Strings(I)));
    }
    SetInicialWidth(Maior + 30);
    const Integer Linhas = std::max<Integer>(nCheckListBox->Items()->Count(), 1);
    const Integer Altura = Linhas * std::max<Integer>(nCheckListBox->ItemHeight(), 16) + 4;
    nCheckListBox->SetBounds(nCheckListBox->Left(), nCheckListBox->Top(), InicialWidth(), Altura);
    SetHeight(nCheckListBox->Top() + Altura + 2);
}

void TnFraCtrlNDCheckListBox::Clear() {
    for (Integer I = 0; I < nCheckListBox->Items()->Count(); ++I) {
        nCheckListBox->SetChecked(I, false);
    }
}

void TnFraCtrlNDCheckListBox::SetControlOnChange(const TNotifyEvent& Value) {
    nCheckListBox->OnClickCheck = Value;
}

TNotifyEvent TnFraCtrlNDCheckListBox::ControlOnChange() const {
    return nCheckListBox->OnClickCheck;
}

void TnFraCtrlNDCheckListBox::AddValorNomes(const QString& AValor, const QString& ANome) {
    nCheckListBox->Items()->Add(ANome);
    if (!AValor.isEmpty()) {
        FValores->Add(AValor);
    }
}

void TnFraCtrlNDCheckListBox::ClearItems() {
    nCheckListBox->Items()->Clear();
    FValores->Clear();
}

QString TnFraCtrlNDCheckListBox::GetFrameText() const {
    QString Texto;
    for (Integer I = 0; I < nCheckListBox->Items()->Count(); ++I) {
        if (!nCheckListBox->Checked(I)) {
            continue;
        }
        const QString Valor = FValores->Count() == 0 ? nCheckListBox->Items()->Strings(I)
                              : I < FValores->Count() ? FValores->Strings(I)
                                                      : QString();
        Texto += Texto.isEmpty() ? Valor : u';' + Valor;
    }
    return Texto;
}

void TnFraCtrlNDCheckListBox::SetFrameText(const QString& Value) {
    Clear();
    for (const QString& Parte : nUtil::StrToStrArray(Value, QStringLiteral(";"))) {
        Integer I = nCheckListBox->Items()->IndexOf(Parte);
        if (I < 0) {
            I = FValores->IndexOf(Parte);
        }
        if (I >= 0 && I < nCheckListBox->Items()->Count()) {
            nCheckListBox->SetChecked(I, true);
        }
    }
    if (nCheckListBox->OnClickCheck) {
        nCheckListBox->OnClickCheck(nCheckListBox);
    }
}
