/*
 * Lets the user edit a table's alias, name, database and indexes, with a second panel of cursor
 * options that "Mais >>" unfolds. Values stay in the controls for the opener to read; the code
 * here guards the three required texts, filters keystrokes in two number fields and keeps the
 * options consistent. The enabled state of the options is worked out in rgrTypeClick alone, which
 * runs at construction, when the type or the remote box changes, and when the panel opens. Help
 * reaches the data model through a property of the owner, so the owner's class does not matter.
 */
#include "queryeditor/npqFrmRename.h"

#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFormParts.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqRename) {}

namespace {
using npqFormParts::NewControl;

// Form and parent are passed separately because the labels sit inside panels, not directly on the
// form.
TLabel* NewLabel(TForm* Form, TWinControl* Parent, const char* Name, const QString& Caption, Integer Left,
                 Integer Top, Integer Width = 80) {
    auto* Label = NewControl<TLabel>(Form, Parent, Name, Left, Top, Width, 13);
    Label->SetCaption(Caption);
    return Label;
}

// The edits of the main panel, one a row.
TEdit* NewRowEdit(TForm* Form, TWinControl* Parent, const char* Name, Integer Top) {
    return NewControl<TEdit>(Form, Parent, Name, 96, Top, 177, 21);
}

// The top is fixed at 74, just under rgrType, which ends at 8 + 57 = 65. With a width of 80, boxes
// at 25, 106 and 187 share the row with one pixel between them.
TCheckBox* NewCheck(TForm* Form, TWinControl* Parent, const char* Name, const QString& Caption, Integer Left) {
    auto* Box = NewControl<TCheckBox>(Form, Parent, Name, Left, 74, 80, 17);
    Box->SetCaption(Caption);
    return Box;
}

// The buttons of the right-hand column.
template <class TB>
TB* NewButton(TForm* Form, const char* Name, const QString& Caption, Integer Top) {
    auto* Button = NewControl<TB>(Form, Form, Name, 304, Top, 97, 25);
    Button->SetCaption(Caption);
    Button->SetTabStop(true);
    return Button;
}
}  // namespace

TfrmnpqRename::TfrmnpqRename(TComponent* AOwner) : TForm(AOwner) {
    npqFormParts::SetUpDialog(this, "frmnpqRename", QStringLiteral("Renomear Tabela"));
    SetKeyPreview(true);
    SetClientWidth(409);
    SetClientHeight(ShortHeight);

    Panel1 = NewControl<TPanel>(this, this, "Panel1", 8, 8, 285, 177);
    Panel1->SetCaption(QString());
    labTableAlias = NewLabel(this, Panel1, "labTableAlias", QStringLiteral("Apelido da Tabela"), 8, 20);
    txtTableAlias = NewRowEdit(this, Panel1, "txtTableAlias", 16);
    labTableName = NewLabel(this, Panel1, "labTableName", QStringLiteral("Nome da Tabela"), 8, 52);
    txtTableName = NewRowEdit(this, Panel1, "txtTableName", 48);
    labDatabase = NewLabel(this, Panel1, "labDatabase", QStringLiteral("Banco de dados"), 8, 84);
    txtDatabase = NewRowEdit(this, Panel1, "txtDatabase", 80);

    cmdOk = NewButton<TButton>(this, "cmdOk", QStringLiteral("&OK"), 8);
    cmdOk->SetDefault(true);
    cmdOk->OnClick = MakeEvent(this, &TfrmnpqRename::cmdOkClick);
    cmdCancel = NewButton<TButton>(this, "cmdCancel", QStringLiteral("&Cancelar"), 40);
    cmdCancel->SetModalResult(mrCancel);
    cmdCancel->SetCancel(true);
    cmdHelp = NewButton<TButton>(this, "cmdHelp", QStringLiteral("&Ajuda"), 72);
    cmdHelp->OnClick = MakeEvent(this, &TfrmnpqRename::cmdHelpClick);

    Label1 = NewLabel(this, Panel1, "Label1", QStringLiteral("Índice"), 8, 116);
    txtIndex = NewRowEdit(this, Panel1, "txtIndex", 112);
    txtIndex->OnKeyPress = MakeEvent(this, &TfrmnpqRename::txtIndexKeyPress);
    Label2 = NewLabel(this, Panel1, "Label2", QStringLiteral("Índice da Tabela"), 8, 148);
    txtTableIndex = NewRowEdit(this, Panel1, "txtTableIndex", 144);

    // Starts folded away. It spans 192 to 321, below Panel1's end at 185, so TallHeight has to
    // reach past 321 to show it whole.
    Panel2 = NewControl<TPanel>(this, this, "Panel2", 8, 192, 285, 129);
    Panel2->SetCaption(QString());
    Panel2->SetVisible(false);
    Panel2->SetEnabled(false);
    rgrType = NewControl<TRadioGroup>(this, Panel2, "rgrType", 16, 8, 257, 57);
    rgrType->SetCaption(QStringLiteral("Tipo de Cursor"));
    rgrType->SetColumns(2);
    // The order matters: rgrTypeClick compares the item index with the ordinals of npqttTemporary
    // and npqttAM.
    for (const char* Text : {"Off-line", "On-line", "Temporário", "App Manager"}) {
        rgrType->Items()->Add(QString::fromUtf8(Text));
    }
    // Selected before the handler is attached, since rgrTypeClick uses check boxes and an edit
    // that are created further down.
    rgrType->SetItemIndex(0);
    rgrType->OnClick = MakeEvent(this, &TfrmnpqRename::rgrTypeClick);
    cboxReplace = NewCheck(this, Panel2, "cboxReplace", QStringLiteral("Substituir"), 25);
    cboxRemote = NewCheck(this, Panel2, "cboxRemote", QStringLiteral("É Remoto"), 106);
    cboxRemote->OnClick = MakeEvent(this, &TfrmnpqRename::cboxRemoteClick);
    cboxMemory = NewCheck(this, Panel2, "cboxMemory", QStringLiteral("Em Memória"), 187);
    Label8 = NewLabel(this, Panel2, "Label8", QStringLiteral("Núm. Campos Chave Primária"), 8, 96, 160);
    txtNumFldPK = NewControl<TEdit>(this, Panel2, "txtNumFldPK", 176, 96, 97, 21);
    txtNumFldPK->OnKeyPress = MakeEvent(this, &TfrmnpqRename::txtIndexKeyPress);

    BitBtn1 = NewButton<TBitBtn>(this, "BitBtn1", QStringLiteral("Mais >>"), 160);
    BitBtn1->OnClick = MakeEvent(this, &TfrmnpqRename::BitBtn1Click);
    OnKeyDown = MakeEvent(this, &TfrmnpqRename::FormKeyDown);
    // Now that all the controls exist, brings their enabled state in line with the initial type.
    rgrTypeClick(this);
}

