#include "queryeditor/npqFrmRename.h"

#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npqFormParts.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqRename) {}

namespace {
TEdit* NewEdit(TForm* Form, const char* Name, const QString& Label, Integer Top) {
    npqFormParts::NewLabel(Form, nullptr, Label, 16, Top + 4, 80);
    return npqFormParts::NewEdit(Form, Name, 104, Top, 177);
}

TCheckBox* NewCheck(TForm* Form, const char* Name, const QString& Caption, Integer Left, Integer Top) {
    auto* Box = new TCheckBox(Form);
    Box->SetName(QString::fromLatin1(Name));
    Box->SetParent(Form);
    Box->SetBounds(Left, Top, 80, 17);
    Box->SetCaption(Caption);
    return Box;
}
}  // namespace

TfrmnpqRename::TfrmnpqRename(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnpqRename"));
    SetCaption(QStringLiteral("Renomear Tabela"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(409);
    SetClientHeight(330);
    txtTableAlias = NewEdit(this, "txtTableAlias", QStringLiteral("Apelido da Tabela"), 16);
    txtTableName = NewEdit(this, "txtTableName", QStringLiteral("Nome da Tabela"), 48);
    txtDatabase = NewEdit(this, "txtDatabase", QStringLiteral("Banco de dados"), 80);
    txtIndex = NewEdit(this, "txtIndex", QStringLiteral("Índice"), 112);
    txtTableIndex = NewEdit(this, "txtTableIndex", QStringLiteral("Índice da Tabela"), 144);
    rgrType = new TComboBox(this);
    rgrType->SetName(QStringLiteral("rgrType"));
    rgrType->SetParent(this);
    rgrType->SetStyle(csDropDownList);
    rgrType->SetBounds(104, 200, 177, 21);
    for (const char* Text : {"Off-line", "On-line", "Temporário", "App Manager"}) {
        rgrType->Items()->Add(QString::fromUtf8(Text));
    }
    rgrType->SetItemIndex(0);
    cboxReplace = NewCheck(this, "cboxReplace", QStringLiteral("Substituir"), 25, 232);
    cboxRemote = NewCheck(this, "cboxRemote", QStringLiteral("É Remoto"), 106, 232);
    cboxMemory = NewCheck(this, "cboxMemory", QStringLiteral("Em Memória"), 187, 232);
    txtNumFldPK = NewEdit(this, "txtNumFldPK", QStringLiteral("Núm. Campos Chave Primária"), 260);
    cmdOk = npqFormParts::NewButton(this, "cmdOk", QStringLiteral("&OK"), 304, 8);
    cmdOk->SetModalResult(mrOk);
    cmdOk->SetDefault(true);
    cmdCancel = npqFormParts::NewButton(this, "cmdCancel", QStringLiteral("&Cancelar"), 304, 40);
    cmdCancel->SetModalResult(mrCancel);
    cmdCancel->SetCancel(true);
}
