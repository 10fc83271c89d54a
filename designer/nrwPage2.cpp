#include "designer/nrwPage2.h"

#include "platform/widgets/Buttons.h"
#include "platform/widgets/StdCtrls.h"

TARNEX_IMPLEMENT_CLASS(TfrmnrwDesign) {}

namespace {
TSpeedButton* NewTool(TfrmnrwDesign* Form, const char* Name, const QString& Hint, int Index) {
    auto* B = new TSpeedButton(Form);
    B->SetName(QString::fromLatin1(Name));
    B->SetParent(Form);
    B->SetBounds(4 + (Index % 2) * 28, 4 + (Index / 2) * 28, 26, 26);
    B->SetGroupIndex(1);
    B->SetHint(Hint);
    B->SetShowHint(true);
    return B;
}

TListBox* NewList(TfrmnrwDesign* Form, const char* Name, bool Visible) {
    auto* L = new TListBox(Form);
    L->SetName(QString::fromLatin1(Name));
    L->SetParent(Form);
    L->SetBounds(64, 4, 150, 180);
    L->SetMultiSelect(true);
    L->SetDragMode(dmAutomatic);
    L->SetVisible(Visible);
    return L;
}
}  // namespace

TfrmnrwDesign::TfrmnrwDesign(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(QStringLiteral("Definição de Página"));
    SetBounds(0, 0, 230, 260);
    int i = 0;
    cmdPointer = NewTool(this, "cmdPointer", QStringLiteral("Ponteiro"), i++);
    cmdLabel = NewTool(this, "cmdLabel", QStringLiteral("Etiqueta"), i++);
    cmdMemo = NewTool(this, "cmdMemo", QStringLiteral("Memorando"), i++);
    cmdRectangle = NewTool(this, "cmdRectangle", QStringLiteral("Retângulo"), i++);
    cmdCircle = NewTool(this, "cmdCircle", QStringLiteral("Círculo"), i++);
    cmdHorzLine = NewTool(this, "cmdHorzLine", QStringLiteral("Linha horizontal"), i++);
    cmdVertLine = NewTool(this, "cmdVertLine", QStringLiteral("Linha Vertical"), i++);
    cmdImage = NewTool(this, "cmdImage", QStringLiteral("Imagem"), i++);
    cmdDate = NewTool(this, "cmdDate", QStringLiteral("Data"), i++);
    cmdTime = NewTool(this, "cmdTime", QStringLiteral("Tempo"), i++);
    cmdPageNo = NewTool(this, "cmdPageNo", QStringLiteral("Número de Página"), i++);
    cmdPageCount = NewTool(this, "cmdPageCount", QStringLiteral("Contador de Página"), i++);
    cmdGrafico = NewTool(this, "cmdGrafico", QStringLiteral("Gráfico"), i++);
    cmdBarCode = NewTool(this, "cmdBarCode", QStringLiteral("Barcode"), i++);
    cmdRichEditor = NewTool(this, "cmdRichEditor", QStringLiteral("RichEditor"), i++);
    cmdPointer->SetDown(true);
    cmdPointer->OnClick = MakeEvent(this, &TfrmnrwDesign::ToolClick);
    for (TSpeedButton* B : Tools()) {
        B->OnClick = MakeEvent(this, &TfrmnrwDesign::ToolClick);
    }
    lstFields = NewList(this, "lstFields", true);
    lstParams = NewList(this, "lstParams", false);
    lstVars = NewList(this, "lstVars", false);
    chkCaption = new TCheckBox(this);
    chkCaption->SetName(QStringLiteral("chkCaption"));
    chkCaption->SetParent(this);
    chkCaption->SetBounds(64, 190, 150, 18);
    chkCaption->SetCaption(QStringLiteral("Etiqueta automática campos"));
    chkCaption->SetHint(QStringLiteral("Adicione uma etiqueta e objeto de campo"));
    chkCaption->SetChecked(true);
    cmbCalculate = new TComboBox(this);
    cmbCalculate->SetName(QStringLiteral("cmbCalculate"));
    cmbCalculate->SetParent(this);
    cmbCalculate->SetBounds(64, 212, 150, 22);
    cmbCalculate->SetHint(QStringLiteral("Adicione campo em uma função"));
    for (const char* Text : {"Nenhum", "Soma", "Contar", "Mínimo", "Máximo", "Média"}) {
        cmbCalculate->Items()->Add(QString::fromUtf8(Text));
    }
    cmbCalculate->SetItemIndex(0);
}

TfrmnrwDesign::~TfrmnrwDesign() = default;

std::array<TSpeedButton*, TfrmnrwDesign::ToolCount> TfrmnrwDesign::Tools() const {
    return {cmdLabel, cmdMemo,   cmdRectangle, cmdCircle,  cmdHorzLine, cmdVertLine, cmdImage,
            cmdDate,  cmdTime,   cmdPageNo,    cmdPageCount, cmdGrafico, cmdBarCode,  cmdRichEditor};
}

void TfrmnrwDesign::ToolClick(TObject* Sender) {
    PlaceSender = Sender == cmdPointer ? nullptr : Sender;
}