// rgrType and cboxRemote both lead to rgrTypeClick, which touches several other controls, so they
// are detached while those still exist.
TfrmnpqRename::~TfrmnpqRename() {
    OnKeyDown.Clear();
    rgrType->OnClick.Clear();
    cboxRemote->OnClick.Clear();
}

void TfrmnpqRename::cmdOkClick(TObject*) {
    // Checks in screen order and stops at the first blank field, naming it by its label. With the
    // alias filled and the name blank, the message reads "Erro: Nome da Tabela não pode ser
    // branco" and the dialog stays open. The index fields and the second panel are not checked, so
    // a reader must expect them empty.
    for (auto [Edit, Label] : {std::pair{txtTableAlias, labTableAlias}, std::pair{txtTableName, labTableName},
                               std::pair{txtDatabase, labDatabase}}) {
        if (npqUtil::IsBlank(Edit->Text())) {
            npqUtil::ShowMessageDlg(QStringLiteral("Erro: %1 não pode ser branco").arg(Label->Caption()),
                                    mtConfirmation, TMsgDlgButtons{mbOK});
            return;
        }
    }
    SetModalResult(mrOk);
}

void TfrmnpqRename::cmdHelpClick(TObject*) {
    ShowHelp();
}

void TfrmnpqRename::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    // Only plain F1 counts; with Shift, Ctrl or Alt held the key passes on untouched.
    if (Key == VK_F1 && Shift.Empty()) {
        Key = 0;
        ShowHelp();
    }
}

// Serves both txtIndex and txtNumFldPK. A null character cancels the keystroke: "7" is entered,
// "-" is dropped.
void TfrmnpqRename::txtIndexKeyPress(TObject*, QChar& Key) {
    if (Key < u'0' || Key > u'9') {
        Key = QChar();
    }
}

// Sets every dependent control from the current type and remote mark, so it can be called at any
// time and in any order. With npqttTemporary, cboxRemote is enabled and cboxReplace and
// txtNumFldPK are not; with npqttAM all three are. Only the enabled state changes: a box that
// becomes disabled keeps its mark, so its value means something only together with the type.
void TfrmnpqRename::rgrTypeClick(TObject*) {
    const Integer Type = rgrType->ItemIndex();
    const bool Temporary = Type == static_cast<Integer>(npqttTemporary);
    const bool AppManager = Type == static_cast<Integer>(npqttAM);
    cboxReplace->SetEnabled(AppManager);
    cboxRemote->SetEnabled(Temporary || AppManager);
    // A remote table is never in memory, whatever the type allows.
    cboxMemory->SetEnabled((Temporary || AppManager) && !cboxRemote->Checked());
    txtNumFldPK->SetEnabled(AppManager);
    Label8->SetEnabled(AppManager);
}

// The remote mark decides whether cboxMemory is available, so the whole set is worked out again.
void TfrmnpqRename::cboxRemoteClick(TObject* Sender) {
    rgrTypeClick(Sender);
}

void TfrmnpqRename::BitBtn1Click(TObject*) {
    // The panel's own visibility is the only record of folded or unfolded; height and caption must
    // change along with it.
    const bool Show = !Panel2->Visible();
    Panel2->SetVisible(Show);
    Panel2->SetEnabled(Show);
    if (Show) {
        SetClientHeight(TallHeight);
        BitBtn1->SetCaption(QStringLiteral("Mais <<"));
        // Values may have been put into the controls since construction, so the enabled state is
        // refreshed as the panel appears.
        rgrTypeClick(BitBtn1);
    } else {
        SetClientHeight(ShortHeight);
        BitBtn1->SetCaption(QStringLiteral("Mais >>"));
    }
}

void TfrmnpqRename::ShowHelp() {
    TComponent* Host = Owner();
    // Looks the model up by property name through run-time type information, so any owner with a
    // "DataModel" property will do. The kind is tested before GetObject because only a class
    // property holds an object. No owner, no such property or an object of another class means no
    // help and no message.
    const TPropInfo* Prop = Host != nullptr ? rtl::GetPropInfo(Host, QStringLiteral("DataModel")) : nullptr;
    if (Prop == nullptr || Prop->Kind != tkClass) {
        return;
    }
    if (auto* Model = dynamic_cast<TnpqModel*>(Prop->GetObject(Host))) {
        Model->ShowHelp(npqHelpQuery, 4);
    }
}
